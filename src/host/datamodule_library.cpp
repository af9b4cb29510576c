#include "host/datamodule_library.h"

#include "db/connection.h"
#include "db/query.h"
#include "platform/control_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

TDataModule_Library *DataModule_Library = nullptr;

TDataModule_Library::TDataModule_Library(const DeploymentSettings &settings) : m_settings(settings)
{
    db::Connection::setStatementBound(std::chrono::seconds(m_settings.databaseStatementBoundS));
    Database1.setParams(defaultParams());
    Database1.setOwnLoginConninfo(m_settings.ownLoginConninfo);
    Database1.setAfterConnect([this](db::Database &sender) { Database1AfterConnect(sender); });
    DataModuleCreate();
    // The forms and dialogs translate through the data module of the moment.
    platform::setControlTextSource([](const QString &portugues) {
        return DataModule_Library ? DataModule_Library->cxLocalizer.text(portugues, portugues) : portugues;
    });
}

QStringList TDataModule_Library::defaultParams()
{
    return {QStringLiteral("NET PROTOCOL=TNS"),       QStringLiteral("OPEN MODE=READ/WRITE"),
            QStringLiteral("SCHEMA CACHE SIZE=8"),    QStringLiteral("LANGDRIVER=BLLT1PT0"),
            QStringLiteral("SQLQRYMODE=SERVER"),      QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
            QStringLiteral("SCHEMA CACHE TIME=-1"),   QStringLiteral("MAX ROWS=-1"),
            QStringLiteral("BATCH COUNT=200"),        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
            QStringLiteral("ENABLE BCD=FALSE"),       QStringLiteral("ENABLE INTEGERS=FALSE"),
            QStringLiteral("LIST SYNONYMS=NONE"),     QStringLiteral("ROWSET SIZE=20"),
            QStringLiteral("BLOBS TO CACHE=6144"),    QStringLiteral("BLOB SIZE=8192"),
            QStringLiteral("DEFAULT COMPANY=1"),      QStringLiteral("SCHEMA CACHE DIR=")};
}

QString TDataModule_Library::translationFilePath()
{
    // The host's executable, not this library's file.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(program).dir().filePath(QStringLiteral("traducaodevexpress.ini"));
}

void TDataModule_Library::setActiveLanguage(int language)
{
    m_activeLanguage = language;
    // The dispatcher's languages, in its order; any other number has no
    // translation.
    static const QStringList nomes = {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
    cxLocalizer.setLanguageName(nomes.value(language - 1));
    static const QLocale locais[] = {QLocale(QLocale::Portuguese, QLocale::Brazil), QLocale(QLocale::Spanish, QLocale::Spain),
                                     QLocale(QLocale::English, QLocale::UnitedStates)};
    platform::setControlLocale(language >= Spanish && language <= English ? locais[language - 1] : locais[0]);
}

void TDataModule_Library::DataModuleCreate()
{
    const QString path = translationFilePath();
    if (!QFileInfo::exists(path) || !cxLocalizer.loadFromFile(path))
        return;
    cxLocalizer.setLanguageIndex(1);
    cxLocalizer.setActive(true);
}

void TDataModule_Library::Database1AfterConnect(db::Database &sender)
{
    // PostgreSQL roles carry no password of their own; the database checks
    // the configured one and switches the session to the role.
    db::Query role(sender.name());
    role.addLine(QStringLiteral("select talvo.ativar_papel_aplicacao(:senha)"));
    role.paramByName(QStringLiteral("senha")).setAsString(m_settings.rolePassword);
    role.execSql();

    db::Query nls(sender.name());
    nls.addLine(QStringLiteral("select talvo.set_nls_parameters()"));
    nls.execSql();

    bool ok = false;
    double empresa = QLocale::system().toDouble(sender.paramValue(QStringLiteral("DEFAULT COMPANY")), &ok);
    if (!ok)
        empresa = 1;
    db::Query company(sender.name());
    company.addLine(QStringLiteral("select pkg_talvo.set_empresa(:empresa)"));
    company.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    company.execSql();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    db::Query query;
    query.addLine(QStringLiteral("select pkg_talvo.set_empresa(:empresa)"));
    query.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    query.execSql();
}
