/*
 * Tests the about page against a real model and update center, with the platform services supplied
 * by the test base. The tests build a page, find its child widgets by type or object name, and
 * check wording, geometry, reaction to model changes and the motion of the prose. Language and
 * version come from the fake desktop, which is set before the model is built, and time comes from
 * a queue the test advances by hand.
 */
#include "app/BreathModel.h"
#include "app/BreathViewAbout.h"
#include "app/BreathViewMark.h"
#include "app/RisingLines.h"
#include "app/RisingLinesText.h"
#include "app/UpdateCheck.h"
#include "app/UpdateCheckControls.h"
#include "support/TestPlatform.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

class AboutPageTest : public TestPlatform {
protected:
    // Everything the page says, in reading order.
    static QStringList texts(const AboutPage &page)
    {
        QStringList result;
        for (const char *name : {"name", "version", "tagline", "notice"})
            result << page.findChild<QLabel *>(QLatin1String(name))->text();
        // The button's caption goes last, so the tests can rely on front() being the name, at(1)
        // the version and back() the caption.
        result << page.findChild<QPushButton *>(QStringLiteral("check"))->text();
        return result;
    }

    static const RisingLines &prose(const AboutPage &page)
    {
        return *page.findChild<RisingLines *>();
    }

    // Lets the page's model observer run.
    static void settle() { QCoreApplication::processEvents(); }

    UpdateCenter updates_{UpdateLookup::Endpoint{}, https_, browser_, desktop_};
};

TEST_F(AboutPageTest, SpeaksTheLanguageOfTheRule)
{
    const QStringList english{"Nuvel", "Version 0.1.0", "Breathe for one minute.",
                              "Made by the Nuvel project", "Check for Updates"};
    const QStringList chinese{"澄息", "版本 0.1.0", "跟着呼吸一分钟。", "Made by the Nuvel project",
                              "检查更新"};
    // The first preferred language decides under the system choice, an empty list falls back to
    // English, and an explicit choice wins over the desktop's list.
    const struct {
        QStringList preferred;
        LanguageChoice choice;
        bool chinese;
    } cases[] = {
        {{"zh-Hans-CN", "en-US"}, LanguageChoice::system, true},
        {{"en-US", "zh-Hans-CN"}, LanguageChoice::system, false},
        {{}, LanguageChoice::system, false},
        {{"en-US"}, LanguageChoice::zh, true},
        {{"zh-CN"}, LanguageChoice::en, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.preferred.join(',').toStdString() + " / " + std::to_string(c.choice));
        desktop_.languages = c.preferred;
        desktop_.version.reset(); // no short version text: the fallback shows
        // Built anew in each round, after the desktop's values are in place, so no language or
        // version carries over from the previous case.
        BreathModel model(shortcut_, modelServices());
        model.setLanguageChoice(c.choice);
        const AboutPage page(model, updates_);
        EXPECT_EQ(texts(page), c.chinese ? chinese : english);
        EXPECT_EQ(prose(page).paragraphs(), AboutPage::paragraphs(c.chinese));
        // The accessible name is the paragraphs joined with nothing between them.
        EXPECT_EQ(prose(page).accessibleName(), AboutPage::paragraphs(c.chinese).join(QString()));
    }

    desktop_.version = QStringLiteral("2.4.1");
    BreathModel model(shortcut_, modelServices());
    const AboutPage page(model, updates_);
    EXPECT_EQ(texts(page).at(1), "Version 2.4.1");
}

TEST_F(AboutPageTest, TheProseIsThreeParagraphsWithTheGivenWording)
{
    const QStringList zh = AboutPage::paragraphs(true);
    const QStringList en = AboutPage::paragraphs(false);
    // These stop the test before the indexing below could run past a shorter list.
    ASSERT_EQ(zh.size(), 3);
    ASSERT_EQ(en.size(), 3);
    EXPECT_EQ(zh[1], "这澄息呼得比吸得长，是把气慢慢放掉，不是较劲。不计数，也不评分。做完就好。");
    EXPECT_EQ(zh[2], "AI 把事情做快了，核对、选择和切换却堆回来，人越用越停不下来，注意力碎掉，"
                     "气也乱了。这澄息呼吸，是把气慢慢放回去。");
    EXPECT_EQ(en[1], "This exhale is longer than the inhale. It lets the breath out slowly. There "
                     "is no count and no score. When it is done, it is done.");
    EXPECT_EQ(en[2], "AI made the work faster. Checking, choosing, and switching piled back up, "
                     "and it got harder to stop. Attention came apart, and the breath with it. "
                     "This breath puts it back.");

    // The first paragraph: about 50 characters with book titles and a quotation that
    // holds a comma, and about 160 in English.
    EXPECT_NEAR(zh[0].size(), 50, 8);
    // The tolerance leaves room for small edits: 145 to 175 characters pass here, 42 to 58 for the
    // Chinese text.
    EXPECT_NEAR(en[0].size(), 160, 15);
    EXPECT_TRUE(zh[0].contains("《") && zh[0].contains("》"));
    const qsizetype open = zh[0].indexOf("「");
    const qsizetype close = zh[0].indexOf("」");
    // Both marks must be found, and in this order, for the slice below to have a valid start and
    // length.
    ASSERT_TRUE(open >= 0 && close > open);
    EXPECT_TRUE(zh[0].mid(open, close - open).contains("，"));
    // The quotation's comma does not split its row.
    for (const QString &row : RisingLinesText::rows(zh, 384))
        EXPECT_EQ(row.count("「"), row.count("」")) << row.toStdString();
}

