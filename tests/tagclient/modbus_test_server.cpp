#include "modbus_test_server.h"

#include <arpa/inet.h>
#include <modbus/modbus.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

ModbusTestServer::ModbusTestServer(int registers, std::set<int> refused)
    : m_context(modbus_new_tcp("127.0.0.1", 0)), m_mapping(modbus_mapping_new(0, 0, registers, 0)),
      m_refused(std::move(refused))
{
    if (!m_context || !m_mapping || pipe(m_wakeup) != 0)
        throw std::runtime_error("test server cannot be set up");
    m_listener = modbus_tcp_listen(m_context, 1);
    if (m_listener < 0)
        throw std::runtime_error("test server cannot listen");
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

ModbusTestServer::~ModbusTestServer()
{
    m_stop = true;
    wake();
    m_thread.join();
    close(m_listener);
    close(m_wakeup[0]);
    close(m_wakeup[1]);
    modbus_mapping_free(m_mapping);
    modbus_free(m_context);
}

uint16_t ModbusTestServer::registerValue(int address) const
{
    return __atomic_load_n(&m_mapping->tab_registers[address], __ATOMIC_SEQ_CST);
}

void ModbusTestServer::setRegister(int address, uint16_t value)
{
    __atomic_store_n(&m_mapping->tab_registers[address], value, __ATOMIC_SEQ_CST);
}

void ModbusTestServer::dropConnection()
{
    m_dropped = std::promise<void>();
    std::future<void> done = m_dropped.get_future();
    m_drop = true;
    wake();
    done.wait();
}

void ModbusTestServer::wake()
{
    const char byte = 0;
    [[maybe_unused]] const auto written = write(m_wakeup[1], &byte, 1);
}

void ModbusTestServer::serve()
{
    int client = -1;
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    const int header = modbus_get_header_length(m_context);
    while (!m_stop) {
        pollfd fds[2] = {{m_wakeup[0], POLLIN, 0}, {client >= 0 ? client : m_listener, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue;
        if (fds[0].revents) {
            char byte;
            [[maybe_unused]] const auto got = read(m_wakeup[0], &byte, 1);
            if (m_drop.exchange(false)) {
                if (client >= 0)
                    close(client);
                client = -1;
                m_dropped.set_value();
            }
            continue;
        }
        if (client < 0) {
            client = accept(m_listener, nullptr, nullptr);
            ++connections;
            continue;
        }
        modbus_set_socket(m_context, client);
        const int length = modbus_receive(m_context, query);
        if (length < 0) {
            close(client);
            client = -1;
            continue;
        }
        if (length == 0)
            continue;
        // Bytes of a further request before this one is answered: a second
        // call is using the link at the same time.
        int pending = 0;
        ioctl(client, FIONREAD, &pending);
        if (pending > 0)
            ++overlapping;
        ++requests;
        const int address = (query[header + 1] << 8) | query[header + 2];
        if (m_refused.count(address))
            modbus_reply_exception(m_context, query, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
        else
            modbus_reply(m_context, query, length, m_mapping);
    }
    if (client >= 0)
        close(client);
}
