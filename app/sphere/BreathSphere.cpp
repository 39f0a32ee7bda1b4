#include "app/sphere/BreathSphere.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double pi = std::numbers::pi;

// Half a cosine: 0 at 0, 1 at 1, slow at both ends.
double ease(double p)
{
    return 0.5 - 0.5 * std::cos(pi * p);
}

// An angle brought within one turn of zero. The particle clock runs to hundreds of
// millions of radians, where the library's sine takes its slow exact path (and fmod
// is not much quicker). Whole turns are taken off in two parts of 2π, so the result is
// as exact as the angle itself.
[[gnu::always_inline]] inline double turn(double angle)
{
    constexpr double full = 2 * pi;
    constexpr double fullRest = 2.4492935982947064e-16; // 2π − full
    if (!(std::abs(angle) < 1e15))
        return std::fmod(angle, full);
    const double turns = double(static_cast<long long>(angle / full));
    return std::fma(-turns, fullRest, std::fma(-turns, full, angle));
}

// Sine and cosine of an angle within a few turns of zero, to about 1e-11: the angle is
// brought to within π/4 of a quarter turn and both series are summed there. A third of
// the library's cost, which must first handle any angle.
struct SinCos {
    double sin;
    double cos;
};
// Both series at `r`, within π/4 of zero.
[[gnu::always_inline]] inline SinCos seriesNearZero(double r)
{
    const double r2 = r * r;
    const double s =
        r * (1 + r2 * (-1.0 / 6 +
                       r2 * (1.0 / 120 +
                             r2 * (-1.0 / 5040 + r2 * (1.0 / 362880 + r2 * (-1.0 / 39916800))))));
    const double c =
        1 + r2 * (-0.5 + r2 * (1.0 / 24 +
                               r2 * (-1.0 / 720 +
                                     r2 * (1.0 / 40320 + r2 * (-1.0 / 3628800 + r2 / 479001600)))));
    return {s, c};
}
[[gnu::always_inline]] inline SinCos sinCos(double angle)
{
    constexpr double quarter = pi / 2;
    constexpr double quarterRest = 6.123233995736766e-17; // π/2 − quarter
    if (std::isnan(angle))
        return {angle, angle};
    const long long n = static_cast<long long>(angle / quarter + (angle < 0 ? -0.5 : 0.5));
    const double k = double(n);
    const double r = std::fma(-k, quarterRest, std::fma(-k, quarter, angle));
    const auto [s, c] = seriesNearZero(r);
    switch (n & 3) {
    case 0:
        return {s, c};
    case 1:
        return {c, -s};
    case 2:
        return {-s, -c};
    default:
        return {-c, s};
    }
}

// The same two without branches or conversions to 64-bit integers, for loops the compiler
// turns into vector code, with the same results: trunc() gives the integer the conversion
// gives, and the quarter is read off it as a number. turnNear() takes angles below 1e15
// only, where turn() takes no other path.
[[gnu::always_inline]] inline double turnNear(double angle)
{
    constexpr double full = 2 * pi;
    constexpr double fullRest = 2.4492935982947064e-16;
    const double turns = std::trunc(angle / full);
    return std::fma(-turns, fullRest, std::fma(-turns, full, angle));
}
[[gnu::always_inline]] inline SinCos sinCosLanes(double angle)
{
    constexpr double quarter = pi / 2;
    constexpr double quarterRest = 6.123233995736766e-17;
    const double k = std::trunc(angle / quarter + (angle < 0 ? -0.5 : 0.5));
    const double r = std::fma(-k, quarterRest, std::fma(-k, quarter, angle));
    const auto [s, c] = seriesNearZero(r);
    const double quadrant = k - 4 * std::floor(k / 4); // n & 3
    const double sine = quadrant == 0 ? s : quadrant == 1 ? c : quadrant == 2 ? -s : -c;
    const double cosine = quadrant == 0 ? c : quadrant == 1 ? -s : quadrant == 2 ? -c : s;
    const bool unknown = angle != angle;
    return {unknown ? angle : sine, unknown ? angle : cosine};
}

// The seeded generator that fixes the cloud: every run draws the same particles.
class CloudRandom {
public:
    double next()
    {
        state_ = state_ * 6364136223846793005ULL + 1;
        return double(state_ >> 33) / double(1ULL << 31);
    }

private:
    quint64 state_ = 0xA17E3C2DC0FFULL;
};

} // namespace

BreathSphere::Sample BreathSphere::sample(double now) const
{
    const double sinceStart = now - started;
    const double elapsed = sinceStart > 0 ? sinceStart : 0;
    // A zero, negative or unreadable length would divide by nothing.
    const double span = duration > 0.01 ? duration : 0.01;
    const double p = elapsed / span;
    const double k = p < 1 ? ease(p) : 1;
    return {elapsed, span, inhaling ? k : 1 - k, inhaling};
}

