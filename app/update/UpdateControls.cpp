#include "app/update/UpdateControls.h"

#include "app/update/UpdateCenter.h"
#include "platform/qt/TextStyles.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The small control size and the callout style, relative to the desktop's body font.
constexpr double smallControlScale = 0.85;
constexpr double calloutScale = 0.95;
constexpr int spacing = 6;

QFont scaledBodyFont(double scale)
{
    QFont font = QApplication::font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * scale);
    else
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * scale)));
    return font;
}

QString choose(bool chinese, const QString &zh, const QString &en)
{
    return chinese ? zh : en;
}

} // namespace

UpdateControls::UpdateControls(bool chinese, UpdateCenter &updates, QWidget *parent)
    : QWidget(parent)
    , chinese_(chinese)
    , updates_(updates)
    , check_(new QPushButton(this))
    , download_(new QPushButton(this))
    , note_(new QLabel(this))
{
    check_->setObjectName(QStringLiteral("check"));
    download_->setObjectName(QStringLiteral("download"));
    note_->setObjectName(QStringLiteral("note"));
    setFont(scaledBodyFont(smallControlScale));
    check_->setFlat(false);
    download_->setFlat(false);
    // The secondary text colour, which reads on both palettes and follows a change.
    platform::style(note_, platform::TextStyle::callout, platform::Foreground::secondary);
    note_->setFont(scaledBodyFont(calloutScale));
    note_->setAlignment(Qt::AlignHCenter);
    note_->setWordWrap(true);
    // The note carries the feed's version: never read as markup.
    note_->setTextFormat(Qt::PlainText);
    // Its line is kept while it says nothing, so the page below does not move when it
    // appears.
    QSizePolicy keepRoom = note_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    note_->setSizePolicy(keepRoom);
    note_->setText(*note(UpdateState::failed(), chinese_));
    note_->setMinimumHeight(note_->sizeHint().height());

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    stack->addWidget(check_, 0, Qt::AlignHCenter);
    stack->addWidget(download_, 0, Qt::AlignHCenter);
    // The whole width, so that the line wraps only when the block is too narrow for it;
    // its text is centred within.
    stack->addWidget(note_);

    connect(check_, &QPushButton::clicked, this, [this] { updates_.check(true); });
    connect(download_, &QPushButton::clicked, this, &UpdateControls::download);
    connect(&updates_, &UpdateCenter::stateChanged, this, &UpdateControls::refresh);
    refresh();
}

void UpdateControls::setChinese(bool chinese)
{
    if (chinese == chinese_)
        return;
    chinese_ = chinese;
    refresh();
}

std::optional<QString> UpdateControls::note(const UpdateState &state, bool chinese)
{
    switch (state.kind()) {
    case UpdateState::Case::available:
        return chinese ? QStringLiteral("有新版本 ") + state.version() + QStringLiteral("。")
                       : QStringLiteral("Version ") + state.version() +
                             QStringLiteral(" is available.");
    case UpdateState::Case::current:
        return choose(chinese, QStringLiteral("已是最新版本。"),
                      QStringLiteral("This is the latest version."));
    case UpdateState::Case::failed:
        return choose(chinese, QStringLiteral("没能连上。"), QStringLiteral("Couldn't connect."));
    case UpdateState::Case::idle:
    case UpdateState::Case::checking:
        break;
    }
    return std::nullopt;
}

void UpdateControls::refresh()
{
    const UpdateState &state = updates_.state();
    const bool checking = state.kind() == UpdateState::Case::checking;
    check_->setText(
        checking
            ? choose(chinese_, QStringLiteral("正在检查…"), QStringLiteral("Checking…"))
            : choose(chinese_, QStringLiteral("检查更新"), QStringLiteral("Check for Updates")));
    check_->setEnabled(!checking);

    const bool available = state.kind() == UpdateState::Case::available;
    if (available)
        download_->setText(choose(chinese_, QStringLiteral("下载 "), QStringLiteral("Download ")) +
                           state.version());
    download_->setVisible(available);

    const std::optional<QString> text = note(state, chinese_);
    note_->setText(text.value_or(QString()));
    note_->setVisible(text.has_value());
}

void UpdateControls::download()
{
    updates_.openDownload();
}
