#pragma once

#include "app/core/BreathSkin.h"

#include <QSizeF>
#include <QString>
#include <array>
#include <optional>
#include <span>
#include <vector>

// The figure at the centre of a breath: a soft glow in a cloud of 320 particles that
// swells on the inhale and sinks back on the exhale. A pure function of these five values
// and of the frame's moment; only the particle set is kept, built once and shared.
// SphereRenderer draws it.
struct BreathSphere {
    // One particle of the cloud, fixed for the life of the process.
    struct Particle {
        double angle = 0; // resting direction from the centre, radians
        double base = 0;  // distance from the centre as a fraction of the full radius
        double size = 0;  // diameter before scaling, points
        double lag = 0;   // how far its movement trails the phase, seconds
        double tone = 0;  // 0 gives the skin's deep colour, 1 its light colour
        double alpha = 0; // base opacity
        double seed = 0;  // private phase and speed of its small motions
        int arm = -1;     // which of the five arms it belongs to; -1 for the dust
    };

    // The state of a phase at one moment.
    struct Sample {
        double elapsed = 0; // seconds since the phase began, never negative
        double span = 0.01; // phase length in seconds, at least 0.01
        double fill = 0;    // 0 empty … 1 full
        bool inhaling = true;
    };

    // One particle as a frame shows it: a filled circle in surface coordinates.
    struct Disc {
        double x = 0;
        double y = 0;
        double diameter = 0;
        double opacity = 0;
        Rgb colour;
    };

    // The square the sphere lays itself out in, points.
    static constexpr double side = 228;
    // The farthest anything drawn lies from the centre: the full glow is 116 points, the
    // outermost particle's edge about 117.5.
    static constexpr double reach = 120;
    // Unix time of 2001-01-01 00:00:00 UTC, the zero of the particles' motion clock.
    static constexpr double clockEpoch = 978307200.0;

    BreathSkin skin;
    double started = 0; // Unix seconds on the steady clock (MainQueue::steadyNow)
    double duration = 4;
    bool inhaling = true;
    QString word;
    // The desktop asks for less motion: the cloud still swells and sinks, but its particles
    // neither drift nor twinkle.
    bool still = false;

    Sample sample(double now) const;

    // The fill of a particle that trails the phase by `lag` seconds; every particle meets
    // the phase's end value when the phase ends.
    static double fill(const Sample &sample, double lag);
    static double glowRadius(double fill) { return 72 + 44 * fill; }
    static double glowOpacity(double fill) { return 0.16 + 0.34 * fill; }
    // The particles' motion clock for a moment in Unix seconds.
    static double clockAt(double unixSeconds) { return unixSeconds - clockEpoch; }

    // The particles as a frame places them, with the arrays the placement works in: kept
    // from frame to frame by whoever draws, so that a steady frame allocates nothing.
    struct Placement {
        std::vector<Disc> discs; // in painting order
        std::vector<double> lanes;
    };

    // Where each particle lands in a frame, in painting order.
    static std::vector<Disc> discs(const Sample &sample, double clock, QSizeF size,
                                   BreathSkin skin);
    // The same into `placement.discs`, reusing its storage.
    static void place(Placement &placement, const Sample &sample, double clock, QSizeF size,
                      BreathSkin skin);
    // How far from the centre this frame draws, points: the glow's radius or the outer
    // edge of the farthest particle. Antialiasing may touch half a device pixel more.
    static double extent(const Sample &sample, std::span<const Disc> discs, QSizeF size);

    static std::vector<Particle> makeParticles();
    static const std::vector<Particle> &particles();
};
