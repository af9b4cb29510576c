#include "support/demo_plant.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The status is the exit code, or -1 after a crash, so a crash cannot pass for one of the host's
// own codes.
struct HostRun {
    int status;
    QString out;
    QString err;
};

// Waits for the end and then reads both streams, which QProcess buffers meanwhile, so a talkative
// host does not block on a full pipe. A run of more than 60 seconds fails the expectation, and the
// QProcess destructor kills the program. The arguments are passed unchanged, which suits runs that
// must do without a platform option.
HostRun runHostAsGiven(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TALVO_BIN_DIR "/talvo-host"), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Qt itself takes -platform offscreen out of the arguments, so windows open without a display and
// the host's parser sees the rest. Without an environment of its own, a run inherits that of the
// test process.
HostRun runHost(const QStringList &arguments, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    return runHostAsGiven(QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")} + arguments, environment);
}

// The build places the demo's translation file next to talvo-host, so the
// station speaks the language the host hands over; Portuguese is the
// system's own text.
TEST(TalvoHost, OpensTheStationInTheHostsLanguageAndClosesNormally)
{
    const struct {
        const char *language;
        const char *title;
    } cases[] = {{"1", "Produção Automática - Conexão Balança/Leitor Serial"},
                 {"2", "Producción Automática - Conexión Balanza/Lector Serial"},
                 {"3", "Automated Production - Scale/Serial Reader Connection"}};
    testsupport::Connection check;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // Compared with the count before the run and not with zero, so rows that other sessions
        // left there do not matter.
        const QString rowsBefore = check.scalar(QStringLiteral("select count(*) from talvo.talvo_session_sessao"));
        const HostRun run = runHost({QStringLiteral("--db"), testsupport::conninfo(), QStringLiteral("--unattended"),
                                     QStringLiteral("--quit-after"), QStringLiteral("1"), QStringLiteral("--language"),
                                     QString::fromLatin1(c.language)});
        EXPECT_EQ(run.status, 0) << qPrintable(run.err);
        EXPECT_TRUE(run.out.contains(QLatin1String("library loaded")));
        EXPECT_TRUE(run.out.contains(QLatin1String("connection handed over")));
        // The line end belongs to the match: a longer title that merely begins with the expected
        // one would fail.
        EXPECT_TRUE(run.out.contains(QStringLiteral("window shown: ") + QString::fromUtf8(c.title) + QLatin1Char('\n')))
            << qPrintable(run.out);
        EXPECT_TRUE(run.out.contains(QLatin1String("station closed")));
        // The rows the host wrote were taken by its own session.
        EXPECT_EQ(check.scalar(QStringLiteral("select count(*) from talvo.talvo_session_sessao")), rowsBefore);
    }
}

TEST(TalvoHost, ScreenshotIsTheStationFormAsItCloses)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("station.png"));
    const HostRun run = runHost({QStringLiteral("--db"), testsupport::conninfo(), QStringLiteral("--unattended"),
                                 QStringLiteral("--quit-after"), QStringLiteral("1"), QStringLiteral("--screenshot"), file});
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    const QImage image(file);
    // A file that was not written or cannot be decoded gives a null image, whose size would say
    // nothing useful below.
    ASSERT_FALSE(image.isNull()) << qPrintable(run.err);
    // The form's own minimum: the status line alone is 700 dots wide.
    EXPECT_GT(image.width(), 700);
    EXPECT_GT(image.height(), 300);
}

