#pragma once

#include "platform/Appearance.h"

#include <QString>
#include <array>
#include <optional>

namespace platform {
class Desktop;
class PreferenceStore;
} // namespace platform

// Which language the texts are in: the desktop's, or Chinese or English whatever it is.
// Stored under "nuvel.language" as "zh" or "en"; system removes the key.
class LanguageChoice {
public:
    enum Value { system, zh, en };

    constexpr LanguageChoice(Value value = system)
        : value_(value)
    {
    }
    constexpr operator Value() const { return value_; }

    static constexpr std::array<Value, 3> allCases = {system, zh, en};

    // "system", "zh" or "en" exactly; any other text is no choice.
    static std::optional<LanguageChoice> fromStoredForm(const QString &text);
    QString storedForm() const;

private:
    Value value_;
};

// How the windows look: following the desktop, light or dark.
// Stored under "nuvel.theme" as "light" or "dark"; system removes the key.
class ThemeChoice {
public:
    enum Value { system, light, dark };

    constexpr ThemeChoice(Value value = system)
        : value_(value)
    {
    }
    constexpr operator Value() const { return value_; }

    static constexpr std::array<Value, 3> allCases = {system, light, dark};

    static std::optional<ThemeChoice> fromStoredForm(const QString &text);
    QString storedForm() const;

    // The stored theme, read afresh at every call; system when absent or unrecognised.
    static ThemeChoice stored(const platform::PreferenceStore &store);
    // False when it could not be saved (the stored theme is then unchanged).
    bool store(platform::PreferenceStore &store) const;
    // How a window of this theme looks.
    platform::Appearance appearance() const;

private:
    Value value_;
};

// The language rule and the stored language choice.
namespace Language {

// The settings window's identifier (its object name), whatever its title.
inline const QString settingsIdentifier = QStringLiteral("nuvel-settings");
inline const QString settingsTitleZh = QStringLiteral("澄息设置");
inline const QString settingsTitleEn = QStringLiteral("Nuvel Settings");
inline const QString productTitleZh = QStringLiteral("澄息");
inline const QString productTitleEn = QStringLiteral("Nuvel");

// The stored choice, read afresh at every access.
LanguageChoice choice(const platform::PreferenceStore &store);
// Stores the choice; false when it could not be saved (the stored choice is then unchanged).
bool setChoice(platform::PreferenceStore &store, LanguageChoice choice);

// True when the texts of this choice are Chinese: zh always, en never, and system
// exactly when the desktop's first preferred language starts with "zh".
bool isChinese(LanguageChoice choice, const platform::Desktop &desktop);

} // namespace Language
