#include "plc_link.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <modbus/modbus.h>
#include <regex>

namespace wtclient {

namespace {

// Long enough for a PLC on the plant network, short enough that a dead link
// does not hold the station's calls for long.
constexpr uint32_t responseTimeoutMs = 1000;

bool exceptionReply(int error)
{
    return error >= EMBXILFUN && error <= EMBXGTAR;
}

bool numberFrom(const WTVariant &value, int32_t &number)
{
    switch (value.vt) {
    case WT_VT_I4:
        number = value.i4;
        return true;
    case WT_VT_R8:
        number = int32_t(value.r8);
        return double(number) == value.r8;
    case WT_VT_BSTR: {
        char *end = nullptr;
        errno = 0;
        const long parsed = std::strtol(value.bstr, &end, 10);
        if (end == value.bstr || *end != '\0' || errno != 0)
            return false;
        number = int32_t(parsed);
        return number == parsed;
    }
    default:
        return false;
    }
}

} // namespace

std::unique_ptr<PlcLink> PlcLink::open(const std::string &serverName)
{
    static const std::regex pattern(R"(^([^:/\s]+)(:(\d{1,5}))?(/(\d{1,3}))?$)");
    std::smatch m;
    if (!std::regex_match(serverName, m, pattern))
        return nullptr;
    const int port = m[3].matched ? std::stoi(m[3]) : 502;
    const int unit = m[5].matched ? std::stoi(m[5]) : 1;
    if (port < 1 || port > 65535 || unit > 247)
        return nullptr;
    modbus_t *context = modbus_new_tcp_pi(std::string(m[1]).c_str(), std::to_string(port).c_str());
    if (!context)
        return nullptr;
    std::unique_ptr<PlcLink> link(new PlcLink(context));
    modbus_set_slave(context, unit);
    modbus_set_response_timeout(context, responseTimeoutMs / 1000, (responseTimeoutMs % 1000) * 1000);
    if (!link->connected())
        return nullptr;
    return link;
}

PlcLink::~PlcLink()
{
    modbus_close(m_context);
    modbus_free(m_context);
}

bool PlcLink::connected()
{
    if (!m_connected)
        m_connected = modbus_connect(m_context) == 0;
    return m_connected;
}

void PlcLink::failed()
{
    if (exceptionReply(errno))
        return;
    modbus_close(m_context);
    m_connected = false;
}

bool PlcLink::read(const Tag &tag, WTVariant &value)
{
    value = WTVariant{};
    uint16_t registers[WT_TEXT_MAX / 2 + 1] = {};
    if (!connected())
        return false;
    if (modbus_read_registers(m_context, tag.address, tag.registers, registers) != tag.registers) {
        failed();
        return false;
    }
    switch (tag.encoding) {
    case Encoding::Number:
        value.vt = WT_VT_I4;
        value.i4 = int16_t(registers[0]);
        break;
    case Encoding::Character:
        if (registers[0] != 0) {
            value.vt = WT_VT_I4;
            value.i4 = registers[0];
        }
        break;
    case Encoding::Text:
        value.vt = WT_VT_BSTR;
        for (int i = 0; i < tag.registers; ++i) {
            value.bstr[2 * i] = char(registers[i] >> 8);
            value.bstr[2 * i + 1] = char(registers[i] & 0xFF);
        }
        break;
    }
    return true;
}

bool PlcLink::write(const Tag &tag, const WTVariant &value)
{
    uint16_t registers[WT_TEXT_MAX / 2 + 1] = {};
    if (tag.encoding == Encoding::Text) {
        const size_t length = value.vt == WT_VT_BSTR ? strnlen(value.bstr, sizeof value.bstr) : 0;
        if (value.vt != WT_VT_BSTR || length > size_t(tag.registers) * 2)
            return false;
        // The text is zero-padded to the tag's registers.
        char bytes[sizeof registers] = {};
        std::memcpy(bytes, value.bstr, length);
        for (int i = 0; i < tag.registers; ++i)
            registers[i] = uint16_t((uint8_t(bytes[2 * i]) << 8) | uint8_t(bytes[2 * i + 1]));
    } else {
        int32_t number = 0;
        if (!numberFrom(value, number))
            return false;
        const bool fits = tag.encoding == Encoding::Number ? number >= INT16_MIN && number <= INT16_MAX
                                                           : number >= 0 && number <= UINT16_MAX;
        if (!fits)
            return false;
        registers[0] = uint16_t(number);
    }
    if (!connected())
        return false;
    if (modbus_write_registers(m_context, tag.address, tag.registers, registers) != tag.registers) {
        failed();
        return false;
    }
    return true;
}

} // namespace wtclient