TEST(TalvoHost, SearchPrintsTheFirstRowWhenUnattended)
{
    // A values list serves as the table, so the searches depend on no stored rows.
    const QString cortes = QStringLiteral("(values ('PICANHA', 101), ('COSTELA', 103), ('FRALDINHA', 104)) v(descricao, codigo)");
    // By default the result is the first column, PICANHA. With --result-field 2 it is the second,
    // counted from 1, so codigo comes first and PICANHA is still returned. With --multi the query
    // leads with the sel column, and the result is the codigo after it, 101.
    const struct {
        QStringList opcoes;
        QString valor;
    } casos[] = {
        {{QStringLiteral("--search"), QStringLiteral("select descricao, codigo from ") + cortes}, QStringLiteral("PICANHA")},
        {{QStringLiteral("--search"), QStringLiteral("select codigo, descricao from ") + cortes, QStringLiteral("--result-field"),
          QStringLiteral("2"), QStringLiteral("--search-style"), QStringLiteral("single")},
         QStringLiteral("PICANHA")},
        {{QStringLiteral("--search"), QStringLiteral("select 0 sel, codigo, descricao from ") + cortes, QStringLiteral("--multi")},
         QStringLiteral("101")},
    };
    for (const auto &caso : casos) {
        const HostRun run = runHost(QStringList{QStringLiteral("--db"), testsupport::conninfo(), QStringLiteral("--unattended")} +
                                    caso.opcoes);
        EXPECT_EQ(run.status, 0) << qPrintable(run.err);
        // Standard output holds the value alone; the host's own lines go to standard error.
        EXPECT_EQ(run.out, caso.valor + QLatin1Char('\n'));
        // The same progress line that goes to standard output in a station run must appear here on
        // standard error, so that a script can take the output as the value.
        EXPECT_TRUE(run.err.contains(QLatin1String("talvo-host: library loaded"))) << qPrintable(run.err);
        EXPECT_TRUE(run.err.contains(QLatin1String("[search] Pesquisa"))) << qPrintable(run.err);
        EXPECT_FALSE(run.err.contains(QLatin1String("style override"))) << qPrintable(run.err);
    }
    // The style option reaches the host's parser, not Qt's widget style.
    const HostRun estiloInvalido = runHost({QStringLiteral("--db"), testsupport::conninfo(), QStringLiteral("--unattended"),
                                            QStringLiteral("--search"), QStringLiteral("select 1"),
                                            QStringLiteral("--search-style"), QStringLiteral("grade")});
    EXPECT_NE(estiloInvalido.status, 0);
    EXPECT_TRUE(estiloInvalido.err.contains(QLatin1String("--search-style needs single or word"))) << qPrintable(estiloInvalido.err);
    EXPECT_FALSE(estiloInvalido.err.contains(QLatin1String("style override"))) << qPrintable(estiloInvalido.err);
    // No database is named here, yet the reason given must be the option that lacks its partner.
    const HostRun semSearch = runHost({QStringLiteral("--multi")});
    EXPECT_NE(semSearch.status, 0);
    EXPECT_TRUE(semSearch.err.contains(QLatin1String("--multi needs --search"))) << qPrintable(semSearch.err);
}

// Without --unattended the dialog waits for the operator; --quit-after closes
// it as the window's close box would, which cancels the search.
TEST(TalvoHost, CancelledSearchPrintsNothingAndExitsOne)
{
    const HostRun run = runHost({QStringLiteral("--db"), testsupport::conninfo(), QStringLiteral("--quit-after"),
                                 QStringLiteral("0"), QStringLiteral("--search"),
                                 QStringLiteral("select descricao from (values ('PICANHA'), ('COSTELA')) v(descricao)")});
    // Status 1 together with empty output lets a caller tell a cancelled search from one that
    // returned a value.
    EXPECT_EQ(run.status, 1) << qPrintable(run.err);
    // A null QString equals an empty one, so this asks for no output at all, not even a line end.
    EXPECT_EQ(run.out, QString());
    EXPECT_TRUE(run.err.contains(QLatin1String("talvo-host: window shown: Pesquisa"))) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains(QLatin1String("talvo-host: search cancelled"))) << qPrintable(run.err);
}

