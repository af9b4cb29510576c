#pragma once

#include <QString>
#include <stdexcept>

// Another run, in this process or another, holds the station's journal.
struct DiarioEmUso : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A run's claim on its station's journal, from its start to its end: the
// same station started twice on this computer finds the journal taken and
// is refused before it touches its conveyor. The claim is a lock on the
// journal's ".trava" file, which is never replaced, so it outlives every
// rewrite of the journal; the system drops it with the process.
class TPosseDiario {
public:
    // Throws DiarioEmUso when the journal is taken, std::runtime_error when
    // its folder or lock file cannot be made.
    explicit TPosseDiario(const QString &caminhoDiario);
    ~TPosseDiario();

    TPosseDiario(const TPosseDiario &) = delete;
    TPosseDiario &operator=(const TPosseDiario &) = delete;

private:
    int m_fd;
};
