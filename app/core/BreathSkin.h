#pragma once

#include "app/core/StoredChoice.h"

#include <QColor>
#include <array>

// An opaque sRGB colour with components from 0 to 1.
struct Rgb {
    double r = 0;
    double g = 0;
    double b = 0;

    QColor color(double opacity = 1.0) const
    {
        return QColor::fromRgbF(float(r), float(g), float(b), float(opacity));
    }
    // This colour moved toward `other` by t (0 gives this colour, 1 gives other).
    Rgb mixed(const Rgb &other, double t) const
    {
        return {r + t * (other.r - r), g + t * (other.g - g), b + t * (other.b - b)};
    }
    bool operator==(const Rgb &) const = default;
};

// The colour scheme of everything Nuvel draws in colour. Stored under "nuvel.skin"
// by its case name; the default, teal, is never written.
class BreathSkin : public StoredChoice<BreathSkin> {
public:
    enum Value { teal, violet, amber, moss, ink };

    constexpr BreathSkin(Value value = teal)
        : value_(value)
    {
    }
    constexpr operator Value() const { return value_; }

    Rgb accent() const;
    Rgb light() const;
    Rgb deep() const;

private:
    friend class StoredChoice<BreathSkin>;
    static constexpr QStringView key = u"nuvel.skin";
    static constexpr std::array<ChoiceRow<Value>, 5> rows = {{
        {teal, u"teal", u"青", u"Teal"},
        {violet, u"violet", u"紫", u"Violet"},
        {amber, u"amber", u"暖", u"Amber"},
        {moss, u"moss", u"苔", u"Moss"},
        {ink, u"ink", u"墨", u"Ink"},
    }};

    Value value_;
};
