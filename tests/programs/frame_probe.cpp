// Shows a window with two views that each redraw a small square on every tick of their
// own frame clock, and prints once both have ticked often enough (or after ten seconds):
// "ticks=A,B paints=A,B whole=N", whole counting paints of the entire window. The Wayland
// tests run it on a real compositor.
#include "platform/qt/FrameClock.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

namespace {

constexpr int wanted = 30;

class Square final : public QWidget {
public:
    explicit Square(std::function<void()> ticked)
        : clock_(new platform::FrameClock(this, [this, ticked] {
            ++ticks;
            update(10, 10, 20, 20);
            ticked();
        }))
    {
        setFixedSize(100, 100);
    }

    int ticks = 0;
    int paints = 0;
    int whole = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        if (event->rect() == rect())
            ++whole;
        QPainter(this).fillRect(event->rect(), QColor(paints % 256, 90, 120));
    }

private:
    platform::FrameClock *clock_;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::array<Square *, 2> squares{};
    const auto report = [&] {
        QTextStream(stdout) << "ticks=" << squares[0]->ticks << ',' << squares[1]->ticks
                            << " paints=" << squares[0]->paints << ',' << squares[1]->paints
                            << " whole=" << squares[0]->whole + squares[1]->whole << '\n';
        app.quit();
    };
    const auto ticked = [&] {
        if (squares[0]->ticks >= wanted && squares[1]->ticks >= wanted)
            report();
    };
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    for (Square *&square : squares)
        layout->addWidget(square = new Square(ticked));
    window.show();
    QTimer::singleShot(10000, &app, report);
    return app.exec();
}
