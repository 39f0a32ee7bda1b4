#include "app/look/ThemeColours.h"
#include "app/sphere/BreathMark.h"
#include "app/sphere/BreathSphereView.h"
#include "app/sphere/Canvas.h"
#include "app/sphere/PhaseWord.h"
#include "app/sphere/SphereRenderer.h"
#include "app/sphere/WordRenderer.h"
#include "platform/qt/FrameClock.h"
#include "support/ImageDifference.h"
#include "support/PaintCounter.h"
#include "support/PlatformFixture.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

using Sample = BreathSphere::Sample;

QImage blank(double side, double ratio)
{
    const int pixels = int(std::ceil(side * ratio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

TEST(SphereParticles, FirstArmAndDustParticlesAreTheSeededOnes)
{
    const auto particles = BreathSphere::makeParticles();
    ASSERT_EQ(particles.size(), 320u);
    const BreathSphere::Particle &first = particles[0];
    EXPECT_NEAR(first.angle, 4.96, 0.005);
    EXPECT_NEAR(first.base, 0.18, 0.005);
    EXPECT_NEAR(first.size, 5.20, 0.005);
    EXPECT_NEAR(first.lag, 0.55, 0.005);
    EXPECT_NEAR(first.tone, 0.46, 0.005);
    EXPECT_NEAR(first.alpha, 0.51, 0.005);
    EXPECT_NEAR(first.seed, 10.27, 0.005);
    const BreathSphere::Particle &dust = particles[220];
    EXPECT_NEAR(dust.angle, 0.89, 0.005);
    EXPECT_NEAR(dust.base, 0.47, 0.005);
    EXPECT_NEAR(dust.size, 1.09, 0.005);

    std::array<int, 5> perArm{};
    for (size_t i = 0; i < particles.size(); ++i) {
        const auto &q = particles[i];
        if (i < 220) {
            ASSERT_GE(q.arm, 0);
            ASSERT_LE(q.arm, 4);
            ++perArm[size_t(q.arm)];
        } else {
            EXPECT_EQ(q.arm, -1);
        }
        EXPECT_TRUE(q.base >= 0 && q.base <= 1) << i;
        EXPECT_TRUE(q.size >= 0.7 && q.size <= 6.1) << i;
        EXPECT_TRUE(q.lag >= 0 && q.lag < 0.62) << i;
        EXPECT_TRUE(q.tone >= 0.28 && q.tone < 1) << i;
        EXPECT_TRUE(q.alpha >= 0.32 && q.alpha < 0.9) << i;
        EXPECT_TRUE(q.seed >= 0 && q.seed < 24) << i;
    }
    EXPECT_EQ(perArm, (std::array<int, 5>{52, 39, 46, 42, 41}));
}

TEST(SphereParticles, AreBuiltOnceAndShared)
{
    const auto &shared = BreathSphere::particles();
    EXPECT_EQ(&shared, &BreathSphere::particles());
    const auto fresh = BreathSphere::makeParticles();
    ASSERT_EQ(shared.size(), fresh.size());
    EXPECT_EQ(shared.back().seed, fresh.back().seed);
}

TEST(SphereSample, FollowsTheCosineEaseAndItsEdges)
{
    const double now = 1'700'000'000.5;
    const struct {
        const char *name;
        double startedBefore; // seconds before now; negative is in the future
        double duration;
        bool inhaling;
        double elapsed;
        double span;
        double fill;
    } cases[] = {
        {"inhale starting", 0, 4, true, 0, 4, 0},
        {"exhale starting", 0, 6, false, 0, 6, 1},
        {"halfway in", 2, 4, true, 2, 4, 0.5},
        {"halfway out", 3, 6, false, 3, 6, 0.5},
        {"a quarter in", 1, 4, true, 1, 4, 0.5 - 0.5 * std::cos(M_PI / 4)},
        {"inhale in the future", -5, 4, true, 0, 4, 0},
        {"exhale in the future", -5, 6, false, 0, 6, 1},
        {"inhale over", 9, 4, true, 9, 4, 1},
        {"exhale over", 6, 6, false, 6, 6, 0},
        {"no length, at once", 0, 0, true, 0, 0.01, 0},
        {"no length, a moment on", 0.005, 0, true, 0.005, 0.01, 0.5},
        {"no length, over", 1, 0, false, 1, 0.01, 0},
        {"tiny length", 1, 0.004, true, 1, 0.01, 1},
        {"negative length", 1, -3, true, 1, 0.01, 1},
    };
    for (const auto &c : cases) {
        const BreathSphere sphere{
            BreathSkin::teal, now - c.startedBefore, c.duration, c.inhaling, {}};
        const Sample s = sphere.sample(now);
        EXPECT_NEAR(s.elapsed, c.elapsed, 1e-6) << c.name;
        EXPECT_DOUBLE_EQ(s.span, c.span) << c.name;
        // Phase starts are Unix seconds: about 0.2 µs apart at this magnitude.
        EXPECT_NEAR(s.fill, c.fill, 1e-4) << c.name;
        EXPECT_EQ(s.inhaling, c.inhaling) << c.name;
    }
}

TEST(SphereSample, LaggedFillTrailsThenMeetsTheEndValue)
{
    const struct {
        const char *name;
        Sample sample;
        double lag;
        double fill;
        double tolerance;
    } cases[] = {
        {"late in an inhale, before the end blend",
         {3.0, 4, 0, true},
         0.62,
         0.5 - 0.5 * std::cos(0.595 * M_PI),
         1e-9},
        // Unblended 0.875 (3.08 s of easing), pulled toward 1 over the last 0.55 s.
        {"inside the end blend", {3.7, 4, 0, true}, 0.62, 0.93, 0.005},
        {"at the inhale's end", {4.0, 4, 1, true}, 0.62, 1, 0},
        {"halfway, no lag", {2.0, 4, 0.5, true}, 0, 0.5, 1e-9},
        {"early in an exhale", {2.0, 6, 0, false}, 0.3, 0.81, 0.005},
        {"lag longer than elapsed", {0.2, 6, 1, false}, 0.5, 1, 0},
        {"at the exhale's end", {6.0, 6, 0, false}, 0.62, 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(BreathSphere::fill(c.sample, c.lag), c.fill, c.tolerance) << c.name;
}

TEST(SphereSample, EveryParticleRestsAtTheEndValueOnceThePhaseIsOver)
{
    const double now = 1'700'000'000;
    for (const bool inhaling : {true, false})
        for (const double after : {0.0, 0.3, 30.0}) {
            const double duration = inhaling ? 4 : 6;
            const BreathSphere sphere{
                BreathSkin::moss, now - duration - after, duration, inhaling, {}};
            const Sample s = sphere.sample(now);
            const double end = inhaling ? 1 : 0;
            EXPECT_EQ(s.fill, end);
            for (const auto &q : BreathSphere::particles())
                ASSERT_EQ(BreathSphere::fill(s, q.lag), end)
                    << (inhaling ? "inhale" : "exhale") << " +" << after << " lag " << q.lag;
        }
}

// Today's motion clock is near 8 × 10⁸ s: the particles must still move by the formula
// there, not lose their phase to the size of the angles.
TEST(SphereDrawing, ParticlesFollowTheFormulaAtTodaysClock)
{
    const Sample sample{1.3, 4, 0.2, true};
    for (const double clock : {12.5, 7.9e8 + 0.37, 1.2e9 + 0.91}) {
        const auto discs = BreathSphere::discs(sample, clock, {228, 228}, BreathSkin::teal);
        for (const size_t i : {size_t(0), size_t(137), size_t(301)}) {
            const auto &q = BreathSphere::particles()[i];
            const double f = BreathSphere::fill(sample, q.lag);
            const double t = clock * ((q.seed / 24) * 0.62 + 0.28);
            const double r =
                q.base * 104 * (0.46 + 0.54 * f) * (1 + 0.055 * std::sin(0.37 * q.seed + t));
            const double theta = q.angle + 0.22 * std::sin(q.seed + 0.55 * t);
            const double x = 114 + r * std::cos(theta) + 6.5 * std::sin(q.seed + t);
            const double y = 114 + r * std::sin(theta) + 6.5 * std::cos(1.15 * q.seed + 0.83 * t);
            const double d = q.size * (0.78 + 0.5 * f) * (0.94 + 0.06 * std::sin(q.seed + 1.3 * t));
            EXPECT_NEAR(discs[i].x, x, 1e-5) << clock << " #" << i;
            EXPECT_NEAR(discs[i].y, y, 1e-5) << clock << " #" << i;
            EXPECT_NEAR(discs[i].diameter, d, 1e-6) << clock << " #" << i;
        }
    }
}

TEST(SphereDrawing, GlowGrowsFrom72To116PointsAndDeepens)
{
    sphereraster::Scratch scratch;
    EXPECT_DOUBLE_EQ(BreathSphere::glowRadius(0), 72);
    EXPECT_DOUBLE_EQ(BreathSphere::glowRadius(1), 116);
    EXPECT_DOUBLE_EQ(BreathSphere::glowOpacity(0), 0.16);
    EXPECT_DOUBLE_EQ(BreathSphere::glowOpacity(1), 0.50);

    // The glow alone (no particles), along a row through the centre at ratio 1: the accent
    // at full glow opacity inside 4 points, fading to nothing at the radius.
    const struct {
        double fill;
        double distance;
        int alpha; // out of 255
    } cases[] = {
        {0, 0.5, 41},  {0, 38, 20}, {0, 70.5, 1},  {0, 72.5, 0},  {0, 100, 0},
        {1, 0.5, 128}, {1, 60, 64}, {1, 112.5, 4}, {1, 116.5, 0},
    };
    for (const auto &c : cases) {
        QImage layer(256, 256, QImage::Format_ARGB32_Premultiplied);
        sphereraster::render(scratch, layer, {}, 1, {2, 4, c.fill, true}, {}, QSizeF(256, 256),
                             BreathSkin::violet);
        const QRgb pixel = layer.pixel(int(128 + c.distance), 128);
        EXPECT_NEAR(qAlpha(pixel), c.alpha, 1) << c.fill << " at " << c.distance;
        if (c.alpha > 20) {
            // Premultiplied accent: its channels keep the accent's proportions.
            const Rgb accent = BreathSkin(BreathSkin::violet).accent();
            EXPECT_NEAR(qBlue(pixel), accent.b * qAlpha(pixel), 1);
            EXPECT_NEAR(qRed(pixel), accent.r * qAlpha(pixel), 1);
        }
    }
}

// The raster path the views use must look like plain QPainter drawing: the same glow and
// the same discs. Only antialiased edges differ: QPainter's rim pixels of small ellipses
// fall short of their true area, by up to a tenth of a pixel each, while the raster path
// gives every disc its exact area. On a transparent surface a few edge pixels in a
// thousand differ by more than 8 levels; a misplaced or miscoloured particle would show
// in hundreds more.
TEST(SphereDrawing, LooksLikePlainQPainterDrawing)
{
    SphereRenderer renderer;
    const struct {
        double ratio;
        double fill;
        BreathSkin skin;
        QTransform transform; // the owner's transform of the painter
    } cases[] = {
        {1, 0, BreathSkin::teal, {}},
        {1, 0.5, BreathSkin::amber, {}},
        {1, 1, BreathSkin::ink, {}},
        {2, 0, BreathSkin::violet, {}},
        {2, 0.5, BreathSkin::teal, {}},
        {2, 1, BreathSkin::moss, {}},
        {1.25, 0.7, BreathSkin::teal, {}},
        // Off the pixel grid, and scaled down as the brand mark draws it.
        {1, 0.5, BreathSkin::teal, QTransform::fromTranslate(0.3, 0.6)},
        {2, 1, BreathSkin::amber, QTransform(96.0 / 228, 0, 0, 96.0 / 228, 10.4, 20.7)},
    };
    const QSizeF size(BreathSphere::side, BreathSphere::side);
    for (const auto &c : cases) {
        for (const double clock : {0.0, 777.7}) {
            QImage fast = blank(BreathSphere::side, c.ratio);
            QImage plain = fast;
            // The moment of a 4 s inhale with this fill, so particles and glow agree.
            const Sample sample =
                BreathSphere{c.skin, 0, 4, true, {}}.sample(std::acos(1 - 2 * c.fill) / M_PI * 4);
            {
                QPainter painter(&fast);
                painter.setTransform(c.transform);
                renderer.draw(painter, sample, clock, size, c.skin);
            }
            {
                QPainter painter(&plain);
                painter.setTransform(c.transform);
                SphereRenderer::drawReference(painter, sample, clock, size, c.skin);
            }
            const ImageDifference d = compareImages(fast, plain);
            const int pixels = fast.width() * fast.height();
            EXPECT_LE(d.largest, 40) << "ratio " << c.ratio << " fill " << c.fill;
            EXPECT_LT(d.mean, 0.2) << "ratio " << c.ratio << " fill " << c.fill;
            EXPECT_LT(d.over8, pixels / 250) << "ratio " << c.ratio << " fill " << c.fill;
        }
    }
}

// A disc's coverage adds up to its area wherever it sits on the pixel grid, from dust
// under a pixel across to the largest particle at ratio 2, also when the layer's edge
// cuts it (then to the part inside).
TEST(SphereDrawing, DiscsCoverTheirArea)
{
    sphereraster::Scratch scratch;
    const struct {
        double x;
        double y;
        double radius;
        double visible; // the part of the disc inside the layer
    } cases[] = {
        {10.5, 10.5, 0.3, 1},   {10.13, 10.71, 0.3, 1}, {10.0, 10.0, 0.8, 1},
        {10.37, 10.9, 1.49, 1}, {10.37, 10.9, 1.51, 1}, {10.61, 10.24, 3.1, 1},
        {12.2, 12.7, 7.8, 1},   {0.0, 10.3, 0.6, 0.5},  {0.0, 10.3, 4.2, 0.5},
    };
    for (const auto &c : cases) {
        QImage layer(32, 32, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        sphereraster::paintDisc(scratch, layer, c.x, c.y, c.radius, {1, 1, 1}, 1);
        double covered = 0;
        for (int y = 0; y < layer.height(); ++y)
            for (int x = 0; x < layer.width(); ++x)
                covered += qAlpha(layer.pixel(x, y)) / 255.0;
        const double area = M_PI * c.radius * c.radius * c.visible;
        EXPECT_NEAR(covered, area, std::max(0.03 * area, 0.02))
            << c.x << "," << c.y << " r " << c.radius;
    }
}

TEST(SphereDrawing, TurnedPainterGetsThePlainDrawing)
{
    SphereRenderer renderer;
    QImage fast = blank(BreathSphere::side, 1);
    QImage plain = fast;
    const Sample sample{1, 4, 0.3, true};
    const QSizeF size(BreathSphere::side, BreathSphere::side);
    for (QImage *image : {&fast, &plain}) {
        QPainter painter(image);
        painter.translate(114, 114);
        painter.rotate(30);
        painter.translate(-114, -114);
        if (image == &fast)
            renderer.draw(painter, sample, 5, size, BreathSkin::teal);
        else
            SphereRenderer::drawReference(painter, sample, 5, size, BreathSkin::teal);
    }
    EXPECT_EQ(fast, plain);
}

// A renderer keeps the glow's lines, the discs' coverage and the word's pictures between
// frames: a frame drawn after others, by it or by a second renderer in turn, is the frame
// a fresh renderer draws, through changes of fill, ratio, word and painter.
TEST(SphereDrawing, KeptBuffersNeverShowAnEarlierFrame)
{
    const struct {
        double ratio;
        double fill;
        const char *word;
        bool layer; // a turned-free but clipped painter: drawn through the renderer's layer
    } frames[] = {
        {2, 1, "Inhale", false},  {1, 0.2, "Exhale", false},  {2, 0.6, "Exhale", true},
        {1, 0.9, "Inhale", true}, {1.25, 0.4, "Hold", false}, {2, 0, "Inhale", false},
    };
    const QSizeF size(BreathSphere::side, BreathSphere::side);
    const QColor window(0x2a, 0x2a, 0x2c);
    const auto draw = [&](SphereRenderer &renderer, WordRenderer &words, const auto &f) {
        QImage image = blank(BreathSphere::side, f.ratio);
        QPainter painter(&image);
        if (f.layer)
            painter.setClipRect(QRectF(10, 10, 200, 200));
        const Sample sample = BreathSphere{BreathSkin::teal, 0, 4, true, {}}.sample(
            std::acos(1 - 2 * f.fill) / M_PI * 4);
        renderer.draw(painter, sample, 321.5, size, BreathSkin::teal);
        words.draw(painter, QString::fromLatin1(f.word), sample.fill, size, BreathSkin::teal,
                   window);
        return image;
    };
    SphereRenderer first;
    SphereRenderer second;
    WordRenderer firstWords;
    WordRenderer secondWords;
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < std::size(frames); ++i) {
            SphereRenderer fresh;
            WordRenderer freshWords;
            const QImage expected = draw(fresh, freshWords, frames[i]);
            const bool turn = i % 2 == 0;
            EXPECT_EQ(draw(turn ? first : second, turn ? firstWords : secondWords, frames[i]),
                      expected)
                << "frame " << i << ", round " << round;
        }
}

TEST(SphereDrawing, StaysWithinItsReachAndTheViewsOverhang)
{
    // The farthest any particle's edge reaches from the centre over a long stretch of the
    // motion clock at full fill, where the cloud is widest.
    double farthest = 0;
    for (int frame = 0; frame < 3000; ++frame)
        for (const auto &disc :
             BreathSphere::discs({4, 4, 1, true}, frame * 0.37, {228, 228}, BreathSkin::teal))
            farthest = std::max({farthest, std::abs(disc.x - 114) + disc.diameter / 2,
                                 std::abs(disc.y - 114) + disc.diameter / 2});
    EXPECT_GT(farthest, 114);
    EXPECT_LE(farthest + 1, BreathSphere::reach);
    EXPECT_LE(BreathSphere::glowRadius(1), BreathSphere::reach);
    EXPECT_LE(BreathSphere::reach, 114 + BreathSphereView::overhang);
}

TEST(SphereWord, EmptyWordDrawsNothingAndAWordGlowsInTheAccent)
{
    WordRenderer words;
    const QSizeF size(BreathSphere::side, BreathSphere::side);
    const auto drawn = [&](const QString &word, double fill) {
        QImage image = blank(BreathSphere::side, 2);
        QPainter painter(&image);
        words.draw(painter, word, fill, size, BreathSkin::amber, QColor(0x2a, 0x2a, 0x2c));
        return image;
    };
    EXPECT_EQ(drawn({}, 0.5), blank(BreathSphere::side, 2));

    const QImage faint = drawn(QStringLiteral("Inhale"), 0);
    const QImage full = drawn(QStringLiteral("Inhale"), 1);
    // White text in the middle.
    int white = 0;
    for (int x = 180; x < 276; ++x)
        white += qAlpha(full.pixel(x, 228)) == 255 && qRed(full.pixel(x, 228)) == 255 &&
                 qBlue(full.pixel(x, 228)) == 255;
    EXPECT_GT(white, 3);
    // Above the letters only the glow: amber, and stronger and wider at full fill.
    const QFontMetricsF metrics(sphereword::font());
    const int above = int(std::floor((114 - metrics.height() / 2 - 3) * 2));
    const auto glowAlong = [&](const QImage &image, int y) {
        int total = 0;
        for (int x = 0; x < image.width(); ++x)
            total += qAlpha(image.pixel(x, y));
        return total;
    };
    EXPECT_GT(glowAlong(full, above), glowAlong(faint, above));
    const Rgb accent = BreathSkin(BreathSkin::amber).accent();
    for (int x = 0; x < full.width(); ++x) {
        const QRgb p = full.pixel(x, above);
        if (qAlpha(p) < 20)
            continue;
        EXPECT_NEAR(qRed(p), accent.r * qAlpha(p), 2) << x;
        EXPECT_NEAR(qGreen(p), accent.g * qAlpha(p), 2) << x;
        EXPECT_NEAR(qBlue(p), accent.b * qAlpha(p), 2) << x;
    }
}

namespace {

// Mean relative luminance of the pixels at `distance` … `upTo` pixels (chessboard
// distance) from the nearest of `core`, none of which is in `core`.
double ringLuminance(const QImage &scene, const std::vector<char> &core, int distance, int upTo)
{
    const int width = scene.width();
    const int height = scene.height();
    // Chessboard distance to the core, by two sweeps.
    std::vector<int> far(core.size(), 1 << 20);
    for (size_t i = 0; i < core.size(); ++i)
        if (core[i])
            far[i] = 0;
    const auto at = [&](int x, int y) -> int & {
        return far[size_t(y) * size_t(width) + size_t(x)];
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (const auto &[dx, dy] : {std::pair{-1, 0}, {-1, -1}, {0, -1}, {1, -1}})
                if (x + dx >= 0 && x + dx < width && y + dy >= 0)
                    at(x, y) = std::min(at(x, y), at(x + dx, y + dy) + 1);
    for (int y = height - 1; y >= 0; --y)
        for (int x = width - 1; x >= 0; --x)
            for (const auto &[dx, dy] : {std::pair{1, 0}, {1, 1}, {0, 1}, {-1, 1}})
                if (x + dx >= 0 && x + dx < width && y + dy < height)
                    at(x, y) = std::min(at(x, y), at(x + dx, y + dy) + 1);
    double sum = 0;
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (at(x, y) >= distance && at(x, y) <= upTo) {
                sum += sphereword::luminance(QColor(scene.pixel(x, y)));
                ++count;
            }
    return count ? sum / count : 1;
}

} // namespace

// The word keeps at least 3:1 against what lies right around its letters, in every skin,
// at both ends of the inhale and the exhale (the palest and the fullest cloud), on the
// light window (in the skin's dark ink) and the dark one (white), at ratio 1 and 2.
TEST(SphereWord, KeepsThreeToOneAgainstTheCloudBehindIt)
{
    SphereRenderer renderer;
    WordRenderer words;
    const QColor windows[] = {QColor(0xef, 0xef, 0xef), QColor(0x2a, 0x2a, 0x2c)};
    const struct {
        const char *name;
        bool inhaling;
        double elapsed;
    } moments[] = {
        {"inhale starts", true, 0},
        {"inhale ends", true, 3.999},
        {"exhale starts", false, 0},
        {"exhale ends", false, 5.999},
    };
    const double side = BreathSphere::side + 2 * BreathSphereView::overhang;
    const QSizeF size(side, side);
    const double now = BreathSphere::clockEpoch + 7.9e8 + 0.37;
    double weakest = 21;
    for (const double ratio : {1.0, 2.0})
        for (const QColor &window : windows)
            for (const BreathSkin skin : BreathSkin::all())
                for (const auto &moment : moments) {
                    const QString word =
                        moment.inhaling ? QStringLiteral("Inhale") : QStringLiteral("Exhale");
                    const BreathSphere sphere{skin, now - moment.elapsed,
                                              moment.inhaling ? 4.0 : 6.0, moment.inhaling, word};
                    const Sample sample = sphere.sample(now);
                    QImage scene = blank(side, ratio);
                    scene.fill(window);
                    QImage alone = blank(side, ratio);
                    {
                        QPainter painter(&scene);
                        renderer.draw(painter, sample, BreathSphere::clockAt(now), size, skin);
                        words.draw(painter, word, sample.fill, size, skin, window);
                        QPainter wordOnly(&alone);
                        words.draw(wordOnly, word, sample.fill, size, skin, window);
                    }
                    // The letters' own pixels: where the word alone is its ink, opaque.
                    const QColor ink = themeColours(skin, window.lightness() < 128).word;
                    std::vector<char> core(size_t(alone.width()) * size_t(alone.height()));
                    int letters = 0;
                    for (int y = 0; y < alone.height(); ++y)
                        for (int x = 0; x < alone.width(); ++x) {
                            const bool letter = alone.pixel(x, y) == (ink.rgb() | 0xff000000u);
                            core[size_t(y) * size_t(alone.width()) + size_t(x)] = letter;
                            letters += letter;
                        }
                    ASSERT_GT(letters, 20 * ratio * ratio);
                    // What lies within about a point beyond the letters' solid strokes.
                    const int step = int(ratio);
                    const double around = ringLuminance(scene, core, step, 2 * step);
                    const double ratioFound =
                        sphereword::contrast(sphereword::luminance(ink), around);
                    weakest = std::min(weakest, ratioFound);
                    EXPECT_GE(ratioFound, 3.0)
                        << skin.storedForm().toStdString() << ", " << moment.name << ", window "
                        << window.name().toStdString() << ", ratio " << ratio;
                }
    std::printf("weakest contrast of the word: %.2f:1\n", weakest);
}

// White keeps exactly the glow of its skin where it reads without help: no shade on the
// dark window, a shade on the light one.
TEST(SphereWord, ShadeOnlyWhereWhiteWouldNotRead)
{
    for (const BreathSkin skin : BreathSkin::all())
        for (const double fill : {0.0, 1.0}) {
            EXPECT_EQ(sphereword::shadeOpacity(fill, skin, QColor(0x2a, 0x2a, 0x2c)), 0);
            EXPECT_GT(sphereword::shadeOpacity(fill, skin, QColor(0xef, 0xef, 0xef)), 0.5);
        }
    EXPECT_NEAR(sphereword::contrast(sphereword::luminance(Qt::white),
                                     sphereword::luminance(QColor(0x76, 0x76, 0x76))),
                4.54, 0.01);
}

class SphereViewTest : public PlatformFixture {};

// A view off screen costs nothing: its frame clock stops and it paints no frames, whether
// it or the window around it is hidden; shown again it runs again.
TEST_F(SphereViewTest, FramesRunOnlyWhileTheViewIsOnScreen)
{
    enum class Hide { view, window };
    for (const Hide hide : {Hide::view, Hide::window}) {
        QWidget window;
        auto *sphere = new BreathSphereView(queue_, &window);
        auto *mark = new BreathMark(queue_, BreathSkin::violet, 96, &window);
        mark->move(260, 0);
        sphere->setSphere({BreathSkin::teal, queue_.now(), 4, true, QStringLiteral("Inhale")});
        EXPECT_EQ(sphere->size(), QSize(244, 244));
        EXPECT_EQ(mark->size(), QSize(96, 96));
        EXPECT_FALSE(sphere->frameClock().isRunning());

        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        PaintCounter spherePaints(sphere);
        PaintCounter markPaints(mark);
        EXPECT_TRUE(sphere->frameClock().isRunning());
        EXPECT_TRUE(mark->frameClock().isRunning());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return spherePaints.count >= 3 && markPaints.count >= 3; }, 5000));

        if (hide == Hide::view) {
            sphere->hide();
            mark->hide();
        } else {
            window.hide();
        }
        EXPECT_FALSE(sphere->frameClock().isRunning());
        EXPECT_FALSE(mark->frameClock().isRunning());
        spherePaints.count = markPaints.count = 0;
        // A mark in a window of its own runs on: by its third frame a hidden view that
        // still ran would have painted too.
        BreathMark witness(queue_, BreathSkin::teal, 32);
        witness.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&witness));
        PaintCounter witnessPaints(&witness);
        ASSERT_TRUE(QTest::qWaitFor([&] { return witnessPaints.count >= 3; }, 5000));
        EXPECT_EQ(spherePaints.count, 0);
        EXPECT_EQ(markPaints.count, 0);

        if (hide == Hide::view) {
            sphere->show();
            mark->show();
        } else {
            window.show();
        }
        EXPECT_TRUE(sphere->frameClock().isRunning());
        EXPECT_TRUE(mark->frameClock().isRunning());
    }
}

// Where only the window's plain background lies under it, the view paints that colour
// itself (Qt skips its fill) and the picture is the one drawn over a filled window. A
// neighbour under its margin leaves the background to Qt again.
TEST_F(SphereViewTest, PaintsThePlainWindowBackgroundItself)
{
    SphereRenderer renderer;
    WordRenderer words;
    for (const QColor &background : {QColor(0xef, 0xef, 0xef), QColor(0x1e, 0x20, 0x24)}) {
        QWidget window;
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, background);
        window.setPalette(palette);
        window.resize(300, 300);
        auto *sphere = new BreathSphereView(queue_, &window);
        sphere->move(20, 30);
        const BreathSphere shown{BreathSkin::amber, queue_.now() - 1.7, 4, true,
                                 QStringLiteral("Inhale")};
        sphere->setSphere(shown);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        PaintCounter paints(sphere);
        ASSERT_TRUE(QTest::qWaitFor([&] { return paints.count >= 2; }, 5000));
        EXPECT_TRUE(sphere->testAttribute(Qt::WA_OpaquePaintEvent));

        for (const double ratio : {1.0, 2.0}) {
            // Any pixel nobody paints stays magenta.
            QImage painted(QSize(300, 300) * ratio, QImage::Format_ARGB32_Premultiplied);
            painted.setDevicePixelRatio(ratio);
            painted.fill(Qt::magenta);
            window.render(&painted);
            QImage expected = painted;
            expected.fill(background);
            {
                // The virtual clock stands still: the view draws this very moment.
                QPainter painter(&expected);
                painter.translate(sphere->pos());
                const QSizeF size(sphere->size());
                const double now = queue_.now();
                const Sample sample = shown.sample(now);
                renderer.draw(painter, sample, BreathSphere::clockAt(now), size, shown.skin);
                words.draw(painter, shown.word, sample.fill, size, shown.skin, background);
            }
            const ImageDifference d = compareImages(painted, expected);
            EXPECT_EQ(d.largest, 0) << background.name().toStdString() << " at " << ratio;
        }

        auto *neighbour = new QWidget(&window);
        neighbour->setGeometry(sphere->x() + sphere->width() - 4, sphere->y() + 100, 40, 20);
        neighbour->show();
        paints.count = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] { return paints.count >= 2; }, 5000));
        EXPECT_FALSE(sphere->testAttribute(Qt::WA_OpaquePaintEvent));
    }
}

