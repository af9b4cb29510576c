// The tag client library against a Modbus server of the test's own: tag map,
// connection, browsing, reads and writes of each kind of tag, a broken link,
// and a poll racing a write on the one connection.
#include "modbus_test_server.h"
#include "tag_map.h"
#include "wtclient.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Registers of the test PLC: 0 ready, 1 identifier, 2-3 a 4-character text,
// 10-13 four data tags; 20 is refused by the PLC.
const char *const testMap = "# test PLC\n"
                            "LINHA.PRONTO = 0 number\n"
                            "LINHA.IDENT = 1 number   # identifier\n"
                            "LINHA.NOME = 2 text:2\n"
                            "LINHA.DADOS[0..3] = 10 char\n"
                            "LINHA.AUSENTE = 20 number\n";

std::string writeFile(const std::string &name, const std::string &text)
{
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

WTVariant texto(const char *value)
{
    WTVariant v{};
    v.vt = WT_VT_BSTR;
    std::strncpy(v.bstr, value, WT_TEXT_MAX);
    return v;
}

class TagClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("WTCLIENT_TAGMAP", writeFile("wtclient-test-tags.ini", testMap).c_str(), 1);
        const std::string server = "127.0.0.1:" + std::to_string(plc.port()) + "/1";
        connection = ConnectOPC("", server.c_str(), -1);
        ASSERT_GE(connection, 0);
        int32_t rate = 0;
        float deadBand = 0;
        group = AddOPCGroup(connection, "", &rate, &deadBand);
        ASSERT_GE(group, 0);
    }

    void TearDown() override { DisconnectOPC(connection); }

    int32_t item(const char *name) { return AddOPCItem(connection, group, name); }

    WTVariant read(int32_t handle, int32_t &quality, int32_t &result)
    {
        WTVariant value{};
        WTFileTime stamp{};
        result = ReadOPCItem(connection, group, handle, &value, &stamp, &quality);
        return value;
    }

    ModbusTestServer plc{30, {20}};
    int32_t connection = -1;
    int32_t group = -1;
};

TEST(TagMap, ExpandsRangesAndReadsKinds)
{
    const auto tags = wtclient::readTagMap(writeFile("map-ok.ini", testMap));
    ASSERT_EQ(tags.size(), 8u);
    EXPECT_EQ(tags[2].name, "LINHA.NOME");
    EXPECT_EQ(tags[2].encoding, wtclient::Encoding::Text);
    EXPECT_EQ(tags[2].registers, 2);
    EXPECT_EQ(tags[3].name, "LINHA.DADOS[0]");
    EXPECT_EQ(tags[6].name, "LINHA.DADOS[3]");
    EXPECT_EQ(tags[6].address, 13);
    EXPECT_EQ(tags[6].encoding, wtclient::Encoding::Character);
}

TEST(TagMap, EdgesOfTheAddressableRegistersAndALeadingByteOrderMarkAreAccepted)
{
    const auto tags = wtclient::readTagMap(writeFile("map-edges.ini", "\xEF\xBB\xBF"
                                                                      "A = 65535 number\n"
                                                                      "B[0..31] = 65504 char\n"
                                                                      "C = 65412 text:123\n"
                                                                      "D[7..7] = 0 text:4\n"));
    ASSERT_EQ(tags.size(), 35u);
    EXPECT_EQ(tags[0].name, "A");
    EXPECT_EQ(tags[0].address, 65535);
    EXPECT_EQ(tags[32].name, "B[31]");
    EXPECT_EQ(tags[32].address, 65535);
    EXPECT_EQ(tags[33].registers, 123);
    EXPECT_EQ(tags[34].name, "D[7]");
    EXPECT_EQ(tags[34].registers, 4);
}