TEST(TalvoHost, FailuresExitNonZeroWithTheReason)
{
    // libpq reads a host that begins with a slash as a socket directory, so the connection fails
    // without any network or name lookup.
    const HostRun noServer = runHost({QStringLiteral("--db"), QStringLiteral("host=/nonexistent dbname=x")});
    EXPECT_NE(noServer.status, 0);
    EXPECT_TRUE(noServer.err.contains(QLatin1String("cannot connect to the database"))) << qPrintable(noServer.err);

    const HostRun badOption = runHost({QStringLiteral("--line"), QStringLiteral("abc")});
    EXPECT_NE(badOption.status, 0);
    EXPECT_TRUE(badOption.err.contains(QLatin1String("--line"))) << qPrintable(badOption.err);

    // DBSync fails when the session rows cannot be read back.
    testsupport::Connection admin;
    // This role may insert session rows but not select them, so the host gets through writing them
    // and fails when DBSync reads them back.
    admin.exec(QStringLiteral("create role talvo_sem_sessao login"));
    admin.exec(QStringLiteral("grant usage on schema talvo to talvo_sem_sessao; grant insert on talvo.talvo_session to talvo_sem_sessao"));
    // The user is appended because libpq takes the last value of a repeated keyword.
    const HostRun noRead = runHost({QStringLiteral("--db"), testsupport::conninfo() + QStringLiteral(" user=talvo_sem_sessao"),
                                    QStringLiteral("--unattended")});
    // Cleans up before the results are judged. Roles belong to the whole server, so one left
    // behind would make the next create role fail; its grants have to go first, because a role
    // that still holds any cannot be dropped.
    admin.exec(QStringLiteral("delete from talvo.talvo_session_sessao; drop owned by talvo_sem_sessao; drop role talvo_sem_sessao"));
    EXPECT_NE(noRead.status, 0);
    EXPECT_TRUE(noRead.err.contains(QLatin1String("permission denied"))) << qPrintable(noRead.err);
}

// Settings that exist but cannot be read stop the start before anything
// else, naming the file and the reason in the host's language.
TEST(TalvoHost, UnreadableSettingsStopTheStartNamingFileAndReason)
{
    QTemporaryDir folder;
    const QString notIni = folder.filePath(QStringLiteral("station.ini"));
    QFile file(notIni);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The section header lacks its closing bracket, which is what makes the file no INI file.
    file.write("[database\nconninfo=dbname=x\n");
    // Closing writes the buffered text out, so the host finds the full content.
    file.close();
    // The first case names a folder: it exists but cannot be read as a file. Its expected text
    // stops after the colon, where the reason follows; the second case gives the whole sentence.
    // The two languages show that the message follows --language although the library is not
    // loaded yet.
    const struct {
        QString settings;
        const char *language;
        QString message;
    } cases[] = {
        {folder.path(), "1",
         QStringLiteral("Não foi possível ler o arquivo de configuração ") + folder.path() + QStringLiteral(": ")},
        {notIni, "3",
         QStringLiteral("The settings file ") + notIni + QStringLiteral(" could not be read: not an INI file. "
                                                                       "The station was not started.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.settings));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TALVO_SETTINGS"), c.settings);
        const HostRun run = runHost({QStringLiteral("--db"), testsupport::conninfo(), QStringLiteral("--unattended"),
                                     QStringLiteral("--language"), QString::fromLatin1(c.language)},
                                    environment);
        EXPECT_EQ(run.status, 6);
        EXPECT_TRUE(run.err.contains(c.message)) << qPrintable(run.err);
        // The stop comes before the library is loaded, so its progress line must be absent.
        EXPECT_FALSE(run.out.contains(QLatin1String("library loaded")));
    }
}

// The demo's station login inherits nothing: the host's connection works
// only once the role password of the settings has activated the role.
TEST(TalvoHost, StationLoginWorksOnlyWithTheRolePassword)
{
    testsupport::carregarPlantaDemo();
    // Both failures end in status 3, so the text has to tell them apart: in one the role is
    // refused, in the other the login reaches the session table without the right to write there.
    const struct {
        const char *password;
        int status;
        const char *says;
    } cases[] = {{"demo-role-pw", 0, "station closed"},
                 {"errada", 3, "cannot activate the application role: Senha do papel TALVO_USER inválida"},
                 {"", 3, "cannot write the session parameters: ERROR:  permission denied"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.password);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TALVO_ROLE_PASSWORD"), QString::fromUtf8(c.password));
        const HostRun run = runHost({QStringLiteral("--db"), testsupport::conninfo() + QStringLiteral(" user=talvo_demo"),
                                     QStringLiteral("--unattended"), QStringLiteral("--quit-after"), QStringLiteral("1")},
                                    environment);
        EXPECT_EQ(run.status, c.status) << qPrintable(run.err);
        // Success and failure report on different streams; joining them lets one column of the
        // table serve both.
        EXPECT_TRUE((run.out + run.err).contains(QString::fromUtf8(c.says))) << qPrintable(run.out + run.err);
    }
}