TEST(BreathMarkClock, BreathesOnTheAbsoluteTenSecondClock)
{
    // Wall-clock moments 2001-01-01 + 10 n + c seconds.
    const double window = BreathSphere::clockEpoch + 10.0 * 80'000'000;
    const struct {
        double second;
        bool inhaling;
        double phaseStart; // seconds into the ten-second window
        double duration;
        double fill;
    } cases[] = {
        {0, true, 0, 4, 0},  {2, true, 0, 4, 0.5},  {3.999, true, 0, 4, 1},
        {4, false, 4, 6, 1}, {7, false, 4, 6, 0.5}, {9.999, false, 4, 6, 0},
    };
    for (const auto &c : cases) {
        const double now = window + c.second;
        const BreathSphere sphere = BreathMark::sphereAt(now, BreathSkin::ink);
        EXPECT_EQ(sphere.inhaling, c.inhaling) << c.second;
        EXPECT_NEAR(sphere.started, window + c.phaseStart, 1e-5) << c.second;
        EXPECT_EQ(sphere.duration, c.duration) << c.second;
        EXPECT_NEAR(sphere.sample(now).fill, c.fill, 1e-5) << c.second;
        EXPECT_TRUE(sphere.word.isEmpty());
        EXPECT_EQ(sphere.skin, BreathSkin::ink);
    }
    // Two marks at the same moment breathe in step, whenever each was made.
    EXPECT_EQ(BreathMark::sphereAt(window + 1234.5, BreathSkin::teal).started,
              BreathMark::sphereAt(window + 1234.5, BreathSkin::teal).started);
}

