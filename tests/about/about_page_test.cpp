#include "app/about/AboutPage.h"
#include "app/about/RisingLines.h"
#include "app/about/RisingLinesText.h"
#include "app/model/BreathModel.h"
#include "app/settings/SettingsView.h"
#include "app/sphere/BreathMark.h"
#include "app/update/UpdateCenter.h"
#include "app/update/UpdateControls.h"
#include "support/TestPlatform.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The rows and columns of `area` where `image` differs from `background` by more than a
// faint fringe: the text's ink.
QRect inkIn(const QImage &image, const QRect &area, QRgb background)
{
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(background)),
                                    std::abs(qGreen(p) - qGreen(background)),
                                    std::abs(qBlue(p) - qBlue(background))});
            if (d > 24)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The label's text drawn as the label would, at its width but with room below for any
// number of lines: its ink, relative to the label's top left corner.
QRect unclippedInk(const QLabel &label, QRgb background)
{
    const QRect room = label.contentsRect();
    QImage image(label.width(), label.height() + 400, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(label.font());
    painter.setPen(label.palette().color(label.foregroundRole()));
    painter.drawText(QRect(room.left(), room.top(), room.width(), image.height() - room.top()),
                     int(label.alignment()) | Qt::TextWordWrap, label.text());
    painter.end();
    return inkIn(image, image.rect(), background);
}

// The body font at `scale` for the objects made in its scope.
class BodyFontScale {
public:
    explicit BodyFontScale(double scale)
    {
        QFont font = saved_;
        font.setPointSizeF(saved_.pointSizeF() * scale);
        QApplication::setFont(font);
    }
    ~BodyFontScale() { QApplication::setFont(saved_); }
    BodyFontScale(const BodyFontScale &) = delete;
    BodyFontScale &operator=(const BodyFontScale &) = delete;

private:
    const QFont saved_ = QApplication::font();
};

} // namespace

class AboutPageTest : public TestPlatform {
protected:
    // Everything the page says, in reading order.
    static QStringList texts(const AboutPage &page)
    {
        QStringList result;
        for (const char *name : {"name", "version", "tagline", "notice"})
            result << page.findChild<QLabel *>(QLatin1String(name))->text();
        result << page.findChild<QPushButton *>(QStringLiteral("check"))->text();
        return result;
    }

    static const RisingLines &prose(const AboutPage &page)
    {
        return *page.findChild<RisingLines *>();
    }

    // Lets the page's model observer run.
    static void settle() { QCoreApplication::processEvents(); }
    // Lets nested layouts pass a change up to the window and back down, one level a turn.
    static void settleLayouts()
    {
        for (int turn = 0; turn < 8; ++turn)
            QCoreApplication::processEvents();
    }

    UpdateCenter updates_{UpdateLookup::Endpoint{}, https_, browser_, desktop_};
};

TEST_F(AboutPageTest, SpeaksTheLanguageOfTheRule)
{
    const QStringList english{"Nuvel", "Version 0.1.0", "Breathe for one minute.",
                              "Made by the Nuvel project", "Check for Updates"};
    const QStringList chinese{"澄息", "版本 0.1.0", "跟着呼吸一分钟。", "Made by the Nuvel project",
                              "检查更新"};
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
        BreathModel model(shortcut_, modelServices());
        model.settings().setLanguageChoice(c.choice);
        const AboutPage page(model, updates_);
        EXPECT_EQ(texts(page), c.chinese ? chinese : english);
        EXPECT_EQ(prose(page).paragraphs(), AboutPage::paragraphs(c.chinese));
        EXPECT_EQ(prose(page).accessibleName(), AboutPage::paragraphs(c.chinese).join(QString()));
    }

    desktop_.version = QStringLiteral("2.4.1");
    BreathModel model(shortcut_, modelServices());
    const AboutPage page(model, updates_);
    EXPECT_EQ(texts(page).at(1), "Version 2.4.1");
}

