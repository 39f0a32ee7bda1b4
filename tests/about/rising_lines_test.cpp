#include "app/about/AboutPage.h"
#include "app/about/RisingLines.h"
#include "app/about/RisingLinesText.h"
#include "support/PaintCounter.h"
#include "support/TestPlatform.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTest>
#include <cmath>

namespace {

double advance(const QString &text)
{
    return QFontMetricsF(RisingLinesText::font()).horizontalAdvance(text);
}

// How far apart two shifts are on a loop of the given period (0: the same picture).
double loopDistance(double a, double b, double period)
{
    const double d = std::fabs(std::fmod(a - b, period));
    return std::min(d, period - d);
}

const QString english = QStringLiteral(
    "This exhale is longer than the inhale. It lets the breath out slowly. There is no count "
    "and no score. When it is done, it is done.");

} // namespace

// --- The text pipeline -------------------------------------------------------------

TEST(RisingText, SentencesEndOnlyAtFullWidthMarks)
{
    const struct {
        QString text;
        QStringList sentences;
    } cases[] = {
        {QStringLiteral("甲乙。丙丁！戊？"),
         {QStringLiteral("甲乙。"), QStringLiteral("丙丁！"), QStringLiteral("戊？")}},
        // The exclamation mark after a question mark is a sentence, and so a row, alone.
        {QStringLiteral("真的吗？！好"),
         {QStringLiteral("真的吗？"), QStringLiteral("！"), QStringLiteral("好")}},
        {QStringLiteral("  甲。\n\n 乙  "), {QStringLiteral("甲。"), QStringLiteral("乙")}},
        // Brackets do not protect a mark.
        {QStringLiteral("他说「走。」好"), {QStringLiteral("他说「走。"), QStringLiteral("」好")}},
        {QStringLiteral("One. Two! Three?"), {QStringLiteral("One. Two! Three?")}},
        {QStringLiteral(" \n\t\n  "), {}},
        {QString(), {}},
        // A mark carrying a combining accent is another character and ends nothing.
        {QStringLiteral("甲。\u0301乙"), {QStringLiteral("甲。\u0301乙")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RisingLinesText::sentences(c.text), c.sentences) << c.text.toStdString();
}

TEST(RisingText, ClausesSplitAfterCommaAndColonOutsideBrackets)
{
    const struct {
        QString text;
        QStringList clauses;
    } cases[] = {
        {QStringLiteral("「甲，乙」，丙"), {QStringLiteral("「甲，乙」，"), QStringLiteral("丙")}},
        {QStringLiteral("他说：好，走"),
         {QStringLiteral("他说："), QStringLiteral("好，"), QStringLiteral("走")}},
        // Bracket kinds are not paired: any closer shallows, never below zero.
        {QStringLiteral("《甲」，乙"), {QStringLiteral("《甲」，"), QStringLiteral("乙")}},
        {QStringLiteral("」」，甲"), {QStringLiteral("」」，"), QStringLiteral("甲")}},
        {QStringLiteral("（『甲，』，乙）"), {QStringLiteral("（『甲，』，乙）")}},
        {QStringLiteral("甲，"), {QStringLiteral("甲，")}},
        // Only "，" and "：" split.
        {QStringLiteral("a, b: c、d；e"), {QStringLiteral("a, b: c、d；e")}},
        {QString(), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RisingLinesText::clauses(c.text), c.clauses) << c.text.toStdString();
}

TEST(RisingText, FitsMeasuresOneLineWithTheDrawingFont)
{
    const QString text = QStringLiteral("跟着呼吸一分钟。");
    const double width = advance(text);
    ASSERT_GT(width, 0);
    EXPECT_TRUE(RisingLinesText::fits(text, width));
    EXPECT_FALSE(RisingLinesText::fits(text, width - 0.5));
    EXPECT_TRUE(RisingLinesText::fits(QString(), 0));
    EXPECT_EQ(RisingLinesText::font().pixelSize(), 13);
}

TEST(RisingText, WrapPacksWholeClausesGreedily)
{
    const QString quoted = QStringLiteral("「甲，乙」，");
    const double limit = advance(quoted) + 0.5;
    const struct {
        QString text;
        double limit;
        QStringList lines;
    } cases[] = {
        // The comma inside the brackets never splits; the one after them does.
        {QStringLiteral("「甲，乙」，丙丙丙丙，丁丁丁丁。"),
         limit,
         {quoted, QStringLiteral("丙丙丙丙，"), QStringLiteral("丁丁丁丁。")}},
        // Short clauses share a line while they fit.
        {QStringLiteral("甲，乙，丙丙丙丙丙丙丙丙丙丙，"),
         limit,
         {QStringLiteral("甲，乙，"), QStringLiteral("丙丙丙丙丙丙丙丙丙丙，")}},
        // A clause wider than the limit stands on a line of its own.
        {QStringLiteral("甲，丙丙丙丙丙丙丙丙丙丙丙丙，乙。"),
         limit,
         {QStringLiteral("甲，"), QStringLiteral("丙丙丙丙丙丙丙丙丙丙丙丙，"),
          QStringLiteral("乙。")}},
        // One clause stays whole however wide it is.
        {english, 120, {english}},
        {quoted, limit, {quoted}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RisingLinesText::wrap(c.text, c.limit), c.lines) << c.text.toStdString();
}

TEST(RisingText, WrapLimitIsSevenTenthsOfTheWidthAndAtLeast120)
{
    EXPECT_DOUBLE_EQ(RisingLinesText::wrapLimit(384), 268.8);
    EXPECT_DOUBLE_EQ(RisingLinesText::wrapLimit(150), 120);
    EXPECT_DOUBLE_EQ(RisingLinesText::wrapLimit(0), 120);
    EXPECT_DOUBLE_EQ(RisingLinesText::wrapLimit(1000), 700);
}

TEST(RisingText, RowsStartEverySentenceAndForgetParagraphs)
{
    EXPECT_TRUE(RisingLinesText::rows({}, 384).isEmpty());
    EXPECT_TRUE(
        RisingLinesText::rows({QStringLiteral(" \n "), QStringLiteral("\n")}, 384).isEmpty());
    EXPECT_EQ(RisingLinesText::rows({english}, 384), QStringList{english});
    EXPECT_EQ(RisingLinesText::rows({QStringLiteral("甲。乙"), QStringLiteral("丙？！")}, 384),
              (QStringList{QStringLiteral("甲。"), QStringLiteral("乙"), QStringLiteral("丙？"),
                           QStringLiteral("！")}));

    // A sentence too wide for the limit of a narrow window breaks at its clauses.
    const QString sentence = QStringLiteral("这澄息呼得比吸得长，是把气慢慢放掉，不是较劲。");
    const QStringList narrow = RisingLinesText::rows({sentence}, 150);
    EXPECT_EQ(narrow.join(QString()), sentence);
    EXPECT_GT(narrow.size(), 1);
    for (const QString &row : narrow) {
        EXPECT_TRUE(RisingLinesText::fits(row, 120) || RisingLinesText::clauses(row).size() == 1)
            << row.toStdString();
    }
}

TEST(RisingText, ColumnCentresRowsAndWrapsWideOnesInsideTheWindow)
{
    const RisingLinesColumn empty(QStringList{}, 384);
    EXPECT_EQ(empty.height(), 62);
    EXPECT_EQ(empty.rowCount(), 0);

    const RisingLinesColumn column(QStringList{english, QStringLiteral("做完就好。")}, 384);
    ASSERT_EQ(column.rowCount(), 2);
    const QList<QRectF> lines = column.lineRects(0);
    ASSERT_GT(lines.size(), 1);
    EXPECT_EQ(lines.front().top(), 62 + 16);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRectF &line = lines[i];
        EXPECT_GE(line.left(), 0);
        EXPECT_LE(line.right(), 384);
        EXPECT_NEAR(line.left(), 384 - line.right(), 1.0) << "line " << i << " is not centred";
        if (i > 0) {
            EXPECT_DOUBLE_EQ(line.top(), lines[i - 1].bottom() + 4);
        }
    }
    const QList<QRectF> second = column.lineRects(1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_DOUBLE_EQ(second.front().top(), lines.back().bottom() + 16);
    EXPECT_DOUBLE_EQ(column.height(), second.front().bottom());
}

// --- Time and drag ------------------------------------------------------------------

// A row that wraps comes out in lines of about one width: at any width the page may have,
// in either language, no last line is a word or two left on its own.
TEST(RisingText, WrappedRowsHaveNoWidow)
{
    for (const bool chinese : {false, true}) {
        for (int width = 240; width <= 600; width += 8) {
            const RisingLinesColumn column(
                RisingLinesText::rows(AboutPage::paragraphs(chinese), width), width);
            for (int row = 0; row < column.rowCount(); ++row) {
                const QList<QRectF> lines = column.lineRects(row);
                if (lines.size() < 2)
                    continue;
                double widest = 0;
                for (const QRectF &line : lines) {
                    widest = std::max(widest, line.width());
                    EXPECT_GE(line.left(), 0);
                    EXPECT_LE(line.right(), width);
                }
                SCOPED_TRACE(QStringLiteral("%1 px, row %2, %3")
                                 .arg(width)
                                 .arg(row)
                                 .arg(chinese)
                                 .toStdString());
                EXPECT_GE(lines.back().width(), widest / 2);
                // Still centred in the window.
                EXPECT_NEAR(lines.back().center().x(), width / 2.0, 1);
            }
        }
    }
}

TEST(RisingMotion, ClockRisesTenPointsPerSecondFromTheStart)
{
    RisingLinesMotion motion;
    EXPECT_EQ(motion.offset(100, 300), 0) << "not started yet";
    motion.start(1000);
    const struct {
        double moment;
        double period;
        double shift;
    } cases[] = {
        {1000, 300, 0},     {999, 300, 0}, // a moment before the start
        {1001.5, 300, -15}, {1030, 300, 0}, {1031, 300, -10}, {1000 + 7.75, 78, -77.5},
        {1000 + 8, 78, -2}, {1005, 1, 0},   {1005, 0, 0},     {1005, -5, 0}, // no loop to run along
    };
    for (const auto &c : cases) {
        EXPECT_NEAR(motion.offset(c.moment, c.period), c.shift, 1e-9)
            << c.moment << " / " << c.period;
        EXPECT_NEAR(motion.shownOffset(c.moment, c.period), c.shift, 1e-9);
    }
}

TEST(RisingMotion, HoldFreezesTimeAndAddsTheDragWrapped)
{
    RisingLinesMotion motion;
    motion.start(1000);
    motion.dragTo(1002, 0); // held at shift -20
    const struct {
        double drag;
        double shown;
    } cases[] = {
        {0, -20}, {5, -15}, {20, 0}, {25, -95}, {-90, -10}, {-100, -20}, {200, -20}, {-1000, -20},
    };
    for (const auto &c : cases) {
        motion.dragTo(1050, c.drag);
        EXPECT_NEAR(motion.shownOffset(1060, 100), c.shown, 1e-9) << c.drag;
    }
    EXPECT_EQ(motion.pausedAt(), 1002) << "only the first change holds";
}

TEST(RisingMotion, ReleaseNeverJumps)
{
    const double period = 437.25;
    const double drags[] = {0.5, 2, -2, 17.3, -123.4, period, -period, 2.5 * period, -1e4, 1e4};
    const double elapsed[] = {0, 3.3, 40, 1234.5};
    for (const double e : elapsed) {
        for (const double drag : drags) {
            fakes::VirtualQueue clock;
            RisingLinesMotion motion;
            motion.start(clock.now());
            clock.advance(e);
            const double before = motion.shownOffset(clock.now(), period);
            motion.dragTo(clock.now(), drag / 2);
            clock.advance(2.7); // time stands still while held
            motion.dragTo(clock.now(), drag);
            const double atRelease = motion.shownOffset(clock.now(), period);
            EXPECT_NEAR(loopDistance(atRelease, before + drag, period), 0, 1e-6);

            motion.finishDrag(clock.now(), period);
            EXPECT_FALSE(motion.isHeld());
            EXPECT_EQ(motion.drag(), 0);
            EXPECT_NEAR(loopDistance(motion.shownOffset(clock.now(), period), atRelease, period), 0,
                        1e-6)
                << "elapsed " << e << ", drag " << drag;
            clock.advance(1);
            EXPECT_NEAR(
                loopDistance(motion.shownOffset(clock.now(), period), atRelease - 10, period), 0,
                1e-6);
        }
    }
}

TEST(RisingMotion, DragDownByOnePeriodLeavesThePictureAsItWas)
{
    fakes::VirtualQueue clock;
    RisingLinesMotion motion;
    const double period = 78;
    motion.start(clock.now());
    clock.advance(4.25);
    const double before = motion.shownOffset(clock.now(), period);
    motion.dragTo(clock.now(), period);
    EXPECT_NEAR(motion.shownOffset(clock.now() + 9, period), before, 1e-6);
    motion.finishDrag(clock.now(), period);
    EXPECT_NEAR(motion.shownOffset(clock.now(), period), before, 1e-6);
    clock.advance(0.5);
    EXPECT_NEAR(motion.shownOffset(clock.now(), period), before - 5, 1e-6);
}

// --- The view -----------------------------------------------------------------------

class RisingLinesView : public TestPlatform {
protected:
    // Lets the frame clock paint the shown view a few times while the virtual clock moves
    // on, a frame's time between paints.
    void runFrames(QWidget &view, int frames)
    {
        PaintCounter paints(&view);
        for (int i = 0; i < frames; ++i) {
            queue_.advance(1.0 / 60);
            const int before = paints.count;
            ASSERT_TRUE(QTest::qWaitFor([&] { return paints.count > before; }, 5000));
        }
    }
};

TEST_F(RisingLinesView, LaysOutOncePerWidthNotPerFrame)
{
    RisingLines lines(queue_, {english, QStringLiteral("甲，乙。丙")});
    lines.resize(384, 156);
    lines.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lines));
    EXPECT_EQ(lines.height(), 156);
    EXPECT_EQ(lines.layoutCount(), 1);
    EXPECT_EQ(lines.column().rowCount(), 3);
    EXPECT_EQ(lines.period(), lines.blockHeight() + 16);

    const double shiftBefore = lines.motion().shownOffset(queue_.now(), lines.period());
    runFrames(lines, 10);
    lines.repaint();
    EXPECT_LT(lines.motion().shownOffset(queue_.now(), lines.period()), shiftBefore);
    EXPECT_EQ(lines.layoutCount(), 1);

    const double tall = lines.blockHeight();
    lines.resize(200, 156);
    runFrames(lines, 5);
    EXPECT_EQ(lines.layoutCount(), 2);
    EXPECT_GT(lines.blockHeight(), tall) << "a narrow window wraps into more lines";

    lines.setParagraphs({});
    EXPECT_EQ(lines.layoutCount(), 3);
    EXPECT_EQ(lines.blockHeight(), 62);
    EXPECT_EQ(lines.period(), 78);
}

TEST_F(RisingLinesView, RunsTheFrameClockOnlyOnScreenAndRestartsFromTheTop)
{
    RisingLines lines(queue_, {english});
    EXPECT_FALSE(lines.isAnimating());
    EXPECT_FALSE(lines.motion().started());
    lines.resize(384, 156);
    lines.show();
    EXPECT_TRUE(lines.isAnimating());
    EXPECT_EQ(lines.motion().started(), queue_.now());

    queue_.advance(3);
    lines.hide();
    EXPECT_FALSE(lines.isAnimating());
    queue_.advance(3);
    lines.show();
    EXPECT_TRUE(lines.isAnimating());
    EXPECT_EQ(lines.motion().offset(queue_.now(), lines.period()), 0);
}

// Setting the clock (by hand, or by time sync after a sleep) leaves the prose where it is.
TEST_F(RisingLinesView, SettingTheWallClockLeavesTheColumnWhereItIs)
{
    RisingLines lines(queue_, {english});
    lines.resize(384, 156);
    lines.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lines));
    queue_.advance(1.5);
    const QImage before = lines.grab().toImage();
    for (const double jump : {3600.0, -7200.0}) {
        queue_.setWallClockBy(jump);
        EXPECT_EQ(lines.grab().toImage(), before) << jump;
    }
}

