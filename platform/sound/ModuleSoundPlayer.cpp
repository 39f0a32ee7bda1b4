#include "platform/sound/ModuleSoundPlayer.h"

#include "platform/qt/DesktopLog.h"
#include "platform/qt/PrivateFiles.h"
#include "platform/sound/SoundModule.h"

#include <QFileInfo>
#include <QLibrary>

namespace platform {

ModuleSoundPlayer::ModuleSoundPlayer(QString module, std::function<bool()> desktopAllows)
    : module_(module.isEmpty()             ? privateFile(QString::fromLatin1(soundModule::fileName))
              : QFileInfo(module).isFile() ? std::move(module)
                                           : QString())
    , desktopAllows_(std::move(desktopAllows))
{
}

// The player goes first; the module stays loaded for the rest of the process (a
// QLibrary unloads nothing when it goes), so no code of it is left to run after.
ModuleSoundPlayer::~ModuleSoundPlayer() = default;

void ModuleSoundPlayer::play(const QString &name, float volume)
{
    if (desktopAllows_ && !desktopAllows_())
        return;
    load();
    if (player_)
        player_->play(name, volume);
}

bool ModuleSoundPlayer::canPlay() const
{
    if (module_.isEmpty() || (tried_ && !player_))
        return false;
    return !player_ || player_->canPlay();
}

void ModuleSoundPlayer::prepare()
{
    load();
    if (player_)
        player_->prepare();
}

void ModuleSoundPlayer::onPlayableChanged(std::function<void()> changed)
{
    changed_ = std::move(changed);
    if (player_)
        player_->onPlayableChanged(changed_);
}

void ModuleSoundPlayer::load()
{
    if (tried_)
        return;
    tried_ = true;
    QLibrary library(module_);
    const auto make =
        module_.isEmpty()
            ? nullptr
            : reinterpret_cast<soundModule::Entry>(library.resolve(soundModule::entry));
    if (make) {
        make(&player_);
        if (player_)
            player_->onPlayableChanged(changed_);
    } else {
        qCWarning(desktopLog).noquote()
            << "no sound: the sound module did not load:"
            << (module_.isEmpty() ? QStringLiteral("not found") : library.errorString());
    }
}

} // namespace platform
