#pragma once

#include "db/database.h"
#include "host/control_localizer.h"
#include "host/deployment_settings.h"

#include <QString>
#include <QStringList>

// The library's one data module: the "Data_Base" database every query runs
// on, the active interface language and the controls' translation.
class TDataModule_Library {
public:
    enum Language { Portuguese = 1, Spanish = 2, English = 3 };

    // Creation loads the controls' translation file when it exists next to
    // the host's executable.
    explicit TDataModule_Library(const DeploymentSettings &settings = DeploymentSettings::load());

    TDataModule_Library(const TDataModule_Library &) = delete;
    TDataModule_Library &operator=(const TDataModule_Library &) = delete;

    db::Database Database1{QStringLiteral("Data_Base")};
    ControlLocalizer cxLocalizer;

    int activeLanguage() const { return m_activeLanguage; }
    // Also selects the language of the controls' translation, by the
    // dispatcher's language names.
    void setActiveLanguage(int language);
    const DeploymentSettings &settings() const { return m_settings; }

    static QStringList defaultParams();
    static QString translationFilePath();

    // Runs after an own login: application role, session formats, company.
    void Database1AfterConnect(db::Database &sender);
    void SetEmpresa(double codigo_empresa);

private:
    void DataModuleCreate();

    DeploymentSettings m_settings;
    int m_activeLanguage = Portuguese;
};

extern TDataModule_Library *DataModule_Library;
