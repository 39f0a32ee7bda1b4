#include "app/settings/SettingsForm.h"

#include "app/core/NoSoundText.h"
#include "app/model/BreathModel.h"
#include "app/model/BreathModelObserver.h"
#include "app/settings/ChoiceOptions.h"
#include "app/settings/HotKeyRecorder.h"
#include "app/settings/RhythmRows.h"
#include "app/settings/SettingsGroup.h"
#include "app/settings/ShortcutRowContent.h"
#include "app/settings/SkinPicker.h"
#include "app/settings/ToggleSwitch.h"
#include "app/shortcut/BreathHotKey.h"
#include "platform/qt/TextStyles.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using platform::Foreground;
using platform::TextStyle;

namespace {

// Shown in place of the recorder where the session takes no global shortcuts: the
// command to bind in the desktop's own keyboard settings, ready to be copied.
QLabel *commandLabel(QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("nuvel --breathe"), parent);
    label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setCursor(Qt::IBeamCursor);
    return label;
}

} // namespace

SettingsForm::SettingsForm(BreathModel &model, platform::KeyMonitors &keys, QWidget *parent)
    : QWidget(parent)
    , model_(model)
    , languageLabel_(new QLabel(this))
    , language_(new QComboBox(this))
    , themeLabel_(new QLabel(this))
    , theme_(new QComboBox(this))
    , skinLabel_(new QLabel(this))
    , skins_(new SkinPicker(model, this))
    , shortcutLabel_(new QLabel(this))
    , shortcutControl_(new QWidget(this))
    , recorder_(new HotKeyRecorder(model, keys, shortcutControl_))
    , command_(commandLabel(shortcutControl_))
    , shortcutFooter_(settingsFooterLabel(this))
    , rhythm_(new RhythmRows(model, this))
    , soundLabel_(new QLabel(this))
    , sound_(new ToggleSwitch(this))
    , soundFooter_(settingsFooterLabel(this))
    , loginLabel_(new QLabel(this))
    , login_(new ToggleSwitch(this))
    , loginMessage_(new QLabel(this))
    , loginFooter_(settingsFooterLabel(this))
{
    auto *shortcutStack = new QHBoxLayout(shortcutControl_);
    shortcutStack->setContentsMargins(0, 0, 0, 0);
    shortcutStack->addWidget(recorder_);
    shortcutStack->addWidget(command_);
    loginMessage_->setWordWrap(true);
    platform::style(loginMessage_, TextStyle::caption, Foreground::secondary);
    // Fill the texts once so the rows take their accessible names from them.
    refresh();

    auto *choices = new SettingsGroup(this);
    choices->addRow(languageLabel_, language_);
    choices->addRow(themeLabel_, theme_);
    choices->addRow(skinLabel_, skins_);
    auto *shortcut = new SettingsGroup(this);
    shortcut->addRow(shortcutLabel_, shortcutControl_);
    auto *sound = new SettingsGroup(this);
    sound->addRow(soundLabel_, sound_);
    auto *login = new SettingsGroup(this);
    login->addRow(loginLabel_, login_);
    login->addWideRow(loginMessage_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);
    layout->addWidget(choices);
    layout->addSpacing(20);
    layout->addWidget(shortcut);
    layout->addWidget(shortcutFooter_);
    layout->addSpacing(20);
    layout->addWidget(rhythm_);
    layout->addSpacing(20);
    layout->addWidget(sound);
    layout->addWidget(soundFooter_);
    layout->addSpacing(20);
    layout->addWidget(login);
    layout->addWidget(loginFooter_);
    layout->addStretch();

    connect(language_, &QComboBox::activated, this, [this](int index) {
        model_.settings().setLanguageChoice(LanguageChoice::all()[size_t(index)]);
    });
    connect(theme_, &QComboBox::activated, this,
            [this](int index) { model_.settings().setTheme(ThemeChoice::all()[size_t(index)]); });
    // Toggled, not clicked: the accessibility Toggle action flips a switch without a click,
    // and must store what it shows.
    connect(sound_, &QAbstractButton::toggled, this,
            [this](bool on) { model_.settings().setSoundOn(on); });
    connect(login_, &QAbstractButton::toggled, this, [this](bool on) {
        model_.login().setLaunchAtLogin(on);
        // The switch shows what the login item is now, not what was asked.
        refresh();
    });
    new BreathModelObserver(model_, this, [this] { refresh(); });
}

