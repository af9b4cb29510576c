#pragma once

// The three entry points the host calls, in this order: DBSync once with its
// open PGconn*, Ex_F_ProducaoAutomatizada as often as the station is opened,
// LibExit before unloading. A failure inside an export leaves it as an
// exception to the calling host.
extern "C" {
__attribute__((visibility("default"))) void DBSync(void *ignored1, void *hostConnection, void *ignored2);
__attribute__((visibility("default"))) void Ex_F_ProducaoAutomatizada(void *ignored, bool Modal);
__attribute__((visibility("default"))) void LibExit();
}
