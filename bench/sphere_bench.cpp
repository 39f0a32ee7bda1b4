#include "app/sphere/BreathSphere.h"
#include "app/sphere/SphereRenderer.h"
#include "app/sphere/WordRenderer.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

// One frame of the breath sphere, mid-inhale, into a 228-point ARGB32 premultiplied image
// at device pixel ratio 1 and 2: the path the views use against straight QPainter
// ellipses, each with and without the phase word, and over an opaque backdrop the way the
// view paints its own background. Each iteration clears the image (the backdrop path
// writes every pixel itself) and moves the clock on by one 60 Hz frame, as the view does.
namespace {

enum class Path { fast, backdrop, reference };

void frame(benchmark::State &state, Path path, bool word)
{
    const double ratio = double(state.range(0));
    const double side = BreathSphere::side;
    QImage image(int(side * ratio), int(side * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    const double now = BreathSphere::clockEpoch + 800'000'000;
    const BreathSphere sphere{BreathSkin::teal, now - 2, 4, true, QStringLiteral("Inhale")};
    const BreathSphere::Sample sample = sphere.sample(now);
    double clock = BreathSphere::clockAt(now);
    const QColor window(0xef, 0xef, 0xef);
    SphereRenderer renderer;
    WordRenderer words;
    for (auto _ : state) {
        if (path != Path::backdrop)
            image.fill(Qt::transparent);
        QPainter painter(&image);
        if (path == Path::fast) {
            renderer.draw(painter, sample, clock, QSizeF(side, side), sphere.skin);
        } else if (path == Path::backdrop) {
            const auto discs = renderer.place(sample, clock, QSizeF(side, side), sphere.skin);
            renderer.drawOver(painter, window.rgb(), sample, discs, QSizeF(side, side),
                              sphere.skin);
        } else
            SphereRenderer::drawReference(painter, sample, clock, QSizeF(side, side), sphere.skin);
        if (word)
            words.draw(painter, sphere.word, sample.fill, QSizeF(side, side), sphere.skin, window);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        clock += 1.0 / 60;
    }
}

void clearOnly(benchmark::State &state)
{
    const int pixels = int(BreathSphere::side * double(state.range(0)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void configure(benchmark::internal::Benchmark *bench)
{
    bench->ArgName("ratio")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
    bench->Repetitions(9)->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK_CAPTURE(frame, cloud, Path::fast, false)->Apply(configure);
BENCHMARK_CAPTURE(frame, cloud_word, Path::fast, true)->Apply(configure);
BENCHMARK_CAPTURE(frame, backdrop_cloud, Path::backdrop, false)->Apply(configure);
BENCHMARK_CAPTURE(frame, backdrop_cloud_word, Path::backdrop, true)->Apply(configure);
BENCHMARK_CAPTURE(frame, reference_cloud, Path::reference, false)->Apply(configure);
BENCHMARK_CAPTURE(frame, reference_cloud_word, Path::reference, true)->Apply(configure);
BENCHMARK(clearOnly)->Apply(configure);

int main(int argc, char **argv)
{
    // Fonts need a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
