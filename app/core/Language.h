#pragma once

#include "app/core/StoredChoice.h"
#include "platform/Appearance.h"

#include <QString>
#include <array>

namespace platform {
class Desktop;
} // namespace platform

// Which language the texts are in: the desktop's, or Chinese or English whatever it is.
// Stored under "nuvel.language" as "zh" or "en"; system removes the key.
class LanguageChoice : public StoredChoice<LanguageChoice> {
public:
    enum Value { system, zh, en };

    constexpr LanguageChoice(Value value = system)
        : value_(value)
    {
    }
    constexpr operator Value() const { return value_; }

private:
    friend class StoredChoice<LanguageChoice>;
    static constexpr QStringView key = u"nuvel.language";
    static constexpr std::array<ChoiceRow<Value>, 3> rows = {{
        {system, u"system", u"跟随系统", u"System"},
        {zh, u"zh", u"中文", u"中文"},
        {en, u"en", u"English", u"English"},
    }};

    Value value_;
};

// How the windows look: following the desktop, light or dark.
// Stored under "nuvel.theme" as "light" or "dark"; system removes the key.
class ThemeChoice : public StoredChoice<ThemeChoice> {
public:
    enum Value { system, light, dark };

    constexpr ThemeChoice(Value value = system)
        : value_(value)
    {
    }
    constexpr operator Value() const { return value_; }

    // How a window of this theme looks.
    platform::Appearance appearance() const;

private:
    friend class StoredChoice<ThemeChoice>;
    static constexpr QStringView key = u"nuvel.theme";
    static constexpr std::array<ChoiceRow<Value>, 3> rows = {{
        {system, u"system", u"跟随系统", u"System"},
        {light, u"light", u"亮色", u"Light"},
        {dark, u"dark", u"暗色", u"Dark"},
    }};

    Value value_;
};

// The language rule.
namespace Language {

// The settings window's identifier (its object name), whatever its title.
inline const QString settingsIdentifier = QStringLiteral("nuvel-settings");
inline const QString settingsTitleZh = QStringLiteral("澄息设置");
inline const QString settingsTitleEn = QStringLiteral("Nuvel Settings");
inline const QString productTitleZh = QStringLiteral("澄息");
inline const QString productTitleEn = QStringLiteral("Nuvel");

// True when the texts of this choice are Chinese: zh always, en never, and system
// exactly when the desktop's first preferred language starts with "zh".
bool isChinese(LanguageChoice choice, const platform::Desktop &desktop);

} // namespace Language
