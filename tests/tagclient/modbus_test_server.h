#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <set>
#include <thread>

typedef struct _modbus modbus_t;
typedef struct _modbus_mapping_t modbus_mapping_t;

// A Modbus TCP server on 127.0.0.1 (free port) in a thread of its own, with
// `registers` holding registers, for the library's tests. Addresses listed in
// `refused` are answered with an illegal-address exception. It counts the
// requests it answered and those that arrived while an earlier one was still
// unanswered (two calls overlapping on the one link).
class ModbusTestServer {
public:
    explicit ModbusTestServer(int registers, std::set<int> refused = {});
    ~ModbusTestServer();

    int port() const { return m_port; }
    uint16_t registerValue(int address) const;
    void setRegister(int address, uint16_t value);
    // Closes the client's connection and returns once it is closed; the
    // server keeps listening.
    void dropConnection();

    std::atomic<int> requests{0};
    std::atomic<int> overlapping{0};
    std::atomic<int> connections{0};

private:
    void serve();
    void wake();

    modbus_t *m_context;
    modbus_mapping_t *m_mapping;
    std::set<int> m_refused;
    int m_listener = -1;
    int m_port = 0;
    int m_wakeup[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_drop{false};
    std::promise<void> m_dropped;
    std::thread m_thread;
};
