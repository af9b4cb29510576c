#include "entry/exports.h"

#include "entry/library.h"

#include <QCoreApplication>

namespace {

// Load-time start-up. The host creates its application object before loading
// the library; without one, start-up waits for the first export.
__attribute__((constructor)) void onLibraryLoad()
{
    if (QCoreApplication::instance())
        library::load();
}

} // namespace

extern "C" {

void DBSync(void *, void *hostConnection, void *)
{
    library::dbSync(hostConnection);
}

void Ex_F_ProducaoAutomatizada(void *, bool Modal)
{
    library::openStation(Modal);
}

void LibExit()
{
    library::exit();
}
}
