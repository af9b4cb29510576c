#include "platform/error_sound.h"

#include <QApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace platform {

ErrorSound playErrorSound(const QString &file)
{
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        QApplication::beep();
        return ErrorSound::Beeped;
    }
    // One effect for the process: playback is asynchronous and must outlive
    // the dialog that started it.
    static QSoundEffect *effect = nullptr;
    if (!effect)
        effect = new QSoundEffect(qApp);
    effect->setSource(QUrl::fromLocalFile(file));
    effect->play();
    return ErrorSound::Played;
}

} // namespace platform
