#include "app/core/BreathSkin.h"

#include "platform/PreferenceStore.h"

namespace {

const QString skinKey = QStringLiteral("nuvel.skin");

struct SkinEntry {
    const char16_t *raw;
    const char16_t *chineseName;
    const char16_t *englishName;
    Rgb accent;
    Rgb light;
    Rgb deep;
};

constexpr std::array<SkinEntry, 5> skins = {{
    {u"teal", u"青", u"Teal", {0.16, 0.62, 0.66}, {0.74, 0.96, 0.96}, {0.05, 0.40, 0.46}},
    {u"violet", u"紫", u"Violet", {0.55, 0.32, 0.96}, {0.89, 0.76, 1.00}, {0.48, 0.18, 0.86}},
    {u"amber", u"暖", u"Amber", {0.90, 0.48, 0.18}, {1.00, 0.86, 0.64}, {0.72, 0.30, 0.08}},
    {u"moss", u"苔", u"Moss", {0.30, 0.62, 0.36}, {0.78, 0.96, 0.80}, {0.10, 0.40, 0.22}},
    {u"ink", u"墨", u"Ink", {0.28, 0.42, 0.58}, {0.78, 0.86, 0.94}, {0.12, 0.20, 0.32}},
}};

const SkinEntry &entry(BreathSkin skin)
{
    return skins[size_t(BreathSkin::Value(skin))];
}

} // namespace

std::optional<BreathSkin> BreathSkin::fromRawValue(const QString &raw)
{
    for (const Value value : allCases) {
        if (raw == QStringView(entry(value).raw))
            return BreathSkin(value);
    }
    return std::nullopt;
}

QString BreathSkin::rawValue() const
{
    return QString::fromUtf16(entry(*this).raw);
}

QString BreathSkin::name(bool chinese) const
{
    return QString::fromUtf16(chinese ? entry(*this).chineseName : entry(*this).englishName);
}

BreathSkin BreathSkin::stored(const platform::PreferenceStore &store)
{
    const auto text = store.textValue(skinKey);
    return text ? fromRawValue(*text).value_or(BreathSkin(teal)) : BreathSkin(teal);
}

bool BreathSkin::store(platform::PreferenceStore &store) const
{
    if (value_ == teal)
        return store.remove(skinKey);
    return store.setText(skinKey, rawValue());
}

Rgb BreathSkin::accent() const
{
    return entry(*this).accent;
}

Rgb BreathSkin::light() const
{
    return entry(*this).light;
}

Rgb BreathSkin::deep() const
{
    return entry(*this).deep;
}
