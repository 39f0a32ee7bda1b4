#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class UpdateCenter;
class UpdateState;

// The About page's update block: a check button, a download button while a newer
// version is known, and a status line. It follows the center live and keeps no state.
class UpdateControls : public QWidget {
    Q_OBJECT
public:
    UpdateControls(bool chinese, UpdateCenter &updates, QWidget *parent = nullptr);

    void setChinese(bool chinese);

    // The status line for a state, none when there is nothing to say.
    static std::optional<QString> note(const UpdateState &state, bool chinese);

private:
    void refresh();
    void download();

    bool chinese_;
    UpdateCenter &updates_;
    QPushButton *check_;
    QPushButton *download_;
    QLabel *note_;
};
