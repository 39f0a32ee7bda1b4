#include "platform/ModuleSoundPlayer.h"

#include "platform/DesktopLog.h"
#include "platform/PrivateFiles.h"
#include "platform/SoundModule.h"

#include <QLibrary>

namespace platform {

ModuleSoundPlayer::ModuleSoundPlayer(QString module)
    : module_(module.isEmpty() ? privateFile(QString::fromLatin1(soundModule::fileName))
                               : std::move(module))
{
}

// The player goes first; the module stays loaded for the rest of the process (a
// QLibrary unloads nothing when it goes), so no code of it is left to run after.
ModuleSoundPlayer::~ModuleSoundPlayer() = default;

void ModuleSoundPlayer::play(const QString &name, float volume)
{
    if (!tried_) {
        tried_ = true;
        QLibrary library(module_);
        const auto make =
            module_.isEmpty()
                ? nullptr
                : reinterpret_cast<soundModule::Entry>(library.resolve(soundModule::entry));
        if (make)
            make(&player_);
        else
            qCWarning(desktopLog).noquote()
                << "no sound: the sound module did not load:"
                << (module_.isEmpty() ? QStringLiteral("not found") : library.errorString());
    }
    if (player_)
        player_->play(name, volume);
}

} // namespace platform
