#include "support/demo_plant.h"
#include "support/test_database.h"

#include <libpq-fe.h>
#include <gtest/gtest.h>

namespace {

// The demo's station login: its application rights come only with the role
// password.
class StationLogin : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::carregarPlantaDemo(); }

    void SetUp() override
    {
        login = PQconnectdb((testsupport::conninfo() + QStringLiteral(" user=talvo_demo")).toUtf8().constData());
        ASSERT_EQ(PQstatus(login), CONNECTION_OK) << PQerrorMessage(login);
    }
    void TearDown() override { PQfinish(login); }

    // Empty text when the statement ran, else the server's message.
    QString run(const char *sql, const char *parameter = nullptr)
    {
        const char *values[] = {parameter};
        PGresult *result = PQexecParams(login, sql, parameter ? 1 : 0, nullptr, values, nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        const QString message = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK
                                    ? QString()
                                    : QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
        PQclear(result);
        return message;
    }

    static constexpr const char *insertSession =
        "insert into talvo.talvo_session (name, c_value) values ('*BDE*LANGUAGE', '1')";
    PGconn *login = nullptr;
};

TEST_F(StationLogin, WritesNothingBeforeTheRoleIsActivatedWithItsPassword)
{
    EXPECT_TRUE(run(insertSession).startsWith(QLatin1String("permission denied"))) << qPrintable(run(insertSession));
    EXPECT_EQ(run("select talvo.ativar_papel_aplicacao($1)", "errada"), QStringLiteral("Senha do papel TALVO_USER inválida"));
    EXPECT_TRUE(run(insertSession).startsWith(QLatin1String("permission denied")));

    EXPECT_EQ(run("select talvo.ativar_papel_aplicacao($1)", "demo-role-pw"), QString());
    EXPECT_EQ(run(insertSession), QString());
    // What it writes names the login, not the role it acts as.
    PGresult *user = PQexec(login, "select current_user, session_user");
    EXPECT_EQ(QString::fromUtf8(PQgetvalue(user, 0, 0)), QStringLiteral("talvo_user"));
    EXPECT_EQ(QString::fromUtf8(PQgetvalue(user, 0, 1)), QStringLiteral("talvo_demo"));
    PQclear(user);
}

TEST(RolePassword, OnlyNamedLoginsMayCheckItAgainstASaltedHash)
{
    testsupport::Connection owner;
    for (const char *function : {"talvo.confere_senha_papel(text, text)", "talvo.ativar_papel_aplicacao(text)"}) {
        SCOPED_TRACE(function);
        EXPECT_EQ(owner.scalar(QStringLiteral("select has_function_privilege('public', '%1', 'execute')")
                                   .arg(QLatin1String(function))),
                  QStringLiteral("f"));
    }
    // Stored as a salted bcrypt hash, checked through crypt().
    testsupport::carregarPlantaDemo();
    EXPECT_EQ(owner.scalar(QStringLiteral("select senha_hash like '$2a$%' from talvo.papel_aplicacao where nome = 'talvo_user'")),
              QStringLiteral("t"));
    EXPECT_EQ(owner.scalar(QStringLiteral("select talvo.confere_senha_papel('talvo_user', 'demo-role-pw')::text || "
                                          "talvo.confere_senha_papel('talvo_user', 'demo-role-PW')::text")),
              QStringLiteral("truefalse"));
}

} // namespace
