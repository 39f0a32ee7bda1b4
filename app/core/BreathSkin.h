#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <optional>

namespace platform {
class PreferenceStore;
}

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
class BreathSkin {
public:
    enum Value { teal, violet, amber, moss, ink };

    constexpr BreathSkin(Value value = teal)
        : value_(value)
    {
    }
    constexpr operator Value() const { return value_; }

    static constexpr std::array<Value, 5> allCases = {teal, violet, amber, moss, ink};

    // Exact match of a stored string; anything else is no skin.
    static std::optional<BreathSkin> fromRawValue(const QString &raw);
    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString name(bool chinese) const;

    // The stored skin, teal when absent or unrecognised.
    static BreathSkin stored(const platform::PreferenceStore &store);
    // False when it could not be saved (the stored skin is then unchanged).
    bool store(platform::PreferenceStore &store) const;

    Rgb accent() const;
    Rgb light() const;
    Rgb deep() const;

private:
    Value value_;
};
