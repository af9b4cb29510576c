#include "support/bound_data_module.h"

#include "support/test_database.h"

#include <libpq-fe.h>

BoundDataModule::BoundDataModule(const DeploymentSettings &settings)
    : m_conn(testsupport::connect()), m_module(new TDataModule_Library(settings)),
      m_previous(DataModule_Library)
{
    DataModule_Library = m_module;
    m_module->Database1.bindHandle(m_conn);
}

BoundDataModule::~BoundDataModule()
{
    DataModule_Library = m_previous;
    delete m_module;
    PQfinish(m_conn);
}

bool BoundDataModule::usarTraducaoDemo()
{
    if (!m_module->cxLocalizer.loadFromFile(QStringLiteral(TALVO_SOURCE_DIR "/db/demo/traducaodevexpress.ini")))
        return false;
    m_module->cxLocalizer.setActive(true);
    return true;
}
