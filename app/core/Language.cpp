#include "app/core/Language.h"

#include "platform/Desktop.h"
#include "platform/PreferenceStore.h"

namespace {

const QString languageKey = QStringLiteral("nuvel.language");
const QString themeKey = QStringLiteral("nuvel.theme");

// Reads a stored choice; system when the key is absent or holds anything else.
template <class Choice>
Choice storedChoice(const platform::PreferenceStore &store, const QString &key)
{
    const auto text = store.textValue(key);
    if (!text)
        return Choice::system;
    return Choice::fromStoredForm(*text).value_or(Choice::system);
}

template <class Choice>
bool storeChoice(platform::PreferenceStore &store, const QString &key, Choice choice)
{
    if (choice == Choice::system)
        return store.remove(key);
    return store.setText(key, choice.storedForm());
}

} // namespace

std::optional<LanguageChoice> LanguageChoice::fromStoredForm(const QString &text)
{
    if (text == u"system")
        return system;
    if (text == u"zh")
        return zh;
    if (text == u"en")
        return en;
    return std::nullopt;
}

QString LanguageChoice::storedForm() const
{
    switch (value_) {
    case zh:
        return QStringLiteral("zh");
    case en:
        return QStringLiteral("en");
    case system:
        break;
    }
    return QStringLiteral("system");
}

std::optional<ThemeChoice> ThemeChoice::fromStoredForm(const QString &text)
{
    if (text == u"system")
        return system;
    if (text == u"light")
        return light;
    if (text == u"dark")
        return dark;
    return std::nullopt;
}

QString ThemeChoice::storedForm() const
{
    switch (value_) {
    case light:
        return QStringLiteral("light");
    case dark:
        return QStringLiteral("dark");
    case system:
        break;
    }
    return QStringLiteral("system");
}

ThemeChoice ThemeChoice::stored(const platform::PreferenceStore &store)
{
    return storedChoice<ThemeChoice>(store, themeKey);
}

bool ThemeChoice::store(platform::PreferenceStore &store) const
{
    return storeChoice(store, themeKey, *this);
}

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

LanguageChoice choice(const platform::PreferenceStore &store)
{
    return storedChoice<LanguageChoice>(store, languageKey);
}

bool setChoice(platform::PreferenceStore &store, LanguageChoice choice)
{
    return storeChoice(store, languageKey, choice);
}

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
