#include "app/Language.h"

#include "platform/Desktop.h"
#include "platform/Platform.h"
#include "platform/PreferenceStore.h"

namespace {

// Saved choices are found by these exact keys; with a changed key, an earlier choice would read as
// system.
const QString languageKey = QStringLiteral("nuvel.language");
const QString themeKey = QStringLiteral("nuvel.theme");

// Reads a stored choice; system when the key is absent or holds anything else.
template <class Choice> Choice storedChoice(const QString &key)
{
    const auto text = platform::preferences().textValue(key);
    if (!text)
        return Choice::system;
    return Choice::fromStoredForm(*text).value_or(Choice::system);
}

template <class Choice> bool storeChoice(const QString &key, Choice choice)
{
    if (choice == Choice::system)
        return platform::preferences().remove(key);
    return platform::preferences().setText(key, choice.storedForm());
}

} // namespace

// The match is exact, case included: "zh" is accepted, "ZH" or "zh-CN" gives nullopt.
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
    // storeChoice() removes the key before asking for this form, yet fromStoredForm() accepts it,
    // so each value survives the round trip.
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

ThemeChoice ThemeChoice::stored()
{
    return storedChoice<ThemeChoice>(themeKey);
}

bool ThemeChoice::store() const
{
    return storeChoice(themeKey, *this);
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

LanguageChoice choice()
{
    return storedChoice<LanguageChoice>(languageKey);
}

bool setChoice(LanguageChoice choice)
{
    return storeChoice(languageKey, choice);
}

bool isChinese(LanguageChoice choice)
{
    switch (choice) {
    case LanguageChoice::zh:
        return true;
    case LanguageChoice::en:
        return false;
    case LanguageChoice::system:
        break;
    }
    const QStringList preferred = platform::desktop().preferredLanguages();
    return !preferred.isEmpty() && preferred.constFirst().startsWith(u"zh");
}

QString s(const QString &zh, const QString &en)
{
    return isChinese(choice()) ? zh : en;
}

} // namespace Language
