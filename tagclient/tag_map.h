#pragma once

#include <string>
#include <vector>

namespace wtclient {

// How a tag's holding registers hold its value.
enum class Encoding {
    Number,    // one register, a signed 16-bit number
    Character, // one register, a character code; 0 means no character
    Text,      // `registers` registers, two 8-bit characters each, high byte first
};

struct Tag {
    std::string name;
    int address = 0;
    int registers = 1;
    Encoding encoding = Encoding::Number;
};

// Reads a tag map: one tag per line, "NAME = ADDRESS KIND", KIND being
// "number", "char" or "text:N"; "NAME[a..b] = ADDRESS KIND" stands for the
// tags NAME[a] to NAME[b] on consecutive registers. "#" starts a comment; a
// leading UTF-8 byte-order mark is skipped. Refused: registers past 65535, a
// text longer than one Modbus write (123 registers), a range of more than the
// station's 32 data tags. Throws std::runtime_error naming the file and line
// of a fault.
std::vector<Tag> readTagMap(const std::string &path);

// WTCLIENT_TAGMAP when set, else wtclient-tags.ini beside the library.
std::string tagMapPath();

} // namespace wtclient