TEST_F(RisingLinesView, DragHoldsTheColumnAndShowsTheHands)
{
    RisingLines lines(queue_, {english, english});
    lines.resize(384, 156);
    lines.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lines));
    EXPECT_EQ(lines.accessibleName(), english + english);

    QTest::mouseMove(&lines, QPoint(100, 50));
    EXPECT_EQ(lines.cursor().shape(), Qt::OpenHandCursor);
    queue_.advance(2);
    QTest::mousePress(&lines, Qt::LeftButton, {}, QPoint(100, 50));
    QTest::mouseMove(&lines, QPoint(101, 51));
    EXPECT_FALSE(lines.motion().isHeld()) << "less than 2 points is no drag";

    QTest::mouseMove(&lines, QPoint(100, 80));
    EXPECT_TRUE(lines.motion().isHeld());
    EXPECT_EQ(lines.motion().drag(), 30);
    EXPECT_EQ(lines.cursor().shape(), Qt::ClosedHandCursor);
    const double shown = lines.motion().shownOffset(queue_.now(), lines.period());
    EXPECT_NEAR(loopDistance(shown, -20 + 30, lines.period()), 0, 1e-6);

    queue_.advance(5); // held: time stands still
    QTest::mouseMove(&lines, QPoint(120, 70));
    EXPECT_EQ(lines.cursor().shape(), Qt::ClosedHandCursor);
    EXPECT_EQ(lines.motion().drag(), 20);
    const double atRelease = lines.motion().shownOffset(queue_.now(), lines.period());
    QTest::mouseRelease(&lines, Qt::LeftButton, {}, QPoint(120, 70));
    EXPECT_FALSE(lines.motion().isHeld());
    EXPECT_EQ(lines.cursor().shape(), Qt::OpenHandCursor);
    EXPECT_NEAR(loopDistance(lines.motion().shownOffset(queue_.now(), lines.period()), atRelease,
                             lines.period()),
                0, 1e-6);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&lines, &leave);
    EXPECT_EQ(lines.cursor().shape(), Qt::ArrowCursor);
}