// --check against the demo station on line 102 (a conveyor that connects to
// the station's port): a good set-up passes every item; each broken one names
// its cause on its own line and fails the exit status.
class InstallationCheck : public ::testing::Test {
protected:
    // Loads the plant once for the whole suite, so row changes made by one test reach the next;
    // SetUp puts back the two that the tests vary, the port and the printer.
    static void SetUpTestSuite() { testsupport::carregarPlantaDemo(); }

    // Gives the demo station a state in which the check passes: a free conveyor port, a file as
    // printer, and state and settings paths inside the test's own folder. The test of broken items
    // also calls it directly, to repair the rows between its cases.
    void SetUp() override
    {
        // Listening on port 0 lets the system pick a free port, whose number is then stored as the
        // line's port.
        QTcpServer livre;
        ASSERT_TRUE(livre.listen(QHostAddress::Any, 0));
        conveyorPort = livre.serverPort();
        // Must be released before the check runs, which tries to bind the same port.
        livre.close();
        admin.exec(QStringLiteral("update talvo_pcp.linha_producao set port_automatizacao = %1 where id_linha_producao = 102")
                       .arg(conveyorPort));
        setPrinter(printerFile());
        environment.insert(QStringLiteral("ClientName"), QStringLiteral("ESTACAO-DEMO"));
        environment.insert(QStringLiteral("TALVO_ROLE_PASSWORD"), QStringLiteral("demo-role-pw"));
        environment.insert(QStringLiteral("TALVO_STATE_DIR"), folder.filePath(QStringLiteral("state")));
        // Names a file that does not exist, so defaults apply and the settings of the computer
        // running the tests play no part.
        environment.insert(QStringLiteral("TALVO_SETTINGS"), folder.filePath(QStringLiteral("absent.ini")));
    }

    void setPrinter(const QString &port)
    {
        admin.exec(QStringLiteral("update talvo_pcp.parametro_balanca set porta_impressora_1 = '%1' where estacao = 'ESTACAO-DEMO'")
                       .arg(port));
    }
    QString printerFile() const { return folder.filePath(QStringLiteral("printer.out")); }

    // Uses the environment and rows as they stand at the call, so a test breaks something first
    // and then calls this. It logs in as the demo's station user, not as the admin.
    HostRun check()
    {
        // No -platform: the check needs no display.
        return runHostAsGiven({QStringLiteral("--check"), QStringLiteral("--db"),
                               testsupport::conninfo() + QStringLiteral(" user=talvo_demo"), QStringLiteral("--line"),
                               QStringLiteral("102")},
                              environment);
    }

    testsupport::Connection admin;
    QTemporaryDir folder;
    // Starts from the test's own environment but without the display settings, so a check that
    // tried to open a window platform would not find one by way of them.
    QProcessEnvironment environment = [] {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove(QStringLiteral("QT_QPA_PLATFORM"));
        e.remove(QStringLiteral("DISPLAY"));
        return e;
    }();
    quint16 conveyorPort = 0;
};