double BreathSphere::fill(const Sample &sample, double lag)
{
    const double e = std::max(sample.elapsed - lag, 0.0) / sample.span;
    const double a = (e >= 1 || std::isnan(e)) ? pi : (e < 0 ? 0 : e * pi);
    const double k = 0.5 - 0.5 * sinCos(a).cos;
    const double v = sample.inhaling ? k : 1 - k;
    const double left = sample.span - sample.elapsed;
    if (left >= 0.55)
        return v;
    // Over the phase's last 0.55 s every particle is pulled to the end value, so the next
    // phase starts from a cloud at rest however far a particle trails.
    const double w = (0.55 - left) / 0.55;
    const double b = w >= 0 ? ease(std::min(w, 1.0)) : 0;
    const double target = sample.inhaling ? 1 : 0;
    return v + b * (target - v);
}

namespace {

using Disc = BreathSphere::Disc;
using Particle = BreathSphere::Particle;

// Where one particle lands, from its fill `f` and its nearness to the cloud's fill `g`
// (exp() has no vector form here, so both are worked out beforehand).
struct Placed {
    double x, y, diameter, opacity;
};
template <bool lanes> [[gnu::always_inline]] inline SinCos sinCosOf(double angle)
{
    if constexpr (lanes)
        return sinCosLanes(angle);
    else
        return sinCos(angle);
}
template <bool lanes> [[gnu::always_inline]] inline double turnOf(double angle)
{
    if constexpr (lanes)
        return turnNear(angle);
    else
        return turn(angle);
}
template <bool lanes>
[[gnu::always_inline]] inline Placed placeOne(double clock, double cx, double cy, double f,
                                              double g, double angle, double base, double size,
                                              double seed, double alpha)
{
    const double t = clock * ((seed / 24) * 0.62 + 0.28);
    const double r = base * 104 * (0.46 + 0.54 * f) *
                     (1 + 0.055 * sinCosOf<lanes>(0.37 * seed + turnOf<lanes>(t)).sin);
    const SinCos theta =
        sinCosOf<lanes>(angle + 0.22 * sinCosOf<lanes>(seed + turnOf<lanes>(0.55 * t)).sin);
    const double x = cx + r * theta.cos + 6.5 * sinCosOf<lanes>(seed + turnOf<lanes>(t)).sin;
    const double y =
        cy + r * theta.sin + 6.5 * sinCosOf<lanes>(1.15 * seed + turnOf<lanes>(0.83 * t)).cos;
    const double u = r != r ? 0 : std::clamp(r / 36, 0.0, 1.0);
    const double s = u * u * (3 - 2 * u);
    const double opacity =
        (0.78 + 0.22 * sinCosOf<lanes>(0.8 * seed + turnOf<lanes>(1.15 * t)).sin) * alpha *
        (0.36 + 0.64 * g) * (0.42 + 0.58 * s);
    const double d = size * (0.78 + 0.5 * f) *
                     (0.94 + 0.06 * sinCosOf<lanes>(seed + turnOf<lanes>(1.3 * t)).sin);
    return {x, y, d, opacity};
}

// Built twice, with fused multiply-adds in place of the library's fma() calls for
// processors that have them (the series and the turn reductions are mostly those). Kept
// to this file: clang makes no outside symbol for a function built twice.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define FMA_CLONES __attribute__((target_clones("fma", "default")))
#endif
#endif
#ifndef FMA_CLONES
#define FMA_CLONES
#endif
// The particles' motions in vector code, one array per value.
FMA_CLONES void placeLanes(size_t count, double clock, double cx, double cy,
                           const double *__restrict fs, const double *__restrict gs,
                           const double *__restrict angles, const double *__restrict bases,
                           const double *__restrict sizes, const double *__restrict seeds,
                           const double *__restrict alphas, double *__restrict xs,
                           double *__restrict ys, double *__restrict ds,
                           double *__restrict opacities)
{
    for (size_t i = 0; i < count; ++i) {
        const Placed p = placeOne<true>(clock, cx, cy, fs[i], gs[i], angles[i], bases[i], sizes[i],
                                        seeds[i], alphas[i]);
        xs[i] = p.x;
        ys[i] = p.y;
        ds[i] = p.diameter;
        opacities[i] = p.opacity;
    }
}

FMA_CLONES void placeDiscs(BreathSphere::Placement &placement, const BreathSphere::Sample &sample,
                           double clock, QSizeF size, BreathSkin skin)
{
    std::vector<Disc> &result = placement.discs;
    const double cx = size.width() / 2;
    const double cy = size.height() / 2;
    const double fill = sample.fill;
    const Rgb deep = skin.deep();
    const Rgb light = skin.light();
    result.clear();
    const std::vector<Particle> &all = BreathSphere::particles();
    result.reserve(all.size());
    const auto nearness = [&](const Particle &q) {
        return std::exp(-(q.base - fill) * (q.base - fill) / 0.1);
    };
    // The fastest motion runs at 1.17 times the clock: below this every angle stays where
    // turnNear() holds, and all particles are placed in vector code.
    if (!(std::abs(clock) < 5e14)) {
        for (const Particle &q : all) {
            const Placed p = placeOne<false>(clock, cx, cy, BreathSphere::fill(sample, q.lag),
                                             nearness(q), q.angle, q.base, q.size, q.seed, q.alpha);
            result.push_back({p.x, p.y, p.diameter, p.opacity, deep.mixed(light, q.tone)});
        }
        return;
    }
    // One array per value.
    const size_t count = all.size();
    std::vector<double> &columns = placement.lanes;
    columns.resize(11 * count);
    double *const fs = columns.data();
    double *const gs = fs + count;
    double *const angles = gs + count;
    double *const bases = angles + count;
    double *const sizes = bases + count;
    double *const seeds = sizes + count;
    double *const alphas = seeds + count;
    double *const xs = alphas + count;
    double *const ys = xs + count;
    double *const ds = ys + count;
    double *const opacities = ds + count;
    for (size_t i = 0; i < count; ++i) {
        const Particle &q = all[i];
        fs[i] = BreathSphere::fill(sample, q.lag);
        gs[i] = nearness(q);
        angles[i] = q.angle;
        bases[i] = q.base;
        sizes[i] = q.size;
        seeds[i] = q.seed;
        alphas[i] = q.alpha;
    }
    placeLanes(count, clock, cx, cy, fs, gs, angles, bases, sizes, seeds, alphas, xs, ys, ds,
               opacities);
    for (size_t i = 0; i < count; ++i)
        result.push_back({xs[i], ys[i], ds[i], opacities[i], deep.mixed(light, all[i].tone)});
}

} // namespace

