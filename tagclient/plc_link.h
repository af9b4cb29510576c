#pragma once

#include "tag_map.h"
#include "wtclient.h"

#include <memory>
#include <string>

typedef struct _modbus modbus_t;

namespace wtclient {

// One Modbus TCP link to a PLC. A link that broke (peer gone, time-out, a
// garbled reply) is closed and opened again by the next call, so a PLC that
// comes back is reached without the caller noticing more than the failed
// calls. Not thread-safe: the library serialises its calls.
class PlcLink {
public:
    // "host:port/unit"; the port defaults to 502 and the unit to 1. Returns
    // nullptr when the name is malformed or the PLC is not reachable.
    static std::unique_ptr<PlcLink> open(const std::string &serverName);
    ~PlcLink();
    PlcLink(const PlcLink &) = delete;
    PlcLink &operator=(const PlcLink &) = delete;

    // Fills the value from the tag's registers; false when the PLC refused the
    // address or the link failed.
    bool read(const Tag &tag, WTVariant &value);
    // False when the value does not fit the tag, the PLC refused it or the
    // link failed.
    bool write(const Tag &tag, const WTVariant &value);

private:
    explicit PlcLink(modbus_t *context) : m_context(context) {}
    bool connected();
    // Keeps the link after a PLC exception reply; closes it otherwise.
    void failed();

    modbus_t *m_context;
    bool m_connected = false;
};

} // namespace wtclient
