#include "support/test_database.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct HostRun {
    int status;
    QString out;
    QString err;
};

HostRun runHost(const QStringList &arguments)
{
    QProcess process;
    process.setProgram(QStringLiteral(TALVO_BIN_DIR "/talvo-host"));
    process.setArguments(QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")} + arguments);
    process.start();
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

TEST(TalvoHost, OpensTheStationAndClosesNormally)
{
    const HostRun run = runHost({QStringLiteral("--db"), testsupport::conninfo(), QStringLiteral("--unattended"),
                                 QStringLiteral("--quit-after"), QStringLiteral("1"), QStringLiteral("--language"),
                                 QStringLiteral("2")});
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.out.contains(QLatin1String("library loaded")));
    EXPECT_TRUE(run.out.contains(QLatin1String("connection handed over")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("window shown: Produção Automática"))) << qPrintable(run.out);
    EXPECT_TRUE(run.out.contains(QLatin1String("station closed")));
    testsupport::Connection check;
    EXPECT_EQ(check.scalar(QStringLiteral("select count(*) from talvo.talvo_session")), "0");
}

TEST(TalvoHost, ScreenshotIsTheStationFormAsItCloses)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("station.png"));
    const HostRun run = runHost({QStringLiteral("--db"), testsupport::conninfo(), QStringLiteral("--unattended"),
                                 QStringLiteral("--quit-after"), QStringLiteral("1"), QStringLiteral("--screenshot"), file});
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    const QImage image(file);
    ASSERT_FALSE(image.isNull()) << qPrintable(run.err);
    // The form's own minimum: the status line alone is 700 dots wide.
    EXPECT_GT(image.width(), 700);
    EXPECT_GT(image.height(), 300);
}

TEST(TalvoHost, FailuresExitNonZeroWithTheReason)
{
    const HostRun noServer = runHost({QStringLiteral("--db"), QStringLiteral("host=/nonexistent dbname=x")});
    EXPECT_NE(noServer.status, 0);
    EXPECT_TRUE(noServer.err.contains(QLatin1String("cannot connect to the database"))) << qPrintable(noServer.err);

    const HostRun badOption = runHost({QStringLiteral("--line"), QStringLiteral("abc")});
    EXPECT_NE(badOption.status, 0);
    EXPECT_TRUE(badOption.err.contains(QLatin1String("--line"))) << qPrintable(badOption.err);

    // DBSync fails when the session rows cannot be read back.
    testsupport::Connection admin;
    admin.exec(QStringLiteral("create role talvo_sem_sessao login"));
    admin.exec(QStringLiteral("grant usage on schema talvo to talvo_sem_sessao; grant insert on talvo.talvo_session to talvo_sem_sessao"));
    const HostRun noRead = runHost({QStringLiteral("--db"), testsupport::conninfo() + QStringLiteral(" user=talvo_sem_sessao"),
                                    QStringLiteral("--unattended")});
    admin.exec(QStringLiteral("delete from talvo.talvo_session; drop owned by talvo_sem_sessao; drop role talvo_sem_sessao"));
    EXPECT_NE(noRead.status, 0);
    EXPECT_TRUE(noRead.err.contains(QLatin1String("permission denied"))) << qPrintable(noRead.err);
}

} // namespace
