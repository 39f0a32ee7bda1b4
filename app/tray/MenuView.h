#pragma once

#include <QWidget>
#include <functional>

class BreathModel;
class QLabel;
class QPushButton;
class UpdateCenter;

// The small window of the tray item: the product name with the state of the breath and
// a start/end button, the shortcut hints, a notice while a newer version is known, and
// Settings and Quit. It follows the model and the update state and holds nothing itself.
class MenuView final : public QWidget {
    Q_OBJECT
public:
    using OpenWindow = std::function<void(const QString &id)>;

    MenuView(BreathModel &model, UpdateCenter &updates, OpenWindow openWindow,
             QWidget *parent = nullptr);

    // Opens the settings window by its id; the application brings an open one forward.
    void openSettings();

    // The breath's state under the name ("Breathe for one minute" when idle).
    QString subtitle() const;
    // Adds a row of the application's own under the shortcut hints.
    void addRow(QWidget *row);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    // The footer's buttons in the skin's quiet style, text in the palette's colours.
    void tintFooter();

    BreathModel &model_;
    UpdateCenter &updates_;
    OpenWindow openWindow_;
    QWidget *status_;
    QLabel *name_;
    QLabel *subtitle_;
    QPushButton *startEnd_;
    QLabel *shortcutHint_;
    QLabel *settingsHint_;
    QPushButton *updateNotice_;
    QPushButton *settings_;
    QPushButton *quit_;
};
