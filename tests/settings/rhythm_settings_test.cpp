// The rhythm and the length: their rows in the settings form, what they store and how
// stored values are read, in both languages.
#include "app/core/ReminderInterval.h"
#include "app/model/BreathModel.h"
#include "app/settings/RhythmRows.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/SettingsView.h"
#include "app/update/UpdateCenter.h"
#include "support/LaunchEnvironment.h"
#include "support/TestPlatform.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProcess>
#include <QVBoxLayout>
#include <cmath>

namespace {

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

class RhythmSettingsTest : public TestPlatform {
protected:
    // The settings window's About page shows the update state; nothing is asked here.
    UpdateCenter updates_{UpdateLookup::Endpoint{}, https_, browser_, desktop_};
};

TEST_F(RhythmSettingsTest, TheDefaultsWriteNothing)
{
    {
        BreathModel model(shortcut_, modelServices());
        EXPECT_EQ(model.settings().rhythm(), BreathRhythm::calm);
        EXPECT_EQ(model.settings().rhythmCustom(), (RhythmTimes{4, 0, 6, 0}));
        EXPECT_EQ(model.settings().minutes(), 1);
        SettingsView view(model, updates_, keyMonitors_);
        view.show();
        settle();
        RhythmRows *rows = view.form()->rhythmRows();
        emit rows->rhythmPicker()->activated(0);
        emit rows->lengthPicker()->activated(0);
        model.settings().setRhythmCustom({4, 0, 6, 0});
        model.breath().start();
        queue_.advance(70);
    }
    EXPECT_EQ(settingsFileText(), "");
}

TEST_F(RhythmSettingsTest, EachChoiceIsStoredAndTheDefaultRemovesItsKey)
{
    BreathModel model(shortcut_, modelServices());
    const std::pair<BreathRhythm, const char *> rhythms[] = {{BreathRhythm::box, "box"},
                                                             {BreathRhythm::fourSevenEight, "478"},
                                                             {BreathRhythm::coherent, "coherent"},
                                                             {BreathRhythm::custom, "custom"}};
    for (const auto &[rhythm, text] : rhythms) {
        model.settings().setRhythm(rhythm);
        EXPECT_TRUE(settingsFileText().contains(QStringLiteral("nuvel.rhythm=") + text))
            << settingsFileText().toStdString();
    }
    model.settings().setRhythmCustom({4, 2, 6, 0});
    model.settings().setRhythmCustom({5.5, 0, 5.5, 1});
    EXPECT_TRUE(settingsFileText().contains("nuvel.rhythmCustom=\"5.5,0,5.5,1\""))
        << settingsFileText().toStdString();
    for (const int minutes : {3, 5, 10}) {
        model.settings().setMinutes(minutes);
        EXPECT_TRUE(settingsFileText().contains(QStringLiteral("nuvel.minutes=%1").arg(minutes)));
    }
    // A length that is not offered is no choice at all.
    model.settings().setMinutes(7);
    EXPECT_EQ(model.settings().minutes(), 10);

    model.settings().setRhythm(BreathRhythm::calm);
    model.settings().setRhythmCustom({4, 0, 6, 0});
    model.settings().setMinutes(1);
    EXPECT_FALSE(settingsFileText().contains("rhythm")) << settingsFileText().toStdString();
    EXPECT_FALSE(settingsFileText().contains("minutes")) << settingsFileText().toStdString();
}

TEST_F(RhythmSettingsTest, StoredChoicesSurviveARestart)
{
    writeSettingsFile("[General]\nnuvel.rhythm=478\nnuvel.rhythmCustom=\"3,1.5,7,0\"\n"
                      "nuvel.minutes=5\n");
    QProcess probe;
    probe.setProcessEnvironment(launchEnvironment(dir_.filePath("config"), "en_US.UTF-8"));
    probe.start(NUVEL_TEST_PROGRAMS_DIR "/model_probe", {});
    ASSERT_TRUE(probe.waitForFinished(20000));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_TRUE(out.contains("rhythm=478\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("rhythmCustom=3,1.5,7,0\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("minutes=5\n")) << out.toStdString();
}

TEST_F(RhythmSettingsTest, UnknownOrMalformedStoredValuesReadAsDefaultsAndStayInTheFile)
{
    const char *const lines[] = {
        // Not one of the rhythms' names exactly.
        "nuvel.rhythm=Box", "nuvel.rhythm=\" box\"", "nuvel.rhythm=4-7-8", "nuvel.rhythm=",
        // Not four plain numbers.
        "nuvel.rhythmCustom=\"4,2,6\"", "nuvel.rhythmCustom=\"4,2,6,0,0\"",
        "nuvel.rhythmCustom=\"4, 2,6,0\"", "nuvel.rhythmCustom=\"a,b,c,d\"",
        "nuvel.rhythmCustom=\"4,,6,0\"", "nuvel.rhythmCustom=\"4e0,0,6,0\"",
        // An unquoted list is not one text.
        "nuvel.rhythmCustom=4,2,6,0",
        // Out of bounds or off the half-second grid.
        "nuvel.rhythmCustom=\"0.5,0,6,0\"", "nuvel.rhythmCustom=\"4,0,0,0\"",
        "nuvel.rhythmCustom=\"4,-1,6,0\"", "nuvel.rhythmCustom=\"4,0,20.5,0\"",
        "nuvel.rhythmCustom=\"4,2.25,6,0\"",
        // Not an offered length.
        "nuvel.minutes=2", "nuvel.minutes=0", "nuvel.minutes=-5", "nuvel.minutes=ten",
        "nuvel.minutes=3.0", "nuvel.minutes=99999999999999999999"};
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        const QByteArray contents = QByteArray("[General]\n") + line + "\n";
        writeSettingsFile(contents);
        reopenSettings();
        BreathModel model(shortcut_, modelServices());
        EXPECT_EQ(model.settings().rhythm(), BreathRhythm::calm);
        EXPECT_EQ(model.settings().rhythmCustom(), RhythmTimes{});
        EXPECT_EQ(model.settings().minutes(), 1);
        EXPECT_EQ(settingsFileText().toUtf8(), contents);
    }
    // The bounds themselves are fine.
    writeSettingsFile("[General]\nnuvel.rhythmCustom=\"1,0,20,20\"\n");
    reopenSettings();
    EXPECT_EQ(BreathModel(shortcut_, modelServices()).settings().rhythmCustom(),
              (RhythmTimes{1, 0, 20, 20}));
}

TEST_F(RhythmSettingsTest, StoredMinutesReadAsNumbers)
{
    const auto read = [this](const QByteArray &lines) {
        writeSettingsFile("[General]\n" + lines + "\n");
        reopenSettings();
        const BreathModel model(shortcut_, modelServices());
        return std::pair(model.settings().minutes(), model.settings().remindMinutes());
    };
    for (const int minutes : BreathLength::all())
        EXPECT_EQ(read("nuvel.minutes=" + QByteArray::number(minutes)).first, minutes);
    for (const int minutes : ReminderInterval::all())
        EXPECT_EQ(read("nuvel.remindMinutes=" + QByteArray::number(minutes)).second, minutes);
    // Another spelling of an offered number is that number; one beyond 32 bits does not
    // wrap onto one (2^32 + 3, 2^32 + 60).
    EXPECT_EQ(read("nuvel.minutes=05\nnuvel.remindMinutes=+90"), std::pair(5, 90));
    EXPECT_EQ(read("nuvel.minutes=4294967299\nnuvel.remindMinutes=4294967356"), std::pair(1, 0));
}

TEST_F(RhythmSettingsTest, CustomLengthsAreBroughtWithinTheirBoundsInHalfSeconds)
{
    BreathModel model(shortcut_, modelServices());
    struct Case {
        RhythmTimes asked;
        RhythmTimes taken;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {{0.5, -1, 25, 2.3}, {1, 0, 20, 2.5}}, {{1, 0, 1, 0}, {1, 0, 1, 0}},
        {{20, 20, 20, 20}, {20, 20, 20, 20}},  {{4.24, 4.26, 0, 20.01}, {4, 4.5, 1, 20}},
        {{nan, nan, nan, nan}, {1, 0, 1, 0}},
    };
    for (const Case &c : cases) {
        model.settings().setRhythmCustom(c.asked);
        EXPECT_EQ(model.settings().rhythmCustom(), c.taken);
        EXPECT_TRUE(model.settings().rhythmCustom().isValid());
    }
}

TEST_F(RhythmSettingsTest, TheRowsInBothLanguages)
{
    BreathModel model(shortcut_, modelServices());
    SettingsView view(model, updates_, keyMonitors_);
    view.show();
    settle();
    RhythmRows *rows = view.form()->rhythmRows();
    EXPECT_EQ(
        rows->texts(),
        (QStringList{
            "Rhythm",       "Calm 4·6", "Box 4·4·4·4",       "4·7·8",      "Coherent 5.5·5.5",
            "Custom…",      "Inhale",   "Hold after inhale", "Exhale",     "Hold after exhale",
            "Length",       "1 minute", "3 minutes",         "5 minutes",  "10 minutes",
            "Remind me",    "Off",      "Every 30 minutes",  "Every hour", "Every 90 minutes",
            "Every 2 hours"}));
    EXPECT_EQ(rows->customField(1)->accessibleName(), "Hold after inhale");
    EXPECT_EQ(rows->customField(3)->accessibleName(), "Hold after exhale");
    EXPECT_EQ(rows->rhythmPicker()->accessibleName(), "Rhythm");
    model.settings().setLanguageChoice(LanguageChoice::zh);
    settle();
    EXPECT_EQ(rows->texts(),
              (QStringList{"呼吸节奏", "平静 4·6", "箱式 4·4·4·4", "4·7·8",  "共振 5.5·5.5",
                           "自定义…",  "吸气",     "吸气后屏息",   "呼气",   "呼气后屏息",
                           "时长",     "1 分钟",   "3 分钟",       "5 分钟", "10 分钟",
                           "提醒我",   "关闭",     "每 30 分钟",   "每小时", "每 90 分钟",
                           "每 2 小时"}));
    EXPECT_EQ(rows->customField(1)->accessibleName(), "吸气后屏息");
    EXPECT_EQ(rows->customField(3)->accessibleName(), "呼气后屏息");
    EXPECT_EQ(rows->lengthPicker()->accessibleName(), "时长");
}

TEST_F(RhythmSettingsTest, ChoosingCustomRevealsItsFourLengths)
{
    BreathModel model(shortcut_, modelServices());
    SettingsView view(model, updates_, keyMonitors_);
    view.show();
    settle();
    RhythmRows *rows = view.form()->rhythmRows();
    EXPECT_FALSE(rows->customFields()->isVisible());
    for (size_t i = 0; i < BreathRhythm::all().size(); ++i) {
        emit rows->rhythmPicker()->activated(int(i));
        settle();
        EXPECT_EQ(model.settings().rhythm(), BreathRhythm::all()[i]);
        EXPECT_EQ(rows->customFields()->isVisible(),
                  model.settings().rhythm() == BreathRhythm::custom);
    }
    EXPECT_EQ(rows->rhythmPicker()->currentText(), "Custom…");

    // Bounds and steps as the model takes them: the inhale and exhale from 1 s, the holds
    // from 0 s, all to 20 s in half seconds.
    for (size_t i = 0; i < 4; ++i) {
        QDoubleSpinBox *field = rows->customField(i);
        EXPECT_EQ(field->minimum(), i % 2 ? 0.0 : 1.0);
        EXPECT_EQ(field->maximum(), 20.0);
        EXPECT_EQ(field->singleStep(), 0.5);
    }
    const double shown[] = {4, 0, 6, 0};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(rows->customField(i)->value(), shown[i]);

    rows->customField(1)->stepBy(3);
    EXPECT_EQ(model.settings().rhythmCustom(), (RhythmTimes{4, 1.5, 6, 0}));
    // A length between two half seconds is taken as the nearer one, and shown so.
    rows->customField(2)->setValue(7.3);
    EXPECT_EQ(model.settings().rhythmCustom(), (RhythmTimes{4, 1.5, 7.5, 0}));
    EXPECT_EQ(rows->customField(2)->value(), 7.5);
    EXPECT_TRUE(settingsFileText().contains("nuvel.rhythmCustom=\"4,1.5,7.5,0\""));
    EXPECT_EQ(model.settings().rhythmTimes(), (RhythmTimes{4, 1.5, 7.5, 0}));

    emit rows->lengthPicker()->activated(3);
    EXPECT_EQ(model.settings().minutes(), 10);
    model.settings().setMinutes(3);
    settle();
    EXPECT_EQ(rows->lengthPicker()->currentText(), "3 minutes");
}

// The settings window keeps its fixed size: with the custom lengths showing, every row
// of the form still lies inside it, in both languages.
TEST_F(RhythmSettingsTest, TheFormStillFitsItsWindow)
{
    BreathModel model(shortcut_, modelServices());
    model.settings().setRhythm(BreathRhythm::custom);
    SettingsView view(model, updates_, keyMonitors_);
    view.show();
    for (const LanguageChoice language : {LanguageChoice::en, LanguageChoice::zh}) {
        model.settings().setLanguageChoice(language);
        settle();
        SettingsForm *form = view.form();
        ASSERT_TRUE(form->rhythmRows()->customFields()->isVisible());
        for (const QWidget *widget : form->findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(form))
                continue;
            const QRect box(widget->mapTo(form, QPoint(0, 0)), widget->size());
            EXPECT_TRUE(form->rect().contains(box))
                << widget->metaObject()->className() << " at " << box.y() << "+" << box.height()
                << " in " << form->height();
        }
    }
}