// A build without the update check (NUVEL_UPDATE_CHECK=OFF) shows the version and offers
// no check: no button, no status line, and no request ever leaves, not even when asked.
TEST_F(AboutPageTest, ABuildWithoutTheCheckShowsTheVersionAlone)
{
    UpdateCenter updates{UpdateLookup::Endpoint{QUrl(QStringLiteral("https://example.org/v.json")),
                                                UpdateLookup::timeout, false},
                         https_, browser_, desktop_};
    desktop_.version = QStringLiteral("2.4.1");
    for (const LanguageChoice choice : {LanguageChoice::en, LanguageChoice::zh}) {
        BreathModel model(shortcut_, modelServices());
        model.settings().setLanguageChoice(choice);
        const AboutPage page(model, updates);
        EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("version"))->text(),
                  choice == LanguageChoice::en ? "Version 2.4.1" : "版本 2.4.1");
        EXPECT_EQ(page.findChild<UpdateControls *>(), nullptr);
        EXPECT_TRUE(page.findChildren<QPushButton *>().isEmpty());
    }
    updates.check(true);
    updates.check(false);
    EXPECT_EQ(updates.state(), UpdateState::idle());
    EXPECT_TRUE(https_.requests.empty());
}

TEST_F(AboutPageTest, TheProseIsThreeParagraphsWithTheGivenWording)
{
    const QStringList zh = AboutPage::paragraphs(true);
    const QStringList en = AboutPage::paragraphs(false);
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
    EXPECT_NEAR(en[0].size(), 160, 15);
    EXPECT_TRUE(zh[0].contains("《") && zh[0].contains("》"));
    const qsizetype open = zh[0].indexOf("「");
    const qsizetype close = zh[0].indexOf("」");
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    const auto box = [&](QWidget *widget) { return widget->geometry(); };
    const QRect mark = box(page.findChild<BreathMark *>());
    const QRect name = box(page.findChild<QLabel *>("name"));
    const QRect version = box(page.findChild<QLabel *>("version"));
    const QRect updates = box(page.findChild<UpdateControls *>());
    const QRect tagline = box(page.findChild<QLabel *>("tagline"));
    const QRect lines = box(page.findChild<RisingLines *>());
    const QRect notice = box(page.findChild<QLabel *>("notice"));

    EXPECT_EQ(mark, QRect(440 / 2 - 48, 20, 96, 96));
    EXPECT_EQ(name.top(), mark.bottom() + 1 + 10);
    EXPECT_EQ(version.top(), name.bottom() + 1 + 4);
    EXPECT_EQ(updates.top(), version.bottom() + 1 + 10);
    EXPECT_EQ(tagline.top(), updates.bottom() + 1 + 6);
    EXPECT_EQ(lines.top(), tagline.bottom() + 1 + 18);
    EXPECT_EQ(lines, QRect(28, lines.top(), 440 - 56, 156));
    EXPECT_GE(notice.top(), lines.bottom() + 1 + 12 + 12);
    EXPECT_EQ(notice.bottom() + 1, 640 - 20);
    EXPECT_EQ(page.findChild<RisingLines *>()->layoutCount(), 1);
    for (const QRect &item : {name, version, updates, tagline, notice})
        EXPECT_NEAR(item.center().x(), 440 / 2, 1);
}

// The status line's room is there before it has anything to say: a check that ends with
// a one-line note moves nothing below the update block, in either language.
TEST_F(AboutPageTest, TheStatusLineMovesNothingWhenItAppears)
{
    for (const auto language : {LanguageChoice::en, LanguageChoice::zh}) {
        BreathModel model(shortcut_, modelServices());
        model.settings().setLanguageChoice(language);
        AboutPage page(model, updates_);
        page.resize(440, 640);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        const auto tagline = [&] {
            settleLayouts();
            return page.findChild<QLabel *>("tagline")->geometry();
        };
        const QRect before = tagline();
        for (const UpdateState &state : {UpdateState::checking(), UpdateState::current(),
                                         UpdateState::failed(), UpdateState::idle()}) {
            updates_.setState(state);
            EXPECT_EQ(tagline(), before) << int(state.kind());
        }
        EXPECT_FALSE(page.findChild<QLabel *>("note")->isVisible());
    }
}

