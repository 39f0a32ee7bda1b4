// What tells a user how far a breath has come: the cycle in the panel's footer, the
// seconds a long hold has left under the word, and the finished screen's sentence, each
// followed through whole breaths on the virtual clock.
#include "app/core/BreathRhythm.h"
#include "app/model/BreathModel.h"
#include "app/panel/BreathView.h"
#include "app/sphere/BreathSphereView.h"
#include "app/sphere/HoldCount.h"
#include "app/sphere/PhaseSphere.h"
#include "app/sphere/PhaseWord.h"
#include "platform/Appearance.h"
#include "support/BreathViewFixture.h"

#include <QLabel>
#include <map>

namespace {

using Step = BreathModel::Step;

// What the panel shows at one moment.
struct Shown {
    Step step;
    QString footer;
    QString count;
    bool operator==(const Shown &) const = default;
};

} // namespace

class BreathProgressTest : public BreathViewFixture {
protected:
    QString footer() const { return view_->findChild<QLabel *>("progress")->text(); }
    BreathSphereView &sphere() const { return *view_->findChild<BreathSphereView *>(); }
    QString sentence() const
    {
        for (const QLabel *label : view_->findChildren<QLabel *>())
            if (label->isVisibleTo(view_.get()) && label->text().endsWith(u'.'))
                return label->text();
        for (const QLabel *label : view_->findChildren<QLabel *>())
            if (label->isVisibleTo(view_.get()) && label->text().endsWith(u'。'))
                return label->text();
        return {};
    }
    Shown shown() const { return {model_->breath().step(), footer(), sphere().countdownText()}; }

    // Runs a whole breath in steps of a tenth of a second, and answers every distinct
    // screen it showed, in order, with the finished screen's sentence.
    std::pair<std::vector<Shown>, QString> runBreath()
    {
        std::vector<Shown> seen;
        QString finished;
        model_->breath().start();
        queue_.runDue();
        settle();
        while (model_->breath().step() != Step::idle) {
            const Shown now = shown();
            if (seen.empty() || !(seen.back() == now))
                seen.push_back(now);
            if (model_->breath().step() == Step::done && finished.isEmpty())
                finished = sentence();
            queue_.advance(0.1);
            settle();
        }
        return {seen, finished};
    }
};

