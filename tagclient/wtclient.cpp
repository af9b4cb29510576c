// The exports of libwtclient.so: handles over PLC links and the tag map.
// One lock serialises every call, so a poll and a write from two threads
// never share the link's socket at the same time.
#include "plc_link.h"
#include "tag_map.h"
#include "wtclient.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#define WT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Item {
    int32_t group;
    const wtclient::Tag *tag;
};

struct Connection {
    std::unique_ptr<wtclient::PlcLink> link;
    std::vector<wtclient::Tag> tags;
    std::set<int32_t> groups;
    std::map<int32_t, Item> items;
};

std::mutex lock;
std::map<int32_t, Connection> connections;
int32_t nextConnection = 0;
int32_t nextHandle = 1;

Connection *find(int32_t connection)
{
    const auto it = connections.find(connection);
    return it == connections.end() ? nullptr : &it->second;
}

const wtclient::Tag *findItem(Connection &c, int32_t group, int32_t item)
{
    const auto it = c.items.find(item);
    return it == c.items.end() || it->second.group != group ? nullptr : it->second.tag;
}

WTFileTime now()
{
    using namespace std::chrono;
    // 1601-01-01 to 1970-01-01 in 100-nanosecond intervals.
    constexpr uint64_t epochOffset = 116444736000000000ULL;
    const uint64_t ticks =
        uint64_t(duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100) + epochOffset;
    return WTFileTime{uint32_t(ticks & 0xFFFFFFFFu), uint32_t(ticks >> 32)};
}

} // namespace

WT_EXPORT int32_t ConnectOPC(const char *machineName, const char *serverName, int32_t)
{
    std::lock_guard guard(lock);
    // Only the local machine's client exists.
    if (!serverName || (machineName && *machineName))
        return -1;
    Connection c;
    try {
        c.tags = wtclient::readTagMap(wtclient::tagMapPath());
    } catch (const std::exception &e) {
        // The calls have no error text; the map's fault goes to the log.
        std::fprintf(stderr, "wtclient: %s\n", e.what());
        return -1;
    }
    c.link = wtclient::PlcLink::open(std::string(serverName, strnlen(serverName, WT_NAME_MAX)));
    if (!c.link)
        return -1;
    const int32_t handle = nextConnection++;
    connections.emplace(handle, std::move(c));
    return handle;
}

WT_EXPORT int32_t AddOPCGroup(int32_t connection, const char *, int32_t *, float *)
{
    std::lock_guard guard(lock);
    Connection *c = find(connection);
    if (!c)
        return -1;
    const int32_t handle = nextHandle++;
    c->groups.insert(handle);
    return handle;
}

WT_EXPORT int32_t NumberOfOPCItems(int32_t connection)
{
    std::lock_guard guard(lock);
    const Connection *c = find(connection);
    return c ? int32_t(c->tags.size()) : -1;
}

WT_EXPORT int32_t GetOPCItemName(int32_t connection, int32_t index, char *buffer, int32_t bufferSize)
{
    std::lock_guard guard(lock);
    const Connection *c = find(connection);
    if (!c || !buffer || bufferSize <= 0 || index < 0 || size_t(index) >= c->tags.size())
        return -1;
    std::memset(buffer, 0, size_t(bufferSize));
    std::strncpy(buffer, c->tags[size_t(index)].name.c_str(), size_t(bufferSize) - 1);
    return 0;
}

WT_EXPORT int32_t AddOPCItem(int32_t connection, int32_t group, const char *itemName)
{
    std::lock_guard guard(lock);
    Connection *c = find(connection);
    if (!c || !itemName || !c->groups.count(group))
        return -1;
    const std::string name(itemName, strnlen(itemName, WT_NAME_MAX));
    for (const wtclient::Tag &tag : c->tags) {
        if (tag.name != name)
            continue;
        // A tag the PLC does not hold is refused now rather than at each read.
        WTVariant probe;
        if (!c->link->read(tag, probe))
            return -1;
        const int32_t handle = nextHandle++;
        c->items.emplace(handle, Item{group, &tag});
        return handle;
    }
    return -1;
}

WT_EXPORT int32_t ReadOPCItem(int32_t connection, int32_t group, int32_t item, WTVariant *value,
                              WTFileTime *timeStamp, int32_t *quality)
{
    std::lock_guard guard(lock);
    WTVariant result{};
    int32_t resultQuality = WT_QUALITY_CONFIG_ERROR;
    Connection *c = find(connection);
    const wtclient::Tag *tag = c ? findItem(*c, group, item) : nullptr;
    if (tag)
        resultQuality = c->link->read(*tag, result) ? WT_QUALITY_GOOD : WT_QUALITY_COMM_FAILURE;
    if (value)
        *value = result;
    if (timeStamp)
        *timeStamp = now();
    if (quality)
        *quality = resultQuality;
    return resultQuality == WT_QUALITY_GOOD ? 0 : -1;
}

WT_EXPORT int32_t ConvertFileTimeToVBDate(const WTFileTime *timeStamp, double *date)
{
    if (!timeStamp || !date)
        return -1;
    // 1601-01-01 is day -109205 of the OLE date, whose day 0 is 1899-12-30.
    constexpr double ticksPerDay = 864000000000.0;
    const uint64_t ticks = (uint64_t(timeStamp->high) << 32) | timeStamp->low;
    *date = double(ticks) / ticksPerDay - 109205.0;
    return 0;
}

WT_EXPORT int32_t WriteOPCItem(int32_t connection, int32_t group, int32_t item, const WTVariant *value, int32_t)
{
    std::lock_guard guard(lock);
    Connection *c = find(connection);
    const wtclient::Tag *tag = c ? findItem(*c, group, item) : nullptr;
    if (!tag || !value)
        return -1;
    WTVariant terminated = *value;
    terminated.bstr[WT_TEXT_MAX] = '\0';
    return c->link->write(*tag, terminated) ? 0 : -1;
}

WT_EXPORT int32_t RemoveOPCItem(int32_t connection, int32_t group, int32_t item)
{
    std::lock_guard guard(lock);
    Connection *c = find(connection);
    if (!c || !findItem(*c, group, item))
        return -1;
    c->items.erase(item);
    return 0;
}

WT_EXPORT int32_t RemoveOPCGroup(int32_t connection, int32_t group)
{
    std::lock_guard guard(lock);
    Connection *c = find(connection);
    if (!c || !c->groups.erase(group))
        return -1;
    for (auto it = c->items.begin(); it != c->items.end();)
        it = it->second.group == group ? c->items.erase(it) : std::next(it);
    return 0;
}

WT_EXPORT int32_t DisconnectOPC(int32_t connection)
{
    std::lock_guard guard(lock);
    return connections.erase(connection) ? 0 : -1;
}