void BreathSphere::place(Placement &placement, const Sample &sample, double clock, QSizeF size,
                         BreathSkin skin)
{
    placeDiscs(placement, sample, clock, size, skin);
}

std::vector<BreathSphere::Disc> BreathSphere::discs(const Sample &sample, double clock, QSizeF size,
                                                    BreathSkin skin)
{
    Placement placement;
    place(placement, sample, clock, size, skin);
    return std::move(placement.discs);
}

double BreathSphere::extent(const Sample &sample, std::span<const Disc> discs, QSizeF size)
{
    double farthest = glowRadius(sample.fill);
    for (const Disc &disc : discs) {
        const double dx = disc.x - size.width() / 2;
        const double dy = disc.y - size.height() / 2;
        farthest = std::max(farthest, std::sqrt(dx * dx + dy * dy) + disc.diameter / 2);
    }
    return farthest;
}

std::vector<BreathSphere::Particle> BreathSphere::makeParticles()
{
    constexpr int count = 320;
    constexpr int arms = 220;
    CloudRandom random;
    std::vector<Particle> result;
    result.reserve(count);
    for (int i = 0; i < count; ++i) {
        Particle q;
        const int arm = int(5 * random.next());
        const double u2 = random.next();
        double alphaFactor = 0;
        double alphaOffset = 0;
        if (i < arms) {
            // Five arms centred at 0.4, 1.71, 3.02, 4.33 and 5.64 rad, each ±0.725 rad wide.
            q.arm = arm;
            q.angle = arm * 1.31 + 0.4 + (u2 - 0.5) * 1.45;
            q.base = std::clamp(random.next() * 0.78 + 0.18, 0.05, 1.0);
            const double u4 = random.next();
            q.size = u4 * random.next() * 4.6 + 1.5;
            alphaFactor = 0.58;
            alphaOffset = 0.32;
        } else {
            // Dust spread evenly over the disc; its arm draw keeps the sequence fixed.
            q.angle = u2 * 2 * pi;
            q.base = std::sqrt(random.next());
            q.size = random.next() * 1.2 + 0.7;
            alphaFactor = 0.45;
            alphaOffset = 0.4;
        }
        q.lag = random.next() * 0.62;
        q.tone = random.next() * 0.72 + 0.28;
        q.alpha = random.next() * alphaFactor + alphaOffset;
        q.seed = random.next() * 24;
        result.push_back(q);
    }
    return result;
}

const std::vector<BreathSphere::Particle> &BreathSphere::particles()
{
    static const std::vector<Particle> built = makeParticles();
    return built;
}
