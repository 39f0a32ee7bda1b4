#include "app/sphere/BreathMark.h"
#include "app/sphere/BreathSphereView.h"
#include "app/sphere/SphereRenderer.h"
#include "app/sphere/WordRenderer.h"
#include "support/ImageDifference.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Usage: sphere_pictures FOLDER
// Draws the sphere at moments of an inhale and an exhale, in two skins on a light and a
// dark background, as the view does and with plain QPainter side by side (and prints how
// far apart they are), and the brand mark through one ten-second cycle.
namespace {

// Seconds past clockEpoch at which every sphere picture is taken.
constexpr double clock = 1000.25;

struct Moment {
    const char *name;
    bool inhaling;
    // Seconds since the breath began. frame() gives an inhale 4 seconds and an exhale 6, so 4 is
    // the end of an inhale but only two thirds of an exhale.
    double elapsed;
};

QImage frame(const Moment &moment, BreathSkin skin, const QColor &background, bool reference,
             double ratio)
{
    const double side = BreathSphere::side + 2 * BreathSphereView::overhang;
    QImage image(int(side * ratio), int(side * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    QPainter painter(&image);
    const double now = BreathSphere::clockEpoch + clock;
    const BreathSphere sphere{
        skin, now - moment.elapsed, moment.inhaling ? 4.0 : 6.0, moment.inhaling,
        moment.inhaling ? QStringLiteral("Inhale") : QStringLiteral("Exhale")};
    const BreathSphere::Sample sample = sphere.sample(now);
    const QSizeF size(side, side);
    if (reference) {
        SphereRenderer::drawReference(painter, sample, clock, size, skin);
    } else {
        SphereRenderer renderer;
        renderer.draw(painter, sample, clock, size, skin);
    }
    WordRenderer().draw(painter, sphere.word, sample.fill, size, skin, background);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: sphere_pictures FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());
    const struct {
        const char *name;
        QColor colour;
    } backgrounds[] = {{"light", QColor(236, 236, 236)}, {"dark", QColor(40, 40, 42)}};
    const Moment moments[] = {{"inhale-0s", true, 0},  {"inhale-2s", true, 2},
                              {"inhale-3s", true, 3},  {"inhale-4s", true, 4},
                              {"exhale-2s", false, 2}, {"exhale-4s", false, 4}};
    for (const BreathSkin skin : {BreathSkin::teal, BreathSkin::amber})
        for (const auto &background : backgrounds)
            for (const Moment &moment : moments) {
                const QImage fast = frame(moment, skin, background.colour, false, 2);
                const QImage plain = frame(moment, skin, background.colour, true, 2);
                const QString name =
                    QStringLiteral("%1-%2-%3").arg(skin.storedForm(), background.name, moment.name);
                fast.save(folder.filePath(name + QStringLiteral(".png")));
                plain.save(folder.filePath(name + QStringLiteral("-reference.png")));
                const ImageDifference d = compareImages(fast, plain);
                std::printf("%s: largest channel difference %d, mean %.4f, pixels off by more "
                            "than 8: %d\n",
                            qPrintable(name), d.largest, d.mean, d.over8);
            }
    SphereRenderer renderer;
    for (const double second : {0.0, 2.0, 4.0, 7.0})
        BreathMark::frame(renderer, BreathSphere::clockEpoch + 10 * 1000 + second,
                          BreathSkin::violet, 96, 2)
            .save(folder.filePath(QStringLiteral("mark-%1s.png").arg(second)));
    return 0;
}