TEST_F(AboutPageTest, StacksItsItemsWithTheirSpacing)
{
    BreathModel model(shortcut_, modelServices());
    AboutPage page(model, updates_);
    page.resize(440, 640);
    page.show();
    // Geometry is read once the window is really on screen, when the layout has been applied at
    // the requested size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    const auto box = [&](QWidget *widget) { return widget->geometry(); };
    const QRect mark = box(page.findChild<BreathMark *>());
    const QRect name = box(page.findChild<QLabel *>("name"));
    const QRect version = box(page.findChild<QLabel *>("version"));
    const QRect updates = box(page.findChild<UpdateControls *>());
    const QRect tagline = box(page.findChild<QLabel *>("tagline"));
    const QRect lines = box(page.findChild<RisingLines *>());
    const QRect notice = box(page.findChild<QLabel *>("notice"));

    // A 96-pixel square centred in 440 starts at 220 - 48 = 172.
    EXPECT_EQ(mark, QRect(440 / 2 - 48, 20, 96, 96));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 in these sums. The mark
    // covers rows 20 to 115, so the next free row is 116 and, after a gap of 10, the name starts
    // at 126.
    EXPECT_EQ(name.top(), mark.bottom() + 1 + 10);
    EXPECT_EQ(version.top(), name.bottom() + 1 + 4);
    EXPECT_EQ(updates.top(), version.bottom() + 1 + 10);
    EXPECT_EQ(tagline.top(), updates.bottom() + 1 + 6);
    EXPECT_EQ(lines.top(), tagline.bottom() + 1 + 18);
    // With 28 pixels of margin on both sides the prose is 384 wide, the same width the wording
    // test uses to break its rows.
    EXPECT_EQ(lines, QRect(28, lines.top(), 440 - 56, 156));
    // The space above the notice is a minimum, because the notice is pinned to the bottom edge: it
    // ends at 620 in a page 640 tall, and spare height collects above it.
    EXPECT_GE(notice.top(), lines.bottom() + 1 + 12 + 12);
    EXPECT_EQ(notice.bottom() + 1, 640 - 20);
    EXPECT_EQ(page.findChild<RisingLines *>()->layoutCount(), 1);
    // center() rounds down to whole pixels, so an item of even width centred on 220 reports 219:
    // left 172 and right 267 give 439 / 2. A tolerance of 1 accepts that.
    for (const QRect &item : {name, version, updates, tagline, notice})
        EXPECT_NEAR(item.center().x(), 440 / 2, 1);
}

TEST_F(AboutPageTest, FollowsTheModelsSkinAndLanguage)
{
    desktop_.languages = {"en-US"};
    BreathModel model(shortcut_, modelServices());
    AboutPage page(model, updates_);
    EXPECT_EQ(page.findChild<BreathMark *>()->skin(), BreathSkin::teal);

    model.setSkin(BreathSkin::amber);
    model.setLanguageChoice(LanguageChoice::zh);
    // The page hears of model changes through the event loop, so both changes are made first and
    // one pass delivers them. Without it the checks below would still see teal and English.
    settle();
    EXPECT_EQ(page.findChild<BreathMark *>()->skin(), BreathSkin::amber);
    EXPECT_EQ(texts(page).front(), "澄息");
    EXPECT_EQ(texts(page).back(), "检查更新");
    EXPECT_EQ(prose(page).paragraphs(), AboutPage::paragraphs(true));
}

TEST_F(AboutPageTest, AFreshPageStartsItsProseFromTheTop)
{
    BreathModel model(shortcut_, modelServices());
    auto first = std::make_unique<AboutPage>(model, updates_);
    first->resize(440, 640);
    first->show();
    // Moves the first page's prose off its starting offset, so that a second page at 0 shows a
    // real restart.
    queue_.advance(7.5);
    EXPECT_NE(prose(*first).motion().shownOffset(queue_.now(), prose(*first).period()), 0);

    // The first page is destroyed before the second is built; the model and the clock carry on, so
    // any leftover motion would have to come from them.
    first.reset();
    AboutPage second(model, updates_);
    second.resize(440, 640);
    second.show();
    // The clock is not rewound: the second page's motion must start at the present time, not at
    // zero or at the first page's start.
    EXPECT_EQ(prose(second).motion().started(), queue_.now());
    EXPECT_EQ(prose(second).motion().shownOffset(queue_.now(), prose(second).period()), 0);
    queue_.advance(1);
    // One step of the clock moves the prose by -10, which shows that the second page runs as well
    // as starting from 0. The tolerance covers floating-point rounding.
    EXPECT_NEAR(prose(second).motion().shownOffset(queue_.now(), prose(second).period()), -10,
                1e-6);
}
