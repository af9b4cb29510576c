#include "tag_map.h"

#include "wtclient.h"

#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <regex>
#include <stdexcept>

namespace wtclient {

namespace {

Tag parseKind(const std::string &kind, Tag tag)
{
    if (kind == "number") {
        tag.encoding = Encoding::Number;
    } else if (kind == "char") {
        tag.encoding = Encoding::Character;
    } else if (kind.rfind("text:", 0) == 0) {
        tag.encoding = Encoding::Text;
        tag.registers = std::stoi(kind.substr(5));
        if (tag.registers < 1 || tag.registers * 2 > WT_TEXT_MAX)
            throw std::invalid_argument("text length out of range");
    } else {
        throw std::invalid_argument("unknown kind \"" + kind + "\"");
    }
    return tag;
}

} // namespace

std::vector<Tag> readTagMap(const std::string &path)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("tag map " + path + " cannot be read");
    static const std::regex line(R"(^\s*([^\s=\[]+)(\[(\d+)\.\.(\d+)\])?\s*=\s*(\d+)\s+(\S+)\s*$)");
    static const std::regex blank(R"(^\s*$)");
    std::vector<Tag> tags;
    std::string text;
    for (int number = 1; std::getline(file, text); ++number) {
        std::smatch m;
        if (const auto comment = text.find('#'); comment != std::string::npos)
            text.erase(comment);
        try {
            if (std::regex_match(text, blank))
                continue;
            if (!std::regex_match(text, m, line))
                throw std::invalid_argument("expected NAME = ADDRESS KIND");
            Tag tag;
            tag.address = std::stoi(m[5]);
            tag = parseKind(m[6], tag);
            if (!m[2].matched) {
                tag.name = m[1];
                tags.push_back(tag);
                continue;
            }
            const int first = std::stoi(m[3]);
            const int last = std::stoi(m[4]);
            if (last < first)
                throw std::invalid_argument("empty index range");
            for (int i = first; i <= last; ++i) {
                Tag element = tag;
                element.name = std::string(m[1]) + "[" + std::to_string(i) + "]";
                element.address = tag.address + (i - first) * tag.registers;
                tags.push_back(element);
            }
        } catch (const std::exception &e) {
            throw std::runtime_error("tag map " + path + " line " + std::to_string(number) + ": " + e.what());
        }
    }
    for (const Tag &tag : tags) {
        if (tag.name.size() > WT_NAME_MAX)
            throw std::runtime_error("tag map " + path + ": name longer than 100 characters: " + tag.name);
    }
    return tags;
}

std::string tagMapPath()
{
    if (const char *path = std::getenv("WTCLIENT_TAGMAP"); path && *path)
        return path;
    // The file that holds this code: the library, or a program linking it.
    Dl_info info{};
    const std::string library =
        dladdr(reinterpret_cast<void *>(&tagMapPath), &info) && info.dli_fname ? info.dli_fname : "";
    const auto slash = library.rfind('/');
    return (slash == std::string::npos ? std::string(".") : library.substr(0, slash)) + "/wtclient-tags.ini";
}

} // namespace wtclient