TEST_F(InstallationCheck, GoodSetUpPassesEveryItem)
{
    const HostRun run = check();
    EXPECT_EQ(run.status, 0) << qPrintable(run.out + run.err);
    // The order matters, as line i of the output is compared with entry i. These are beginnings:
    // after "database: OK " and "line: OK 102 " comes detail that the test leaves open.
    const QStringList expected = {
        QStringLiteral("settings: OK ") + folder.filePath(QStringLiteral("absent.ini")) + QStringLiteral(" (absent, defaults used)"),
        QStringLiteral("database: OK "),
        QStringLiteral("application role: OK talvo_user active"),
        QStringLiteral("schema: OK version 5"),
        QStringLiteral("state folder: OK ") + folder.filePath(QStringLiteral("state")),
        QStringLiteral("set-aside rows: OK none"),
        QStringLiteral("line: OK 102 "),
        QStringLiteral("station: OK ESTACAO-DEMO"),
        QStringLiteral("printer: OK ") + printerFile(),
        QStringLiteral("conveyor port: OK port %1 can be bound").arg(conveyorPort),
    };
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Stops here when the counts differ, because the loop indexes both lists by the same number.
    ASSERT_EQ(lines.size(), expected.size()) << qPrintable(run.out);
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(expected[i])) << qPrintable(lines[i]);
    // The folder's test file is gone again; nothing was printed.
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("state"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // QFileInfo gives size 0 for an absent file too, so this holds whether the check created an
    // empty file or none.
    EXPECT_EQ(QFileInfo(printerFile()).size(), 0);
}

TEST_F(InstallationCheck, EachBrokenItemNamesItsCause)
{
    // Stays open for the whole test, so its port is still taken when the last cases run.
    QTcpServer occupied;
    ASSERT_TRUE(occupied.listen(QHostAddress::Any, 0));
    // SetUp released this port, so nothing listens there and a connection is refused. The text
    // keeps this number even after later calls of SetUp choose other ports.
    const QString refused = QStringLiteral("tcp://127.0.0.1:%1").arg(conveyorPort);
    // An ordinary file, used below as if it were a folder.
    QFile plain(folder.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The table is built once, before anything is broken, so the expected lines use paths and
    // ports fixed by then. The lambdas hold references and change the fixture when they are
    // called, one per round.
    const struct {
        const char *story;
        std::function<void()> breakIt;
        QString line;
    } cases[] = {
        {"unreadable settings",
         [&] { environment.insert(QStringLiteral("TALVO_SETTINGS"), folder.path()); },
         QStringLiteral("settings: FAILED ") + folder.path() + QStringLiteral(": ")},
        {"wrong role password",
         [&] { environment.insert(QStringLiteral("TALVO_ROLE_PASSWORD"), QStringLiteral("errada")); },
         QStringLiteral("application role: FAILED Senha do papel TALVO_USER inválida")},
        {"printer refuses", [&] { setPrinter(refused); },
         QStringLiteral("printer: FAILED ") + refused + QStringLiteral(": cannot be opened")},
        // Root may write anywhere: the folder cannot be made under a file.
        {"state folder cannot be written",
         [&] { environment.insert(QStringLiteral("TALVO_STATE_DIR"), plain.fileName() + QStringLiteral("/state")); },
         QStringLiteral("state folder: FAILED ") + plain.fileName() + QStringLiteral("/state: cannot be created")},
        {"conveyor port taken",
         [&] {
             // Replaces the free port that SetUp stored with the one held open above.
             admin.exec(QStringLiteral("update talvo_pcp.linha_producao set port_automatizacao = %1 where id_linha_producao = 102")
                            .arg(occupied.serverPort()));
         },
         QStringLiteral("conveyor port: FAILED port %1: ").arg(occupied.serverPort())},
        // Last: the row stays set aside for the cases after it.
        {"a log row the database refused",
         [&] {
             // An ASSERT inside a lambda leaves just the lambda; the loop would go on and report
             // the case through its missing FAILED line.
             ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("state"))));
             // The file name carries the station and the line, here ESTACAO-DEMO and 102, the same
             // ones the check runs for.
             QFile separado(folder.filePath(QStringLiteral("state/producao_automatica-ESTACAO-DEMO-linha102.diario.separado")));
             ASSERT_TRUE(separado.open(QIODevice::WriteOnly));
             // One JSON object closed by one line end makes one row, hence the "1 log row(s)"
             // expected below.
             separado.write(R"({"data_criacao":"2001-03-04T10:00:00.000","id_linha_producao":102,"id_pre_etiqueta":null,"id_lote_entrada":null,)"
                            R"("data_producao":null,"string_plc":"TEXTO-DA-CAIXA","mensagem_erro":"ERROR_9999: Erro geral-x","id_tabela_pcp":null,)"
                            R"("id_caixa":"0190a0b0-0000-7000-8000-000000000001","motivo":"recusado pela regra do site"})" "\n");
         },
         QStringLiteral("set-aside rows: FAILED 1 log row(s) refused by the database; mend the cause, then write them again with "
                        "talvo-host --write-set-aside")},
    };
    // Copied while nothing is broken; every round starts from it, so a bad path or password does
    // not leak into the next.
    const QProcessEnvironment good = environment;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.story);
        environment = good;
        c.breakIt();
        const HostRun run = check();
        EXPECT_EQ(run.status, 1) << qPrintable(run.out + run.err);
        // The first failure is the cause; a wrong role password fails what needs the role too.
        const QStringList failed = run.out.split(QLatin1Char('\n')).filter(QStringLiteral(": FAILED "));
        // Without this stop, an output with no failure would be indexed at 0 while empty.
        ASSERT_FALSE(failed.isEmpty()) << qPrintable(run.out);
        EXPECT_TRUE(failed[0].startsWith(c.line)) << qPrintable(failed[0]);
        // The environment comes back from the copy, but the port and printer rows live in the
        // database and need this call. After "printer refuses", for example, the printer is the
        // file again before the next case.
        SetUp();
    }
}