TEST(BreathMarkClock, IsTheScaledSphereCutToItsCircle)
{
    SphereRenderer renderer;
    // Second 4 of the window: fully swollen, the widest glow and cloud.
    const double now = BreathSphere::clockEpoch + 10.0 * 80'000'000 + 4;
    const double side = 96;
    const double ratio = 2;
    const QImage mark = BreathMark::frame(renderer, now, BreathSkin::teal, side, ratio);

    QImage whole = blank(side, ratio);
    {
        QPainter painter(&whole);
        painter.translate(side / 2, side / 2);
        painter.scale(side / 228, side / 228);
        painter.translate(-114, -114);
        renderer.draw(painter, BreathMark::sphereAt(now, BreathSkin::teal).sample(now),
                      BreathSphere::clockAt(now), {228, 228}, BreathSkin::teal);
    }
    ASSERT_EQ(mark.size(), whole.size());
    const double centre = side * ratio / 2;
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x) {
            const double distance = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
            if (distance < centre - 1) {
                ASSERT_EQ(mark.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
            } else if (distance > centre + 2) {
                ASSERT_EQ(qAlpha(mark.pixel(x, y)), 0) << x << "," << y;
            }
        }
}

TEST(BreathMarkClock, CircleCutHasASoftEdge)
{
    QImage image = blank(96, 2);
    image.fill(Qt::red);
    BreathMark::cutToCircle(image);
    EXPECT_EQ(image.pixel(96, 96), QColor(Qt::red).rgba());
    EXPECT_EQ(image.pixel(1, 1), 0u);
    EXPECT_EQ(image.pixel(190, 2), 0u);
    int soft = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(image.pixel(x, y));
            soft += a > 0 && a < 255;
        }
    // About one partly covered pixel per pixel of rim, 2π × 96 of them.
    EXPECT_GT(soft, 400);
}

