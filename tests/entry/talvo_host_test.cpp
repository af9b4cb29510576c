#include "support/test_database.h"

#include <QProcess>
#include <QRegularExpression>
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

TEST(TalvoHost, SearchPrintsTheFirstRowWhenUnattended)
{
    const QString cortes = QStringLiteral("(values ('PICANHA', 101), ('COSTELA', 103), ('FRALDINHA', 104)) v(descricao, codigo)");
    const struct {
        QStringList opcoes;
        QString valor;
    } casos[] = {
        {{QStringLiteral("--search"), QStringLiteral("select descricao, codigo from ") + cortes}, QStringLiteral("PICANHA")},
        {{QStringLiteral("--search"), QStringLiteral("select codigo, descricao from ") + cortes, QStringLiteral("--result-field"),
          QStringLiteral("2"), QStringLiteral("--style"), QStringLiteral("single")},
         QStringLiteral("PICANHA")},
        {{QStringLiteral("--search"), QStringLiteral("select 0 sel, codigo, descricao from ") + cortes, QStringLiteral("--multi")},
         QStringLiteral("101")},
    };
    for (const auto &caso : casos) {
        const HostRun run = runHost(QStringList{QStringLiteral("--db"), testsupport::conninfo(), QStringLiteral("--unattended")} +
                                    caso.opcoes);
        EXPECT_EQ(run.status, 0) << qPrintable(run.err);
        const QStringList valores = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                        .filter(QRegularExpression(QStringLiteral("^(?!talvo-host: )")));
        EXPECT_EQ(valores, QStringList{caso.valor}) << qPrintable(run.out);
        EXPECT_TRUE(run.err.contains(QLatin1String("[search] Pesquisa"))) << qPrintable(run.err);
    }
    const HostRun semSearch = runHost({QStringLiteral("--multi")});
    EXPECT_NE(semSearch.status, 0);
    EXPECT_TRUE(semSearch.err.contains(QLatin1String("--multi needs --search"))) << qPrintable(semSearch.err);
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
