#include "platform/QtSoundPlayer.h"

#include <QFile>
#include <QSoundEffect>
#include <QUrl>

namespace platform {

QtSoundPlayer::QtSoundPlayer(QObject *parent)
    : QObject(parent)
{
}

void QtSoundPlayer::play(const QString &name, float volume)
{
    auto found = effects_.find(name);
    if (found == effects_.end()) {
        const QString path = QStringLiteral(":/sounds/%1.wav").arg(name);
        if (!QFile::exists(path))
            return;
        // Loaded once and kept: the effect decodes its file on a worker of QtMultimedia,
        // so the first tone of a breath does not wait for the disk.
        auto *effect = new QSoundEffect(this);
        effect->setSource(QUrl(QStringLiteral("qrc") + path));
        found = effects_.emplace(name, effect).first;
    }
    QSoundEffect *effect = found->second;
    effect->setVolume(volume);
    // With no audio device the effect stays silent; play() returns at once either way.
    effect->play();
}

} // namespace platform
