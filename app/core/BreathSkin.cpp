#include "app/core/BreathSkin.h"

namespace {

struct Colours {
    Rgb accent;
    Rgb light;
    Rgb deep;
};

// In the order of the skins.
constexpr std::array<Colours, 5> colours = {{
    {{0.16, 0.62, 0.66}, {0.74, 0.96, 0.96}, {0.05, 0.40, 0.46}},
    {{0.55, 0.32, 0.96}, {0.89, 0.76, 1.00}, {0.48, 0.18, 0.86}},
    {{0.90, 0.48, 0.18}, {1.00, 0.86, 0.64}, {0.72, 0.30, 0.08}},
    {{0.30, 0.62, 0.36}, {0.78, 0.96, 0.80}, {0.10, 0.40, 0.22}},
    {{0.28, 0.42, 0.58}, {0.78, 0.86, 0.94}, {0.12, 0.20, 0.32}},
}};
static_assert(colours.size() == BreathSkin::all().size());

const Colours &of(BreathSkin skin)
{
    return colours[size_t(BreathSkin::Value(skin))];
}

} // namespace

Rgb BreathSkin::accent() const
{
    return of(*this).accent;
}

Rgb BreathSkin::light() const
{
    return of(*this).light;
}

Rgb BreathSkin::deep() const
{
    return of(*this).deep;
}