// Help and version answer without a display.
TEST(TalvoHost, HelpAndVersionNeedNoDisplay)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The third character tells the options apart: h for --help, whose text must mention --check,
    // and v for --version, which must print the program's name.
    for (const char *option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TALVO_BIN_DIR "/talvo-host"), {QString::fromLatin1(option)});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QLatin1String(option[2] == 'h' ? "--check" : "talvo-host "))) << qPrintable(out);
    }
}

TEST(TalvoHost, UnattendedAnswersTheClockWarningOfTheModalOpen)
{
    // The server's clock runs 14 hours ahead of the workstation's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The workstation's side of the difference: the host process takes UTC as its local time.
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    // libpq sends PGOPTIONS along when it connects, so the time zone changes for this run's
    // sessions and not for the server. At 12:00 UTC the server answers 02:00 of the next day, 14
    // hours off and well past the tolerance of three.
    environment.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c timezone=Pacific/Kiritimati"));
    // There is no --quit-after here: the warning is answered by the unattended mode, the station
    // is refused, and the run ends by itself with status 0.
    const HostRun run = runHost({QStringLiteral("--db"), testsupport::conninfo(), QStringLiteral("--unattended")}, environment);
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains(QStringLiteral("[warning] Aviso: Data/hora do servidor é muito diferente do computador local.")))
        << qPrintable(run.err);
    EXPECT_TRUE(run.out.contains(QLatin1String("station closed")));
}

// Reads a process's standard output until a line matches, or it ends.
QString waitForOutput(QProcess &process, const QRegularExpression &pattern, QString &seen)
{
    while (true) {
        // Matches before reading, because the wanted line may already be in the text left by an
        // earlier call.
        const QRegularExpressionMatch match = pattern.match(seen);
        if (match.hasMatch())
            return match.captured(1);
        if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(60000))
            return QString();
        seen += QString::fromUtf8(process.readAllStandardOutput());
    }
}

