// talvo-plc-sim: the conveyor's PLC on Modbus TCP, playing its side of the
// Asuan handshake for a script of box texts. While the station's ready
// register holds 1 and the identifier 0, it puts the next box text into the
// data registers (one character code each) and raises the identifier; the box
// is acknowledged when the station resets the identifier. Every write of the
// station is printed.
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <modbus/modbus.h>
#include <netinet/in.h>
#include <string>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
    int port = 1502;
    int unit = 1;
    int readyRegister = 0;
    int identifierRegister = 1;
    int dataRegister = 10;
    int dataTags = 32;
    int dropDuringBox = 0;
    std::vector<std::string> boxes;
};

void usage()
{
    std::fprintf(stderr,
                 "usage: talvo-plc-sim [options] BOX_TEXT...\n"
                 "  --port N              Modbus TCP port on 127.0.0.1 (0 = any free port; default 1502)\n"
                 "  --unit N              unit identifier (default 1)\n"
                 "  --ready-register N    register the station writes 1 (ready) and 0 (busy) to (default 0)\n"
                 "  --identifier-register N  register raised to 1 when a box is offered (default 1)\n"
                 "  --data-register N     first of the data registers (default 10)\n"
                 "  --data-tags N         number of data registers the PLC holds, 1 to 32 (default 32)\n"
                 "  --drop-during-box K   close the station's connection when it first reads box K's data\n"
                 "Registers are 0 to 65535; the ready, identifier and data registers must not overlap.\n");
}

// Modbus addresses holding registers 0 to 65535.
constexpr long lastRegister = 65535;
// The station registers 32 data tags.
constexpr long stationDataTags = 32;

// Parses and checks the options; false with the fault on standard error.
bool parse(int argc, char **argv, Options &o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto number = [&](int &target, long lowest, long highest) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "talvo-plc-sim: %s needs a value\n", a.c_str());
                return false;
            }
            const char *text = argv[++i];
            char *end = nullptr;
            errno = 0;
            const long value = std::strtol(text, &end, 10);
            if (end == text || *end != '\0' || errno != 0 || value < lowest || value > highest) {
                std::fprintf(stderr, "talvo-plc-sim: %s %s is not a number from %ld to %ld\n", a.c_str(), text,
                             lowest, highest);
                return false;
            }
            target = int(value);
            return true;
        };
        bool ok = true;
        if (a == "--port")
            ok = number(o.port, 0, 65535);
        else if (a == "--unit")
            ok = number(o.unit, 0, 247);
        else if (a == "--ready-register")
            ok = number(o.readyRegister, 0, lastRegister);
        else if (a == "--identifier-register")
            ok = number(o.identifierRegister, 0, lastRegister);
        else if (a == "--data-register")
            ok = number(o.dataRegister, 0, lastRegister);
        else if (a == "--data-tags")
            ok = number(o.dataTags, 1, stationDataTags);
        else if (a == "--drop-during-box")
            ok = number(o.dropDuringBox, 0, INT_MAX);
        else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "talvo-plc-sim: unknown option %s\n", a.c_str());
            ok = false;
        } else
            o.boxes.push_back(a);
        if (!ok)
            return false;
    }
    const long lastData = long(o.dataRegister) + o.dataTags - 1;
    if (lastData > lastRegister) {
        std::fprintf(stderr, "talvo-plc-sim: last data register %ld beyond the last Modbus register %ld\n", lastData,
                     lastRegister);
        return false;
    }
    // Shared registers would let a handshake write overwrite a box's data.
    auto inData = [&](int address) { return address >= o.dataRegister && address <= lastData; };
    if (o.readyRegister == o.identifierRegister || inData(o.readyRegister) || inData(o.identifierRegister)) {
        std::fprintf(stderr, "talvo-plc-sim: the ready, identifier and data registers overlap\n");
        return false;
    }
    return true;
}

class Plc {
public:
    Plc(const Options &options, modbus_mapping_t *mapping) : o(options), m(mapping) {}

    bool held(int address) const
    {
        return address == o.readyRegister || address == o.identifierRegister ||
               (address >= o.dataRegister && address < o.dataRegister + o.dataTags);
    }

    bool heldRange(int address, int count) const
    {
        for (int a = address; a < address + count; ++a)
            if (!held(a))
                return false;
        return true;
    }