// Under the custom fields: how long one cycle is and how many fit the chosen length, or
// that one cycle is longer; it follows the fields and the length as they change.
TEST_F(RhythmSettingsTest, TheCustomRowsSayHowManyCyclesFit)
{
    BreathModel model(shortcut_, modelServices());
    model.settings().setRhythm(BreathRhythm::custom);
    SettingsView view(model, updates_, keyMonitors_);
    view.show();
    settle();
    RhythmRows *rows = view.form()->rhythmRows();
    struct Case {
        RhythmTimes times;
        int minutes;
        LanguageChoice language;
        const char *text;
    };
    const Case cases[] = {
        {{4, 0, 6, 0}, 1, LanguageChoice::en, "One cycle takes 10 s: 6 cycles fit in one minute."},
        {{4, 2, 6, 1.5},
         1,
         LanguageChoice::en,
         "One cycle takes 13.5 s: 4 cycles fit in one minute, 54 s in all."},
        {{20, 20, 20, 0},
         1,
         LanguageChoice::en,
         "One cycle takes 1 min: 1 cycle fits in one minute."},
        {{20, 20, 20, 20},
         1,
         LanguageChoice::en,
         "One cycle takes 1 min 20 s, longer than one minute: a breath runs that one cycle."},
        {{20, 20, 20, 20},
         3,
         LanguageChoice::en,
         "One cycle takes 1 min 20 s: 2 cycles fit in three minutes, 2 min 40 s in all."},
        {{4, 0, 6, 0}, 1, LanguageChoice::zh, "一轮 10 秒，一分钟做 6 轮。"},
        {{4, 2, 6, 1.5}, 5, LanguageChoice::zh, "一轮 13.5 秒，五分钟做 22 轮，共 4 分 57 秒。"},
        {{20, 20, 20, 20},
         1,
         LanguageChoice::zh,
         "一轮 1 分 20 秒，比一分钟还长：一次呼吸只做这一轮。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        model.settings().setLanguageChoice(c.language);
        model.settings().setMinutes(c.minutes);
        const std::array<double, 4> values = {c.times.inhale, c.times.holdFull, c.times.exhale,
                                              c.times.holdEmpty};
        // As the user types them, field by field.
        for (size_t i = 0; i < values.size(); ++i)
            rows->customField(i)->setValue(values[i]);
        settle();
        EXPECT_EQ(model.settings().rhythmCustom(), c.times);
        EXPECT_EQ(rows->customFit()->text(), c.text);
        EXPECT_TRUE(rows->customFit()->isVisible());
    }
    // The same sentence from the length picker.
    model.settings().setLanguageChoice(LanguageChoice::en);
    emit rows->lengthPicker()->activated(1);
    settle();
    EXPECT_EQ(rows->customFit()->text(),
              "One cycle takes 1 min 20 s: 2 cycles fit in three minutes, 2 min 40 s in all.");
}

// The settings window grows to its form rather than squeeze it: with the custom rhythm's
// rows showing, in either language and at a larger font, every field and the sentence
// under them get the height they ask for.
TEST_F(RhythmSettingsTest, TheCustomRowsAreNeverSqueezed)
{
    for (const auto language : {LanguageChoice::en, LanguageChoice::zh}) {
        BreathModel model(shortcut_, modelServices());
        model.settings().setLanguageChoice(language);
        model.settings().setRhythm(BreathRhythm::custom);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        auto *view = new SettingsView(model, updates_, keyMonitors_, &window);
        layout->addWidget(view);
        window.show();
        for (int turn = 0; turn < 8; ++turn)
            settle();
        SCOPED_TRACE(int(language));
        EXPECT_GE(window.height(), 640);
        EXPECT_EQ(window.width(), 440);
        RhythmRows *rows = view->form()->rhythmRows();
        for (size_t i = 0; i < 4; ++i)
            EXPECT_GE(rows->customField(i)->height(), rows->customField(i)->sizeHint().height());
        const QLabel *fit = rows->customFit();
        EXPECT_GE(fit->height(), fit->heightForWidth(fit->width()));
    }
}
