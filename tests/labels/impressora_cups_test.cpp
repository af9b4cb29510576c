#include "label_fixture.h"

#include "labels/impressora_cups.h"
#include "labels/mensagem_operador.h"
#include "labels/saida_impressora.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cups/cups.h>
#include <unistd.h>

namespace {

// A private CUPS scheduler on a socket of its own, with two raw queues whose
// backend appends each job to a file: "Zebra_Balcao" (the default) and
// "Impressora_GENERIC_Teste".
class PrivateCups {
public:
    PrivateCups()
    {
        if (!QFileInfo::exists(QStringLiteral("/usr/sbin/cupsd"))) {
            m_problem = QStringLiteral("cupsd is not installed");
            return;
        }
        const QString root = m_folder.path();
        QDir(root).mkpath(QStringLiteral("bin/backend"));
        for (const char *sub : {"spool", "cache", "state", "log", "out"})
            QDir(root).mkpath(QLatin1String(sub));
        QFile::setPermissions(root + QStringLiteral("/out"), QFileDevice::Permissions(0x7777));
        QFile::link(QStringLiteral("/usr/lib/cups/daemon"), root + QStringLiteral("/bin/daemon"));
        write(QStringLiteral("bin/backend/sink"),
              "#!/bin/sh\n"
              "if [ $# -eq 0 ]; then echo 'direct sink \"Unknown\" \"Test sink\"'; exit 0; fi\n"
              "out=${DEVICE_URI#sink:}\n"
              "if [ $# -ge 6 ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
              "mv \"$out.part\" \"$out\"\n");
        QFile::setPermissions(root + QStringLiteral("/bin/backend/sink"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                  QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                  QFileDevice::ExeOther);
        write(QStringLiteral("cupsd.conf"), QStringLiteral("Listen %1/cups.sock\nLogLevel warn\nWebInterface No\n"
                                                           "Browsing No\nDefaultAuthType None\n"
                                                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n")
                                                .arg(root)
                                                .toUtf8());
        const QString user = geteuid() == 0 ? QStringLiteral("lp") : QString::fromLocal8Bit(qgetenv("USER"));
        write(QStringLiteral("cups-files.conf"),
              QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                             "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                             "ServerBin %1/bin\nDataDir /usr/share/cups\nTempDir %1/spool\nUser %2\n")
                  .arg(root, user)
                  .toUtf8());
        m_daemon.start(QStringLiteral("/usr/sbin/cupsd"),
                       {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                        QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
        if (!m_daemon.waitForStarted()) {
            m_problem = QStringLiteral("cupsd did not start");
            return;
        }
        qputenv("CUPS_SERVER", (root + QStringLiteral("/cups.sock")).toUtf8());
        cupsSetServer(nullptr);
        for (int attempt = 0; attempt < 100 && !QFileInfo::exists(root + QStringLiteral("/cups.sock")); ++attempt)
            QThread::msleep(50);
        if (!admin({QStringLiteral("-p"), QStringLiteral("Zebra_Balcao"), QStringLiteral("-v"),
                    QStringLiteral("sink:") + output(QStringLiteral("Zebra_Balcao")), QStringLiteral("-E")}) ||
            !admin({QStringLiteral("-p"), QStringLiteral("Impressora_GENERIC_Teste"), QStringLiteral("-v"),
                    QStringLiteral("sink:") + output(QStringLiteral("Impressora_GENERIC_Teste")), QStringLiteral("-E")}) ||
            !admin({QStringLiteral("-d"), QStringLiteral("Zebra_Balcao")}))
            m_problem = QStringLiteral("the private cupsd refused its printers: ") +
                        QString::fromLocal8Bit(m_daemon.readAllStandardError());
    }

    ~PrivateCups()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished();
        qunsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
    }

    const QString &problem() const { return m_problem; }
    QString output(const QString &printer) const { return m_folder.filePath(QStringLiteral("out/") + printer); }

    // The next job the printer's backend has written (the file is replaced
    // whole by each job); empty when none arrives.
    QByteArray take(const QString &printer)
    {
        QFile file(output(printer));
        for (int attempt = 0; attempt < 600 && !file.exists(); ++attempt)
            QThread::msleep(50);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray job = file.readAll();
        file.remove();
        return job;
    }

private:
    void write(const QString &name, const QByteArray &content)
    {
        QFile file(m_folder.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
    bool admin(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("/usr/sbin/lpadmin"), arguments);
        return process.waitForFinished() && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_problem;
};

class PrintQueue : public LabelTest {
protected:
    void SetUp() override
    {
        if (!cups.problem().isEmpty())
            GTEST_SKIP() << qPrintable(cups.problem());
        QFile file(port(QStringLiteral("etiqueta_7")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("^XA\n^FDCAIXA 7^FS\n^XZ\n");
    }
    PrivateCups cups;
    TMensagemOperador gerador;
};

// The current printer is one per process, so the steps that change it run in
// this order within one test.
TEST_F(PrintQueue, QueueJobsFollowTheCurrentPrinter)
{
    const QString printFile = port(QStringLiteral("etiqueta_7"));
    // The default destination is current at first; the file goes unchanged.
    EXPECT_EQ(EnviarArquivoSpool(gerador, printFile, QString()), 0);
    EXPECT_EQ(cups.take(QStringLiteral("Zebra_Balcao")), QByteArray("^XA\n^FDCAIXA 7^FS\n^XZ\n"));

    // "generic" in any case: one raw job without line breaks to the first
    // printer whose name contains it, which becomes current.
    EXPECT_FALSE(EnviarArquivoPorta(gerador, printFile, QStringLiteral("generic")));
    EXPECT_EQ(cups.take(QStringLiteral("Impressora_GENERIC_Teste")), QByteArray("^XA^FDCAIXA 7^FS^XZ"));
    EXPECT_EQ(ImpressoraAtual(), QStringLiteral("Impressora_GENERIC_Teste"));

    EXPECT_EQ(EnviarArquivoSpool(gerador, printFile, QString()), 0);
    EXPECT_EQ(cups.take(QStringLiteral("Impressora_GENERIC_Teste")), QByteArray("^XA\n^FDCAIXA 7^FS\n^XZ\n"));

    // The printer text device prints on the current printer.
    EnviarTextoPorta(QStringLiteral("^XA^FDtexto^XZ"), QStringLiteral("TSPRN"), false);
    EXPECT_EQ(cups.take(QStringLiteral("Impressora_GENERIC_Teste")), QByteArray("^XA^FDtexto^XZ\r\n"));
    EXPECT_FALSE(EnviarArquivoPorta(gerador, printFile, QStringLiteral("PRN")));
    EXPECT_EQ(cups.take(QStringLiteral("Impressora_GENERIC_Teste")), QByteArray("^XA^FDCAIXA 7^FS^XZ\r\n"));

    // A label text to "GENERIC" goes raw, as UTF-8.
    EnviarTextoPorta(QStringLiteral("^XA^FDCoração^XZ"), QStringLiteral("GENERIC"), false);
    EXPECT_EQ(cups.take(QStringLiteral("Impressora_GENERIC_Teste")), QStringLiteral("^XA^FDCoração^XZ").toUtf8());
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(PrintQueue, UnknownPrinterIsReported)
{
    EXPECT_NE(EnviarArquivoSpool(gerador, port(QStringLiteral("etiqueta_7")), QStringLiteral("Nao_Existe")), 0);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("Impressora Padrão não localizada !\rCaso não exista")));
    EXPECT_EQ(gerador.tamanhoFonteMsg, 9);
    EXPECT_TRUE(recorder.dialogs[0].sound);
}

} // namespace