// Rows fade out as they reach the top edge, as they fade in at the lower one: the first
// pixel row keeps nearly nothing, and the rows below the fade show in full.
TEST_F(RisingLinesView, FadesOutAtTheTop)
{
    QStringList many;
    for (int i = 0; i < 12; ++i)
        many << QStringLiteral("呼吸匀长，心也就静了，慢慢来。");
    RisingLines lines(queue_, many);
    lines.resize(300, 156);
    lines.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lines));
    const QRgb background = lines.grab().toImage().pixel(0, 0);
    // The strongest ink of the top row and of the rows under the fade, over several
    // moments, so a row crosses the top edge in one of them.
    int top = 0;
    int below = 0;
    queue_.advance(6); // the first rows reach the top edge
    for (int frame = 0; frame < 20; ++frame) {
        queue_.advance(0.35);
        const QImage picture = lines.grab().toImage();
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                const int level = std::max({std::abs(qRed(pixel) - qRed(background)),
                                            std::abs(qGreen(pixel) - qGreen(background)),
                                            std::abs(qBlue(pixel) - qBlue(background))});
                if (y == 0)
                    top = std::max(top, level);
                else if (y > RisingLines::fadeEnd * picture.height() &&
                         y < RisingLines::fadeStart * picture.height())
                    below = std::max(below, level);
            }
        }
    }
    EXPECT_LE(top, 8);
    EXPECT_GT(below, 150);
}

