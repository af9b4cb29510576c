#include "tag_map.h"

#include "wtclient.h"

#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <regex>
#include <stdexcept>

namespace wtclient {

namespace {

// Modbus addresses holding registers with 16 bits.
constexpr long long lastRegister = 65535;
// A tag is read and written with one request, so that the PLC never sees half
// a text; a write carries at most 123 registers (a read 125).
constexpr int registersPerRequest = 123;
// The station registers 32 data tags, indices 0 to 31.
constexpr long long stationDataTags = 32;

const std::string byteOrderMark = "\xEF\xBB\xBF";

// Digits as a number; more than nine significant digits are refused here so
// that no later sum overflows.
long long decimal(const std::string &digits, const char *what)
{
    const auto first = digits.find_first_not_of('0');
    if (first != std::string::npos && digits.size() - first > 9)
        throw std::invalid_argument(std::string(what) + " " + digits + " out of range");
    return std::stoll(digits);
}

Tag parseKind(const std::string &kind, Tag tag)
{
    if (kind == "number") {
        tag.encoding = Encoding::Number;
    } else if (kind == "char") {
        tag.encoding = Encoding::Character;
    } else if (kind.rfind("text:", 0) == 0 && kind.size() > 5 &&
               kind.find_first_not_of("0123456789", 5) == std::string::npos) {
        tag.encoding = Encoding::Text;
        const long long length = decimal(kind.substr(5), "text length");
        if (length < 1 || length * 2 > WT_TEXT_MAX)
            throw std::invalid_argument("text length out of range");
        if (length > registersPerRequest)
            throw std::invalid_argument("text:" + std::to_string(length) + " spans more than the " +
                                        std::to_string(registersPerRequest) + " registers of one Modbus write");
        tag.registers = int(length);
    } else {
        throw std::invalid_argument("unknown kind \"" + kind + "\"");
    }
    return tag;
}

// Refuses a tag, or a range of `count` tags, whose registers Modbus cannot
// address: a wrapped address would reach another tag's register.
void checkRegisters(long long address, long long count, int registers)
{
    const long long last = address + count * registers - 1;
    if (address > lastRegister)
        throw std::invalid_argument("register " + std::to_string(address) + " beyond the last Modbus register " +
                                    std::to_string(lastRegister));
    if (last > lastRegister)
        throw std::invalid_argument("last register " + std::to_string(last) + " beyond the last Modbus register " +
                                    std::to_string(lastRegister));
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
        // Editors on the plant's desktops save UTF-8 with a byte-order mark.
        if (number == 1 && text.rfind(byteOrderMark, 0) == 0)
            text.erase(0, byteOrderMark.size());
        std::smatch m;
        if (const auto comment = text.find('#'); comment != std::string::npos)
            text.erase(comment);
        try {
            if (std::regex_match(text, blank))
                continue;
            if (!std::regex_match(text, m, line))
                throw std::invalid_argument("expected NAME = ADDRESS KIND");
            const long long address = decimal(m[5], "register");
            Tag tag = parseKind(m[6], Tag{});
            if (!m[2].matched) {
                checkRegisters(address, 1, tag.registers);
                tag.name = m[1];
                tag.address = int(address);
                tags.push_back(tag);
                continue;
            }
            const long long first = decimal(m[3], "index");
            const long long last = decimal(m[4], "index");
            if (last < first)
                throw std::invalid_argument("empty index range");
            const long long count = last - first + 1;
            if (count > stationDataTags)
                throw std::invalid_argument("range of " + std::to_string(count) + " tags, more than the " +
                                            std::to_string(stationDataTags) + " the station registers");
            checkRegisters(address, count, tag.registers);
            for (long long i = first; i <= last; ++i) {
                Tag element = tag;
                element.name = std::string(m[1]) + "[" + std::to_string(i) + "]";
                element.address = int(address + (i - first) * tag.registers);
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
