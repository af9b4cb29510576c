#include "db/database_error.h"
#include "db/query.h"
#include "host/datamodule_library.h"
#include "support/bound_data_module.h"
#include "support/test_database.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

struct SessionState {
    QString user;
    QString company;
    QString dateStyle;
};

SessionState sessionState()
{
    db::Query query;
    query.addLine(QStringLiteral("select current_user usuario, pkg_talvo.get_empresa() empresa,"));
    query.addLine(QStringLiteral("       current_setting('datestyle') estilo"));
    query.open();
    return {query.fieldByName(QStringLiteral("USUARIO")).asString(), query.fieldByName(QStringLiteral("EMPRESA")).asString(),
            query.fieldByName(QStringLiteral("ESTILO")).asString()};
}

// The data module logging in by itself, before any DBSync.
class OwnLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture.exec(QStringLiteral("insert into talvo.papel_aplicacao (nome, senha_hash) "
                                    "values ('talvo_user', crypt('segredo-do-papel', gen_salt('bf'))) "
                                    "on conflict (nome) do update set senha_hash = excluded.senha_hash"));
    }

    std::unique_ptr<TDataModule_Library> moduleWith(const QString &password, const QString &defaultCompany)
    {
        DeploymentSettings settings;
        settings.ownLoginConninfo = testsupport::conninfo();
        settings.rolePassword = password;
        auto module = std::make_unique<TDataModule_Library>(settings);
        QStringList params = TDataModule_Library::defaultParams();
        params.removeIf([](const QString &line) { return line.startsWith(QLatin1String("DEFAULT COMPANY=")); });
        if (!defaultCompany.isNull())
            params.append(QStringLiteral("DEFAULT COMPANY=") + defaultCompany);
        module->Database1.setParams(params);
        return module;
    }

    testsupport::Connection fixture;
};

TEST_F(OwnLogin, RunsTheConnectStatementsWithTheDefaultCompany)
{
    const struct {
        QString parameter;
        QString company;
    } cases[] = {{QStringLiteral("3"), QStringLiteral("3")},
                 {QString(), QStringLiteral("1")},
                 {QStringLiteral("abc"), QStringLiteral("1")}};
    for (const auto &c : cases) {
        auto module = moduleWith(QStringLiteral("segredo-do-papel"), c.parameter);
        const SessionState state = sessionState();
        EXPECT_EQ(state.user, QStringLiteral("talvo_user")) << qPrintable(c.parameter);
        EXPECT_EQ(state.company, c.company) << qPrintable(c.parameter);
        EXPECT_EQ(state.dateStyle, QStringLiteral("ISO, DMY"));
        EXPECT_TRUE(module->Database1.isConnected());
        EXPECT_FALSE(module->Database1.isBound());
    }
}

TEST_F(OwnLogin, WrongRolePasswordFailsTheConnectionAttempt)
{
    auto module = moduleWith(QStringLiteral("errada"), QStringLiteral("2"));
    try {
        sessionState();
        FAIL() << "the role must not be set with a wrong password";
    } catch (const db::DatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Senha do papel TALVO_USER inválida"));
        EXPECT_FALSE(e.message().contains(QLatin1String("errada")));
    }
    // The connection stays open, without the role.
    EXPECT_TRUE(module->Database1.isConnected());
    EXPECT_NE(sessionState().user, QStringLiteral("talvo_user"));
}

TEST(BoundToHost, RunsNoneOfTheConnectStatements)
{
    testsupport::Connection probe;
    const QString user = probe.scalar(QStringLiteral("select current_user"));
    const QString style = probe.scalar(QStringLiteral("select current_setting('datestyle')"));
    BoundDataModule dataModule;
    dataModule.module().Database1.setOwnLoginConninfo(QStringLiteral("host=/nonexistent"));
    const SessionState state = sessionState();
    EXPECT_EQ(state.user, user);
    EXPECT_EQ(state.company, QStringLiteral("1"));
    EXPECT_EQ(state.dateStyle, style);
}

TEST(ControlTranslation, LoadsTheSecondLanguageOfTheFileNextToTheProgram)
{
    const QString path = TDataModule_Library::translationFilePath();
    QFile::remove(path);
    {
        TDataModule_Library module{DeploymentSettings{}};
        EXPECT_FALSE(module.cxLocalizer.isActive());
        EXPECT_EQ(module.cxLocalizer.text(QStringLiteral("sdxGridFilter"), QStringLiteral("Filter")), QStringLiteral("Filter"));
    }
    const struct {
        const char *content;
        const char *language;
        const char *text;
    } cases[] = {
        {"[English]\nsdxGridFilter=Filter\n[Portuguese (Brazil)]\nsdxGridFilter=Filtro\n[Spanish]\nsdxGridFilter=Filtrar\n",
         "Portuguese (Brazil)", "Filtro"},
        // One language only: the index is clamped to it.
        {"[Portuguese (Brazil)]\nsdxGridFilter=Filtro\n", "Portuguese (Brazil)", "Filtro"},
    };
    for (const auto &c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        TDataModule_Library module{DeploymentSettings{}};
        EXPECT_TRUE(module.cxLocalizer.isActive());
        EXPECT_EQ(module.cxLocalizer.language(), QString::fromUtf8(c.language));
        EXPECT_EQ(module.cxLocalizer.text(QStringLiteral("sdxGridFilter"), QStringLiteral("Filter")), QString::fromUtf8(c.text));
        QFile::remove(path);
    }
}

} // namespace
