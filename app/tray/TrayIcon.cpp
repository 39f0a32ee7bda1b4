#include "app/tray/TrayIcon.h"

#include "app/sphere/BreathSphere.h"
#include "app/sphere/Canvas.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace {

// The brand colours: the cloud is always teal here, whatever skin the panel wears, as in
// the program's icon.
constexpr BreathSkin brand = BreathSkin::teal;
const QColor discCentre(0x16, 0x4a, 0x50);
const QColor discEdge(0x0b, 0x26, 0x2a);
const QColor rim(0xbd, 0xf5, 0xf5);
// A fixed moment of the particles' drift: every image of a state is the same.
constexpr double cloudClock = 1000.25;

// The cloud at rest for each state: phases that have run to their end, so every
// particle has reached the phase's end value, and a resting cloud halfway through.
BreathSphere::Sample sampleOf(TrayState state)
{
    switch (state) {
    case TrayState::inhale:
        return {4, 4, 1, true};
    case TrayState::exhale:
        return {6, 6, 0, false};
    case TrayState::idle:
    case TrayState::done:
        break;
    }
    // Half the inhale's ease: the cloud between its smallest and its largest.
    return {2, 4, 0.5, true};
}

// How far the cloud reaches, as a share of the disc: the panel's cloud only shrinks to
// about half its size on the exhale, too little to tell apart at 16 pixels, so here the
// breath's range is stretched.
double reachOf(double fill)
{
    return 0.34 + 0.66 * fill;
}

// The cloud as the panel draws it is faint, fine and soft: on a tray's few pixels it
// would melt into a haze. Here every particle keeps its place and colour but is drawn at
// least about a pixel across and brighter, over a glow that fills the cloud's reach, so
// the cloud's size reads at a glance.
void paintCloud(QImage &layer, double centre, double radius, TrayState state)
{
    const BreathSphere::Sample sample = sampleOf(state);
    const double reach = reachOf(sample.fill) * radius;
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        QRadialGradient glow(QPointF(centre, centre), reach);
        glow.setColorAt(0, brand.accent().color(0.95));
        glow.setColorAt(0.55, brand.accent().color(0.6));
        glow.setColorAt(1, brand.accent().color(0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(QPointF(centre, centre), reach, reach);
    }

    // Where the panel's cloud would put each particle, pulled in or out to this reach.
    const double sphereReach = (0.46 + 0.54 * sample.fill) * 112;
    const double scale = reach / sphereReach;
    const double middle = BreathSphere::side / 2;
    const std::vector<BreathSphere::Disc> discs = BreathSphere::discs(
        sample, cloudClock, QSizeF(BreathSphere::side, BreathSphere::side), brand);
    const std::vector<BreathSphere::Particle> &particles = BreathSphere::particles();
    const double smallest = std::max(1.0, layer.width() / 28.0);
    sphereraster::Scratch scratch;
    for (size_t i = 0; i < discs.size(); ++i) {
        const BreathSphere::Disc &disc = discs[i];
        const double diameter = std::max(disc.diameter * scale, smallest);
        sphereraster::paintDisc(
            scratch, layer, centre + (disc.x - middle) * scale, centre + (disc.y - middle) * scale,
            diameter / 2, brand.light().mixed(disc.colour, 0.3), 0.25 + 0.5 * particles[i].alpha);
    }
}

void paintTick(QPainter &painter, double side)
{
    QPainterPath tick;
    tick.moveTo(side * 0.29, side * 0.52);
    tick.lineTo(side * 0.44, side * 0.67);
    tick.lineTo(side * 0.72, side * 0.36);
    const double width = std::max(1.5, side * 0.11);
    // Dark under light, so the tick reads on the bright cloud as on the dark disc.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(
        QPen(QColor(0, 0, 0, 150), width + 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tick);
    painter.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tick);
}

class TrayCloudEngine final : public QIconEngine {
public:
    explicit TrayCloudEngine(TrayState state)
        : state_(state)
    {
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    // Drawn at the painter's device pixels and placed on whole pixels: a tray paints the
    // icon straight into its window, at the screen's scale.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(rect.width(), rect.height());
        if (side <= 0)
            return;
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QRectF square(rect.x() + (rect.width() - side) / 2.0,
                            rect.y() + (rect.height() - side) / 2.0, side, side);
        QImage image = trayImage(state_, int(std::lround(side * ratio)));
        if (sphereraster::uprightScale(*painter) > 0) {
            const QPointF at = sphereraster::devicePoint(*painter, square.topLeft());
            sphereraster::blitAt(*painter, image,
                                 QPoint(int(std::lround(at.x())), int(std::lround(at.y()))));
        } else {
            painter->drawImage(square, image);
        }
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `pixels` is already multiplied by `scale`.
    QPixmap scaledPixmap(const QSize &pixels, QIcon::Mode, QIcon::State, qreal scale) override
    {
        const int side = std::min(pixels.width(), pixels.height());
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        if (side > 0) {
            QPainter painter(&image);
            painter.drawImage(QPoint((pixels.width() - side) / 2, (pixels.height() - side) / 2),
                              trayImage(state_, side));
        }
        QPixmap pixmap = QPixmap::fromImage(std::move(image));
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return trayIconSizes(); }

    QIconEngine *clone() const override { return new TrayCloudEngine(state_); }
    QString key() const override { return QStringLiteral("NuvelTrayCloud"); }

private:
    TrayState state_;
};

} // namespace

TrayState trayStateOf(BreathModel::Step step)
{
    switch (step) {
    // A hold keeps the cloud as the phase before it left it.
    case BreathModel::Step::inhale:
    case BreathModel::Step::holdFull:
        return TrayState::inhale;
    case BreathModel::Step::exhale:
    case BreathModel::Step::holdEmpty:
        return TrayState::exhale;
    case BreathModel::Step::done:
        return TrayState::done;
    case BreathModel::Step::idle:
        break;
    }
    return TrayState::idle;
}

QImage trayImage(TrayState state, int pixels)
{
    QImage image(std::max(pixels, 1), std::max(pixels, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double side = image.width();
    const double radius = side / 2;
    const QPointF centre(radius, radius);
    // One device pixel of light rim, so the dark disc stands out on a dark panel too.
    const double rimWidth = std::max(1.0, side / 24);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QRadialGradient ground(centre, radius);
    ground.setColorAt(0, discCentre);
    ground.setColorAt(1, discEdge);
    painter.setBrush(ground);
    painter.drawEllipse(centre, radius, radius);

    // The cloud goes on a layer of its own, cut to the disc inside the rim.
    const double inner = radius - rimWidth;
    QImage cloud(image.size(), QImage::Format_ARGB32_Premultiplied);
    cloud.fill(Qt::transparent);
    paintCloud(cloud, radius, inner * 0.96, state);
    {
        QPainter cut(&cloud);
        cut.setRenderHint(QPainter::Antialiasing);
        cut.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        cut.setPen(Qt::NoPen);
        cut.setBrush(Qt::black);
        cut.drawEllipse(centre, inner, inner);
    }
    painter.drawImage(QPoint(0, 0), cloud);

    QColor edge = rim;
    edge.setAlphaF(0.7f);
    painter.setPen(QPen(edge, rimWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius - rimWidth / 2, radius - rimWidth / 2);

    if (state == TrayState::done)
        paintTick(painter, side);
    return image;
}

QList<QSize> trayIconSizes()
{
    return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}};
}

QIcon trayCloudIcon(TrayState state)
{
    return QIcon(new TrayCloudEngine(state));
}