void SettingsForm::refresh()
{
    const auto s = [this](const char *zh, const char *en) {
        return model_.s(QString::fromUtf8(zh), QString::fromUtf8(en));
    };
    languageLabel_->setText(s("语言", "Language"));
    showOptions(language_, model_.settings().languageChoice(), model_.chinese());
    themeLabel_->setText(s("主题", "Theme"));
    showOptions(theme_, model_.settings().theme(), model_.chinese());
    skinLabel_->setText(s("皮肤", "Skin"));
    skins_->refresh();
    rhythm_->refresh();
    shortcutLabel_->setText(s("快捷键", "Shortcut"));
    const ShortcutRowContent shortcutRow = shortcutRowContent(model_);
    recorder_->setVisible(shortcutRow.showsRecorder);
    command_->setVisible(!shortcutRow.showsRecorder);
    shortcutFooter_->setText(shortcutRow.footer);
    soundLabel_->setText(s("提示音", "Sound"));
    {
        // Showing the model's state is not a request to change it.
        const QSignalBlocker quietSound(sound_);
        const QSignalBlocker quietLogin(login_);
        sound_->setChecked(model_.settings().soundOn());
        login_->setChecked(model_.login().launchAtLoginOn());
    }
    // The switch stays usable where no tone can sound: the choice is kept for when one can.
    soundFooter_->setText(model_.settings().soundPlayable()
                              ? s("吸气和呼气交换时有一声很轻的提示。",
                                  "A very quiet tone marks the turn from inhale to exhale.")
                              : noSoundText(model_.settings()));
    loginLabel_->setText(s("登录时启动", "Open at login"));
    loginMessage_->setText(model_.login().launchAtLoginMessage().value_or(QString()));
    loginMessage_->setVisible(model_.login().launchAtLoginMessage().has_value());
    loginFooter_->setText(s("登录后在托盘里等着。", "It waits in the tray after you log in."));
    alignPickers();

    for (auto [label, control] : {std::pair<QLabel *, QWidget *>{languageLabel_, language_},
                                  {themeLabel_, theme_},
                                  {skinLabel_, skins_},
                                  {shortcutLabel_, recorder_},
                                  {soundLabel_, sound_},
                                  {loginLabel_, login_}})
        control->setAccessibleName(label->text());
    // Each row's help text describes its control; the Change button also says what the
    // shortcut is now.
    const QString current =
        model_.shortcut().hotKey().label(quint16(model_.shortcut().hotKeyCode()),
                                         model_.shortcut().hotKeyModifiers(), model_.chinese());
    recorder_->button()->setAccessibleDescription(s("当前快捷键：", "Current shortcut: ") +
                                                  current + s("。", ". ") +
                                                  shortcutFooter_->text());
    sound_->setAccessibleDescription(soundFooter_->text());
    QString loginHelp = loginFooter_->text();
    if (const auto message = model_.login().launchAtLoginMessage())
        loginHelp = *message + QLatin1Char(' ') + loginHelp;
    login_->setAccessibleDescription(loginHelp);
}

void SettingsForm::alignPickers()
{
    // One width for every pop-up of the form, the widest one's in this language, so that
    // the controls' column keeps a straight edge.
    const QList<QComboBox *> pickers = findChildren<QComboBox *>();
    int widest = 0;
    for (QComboBox *picker : pickers) {
        picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        widest = std::max(widest, picker->sizeHint().width());
    }
    for (QComboBox *picker : pickers)
        picker->setFixedWidth(widest);
}

void SettingsForm::showEvent(QShowEvent *event)
{
    // A portal may have refused or gone since the last refresh.
    refresh();
    QWidget::showEvent(event);
}

QStringList SettingsForm::texts() const
{
    QStringList all;
    for (const QLabel *label : {languageLabel_, themeLabel_, skinLabel_, shortcutLabel_})
        all << label->text();
    for (const QComboBox *picker : {language_, theme_})
        for (int i = 0; i < picker->count(); ++i)
            all << picker->itemText(i);
    for (const QLabel *label :
         {shortcutFooter_, soundLabel_, soundFooter_, loginLabel_, loginFooter_})
        all << label->text();
    return all;
}
