// talvo-plc-sim's options: registers Modbus cannot address, overlapping
// handshake registers and more data tags than the station registers are
// refused before the simulator listens; the edges of the register space work.
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <modbus/modbus.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// The simulator run with the arguments; its standard output and error are
// read from pipes.
class PlcSim {
public:
    explicit PlcSim(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), TALVO_BIN_DIR "/talvo-plc-sim");
        std::vector<char *> argv;
        for (std::string &a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        const int spawned = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        m_out = out[0];
        m_err = err[0];
        if (spawned != 0)
            throw std::runtime_error("talvo-plc-sim did not start");
    }

    ~PlcSim()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            exitStatus();
        }
        close(m_out);
        close(m_err);
    }

    // Waits for the simulator to end by itself.
    int exitStatus()
    {
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string errorText() { return readAll(m_err); }

    // The first line of standard output: blocks until it is written, empty
    // when the simulator ended without writing.
    std::string firstLine()
    {
        std::string line;
        char c = 0;
        while (read(m_out, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

private:
    static std::string readAll(int fd)
    {
        std::string text;
        char buffer[512];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, size_t(n));
        return text;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
};

TEST(PlcSimOptions, RefusesWhatModbusOrTheStationCannotUse)
{
    const struct {
        std::vector<std::string> arguments;
        const char *message;
    } cases[] = {
        {{"--ready-register", "-1"}, "--ready-register -1 is not a number from 0 to 65535"},
        {{"--identifier-register", "65536"}, "--identifier-register 65536 is not a number from 0 to 65535"},
        {{"--data-register", "-10"}, "--data-register -10 is not a number from 0 to 65535"},
        {{"--data-register", "99999999999"}, "--data-register 99999999999 is not a number"},
        {{"--data-register", ""}, "--data-register  is not a number"},
        {{"--data-tags", "33"}, "--data-tags 33 is not a number from 1 to 32"},
        {{"--data-tags", "0"}, "--data-tags 0 is not a number from 1 to 32"},
        {{"--unit", "248"}, "--unit 248 is not a number from 0 to 247"},
        {{"--port", "70000"}, "--port 70000 is not a number from 0 to 65535"},
        {{"--drop-during-box", "-1"}, "--drop-during-box -1 is not a number"},
        {{"--data-register", "65520"}, "last data register 65551 beyond the last Modbus register 65535"},
        {{"--ready-register", "1"}, "overlap"},
        {{"--identifier-register", "41"}, "overlap"},
        {{"--data-register", "0"}, "overlap"},
        {{"--data-tags"}, "--data-tags needs a value"},
        {{"--registers", "1"}, "unknown option --registers"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> arguments{"--port", "0"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        PlcSim sim(arguments);
        // A refused simulator closes its output without listening.
        const std::string started = sim.firstLine();
        if (!started.empty()) {
            ADD_FAILURE() << "accepted: " << c.message << " (" << started << ")";
            continue;
        }
        const std::string error = sim.errorText();
        EXPECT_EQ(sim.exitStatus(), 2) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find("usage:"), std::string::npos) << error;
    }
}

TEST(PlcSimOptions, HoldsTheLastRegisterOfTheModbusRange)
{
    PlcSim sim({"--port", "0", "--ready-register", "65503", "--identifier-register", "0", "--data-register", "65504",
                "--data-tags", "32"});
    const std::string listening = sim.firstLine();
    const std::string prefix = "listening on 127.0.0.1:";
    ASSERT_EQ(listening.rfind(prefix, 0), 0u) << listening;
    modbus_t *link = modbus_new_tcp("127.0.0.1", std::stoi(listening.substr(prefix.size())));
    ASSERT_NE(link, nullptr);
    modbus_set_slave(link, 1);
    ASSERT_EQ(modbus_connect(link), 0);
    uint16_t registers[32] = {};
    EXPECT_EQ(modbus_read_registers(link, 65504, 32, registers), 32);
    EXPECT_EQ(modbus_read_registers(link, 65503, 1, registers), 1);
    // Not one of its registers.
    EXPECT_EQ(modbus_read_registers(link, 65502, 1, registers), -1);
    modbus_close(link);
    modbus_free(link);
}

} // namespace
