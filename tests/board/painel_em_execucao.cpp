#include "painel_em_execucao.h"

#include "support/test_database.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Roles are cluster-wide: created once and kept.
const QString LoginDoPainel = QStringLiteral("talvo_painel_teste");

} // namespace

PainelEmExecucao::PainelEmExecucao(const QString &pasta, const QString &ajustes)
{
    testsupport::Connection admin;
    admin.exec(QStringLiteral("do $$ begin if not exists (select 1 from pg_roles where rolname = '%1') then "
                              "create role %1 login; end if; end $$; grant talvo_painel to %1")
                   .arg(LoginDoPainel));
    const QString config = pasta + QStringLiteral("/talvo-board.ini");
    QFile arquivo(config);
    EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(QStringLiteral("[database]\nconninfo=\"%1 user=%2\"\n[http]\nport=0\n%3")
                      .arg(testsupport::conninfo(), LoginDoPainel, ajustes)
                      .toUtf8());
    arquivo.close();
    m_processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_processo.start(QStringLiteral(TALVO_BIN_DIR "/talvo-board"), {QStringLiteral("--config"), config});
    QByteArray disse;
    const QRegularExpression servindo(QStringLiteral("serving (http://\\S+)"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            disse += m_processo.readAllStandardOutput();
            return servindo.match(QString::fromUtf8(disse)).hasMatch() || m_processo.state() == QProcess::NotRunning;
        },
        30000));
    endereco = servindo.match(QString::fromUtf8(disse)).captured(1);
    EXPECT_FALSE(endereco.isEmpty()) << disse.constData();
}

PainelEmExecucao::~PainelEmExecucao()
{
    m_processo.terminate();
    m_processo.waitForFinished(10000);
}
