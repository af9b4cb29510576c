#pragma once

#include <QString>
#include <memory>
#include <stdexcept>

// Another process holds the station's journal.
struct DiarioEmUso : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A run's claim on its station's journal, from its start to its end: the
// same station started in a second process of this computer finds the
// journal taken and is refused before it touches its conveyor. Runs of one
// process share the claim (a run that is still ending and the one that
// follows it): the process already guards the journal among its own runs.
// The claim is a lock on the journal's ".trava" file, which is never
// replaced, so it outlives every rewrite of the journal; the system drops it
// with the process. In the package's shared folder (sticky) no other account
// can remove it.
class TPosseDiario {
public:
    // Throws DiarioEmUso when another process holds the journal,
    // std::runtime_error with the reason for any other failure (its folder
    // or lock file cannot be made, the lock file is a link, not a regular
    // file, another account's, or cannot be locked): a run never goes on
    // unclaimed.
    explicit TPosseDiario(const QString &caminhoDiario);

    // Before the journal is written: the lock file at its path must still be
    // the one locked. One removed or replaced meanwhile is locked again;
    // throws DiarioEmUso when another process locked it first (it then has
    // the journal, and this process must not write it), std::runtime_error
    // as the constructor does.
    void confirmar();

private:
    struct Trava;
    std::shared_ptr<Trava> m_trava;
};