    // True when the request reads the data of a box that is to be dropped.
    bool dropNow(int function, int address, int count)
    {
        if (function != 0x03 || offered == 0 || offered != o.dropDuringBox || dropped)
            return false;
        if (address + count <= o.dataRegister || address >= o.dataRegister + o.dataTags)
            return false;
        dropped = true;
        std::printf("connection dropped during box %d\n", offered);
        return true;
    }

    void written(int address, int count)
    {
        for (int a = address; a < address + count; ++a) {
            const int value = m->tab_registers[a];
            if (a == o.readyRegister)
                std::printf("station wrote ready=%d\n", value);
            else if (a == o.identifierRegister)
                std::printf("station wrote identifier=%d\n", value);
            else
                std::printf("station wrote register %d=%d\n", a, value);
        }
        if (offered && m->tab_registers[o.identifierRegister] == 0) {
            std::printf("box %d acknowledged\n", offered);
            offered = 0;
            if (next == o.boxes.size())
                std::printf("all boxes acknowledged\n");
        }
        offerNext();
    }

    void offerNext()
    {
        if (offered || next >= o.boxes.size() || m->tab_registers[o.readyRegister] != 1 ||
            m->tab_registers[o.identifierRegister] != 0)
            return;
        const std::string &text = o.boxes[next++];
        for (int i = 0; i < o.dataTags; ++i)
            m->tab_registers[o.dataRegister + i] = i < int(text.size()) ? uint8_t(text[size_t(i)]) : 0;
        m->tab_registers[o.identifierRegister] = 1;
        offered = int(next);
        std::printf("box %d offered: %s\n", offered, text.c_str());
    }

private:
    const Options &o;
    modbus_mapping_t *m;
    size_t next = 0;
    int offered = 0;
    bool dropped = false;
};

int boundPort(int socket)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length);
    return ntohs(address.sin_port);
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", o.port);
    const int registers = std::max({o.readyRegister, o.identifierRegister, o.dataRegister + o.dataTags - 1}) + 1;
    modbus_mapping_t *mapping = modbus_mapping_new(0, 0, registers, 0);
    if (!ctx || !mapping) {
        std::fprintf(stderr, "talvo-plc-sim: %s\n", modbus_strerror(errno));
        return 1;
    }
    modbus_set_slave(ctx, o.unit);
    const int server = modbus_tcp_listen(ctx, 8);
    if (server < 0) {
        std::fprintf(stderr, "talvo-plc-sim: cannot listen on port %d: %s\n", o.port, modbus_strerror(errno));
        return 1;
    }
    std::printf("listening on 127.0.0.1:%d\n", boundPort(server));

    Plc plc(o, mapping);
    const int header = modbus_get_header_length(ctx);
    fd_set sockets;
    FD_ZERO(&sockets);
    FD_SET(server, &sockets);
    int highest = server;
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    for (;;) {
        fd_set ready = sockets;
        if (select(highest + 1, &ready, nullptr, nullptr, nullptr) < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "talvo-plc-sim: select: %s\n", std::strerror(errno));
            return 1;
        }
        for (int fd = 0; fd <= highest; ++fd) {
            if (!FD_ISSET(fd, &ready))
                continue;
            if (fd == server) {
                const int client = accept(server, nullptr, nullptr);
                if (client >= 0) {
                    FD_SET(client, &sockets);
                    highest = std::max(highest, client);
                    std::printf("station connected\n");
                }
                continue;
            }
            modbus_set_socket(ctx, fd);
            const int length = modbus_receive(ctx, query);
            if (length <= 0) {
                if (length < 0) {
                    close(fd);
                    FD_CLR(fd, &sockets);
                }
                continue;
            }
            const int function = query[header];
            const int address = (query[header + 1] << 8) | query[header + 2];
            const int count = function == 0x06 ? 1 : (query[header + 3] << 8) | query[header + 4];
            if (plc.dropNow(function, address, count)) {
                close(fd);
                FD_CLR(fd, &sockets);
                continue;
            }
            if ((function == 0x03 || function == 0x06 || function == 0x10) && !plc.heldRange(address, count)) {
                modbus_reply_exception(ctx, query, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
                continue;
            }
            modbus_reply(ctx, query, length, mapping);
            if (function == 0x06 || function == 0x10)
                plc.written(address, count);
        }
    }
}