// The host's --company is the current company of its own session: the error
// label of a refused box names the current company, so it shows company 2.
TEST(TalvoHost, CompanyOptionIsTheCurrentCompanyOfTheHostsSession)
{
    testsupport::carregarPlantaDemo();
    testsupport::Connection admin;
    QTemporaryDir pasta;
    const QString etiquetas = pasta.filePath(QStringLiteral("labels.zpl"));

    QProcess sink;
    // Port 0 leaves the choice to the sink, which announces the number on its output; the printer
    // row can be written once that line has been read.
    sink.start(QStringLiteral(TALVO_BIN_DIR "/label-sink"), {QStringLiteral("--port"), QStringLiteral("0"),
                                                             QStringLiteral("--output"), etiquetas});
    QString sinkOut;
    const QString printerPort = waitForOutput(sink, QRegularExpression(QStringLiteral("listening on 127.0.0.1:(\\d+)")), sinkOut);
    ASSERT_FALSE(printerPort.isEmpty()) << qPrintable(sinkOut);
    admin.exec(QStringLiteral("update talvo_pcp.parametro_balanca set porta_impressora_1 = 'tcp://127.0.0.1:%1' "
                              "where estacao = 'ESTACAO-DEMO'").arg(printerPort));
    QTcpServer livre;
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost, 0));
    const quint16 conveyorPort = livre.serverPort();
    // Released so that the host can listen on it; the conveyor simulator is given the same number.
    livre.close();
    admin.exec(QStringLiteral("update talvo_pcp.linha_producao set port_automatizacao = %1 where id_linha_producao = 102")
                   .arg(conveyorPort));

    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ClientName"), QStringLiteral("ESTACAO-DEMO"));
    // Its own state folder: another station of this computer may hold the demo line's journal.
    environment.insert(QStringLiteral("TALVO_STATE_DIR"), pasta.filePath(QStringLiteral("state")));
    host.setProcessEnvironment(environment);
    // Started without waiting for its end: the host, the conveyor and the sink have to run side by
    // side, the box going from conveyor to host and the label from host to sink.
    host.start(QStringLiteral(TALVO_BIN_DIR "/talvo-host"),
               {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--db"), testsupport::conninfo(),
                QStringLiteral("--company"), QStringLiteral("2"), QStringLiteral("--line"), QStringLiteral("102"),
                QStringLiteral("--start"), QStringLiteral("--unattended")});
    // An unknown pre-label: refused, and line 102 prints an error label for it.
    QProcess conveyor;
    conveyor.start(QStringLiteral(TALVO_BIN_DIR "/talvo-conveyor-sim"),
                   {QStringLiteral("--port"), QString::number(conveyorPort), QStringLiteral("--interval"),
                    QStringLiteral("1000"), QStringLiteral("0000001010001029999R1005%12000g")});

    // The sink's report of received bytes is the sign that the label has arrived, and it ends the
    // wait.
    const QString received = waitForOutput(sink, QRegularExpression(QStringLiteral("received (\\d+) bytes")), sinkOut);
    // The host was given no --quit-after, so it is ended here. The three programs are stopped
    // before the first check, since a failed ASSERT would leave the function at once.
    host.kill();
    host.waitForFinished();
    conveyor.kill();
    conveyor.waitForFinished();
    sink.kill();
    sink.waitForFinished();
    ASSERT_FALSE(received.isEmpty()) << qPrintable(sinkOut) << qPrintable(QString::fromUtf8(host.readAllStandardError()));
    QFile arquivo(etiquetas);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString etiqueta = QString::fromUtf8(arquivo.readAll());
    // In ZPL ^FD opens a field's data and ^FS closes it, so the field must hold this name and
    // nothing more.
    EXPECT_TRUE(etiqueta.contains(QStringLiteral("^FDFrigorífico Demonstração Filial Sul^FS"))) << qPrintable(etiqueta);
}

