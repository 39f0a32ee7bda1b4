#include "app/settings/HotKeyRecorder.h"

#include "app/model/BreathModel.h"
#include "app/model/BreathModelObserver.h"
#include "app/shortcut/BreathHotKey.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int labelMinimumWidth = 72;
constexpr int spacing = 8;
} // namespace

HotKeyRecorder::HotKeyRecorder(BreathModel &model, platform::KeyMonitors &keys, QWidget *parent)
    : QWidget(parent)
    , model_(model)
    , keys_(keys)
    , label_(new QLabel(this))
    , button_(new QPushButton(this))
{
    QFont mono = font();
    mono.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    mono.setStyleHint(QFont::Monospace);
    label_->setFont(mono);
    label_->setMinimumWidth(labelMinimumWidth);
    label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    row->addWidget(button_, 0, Qt::AlignVCenter);

    connect(button_, &QPushButton::clicked, this, [this] { setRecording(!recording_); });
    new BreathModelObserver(model_, this, [this] { refresh(); });
    refresh();
}

HotKeyRecorder::~HotKeyRecorder()
{
    // Destroyed mid-recording without being hidden first: the shortcut must not stay off.
    if (recording_) {
        removeMonitor();
        model_.shortcut().hotKey().registerHotKey();
    }
}

void HotKeyRecorder::setRecording(bool recording)
{
    if (recording == recording_)
        return;
    recording_ = recording;
    removeMonitor();
    if (!recording_) {
        // A refusal spoke of a key that was not taken: it goes with the recording, before
        // the shortcut is put back, which may say it is taken now.
        model_.shortcut().setHotKeyRejection(std::nullopt);
        // The new shortcut after a success (registered already), the old one otherwise.
        model_.shortcut().hotKey().registerHotKey();
    } else {
        model_.shortcut().setHotKeyRejection(std::nullopt);
        model_.shortcut().hotKey().releaseRegistration();
        monitor_ = keys_.add(
            [this](const platform::KeyPress &press) {
                capture(press);
                return true;
            },
            true);
    }
    refresh();
}

void HotKeyRecorder::capture(const platform::KeyPress &press)
{
    // Esc only ends the recording, with any modifiers and also as a repeat.
    if (press.keyCode == platform::keycodes::escape) {
        setRecording(false);
        return;
    }
    if (press.isRepeat || BreathHotKey::isModifierKey(press.keyCode))
        return;
    const quint32 modifiers = platform::keyFlags::toModifiers(press.modifierFlags);
    if (model_.shortcut().setShortcut(press.keyCode, modifiers)) {
        setRecording(false);
        return;
    }
    // A refused combination may have put the previous one back in service.
    model_.shortcut().hotKey().releaseRegistration();
}

void HotKeyRecorder::removeMonitor()
{
    if (!monitor_)
        return;
    keys_.remove(*monitor_);
    monitor_.reset();
}

void HotKeyRecorder::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    setRecording(false);
    removeMonitor();
}

void HotKeyRecorder::refresh()
{
    label_->setText(recording_ ? model_.s(QStringLiteral("请按键"), QStringLiteral("Press a key"))
                               : model_.shortcut().hotKey().shownLabel(
                                     model_.shortcut().hotKeyCode(),
                                     model_.shortcut().hotKeyModifiers(), model_.chinese()));
    button_->setText(recording_ ? model_.s(QStringLiteral("取消"), QStringLiteral("Cancel"))
                                : model_.s(QStringLiteral("更改"), QStringLiteral("Change")));
}