TEST_F(RisingLinesView, FadesOutAtTheBottomAndShowsNothingWithoutProse)
{
    QStringList many;
    for (int i = 0; i < 12; ++i)
        many << QStringLiteral("呼吸匀长，心也就静了，慢慢来。");
    RisingLines lines(queue_, many);
    lines.resize(300, 156);
    lines.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lines));
    queue_.advance(3.3); // rows now cover the whole window
    const QImage picture = lines.grab().toImage();
    const QRgb background = picture.pixel(0, 0);
    // The strongest difference from the background along one pixel row, 0 to 255.
    const auto ink = [&](int y) {
        int level = 0;
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            level = std::max({level, std::abs(qRed(pixel) - qRed(background)),
                              std::abs(qGreen(pixel) - qGreen(background)),
                              std::abs(qBlue(pixel) - qBlue(background))});
        }
        return level;
    };
    int inkedRows = 0;
    int strongest = 0;
    for (int y = 0; y < 130; ++y) {
        inkedRows += ink(y) > 0 ? 1 : 0;
        strongest = std::max(strongest, ink(y));
    }
    EXPECT_GT(inkedRows, 40);
    EXPECT_GT(strongest, 150);
    // The fade reaches nothing at the lower edge: its last pixel row keeps about 2 %.
    EXPECT_LE(ink(picture.height() - 1), 8);

    RisingLines empty(queue_, {});
    empty.resize(300, 156);
    empty.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&empty));
    const QImage blank = empty.grab().toImage();
    for (int y = 0; y < blank.height(); ++y) {
        for (int x = 0; x < blank.width(); ++x)
            ASSERT_EQ(blank.pixel(x, y), blank.pixel(0, 0));
    }
}