// The footer counts the cycles; a hold of 8 s or more counts its seconds down, once a
// second, and a shorter one does not; the finished screen says what the breath took.
TEST_F(BreathProgressTest, AWholeBreathShowsWhereItIs)
{
    struct Case {
        const char *name;
        BreathRhythm rhythm;
        RhythmTimes custom;
        int minutes;
        LanguageChoice language;
        int cycles;
        std::vector<QString> holdCounts; // in the first cycle's holds, in order
        const char *finished;
    };
    const auto downFrom = [](int from) {
        std::vector<QString> counts;
        for (int second = from; second >= 1; --second)
            counts.push_back(QString::number(second));
        return counts;
    };
    std::vector<QString> twoHolds = downFrom(20);
    for (const QString &count : downFrom(20))
        twoHolds.push_back(count);
    const Case cases[] = {
        {"calm", BreathRhythm::calm, {}, 1, LanguageChoice::en, 6, {}, "That minute is done."},
        {"calm zh", BreathRhythm::calm, {}, 1, LanguageChoice::zh, 6, {}, "这一分钟到了。"},
        {"calm, three minutes",
         BreathRhythm::calm,
         {},
         3,
         LanguageChoice::en,
         18,
         {},
         "Those three minutes are done."},
        {"4·7·8: a 7 s hold counts nothing",
         BreathRhythm::fourSevenEight,
         {},
         1,
         LanguageChoice::en,
         3,
         {},
         "That breath took 57 s."},
        {"holds of 20 s",
         BreathRhythm::custom,
         {20, 20, 20, 20},
         1,
         LanguageChoice::en,
         1,
         twoHolds,
         "That breath took 1 min 20 s."},
        {"holds of 20 s, zh",
         BreathRhythm::custom,
         {20, 20, 20, 20},
         1,
         LanguageChoice::zh,
         1,
         twoHolds,
         "这次呼吸用了 1 分 20 秒。"},
        {"a hold of exactly 8 s",
         BreathRhythm::custom,
         {4, 8, 6, 7.5},
         1,
         LanguageChoice::en,
         2,
         downFrom(8),
         "That breath took 51 s."},
        {"a hold of 8.5 s starts at 9",
         BreathRhythm::custom,
         {4, 0, 4, 8.5},
         1,
         LanguageChoice::en,
         3,
         downFrom(9),
         "That breath took 49.5 s."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model_->settings().setLanguageChoice(c.language);
        model_->settings().setRhythmCustom(c.custom);
        model_->settings().setRhythm(c.rhythm);
        model_->settings().setMinutes(c.minutes);
        const auto [seen, finished] = runBreath();

        // Each cycle in the footer, in turn, and never outside a breath.
        std::vector<QString> footers;
        for (const Shown &s : seen)
            if (footers.empty() || footers.back() != s.footer)
                footers.push_back(s.footer);
        std::vector<QString> expected;
        for (int cycle = 1; cycle <= c.cycles; ++cycle)
            expected.push_back(BreathLength::progress(cycle, c.cycles, model_->chinese()));
        expected.push_back(QString()); // the finished screen
        EXPECT_EQ(footers, expected);
        EXPECT_EQ(expected.front(), c.language == LanguageChoice::zh
                                        ? QStringLiteral("第 1 / %1 轮").arg(c.cycles)
                                        : QStringLiteral("1 of %1").arg(c.cycles));

        // The counts of the first cycle's holds, each shown once for a second's span, and
        // none outside a hold.
        std::vector<QString> counts;
        std::map<QString, int> steps;
        for (const Shown &s : seen) {
            if (!s.count.isEmpty()) {
                EXPECT_TRUE(s.step == Step::holdFull || s.step == Step::holdEmpty);
                if (s.footer == BreathLength::progress(1, c.cycles, model_->chinese()))
                    counts.push_back(s.count);
            }
        }
        EXPECT_EQ(counts, c.holdCounts);
        EXPECT_EQ(finished, c.finished);
    }
}

// The count changes on the second, not between: a tenth of a second apart within one
// second it is the same, across the boundary the next.
TEST_F(BreathProgressTest, TheCountChangesOnceASecond)
{
    const double ends = 1000;
    EXPECT_EQ(spherecount::text(ends - 20, ends), "20");
    EXPECT_EQ(spherecount::text(ends - 19.01, ends), "20");
    EXPECT_EQ(spherecount::text(ends - 19, ends), "19");
    EXPECT_EQ(spherecount::text(ends - 0.01, ends), "1");
    EXPECT_EQ(spherecount::text(ends, ends), "");
    EXPECT_EQ(holdCountdownEnd(Step::holdFull, 10, 8), 18);
    EXPECT_EQ(holdCountdownEnd(Step::holdEmpty, 10, 7.5), std::nullopt);
    EXPECT_EQ(holdCountdownEnd(Step::exhale, 10, 20), std::nullopt);
}

// The count is drawn in the cloud, below the word, in both themes: a frame with it differs
// from the same frame without it only in its box, which lies under the word's.
TEST_F(BreathProgressTest, TheCountIsDrawnBelowTheWord)
{
    for (const ThemeChoice theme : {ThemeChoice::light, ThemeChoice::dark}) {
        SCOPED_TRACE(theme.storedForm().toStdString());
        model_->settings().setTheme(theme);
        platform::setAppearance(view_.get(), theme.appearance(), desktop_);
        model_->breath().setPhaseBegan(queue_.now());
        model_->breath().setPhaseDuration(12);
        model_->breath().setStep(Step::holdFull);
        settle();
        BreathSphereView &view = sphere();
        ASSERT_EQ(view.countdownText(), "12");
        const QImage with = view.grab().toImage();
        view.setCountdown(std::nullopt);
        const QImage without = view.grab().toImage();
        ASSERT_EQ(with.size(), without.size());
        QRect changed;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
        ASSERT_FALSE(changed.isEmpty());
        const QSizeF size(view.size());
        EXPECT_TRUE(spherecount::bounds(size).toAlignedRect().contains(changed));
        EXPECT_GE(changed.top(),
                  sphereword::bounds(phaseWord(*model_).value(), size).center().y() + 9);
        // The count's ink stands apart from the cloud behind it.
        double strongest = 1;
        for (int y = changed.top(); y <= changed.bottom(); ++y)
            for (int x = changed.left(); x <= changed.right(); ++x)
                strongest =
                    std::max(strongest,
                             sphereword::contrast(sphereword::luminance(with.pixelColor(x, y)),
                                                  sphereword::luminance(without.pixelColor(x, y))));
        EXPECT_GE(strongest, 3.0);
    }
}