TEST(TagMap, FaultsNameTheirLine)
{
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"A = 1 number\nB = x number\n", "line 2"},
        {"A = 1 float\n", "unknown kind \"float\""},
        {"A[3..1] = 1 number\n", "empty index range"},
        {"A = 1 text:0\n", "text length out of range"},
        // Registers Modbus cannot address, counting a range's and a text's
        // last register: a wrapped address would reach the handshake.
        {"A = 0 number\nB = 65536 number\n", "line 2: register 65536 beyond the last Modbus register 65535"},
        {"A = 99999999999 number\n", "line 1: register 99999999999 out of range"},
        {"A[0..31] = 65520 char\n", "line 1: last register 65551 beyond the last Modbus register 65535"},
        {"A = 65535 text:2\n", "line 1: last register 65536 beyond"},
        // One tag is one request: a text longer than one write is refused.
        {"A = 0 text:124\n", "line 1: text:124 spans more than the 123 registers of one Modbus write"},
        {"A = 0 text:99999999999\n", "line 1: text length 99999999999 out of range"},
        {"A = 0 text:4x\n", "unknown kind \"text:4x\""},
        // The station registers 32 data tags; a huge range is refused
        // before it is expanded.
        {"A[0..32] = 10 char\n", "line 1: range of 33 tags, more than the 32 the station registers"},
        {"A[0..999999999] = 10 char\n", "line 1: range of 1000000000 tags"},
        {"A[0..99999999999] = 10 char\n", "line 1: index 99999999999 out of range"},
    };
    for (const auto &c : cases) {
        try {
            wtclient::readTagMap(writeFile("map-bad.ini", c.text));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(wtclient::readTagMap(::testing::TempDir() + "no-such-map.ini"), std::runtime_error);
}

TEST(Connect, UnreachableOrMalformedServerGivesMinusOne)
{
    setenv("WTCLIENT_TAGMAP", writeFile("wtclient-test-tags.ini", testMap).c_str(), 1);
    // A port nobody listens on: bound and closed again at once.
    int port = 0;
    {
        ModbusTestServer closed(1);
        port = closed.port();
    }
    const std::string servers[] = {"127.0.0.1:" + std::to_string(port) + "/1", "", "127.0.0.1:99999", "a b:1"};
    for (const std::string &server : servers)
        EXPECT_EQ(ConnectOPC("", server.c_str(), -1), -1) << server;
    ModbusTestServer plc(2);
    const std::string reachable = "127.0.0.1:" + std::to_string(plc.port());
    EXPECT_EQ(ConnectOPC("OUTRA-MAQUINA", reachable.c_str(), -1), -1);
    setenv("WTCLIENT_TAGMAP", writeFile("map-broken.ini", "A = x\n").c_str(), 1);
    EXPECT_EQ(ConnectOPC("", reachable.c_str(), -1), -1);
}

TEST_F(TagClient, BrowsesTheMappedNames)
{
    ASSERT_EQ(NumberOfOPCItems(connection), 8);
    char name[100];
    std::memset(name, 'x', sizeof name);
    ASSERT_EQ(GetOPCItemName(connection, 4, name, sizeof name), 0);
    EXPECT_STREQ(name, "LINHA.DADOS[1]");
    EXPECT_EQ(name[99], '\0');
    EXPECT_EQ(GetOPCItemName(connection, 8, name, sizeof name), -1);
    EXPECT_EQ(NumberOfOPCItems(connection + 1000), -1);
}

TEST_F(TagClient, ItemsOutsideTheMapOrRefusedByThePlcGetNoHandle)
{
    EXPECT_GT(item("LINHA.PRONTO"), 0);
    EXPECT_EQ(item("LINHA.OUTRA"), -1);
    EXPECT_EQ(item("LINHA.AUSENTE"), -1);
    EXPECT_EQ(AddOPCItem(connection, group + 1000, "LINHA.PRONTO"), -1);
}

TEST_F(TagClient, ReadsEachKindOfTag)
{
    plc.setRegister(1, 1);
    plc.setRegister(2, ('A' << 8) | 'B');
    plc.setRegister(3, 'C' << 8);
    plc.setRegister(10, '0');
    int32_t quality = 0, result = 0;

    WTVariant v = read(item("LINHA.IDENT"), quality, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(quality, WT_QUALITY_GOOD);
    EXPECT_EQ(v.vt, WT_VT_I4);
    EXPECT_EQ(v.i4, 1);

    v = read(item("LINHA.NOME"), quality, result);
    EXPECT_EQ(v.vt, WT_VT_BSTR);
    EXPECT_STREQ(v.bstr, "ABC");

    v = read(item("LINHA.DADOS[0]"), quality, result);
    EXPECT_EQ(v.vt, WT_VT_I4);
    EXPECT_EQ(v.i4, 48);
    // A data register holding 0 is an empty tag.
    v = read(item("LINHA.DADOS[1]"), quality, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(v.vt, WT_VT_EMPTY);

    v = read(9999, quality, result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(quality, WT_QUALITY_CONFIG_ERROR);
}

TEST_F(TagClient, WritesNumbersAndTexts)
{
    const int32_t pronto = item("LINHA.PRONTO");
    const int32_t nome = item("LINHA.NOME");
    const struct {
        int32_t handle;
        WTVariant value;
        int32_t result;
    } cases[] = {
        {pronto, texto("1"), 0},
        {pronto, texto("x1"), -1},
        {pronto, texto("70000"), -1},
        {pronto, WTVariant{}, -1},
        {nome, texto("XY"), 0},
        {nome, texto("LONGO"), -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WriteOPCItem(connection, group, c.handle, &c.value, 0), c.result) << c.value.bstr;
    EXPECT_EQ(plc.registerValue(0), 1);
    EXPECT_EQ(plc.registerValue(2), ('X' << 8) | 'Y');
    EXPECT_EQ(plc.registerValue(3), 0);
}

TEST_F(TagClient, BrokenLinkIsReportedByTheReadsAndMendedWhenThePlcAnswersAgain)
{
    const int32_t ident = item("LINHA.IDENT");
    plc.setRegister(1, 1);
    int32_t quality = 0, result = 0;
    read(ident, quality, result);
    ASSERT_EQ(result, 0);

    plc.dropConnection();
    // The first call after the drop finds the link closed; the library opens
    // it again for the next one.
    read(ident, quality, result);
    if (result != 0) {
        EXPECT_EQ(quality, WT_QUALITY_COMM_FAILURE);
    }
    const WTVariant v = read(ident, quality, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(v.i4, 1);
    EXPECT_EQ(plc.connections, 2);
}

TEST_F(TagClient, RemovingReleasesTheHandles)
{
    const int32_t ident = item("LINHA.IDENT");
    EXPECT_EQ(RemoveOPCItem(connection, group, ident), 0);
    EXPECT_EQ(RemoveOPCItem(connection, group, ident), -1);
    const int32_t pronto = item("LINHA.PRONTO");
    EXPECT_EQ(RemoveOPCGroup(connection, group), 0);
    int32_t quality = 0, result = 0;
    read(pronto, quality, result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(DisconnectOPC(connection), 0);
    EXPECT_EQ(DisconnectOPC(connection), -1);
}

TEST(FileTime, ConvertsToTheOleDate)
{
    // 2000-01-01 12:00 UTC is OLE day 36526.5.
    const uint64_t ticks = uint64_t((36526.5 + 109205.0) * 864000000000.0);
    const WTFileTime stamp{uint32_t(ticks & 0xFFFFFFFFu), uint32_t(ticks >> 32)};
    double date = 0;
    ASSERT_EQ(ConvertFileTimeToVBDate(&stamp, &date), 0);
    EXPECT_DOUBLE_EQ(date, 36526.5);
}

// The station polls from its reading thread while the user-interface thread
// writes the handshake: every call must go whole over the one link.
TEST_F(TagClient, PollAndWriteRacingNeverOverlapOnTheLink)
{
    const int32_t ident = item("LINHA.IDENT");
    const int32_t pronto = item("LINHA.PRONTO");
    const int before = plc.requests;
    constexpr int rounds = 10000;
    int readFailures = 0, writeFailures = 0;
    std::thread writer([&] {
        for (int i = 0; i < rounds; ++i) {
            const WTVariant v = texto(i % 2 ? "1" : "0");
            writeFailures += WriteOPCItem(connection, group, pronto, &v, 0) != 0;
        }
    });
    for (int i = 0; i < rounds; ++i) {
        int32_t quality = 0, result = 0;
        read(ident, quality, result);
        readFailures += result != 0;
    }
    writer.join();
    EXPECT_EQ(readFailures, 0);
    EXPECT_EQ(writeFailures, 0);
    EXPECT_EQ(plc.requests - before, 2 * rounds);
    EXPECT_EQ(plc.overlapping, 0);
    EXPECT_EQ(plc.registerValue(0), 1);
}

} // namespace
