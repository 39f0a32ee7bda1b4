#include "app/core/Language.h"

#include "platform/Desktop.h"

platform::Appearance ThemeChoice::appearance() const
{
    switch (value_) {
    case light:
        return platform::Appearance::light;
    case dark:
        return platform::Appearance::dark;
    case system:
        break;
    }
    return platform::Appearance::none;
}

namespace Language {

bool isChinese(LanguageChoice choice, const platform::Desktop &desktop)
{
    switch (choice) {
    case LanguageChoice::zh:
        return true;
    case LanguageChoice::en:
        return false;
    case LanguageChoice::system:
        break;
    }
    const QStringList preferred = desktop.preferredLanguages();
    return !preferred.isEmpty() && preferred.constFirst().startsWith(u"zh");
}

} // namespace Language