TEST_F(AboutPageTest, FollowsTheModelsSkinAndLanguage)
{
    desktop_.languages = {"en-US"};
    BreathModel model(shortcut_, modelServices());
    AboutPage page(model, updates_);
    EXPECT_EQ(page.findChild<BreathMark *>()->skin(), BreathSkin::teal);

    model.settings().setSkin(BreathSkin::amber);
    model.settings().setLanguageChoice(LanguageChoice::zh);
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
    queue_.advance(7.5);
    EXPECT_NE(prose(*first).motion().shownOffset(queue_.now(), prose(*first).period()), 0);

    first.reset();
    AboutPage second(model, updates_);
    second.resize(440, 640);
    second.show();
    EXPECT_EQ(prose(second).motion().started(), queue_.now());
    EXPECT_EQ(prose(second).motion().shownOffset(queue_.now(), prose(second).period()), 0);
    queue_.advance(1);
    EXPECT_NEAR(prose(second).motion().shownOffset(queue_.now(), prose(second).period()), -10,
                1e-6);
}

// The status line after a check, in the settings window as the application makes it, at
// every width the window takes: its text's ink lies inside the label, and the label draws
// all of it (as many lines as the text takes at that width), in each language and theme.
TEST_F(AboutPageTest, TheStatusLineShowsWholeAtEveryWidth)
{
    const QUrl address(QStringLiteral("https://nuvel.org/download"));
    const UpdateState states[] = {
        UpdateState::available(QStringLiteral("9.9"), address),
        UpdateState::current(),
        UpdateState::failed(),
        // The longest version a feed may send: two lines in a large font.
        UpdateState::available(QString(UpdateLookup::maxVersionLength, u'8'), address),
    };
    for (const double fontScale : {1.0, 1.6}) {
        const BodyFontScale font(fontScale);
        for (const auto language : {LanguageChoice::en, LanguageChoice::zh}) {
            for (const auto theme : {ThemeChoice::light, ThemeChoice::dark}) {
                BreathModel model(shortcut_, modelServices());
                model.settings().setLanguageChoice(language);
                model.settings().setTheme(theme);
                QWidget window;
                auto *layout = new QVBoxLayout(&window);
                layout->setContentsMargins(0, 0, 0, 0);
                layout->setSizeConstraint(QLayout::SetFixedSize);
                auto *view = new SettingsView(model, updates_, keyMonitors_, &window);
                layout->addWidget(view);
                view->setTab(SettingsView::SettingsTab::about);
                window.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
                const int widest =
                    std::min(window.maximumWidth(), window.screen()->availableSize().width());
                for (int width = window.minimumWidth(); width <= widest; width += 16) {
                    window.resize(width, window.height());
                    for (const UpdateState &state : states) {
                        updates_.setState(state);
                        settleLayouts();
                        const QLabel *note = view->aboutPage()->findChild<QLabel *>("note");
                        SCOPED_TRACE(QStringLiteral("%1 at %2 px, %3, theme %4, font ×%5")
                                         .arg(note->text())
                                         .arg(window.width())
                                         .arg(int(language))
                                         .arg(int(theme))
                                         .arg(fontScale)
                                         .toStdString());
                        ASSERT_TRUE(note->isVisible());
                        const QImage shot = window.grab().toImage();
                        const QRect box(note->mapTo(&window, QPoint(0, 0)), note->size());
                        // The page's ground beside the label's first row.
                        const QRgb ground = shot.pixel(box.left() + 1, box.top());

                        const QRect drawn = unclippedInk(*note, ground);
                        ASSERT_FALSE(drawn.isEmpty());
                        EXPECT_TRUE(note->rect().contains(drawn))
                            << "ink " << drawn.width() << "×" << drawn.height() << " at "
                            << drawn.y() << " in a label " << note->width() << "×"
                            << note->height();
                        const QRect shown = inkIn(shot, box, ground);
                        EXPECT_EQ(shown.size(), drawn.size());
                        // Every line's room, by the font's measure too.
                        const QRect room = note->contentsRect();
                        EXPECT_LE(QFontMetrics(note->font())
                                      .boundingRect(QRect(0, 0, room.width(), 10000),
                                                    Qt::AlignHCenter | Qt::TextWordWrap,
                                                    note->text())
                                      .height(),
                                  room.height());
                    }
                }
                updates_.setState(UpdateState::idle());
            }
        }
    }
}
