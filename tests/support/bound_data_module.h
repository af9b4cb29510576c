#pragma once

#include "host/datamodule_library.h"

typedef struct pg_conn PGconn;

// The library's data module with "Data_Base" bound to a connection of the
// test database, as DBSync leaves it. One per test (or per fixture); the
// connection plays the host's and is finished at the end. Settings without a
// state folder get a temporary one of the test process.
class BoundDataModule {
public:
    explicit BoundDataModule(const DeploymentSettings &settings = DeploymentSettings{});
    ~BoundDataModule();
    BoundDataModule(const BoundDataModule &) = delete;
    BoundDataModule &operator=(const BoundDataModule &) = delete;

    PGconn *hostConnection() const { return m_conn; }
    TDataModule_Library &module() { return *m_module; }
    // Makes the demo's translation file the module's, as the host's folder
    // would hold it; false when the file cannot be read.
    [[nodiscard]] bool usarTraducaoDemo();

private:
    PGconn *m_conn;
    TDataModule_Library *m_module;
    TDataModule_Library *m_previous;
};
