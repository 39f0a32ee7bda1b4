#pragma once

#include "app/about/RisingLinesColumn.h"
#include "app/about/RisingLinesMotion.h"

#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

namespace platform {
class FrameClock;
class MainQueue;
} // namespace platform

// A few short paragraphs as a column of centred rows that rises slowly and endlessly
// through a window 156 points high, fading in at its lower edge and out at its upper one.
// The column can be dragged up or down; on release it rises on from where it was let go.
// Where the desktop asks for less motion the column stands still and moves only by
// hand: dragged, or scrolled with the wheel and the arrow and page keys.
class RisingLines final : public QWidget {
    Q_OBJECT
public:
    static constexpr double windowHeight = 156;
    static constexpr double dragThreshold = 2;
    // The mask grows from nothing at the top edge to opaque at fadeEnd of the height, is
    // opaque down to fadeStart, then fades to nothing at the lower edge.
    static constexpr double fadeEnd = 0.16;
    static constexpr double fadeStart = 0.84;

    // Moves by the moments `queue`'s steady clock gives, which setting the clock leaves alone.
    RisingLines(const platform::MainQueue &queue, QStringList paragraphs,
                QWidget *parent = nullptr);

    const QStringList &paragraphs() const { return paragraphs_; }
    void setParagraphs(QStringList paragraphs);

    // Height of one column at the current width (62 until the first layout).
    double blockHeight() const { return column_.height(); }
    // Distance from the top of one copy of the column to the top of the next.
    double period() const { return blockHeight() + RisingLinesColumn::spacing; }
    // The column laid out at the current width.
    const RisingLinesColumn &column() const { return column_; }
    // How often rows and their layout were computed: once per paragraphs and width.
    int layoutCount() const { return layoutCount_; }
    const RisingLinesMotion &motion() const { return motion_; }
    // Whether the per-frame redraw is running (only while on screen and not still).
    bool isAnimating() const;
    void setStill(bool still);
    bool isStill() const { return motion_.isStill(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void layOut();
    void renderColumn();
    void scrollBy(double points);

    const platform::MainQueue &queue_;
    QStringList paragraphs_;
    RisingLinesColumn column_;
    int laidOutWidth_ = -1;
    int layoutCount_ = 0;
    // The column drawn once at the device pixel ratio; redrawn when the layout, the
    // palette or the ratio changes, never per frame.
    QPixmap columnImage_;
    bool columnImageStale_ = true;
    // Reused per frame: both copies are drawn here before the fade is applied.
    QImage layer_;
    RisingLinesMotion motion_;
    platform::FrameClock *clock_; // none while still
    QPointF pressPoint_;
    bool pressed_ = false;
    bool dragging_ = false;
};
