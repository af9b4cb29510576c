#include "support/bound_data_module.h"

#include "support/test_database.h"

#include <QTemporaryDir>
#include <libpq-fe.h>

namespace {

// Every test binary, of every checkout on the machine, runs its stations
// under one account; a station's journal is claimed by one run at a time,
// so a test that names no state folder gets its process's own.
DeploymentSettings comPastaDeEstado(DeploymentSettings settings)
{
    static const QTemporaryDir pasta;
    if (settings.stateFolder.isEmpty())
        settings.stateFolder = pasta.path();
    return settings;
}

} // namespace

BoundDataModule::BoundDataModule(const DeploymentSettings &settings)
    : m_conn(testsupport::connect()), m_module(new TDataModule_Library(comPastaDeEstado(settings))),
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
