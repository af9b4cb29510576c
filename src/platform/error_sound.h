#pragma once

#include <QString>

namespace platform {

enum class ErrorSound { Played, Beeped };

// Plays the WAV file when it exists, otherwise sounds the system beep.
// Playback failures are ignored: the message matters, not the sound.
ErrorSound playErrorSound(const QString &file);

} // namespace platform
