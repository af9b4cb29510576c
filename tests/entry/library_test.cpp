/*
 * Runs the library inside the test process, playing the host with a libpq connection of its own.
 * The fixture opens that connection before a test; afterwards it ends the library first and closes
 * the connection last, because the library works over the same PGconn. Session parameters travel
 * as table rows that a test inserts and dbSync takes, and the effects are read back through global
 * pointers such as DataModule_Library. These globals and the replaceable local clock outlive a
 * single test, so TearDown has to reset them.
 */
#include "db/database_error.h"
#include "entry/library.h"
#include "host/database_routines.h"
#include "host/datamodule_library.h"
#include "host/erro.h"
#include "platform/exception_guard.h"
#include "platform/local_clock.h"
#include "search/pesquisa_global.h"
#include "search/pesquisa_global2.h"
#include "search/pesquisa_global5.h"
#include "search/pesquisa_global5_report.h"
#include "station/form/producao_automatizada.h"
#include "support/dialog_recorder.h"
#include "support/test_database.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

// The host's side: its own connection, the session rows it writes, and the
// library's life from DBSync to LibExit.
class Library : public ::testing::Test {
protected:
    void SetUp() override { host = testsupport::connect(); }
    // Also runs after a test that has called exit itself, so exit must accept a second call.
    void TearDown() override
    {
        library::exit();
        platform::setLocalClock(nullptr);
        PQfinish(host);
    }

    // Splits a row at its first equals sign: "DEFAULT COMPANY=5" becomes the name *BDE*DEFAULT
    // COMPANY and the value 5, while "LANGUAGE=" gives an empty value. The third column counts
    // from 1 in list order. The text goes into the SQL as it stands, so a row must hold no
    // apostrophe.
    void writeSession(const QStringList &rows)
    {
        int order = 1;
        for (const QString &row : rows) {
            const QString name = row.section(QLatin1Char('='), 0, 0);
            const QString value = row.section(QLatin1Char('='), 1);
            testsupport::exec(host, QStringLiteral("insert into talvo.talvo_session values ('*BDE*%1', '%2', %3)")
                                        .arg(name, value)
                                        .arg(order++));
        }
    }

    PGconn *host = nullptr;
};

TEST_F(Library, DBSyncTakesTheSessionParametersEachTime)
{
    writeSession({QStringLiteral("LANGUAGE=2"), QStringLiteral("DEFAULT COMPANY=5")});
    library::dbSync(host);
    ASSERT_NE(DataModule_Library, nullptr);
    EXPECT_EQ(DataModule_Library->activeLanguage(), 2);
    EXPECT_EQ(DataModule_Library->Database1.params(),
              (QStringList{QStringLiteral("LANGUAGE=2"), QStringLiteral("DEFAULT COMPANY=5")}));
    EXPECT_TRUE(DataModule_Library->Database1.isBound());
    EXPECT_TRUE(platform::hasExceptionHandler());

    // The second list is shorter on purpose: DEFAULT COMPANY must be gone afterwards, which shows
    // that a sync replaces the parameters and does not merge them.
    writeSession({QStringLiteral("LANGUAGE=3")});
    library::dbSync(host);
    EXPECT_EQ(DataModule_Library->activeLanguage(), 3);
    EXPECT_EQ(DataModule_Library->Database1.params(), QStringList{QStringLiteral("LANGUAGE=3")});
    // The sync has taken its rows away, so they cannot mix with those of a later sync.
    EXPECT_EQ(testsupport::scalar(host, QStringLiteral("select count(*) from talvo.talvo_session")), "0");
    // The host's connection is still the host's.
    EXPECT_EQ(PQstatus(host), CONNECTION_OK);
}

// A station still running holds the connection of the first DBSync; a second
// DBSync must hand out that same connection, whose lock serialises the
// threads, never a second wrapper with a lock of its own over one PGconn.
TEST_F(Library, DBSyncAgainKeepsTheOneConnectionOfTheHostHandle)
{
    library::dbSync(host);
    // Stands in for the running station. Holding the pointer also keeps the first connection
    // alive, so the comparisons below cannot be fooled by a new object at a reused address.
    const std::shared_ptr<db::Connection> running = DataModule_Library->Database1.connection();
    library::dbSync(host);
    EXPECT_EQ(DataModule_Library->Database1.connection(), running);
    EXPECT_EQ(&DataModule_Library->Database1.connection()->mutex(), &running->mutex());

    // Another host connection is another connection.
    PGconn *other = testsupport::connect();
    library::dbSync(other);
    EXPECT_NE(DataModule_Library->Database1.connection(), running);
    EXPECT_EQ(DataModule_Library->Database1.connection()->handle(), other);
    // Moves the library back to the fixture's connection before the other one is closed; otherwise
    // it would still be bound to a finished PGconn.
    library::dbSync(host);
    PQfinish(other);
}

TEST_F(Library, LanguageDefaultsToPortuguese)
{
    // No row, a value that is not a number and an empty value must all end in language 1.
    for (const QStringList &rows : {QStringList{}, QStringList{QStringLiteral("LANGUAGE=x")},
                                    QStringList{QStringLiteral("LANGUAGE=")}}) {
        library::load();
        // Starts from 3, so that a sync which left the language untouched would fail the test.
        DataModule_Library->setActiveLanguage(3);
        writeSession(rows);
        library::dbSync(host);
        EXPECT_EQ(DataModule_Library->activeLanguage(), 1) << qPrintable(rows.join(QLatin1Char(',')));
    }
}