// The mark on a page at any pixel ratio fills its square: the sphere scaled by side / 228
// about the square's centre, as plain QPainter drawing would place it.
TEST_F(SphereViewTest, BrandMarkFillsItsSquareAtEveryRatio)
{
    const double side = 96;
    BreathMark mark(queue_, BreathSkin::violet, side);
    for (const double second : {0.0, 4.0}) {
        // That second of the mark's ten-second window: the smallest and the fullest cloud.
        const double into = std::fmod(BreathSphere::clockAt(queue_.now()), 10.0);
        queue_.advance(std::fmod(second - into + 20, 10.0));
        const double now = queue_.now();
        for (const double ratio : {1.0, 1.25, 2.0}) {
            QImage shown = blank(side, ratio);
            mark.render(&shown, {}, {}, QWidget::DrawChildren);
            QImage expected = blank(side, ratio);
            {
                QPainter painter(&expected);
                painter.translate(side / 2, side / 2);
                painter.scale(side / BreathSphere::side, side / BreathSphere::side);
                painter.translate(-BreathSphere::side / 2, -BreathSphere::side / 2);
                SphereRenderer::drawReference(
                    painter, BreathMark::sphereAt(now, BreathSkin::violet).sample(now),
                    BreathSphere::clockAt(now), {BreathSphere::side, BreathSphere::side},
                    BreathSkin::violet);
            }
            BreathMark::cutToCircle(expected);
            ASSERT_EQ(shown.size(), expected.size()) << ratio;
            const ImageDifference d = compareImages(shown, expected);
            EXPECT_LT(d.mean, 0.6) << "second " << second << ", ratio " << ratio;
            EXPECT_LT(d.over8, shown.width() * shown.height() / 100)
                << "second " << second << ", ratio " << ratio;
        }
    }
}
