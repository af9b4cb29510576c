#include "station/form/estado_estacao.h"
#include "station/log/registro_sistema.h"
#include "support/bound_data_module.h"
#include "support/demo_plant.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A system log of the test's own: a datagram socket in a scratch folder that
// the station is pointed at, read with a deadline.
class SystemLogSocket {
public:
    explicit SystemLogSocket(const QString &path) : m_fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        m_bound = ::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    ~SystemLogSocket() { ::close(m_fd); }
    bool bound() const { return m_bound; }

    // The next entry, or an empty text when none comes within ten seconds.
    QByteArray next()
    {
        pollfd waiting{m_fd, POLLIN, 0};
        if (::poll(&waiting, 1, 10000) != 1)
            return QByteArray();
        char buffer[4096];
        const ssize_t size = ::recv(m_fd, buffer, sizeof buffer, 0);
        return size > 0 ? QByteArray(buffer, int(size)) : QByteArray();
    }

private:
    int m_fd;
    bool m_bound = false;
};

class MonitorLog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::carregarPlantaDemo(); }

    void SetUp() override
    {
        qputenv("TALVO_SYSLOG_SOCKET", QFile::encodeName(folder.filePath(QStringLiteral("log"))));
        estado.estacao = QStringLiteral("ESTACAO-DEMO");
        estado.AbrirLinhas();
        ASSERT_TRUE(estado.SelecionarLinha(102));
    }
    void TearDown() override { qunsetenv("TALVO_SYSLOG_SOCKET"); }

    QTemporaryDir folder;
    BoundDataModule dataModule{[this] {
        DeploymentSettings settings;
        settings.stateFolder = folder.filePath(QStringLiteral("state"));
        return settings;
    }()};
    TEstadoEstacao estado;
};

// Each monitor line is one entry of identifier "talvo" naming the station
// and the line, on one line whatever the text holds.
TEST_F(MonitorLog, EveryMonitorLineReachesTheSystemLog)
{
    SystemLogSocket log(folder.filePath(QStringLiteral("log")));
    ASSERT_TRUE(log.bound());
    estado.Monitoragem(QStringLiteral("Conexão com o banco de dados perdida:\nserver closed the connection"));
    estado.Monitoragem(QStringLiteral("Conexão com o banco de dados restabelecida."));
    const QString first = QString::fromUtf8(log.next());
    const QString pid = QString::number(::getpid());
    EXPECT_TRUE(first.startsWith(QLatin1String("<14>"))) << qPrintable(first);
    EXPECT_TRUE(first.endsWith(QStringLiteral(" talvo[") + pid +
                               QStringLiteral("]: ESTACAO-DEMO linha 102: Conexão com o banco de dados perdida: server "
                                              "closed the connection")))
        << qPrintable(first);
    EXPECT_TRUE(QString::fromUtf8(log.next()).endsWith(QStringLiteral("]: ESTACAO-DEMO linha 102: Conexão com o banco de dados restabelecida.")));
    EXPECT_FALSE(QFile::exists(ArquivoMonitorPadrao(estado.estacao)));
}

// Where no system log listens the lines go to the state folder's file, which
// is turned over to ".1" before it grows past its size.
TEST_F(MonitorLog, WithoutASystemLogTheLinesGoToARotatedFile)
{
    const QString file = ArquivoMonitorPadrao(estado.estacao);
    EXPECT_EQ(file, folder.filePath(QStringLiteral("state/monitor-ESTACAO-DEMO.log")));
    estado.Monitoragem(QStringLiteral("primeira"));
    estado.Monitoragem(QStringLiteral("segunda"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = written.readAll().split('\n');
    written.close();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(" ESTACAO-DEMO linha 102: primeira")) << lines[0].constData();
    EXPECT_TRUE(lines[1].endsWith(" ESTACAO-DEMO linha 102: segunda")) << lines[1].constData();

    // Grown to its limit: the next line starts a new file.
    ASSERT_TRUE(written.resize(4 * 1024 * 1024));
    estado.Monitoragem(QStringLiteral("terceira"));
    EXPECT_EQ(QFileInfo(file + QStringLiteral(".1")).size(), 4 * 1024 * 1024);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().endsWith(" ESTACAO-DEMO linha 102: terceira\n"));
}

// A station name cannot lead the file out of the state folder.
TEST(MonitorLogFile, StationNameStaysInTheFolder)
{
    EXPECT_EQ(QFileInfo(ArquivoMonitorPadrao(QStringLiteral("../../etc/X"))).fileName(), QStringLiteral("monitor-______etc_X.log"));
}

} // namespace