TEST_F(Library, DBSyncFailsWithTheServerMessageWhenTheSessionTableIsUnreadable)
{
    // The rename takes effect in the database itself, so it has to be undone below; ADD_FAILURE
    // does not return, and the undo runs after it too.
    testsupport::exec(host, QStringLiteral("alter table talvo.talvo_session rename to talvo_session_x"));
    try {
        library::dbSync(host);
        ADD_FAILURE() << "DBSync must fail";
    } catch (const db::DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("talvo.talvo_session"))) << e.what();
    }
    testsupport::exec(host, QStringLiteral("alter table talvo.talvo_session_x rename to talvo_session"));
}

TEST(ClockCheck, ThreeHoursStillPass)
{
    const QDateTime server(QDate(2026, 12, 15), QTime(12, 0, 0));
    // The limit itself still passes in both directions: 10800 seconds is accepted, 10801 is not.
    const struct {
        qint64 offsetSeconds;
        bool passes;
    } cases[] = {{0, true}, {3 * 3600, true}, {-3 * 3600, true}, {3 * 3600 + 1, false}, {-3 * 3600 - 1, false}};
    for (const auto &c : cases)
        EXPECT_EQ(library::clockWithinTolerance(server.addSecs(c.offsetSeconds), server), c.passes) << c.offsetSeconds;
}

TEST_F(Library, ModalOpenChecksTheServerClock)
{
    library::dbSync(host);
    const QDateTime server = DataHoraServidor();
    // The clock is frozen behind the server, so time passing can only widen the gap. At -10795
    // seconds a delay of one second gives 10796, still under 10800; at -10805 it is over from the
    // start.
    for (const auto &[offset, shown] : {std::pair{-3 * 3600 + 5, true}, std::pair{-3 * 3600 - 5, false}}) {
        // The server is read after the clock is set, so the margin covers the seconds between.
        platform::setLocalClock([server, offset] { return server.addSecs(offset); });
        DialogRecorder recorder;
        QString shownTitle;
        // The modal open blocks in its own event loop, so the closing has to be queued beforehand.
        QTimer::singleShot(0, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                shownTitle = modal->windowTitle();
                modal->close();
            }
        });
        library::openStation(true);
        // When the open was refused, no modal loop has run the timer. It must fire here, while the
        // locals it refers to still exist.
        QApplication::processEvents();
        EXPECT_EQ(!shownTitle.isEmpty(), shown) << offset;
        if (shown) {
            EXPECT_TRUE(recorder.dialogs.isEmpty());
        } else {
            ASSERT_EQ(recorder.dialogs.size(), 1);
            EXPECT_EQ(recorder.dialogs[0].kind, QStringLiteral("warning"));
            EXPECT_EQ(recorder.dialogs[0].text, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        }
        EXPECT_EQ(F_ProducaoAutomatizada, nullptr);
    }
}

TEST_F(Library, ModelessOpensSkipTheClockCheckAndAreIndependent)
{
    library::dbSync(host);
    // Ten hours off: a modal open would refuse, a modeless one does not check.
    platform::setLocalClock([] { return QDateTime::currentDateTime().addSecs(10 * 3600); });
    DialogRecorder recorder;
    library::openStation(false);
    // The global names the latest station, so the first pointer is copied before the second open
    // replaces it.
    TF_ProducaoAutomatizada *first = F_ProducaoAutomatizada;
    library::openStation(false);
    TF_ProducaoAutomatizada *second = F_ProducaoAutomatizada;
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(recorder.dialogs.isEmpty());
}

TEST_F(Library, LoadCreatesTheSixLongLivedObjectsAndExitClearsThemAll)
{
    library::dbSync(host);
    ASSERT_NE(DataModule_Library, nullptr);
    const QList<QObject *> dialogos{F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobal5Report,
                                    F_Erro};
    for (QObject *dialogo : dialogos)
        ASSERT_NE(dialogo, nullptr);
    // A QPointer turns null when its object is destroyed, which a plain copy of the pointer could
    // not show.
    const QList<QPointer<QObject>> vivos(dialogos.begin(), dialogos.end());
    // Left open, so that exit also has to deal with a running station.
    library::openStation(false);
    library::exit();
    EXPECT_EQ(F_PesquisaGlobal, nullptr);
    EXPECT_EQ(F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5Report, nullptr);
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_EQ(DataModule_Library, nullptr);
    // Cleared and destroyed, not only forgotten.
    for (const QPointer<QObject> &vivo : vivos)
        EXPECT_TRUE(vivo.isNull());
    EXPECT_EQ(F_ProducaoAutomatizada, nullptr);
    EXPECT_FALSE(platform::hasExceptionHandler());
    // An exception now reaches the plain fallback, not the destroyed dialog.
    DialogRecorder recorder;
    // The exception is handed over without being thrown, so no handler on the stack takes part.
    platform::reportException(std::make_exception_ptr(std::runtime_error("depois do LibExit")));
    ASSERT_EQ(recorder.dialogs.size(), 1);
    EXPECT_EQ(recorder.dialogs[0].text, QStringLiteral("depois do LibExit"));
}

} // namespace