// Two boxes of line 102 whose labels failed today, printed again by the
// unattended host: while the printer is missing each box says why and the
// host exits 6; once it is back each says printed and the host exits 0;
// after that nothing is offered.
TEST(TalvoHost, ReprintFailedSaysPerBoxWhatPrintedAndFailsWhenOneDidNot)
{
    testsupport::carregarPlantaDemo();
    testsupport::Connection admin;
    // Removes what an earlier run left, the production rows before the lot entries they name, so
    // the fixed numbers can be inserted again. With n as 1 and 2 this gives lot entries 9300001
    // and 9300002 as boxes HOST-1 and HOST-2, dated today, each with a production row that carries
    // the label printing error.
    admin.exec(QStringLiteral(
        "delete from talvo_pcp.producao_automatica where id_lote_entrada between 9300001 and 9300002;"
        "delete from talvo_pcp.lote_entrada where id_lote_entrada between 9300001 and 9300002;"
        "insert into talvo_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, tara_total, quantidade, "
        "data_validade, data_impressa, id_linha_producao, id_idioma) "
        "select 9300000 + n, 'HOST-' || n, trunc(sysdate()), 1001, 12, 0.5, 5, trunc(sysdate()) + interval '90 days', trunc(sysdate()), 102, 1 "
        "from generate_series(1, 2) n;"
        "insert into talvo_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_lote_entrada, data_producao, data_criacao, mensagem_erro) "
        "select nextval('talvo_pcp.sq_producao_automatica'), 102, 9300000 + n, trunc(sysdate()), sysdate(), "
        "'ERROR_9992: Erro na impressão da etiqueta testeira' from generate_series(1, 2) n"));
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ClientName"), QStringLiteral("ESTACAO-DEMO"));
    const QStringList arguments = {QStringLiteral("--db"), testsupport::conninfo(), QStringLiteral("--line"), QStringLiteral("102"),
                                   QStringLiteral("--reprint-failed"), QStringLiteral("--unattended"), QStringLiteral("--quit-after"),
                                   QStringLiteral("4")};
    // Keeps the lines about these boxes and the line saying that nothing is left, in output order.
    // Boxes with other names are dropped, so they do not disturb the comparison.
    const auto linhas = [](const HostRun &run) {
        QStringList deste;
        for (const QString &linha : run.out.split(QLatin1Char('\n'))) {
            if (linha.startsWith(QLatin1String("reprint: box HOST-")) || linha == QLatin1String("reprint: no failed label to print again"))
                deste.append(linha);
        }
        return deste;
    };
    // The folder sem-pasta is not created, so opening this path fails; the next path lies directly
    // in the temporary folder and can be written.
    const QString ausente = folder.filePath(QStringLiteral("sem-pasta/impressora.zpl"));
    const QString impressora = folder.filePath(QStringLiteral("impressora.zpl"));
    // Moves the station's printer by changing its row; the next run of the host reads the new
    // value.
    const auto apontar = [&](const QString &porta) {
        admin.exec(QStringLiteral("update talvo_pcp.parametro_balanca set porta_impressora_1 = '%1' where estacao = 'ESTACAO-DEMO'").arg(porta));
    };

    apontar(ausente);
    HostRun run = runHost(arguments, environment);
    EXPECT_EQ(run.status, 6) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains(QLatin1String("2 label(s) offered for reprint could not be printed"))) << qPrintable(run.err);
    const QString motivo = QStringLiteral("not printed: Problemas ao abrir conexão com a porta ") + ausente;
    EXPECT_EQ(linhas(run), QStringList({QStringLiteral("reprint: box HOST-1 (lot entry 9300001): ") + motivo + QStringLiteral(" da impressora !"),
                                        QStringLiteral("reprint: box HOST-2 (lot entry 9300002): ") + motivo + QStringLiteral(" da impressora !")}))
        << qPrintable(run.out);
    // A failed print must leave no row in segunda_via, and the run below has to offer both boxes
    // again.
    EXPECT_EQ(admin.scalar(QStringLiteral("select count(*) from talvo_pcp.segunda_via where id_lote_entrada between 9300001 and 9300002")),
              QStringLiteral("0"));

    // Arguments and boxes stay the same; the printer path is the one thing changed between the two
    // runs.
    apontar(impressora);
    run = runHost(arguments, environment);
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_EQ(linhas(run), QStringList({QStringLiteral("reprint: box HOST-1 (lot entry 9300001): printed"),
                                        QStringLiteral("reprint: box HOST-2 (lot entry 9300002): printed")}))
        << qPrintable(run.out);
    QFile arquivo(impressora);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // ^XA opens a label in ZPL, so two of them mean one label per box, with nothing extra for the
    // attempts that failed.
    EXPECT_EQ(arquivo.readAll().count("^XA"), 2);

    // The printer is still in place, so the empty offer comes from the boxes having been printed
    // and not from a failure.
    run = runHost(arguments, environment);
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.out.contains(QLatin1String("reprint: no failed label to print again"))) << qPrintable(run.out);
}

} // namespace
