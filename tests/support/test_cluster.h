#pragma once

#include <QString>

// The private PostgreSQL cluster scripts/test runs the tests on, stopped and
// started under a running station. Its data folder comes from
// TALVO_TEST_PGDATA and pg_ctl from TALVO_TEST_PG_BIN; pg_ctl runs as the
// cluster's owner.
namespace testsupport {

// An empty text when the tests run on such a cluster, otherwise why not.
QString clusterIndisponivel();
// Each waits until pg_ctl reports the cluster stopped or accepting
// connections; throws with pg_ctl's output when it fails.
void pararCluster();
// Stops it as a power cut would: every server process ends at once, no
// checkpoint; the next start recovers.
void pararClusterImediatamente();
void iniciarCluster();
// Stops (SIGSTOP) and continues (SIGCONT) every process of the running
// cluster: a server whose machine is paused, whose storage stalls or whose
// network drops packets, while the kernel still takes every byte sent.
void congelarCluster();
void descongelarCluster();
void reiniciarCluster();

} // namespace testsupport
