#include "app/settings/RhythmRows.h"

#include "app/core/BreathRhythm.h"
#include "app/core/ReminderInterval.h"
#include "app/model/BreathModel.h"
#include "app/settings/ChoiceOptions.h"
#include "app/settings/SettingsGroup.h"
#include "platform/qt/TextStyles.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using platform::Foreground;
using platform::TextStyle;

namespace {

// What each custom field holds, as its label says and a screen reader speaks it; each
// hold says which one it is.
struct Field {
    const char *zh;
    const char *en;
    double shortest;
};

constexpr std::array<Field, 4> fieldTexts = {{
    {"吸气", "Inhale", RhythmTimes::shortestMove},
    {"吸气后屏息", "Hold after inhale", RhythmTimes::shortestHold},
    {"呼气", "Exhale", RhythmTimes::shortestMove},
    {"呼气后屏息", "Hold after exhale", RhythmTimes::shortestHold},
}};

std::array<double, 4> lengths(const RhythmTimes &times)
{
    return {times.inhale, times.holdFull, times.exhale, times.holdEmpty};
}

} // namespace

RhythmRows::RhythmRows(BreathModel &model, QWidget *parent)
    : QWidget(parent)
    , model_(model)
    , rhythmLabel_(new QLabel(this))
    , rhythm_(new QComboBox(this))
    , custom_(new QWidget(this))
    , fit_(new QLabel(custom_))
    , lengthLabel_(new QLabel(this))
    , length_(new QComboBox(this))
    , remindLabel_(new QLabel(this))
    , remind_(new QComboBox(this))
{
    auto *grid = new QGridLayout(custom_);
    grid->setContentsMargins(0, 2, 0, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    for (size_t i = 0; i < fields_.size(); ++i) {
        auto *label = new QLabel(custom_);
        platform::style(label, TextStyle::caption, Foreground::secondary);
        auto *field = new QDoubleSpinBox(custom_);
        field->setDecimals(1);
        field->setSingleStep(RhythmTimes::step);
        field->setRange(fieldTexts[i].shortest, RhythmTimes::longest);
        // Taken when the user is done with the field, not at every key typed.
        field->setKeyboardTracking(false);
        label->setBuddy(field);
        grid->addWidget(label, 0, int(i));
        grid->addWidget(field, 1, int(i));
        connect(field, &QDoubleSpinBox::valueChanged, this, [this] { customEdited(); });
        fieldLabels_[i] = label;
        fields_[i] = field;
    }
    fit_->setObjectName(QStringLiteral("fit"));
    fit_->setWordWrap(true);
    fit_->setTextFormat(Qt::PlainText);
    platform::style(fit_, TextStyle::caption, Foreground::secondary);
    grid->addWidget(fit_, 2, 0, 1, int(fields_.size()));
    refresh();

    auto *group = new SettingsGroup(this);
    group->addRow(rhythmLabel_, rhythm_);
    group->addWideRow(custom_);
    group->addRow(lengthLabel_, length_);
    group->addRow(remindLabel_, remind_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);

    connect(rhythm_, &QComboBox::activated, this,
            [this](int index) { model_.settings().setRhythm(BreathRhythm::all()[size_t(index)]); });
    connect(length_, &QComboBox::activated, this, [this](int index) {
        model_.settings().setMinutes(BreathLength::all()[size_t(index)]);
    });
    connect(remind_, &QComboBox::activated, this, [this](int index) {
        model_.settings().setRemindMinutes(ReminderInterval::all()[size_t(index)]);
    });
}

void RhythmRows::customEdited()
{
    model_.settings().setRhythmCustom(
        {fields_[0]->value(), fields_[1]->value(), fields_[2]->value(), fields_[3]->value()});
    // The field shows what was taken: a length between two half seconds is rounded.
    refresh();
}

void RhythmRows::refresh()
{
    const bool chinese = model_.chinese();
    const auto s = [this](const char *zh, const char *en) {
        return model_.s(QString::fromUtf8(zh), QString::fromUtf8(en));
    };
    rhythmLabel_->setText(s("呼吸节奏", "Rhythm"));
    lengthLabel_->setText(s("时长", "Length"));
    rhythm_->setAccessibleName(rhythmLabel_->text());
    length_->setAccessibleName(lengthLabel_->text());
    remindLabel_->setText(s("提醒我", "Remind me"));
    remind_->setAccessibleName(remindLabel_->text());
    showOptions(rhythm_, model_.settings().rhythm(), chinese);
    showOptions(length_, BreathLength(model_.settings().minutes()), chinese);
    showOptions(remind_, ReminderInterval(model_.settings().remindMinutes()), chinese);
    const std::array<double, 4> custom = lengths(model_.settings().rhythmCustom());
    for (size_t i = 0; i < fields_.size(); ++i) {
        fieldLabels_[i]->setText(s(fieldTexts[i].zh, fieldTexts[i].en));
        fields_[i]->setAccessibleName(fieldLabels_[i]->text());
        fields_[i]->setSuffix(s(" 秒", " s"));
        const QSignalBlocker quiet(fields_[i]);
        fields_[i]->setValue(custom[i]);
    }
    fit_->setText(
        BreathLength::fit(model_.settings().rhythmCustom(), model_.settings().minutes(), chinese));
    custom_->setVisible(model_.settings().rhythm() == BreathRhythm::custom);
}

QStringList RhythmRows::texts() const
{
    QStringList all{rhythmLabel_->text()};
    for (int i = 0; i < rhythm_->count(); ++i)
        all << rhythm_->itemText(i);
    for (const QLabel *label : fieldLabels_)
        all << label->text();
    all << lengthLabel_->text();
    for (int i = 0; i < length_->count(); ++i)
        all << length_->itemText(i);
    all << remindLabel_->text();
    for (int i = 0; i < remind_->count(); ++i)
        all << remind_->itemText(i);
    return all;
}
