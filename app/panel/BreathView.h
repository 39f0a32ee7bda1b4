#pragma once

#include "platform/WindowPixels.h"

#include <QWidget>

class BreathModel;
class BreathSphereView;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedLayout;

// The content of the breath panel: the sphere with the phase word during a breath, a
// title and a sentence before and after one, the start/end button and the row with the
// Esc hint and the sound checkbox. It follows the model and holds nothing of its own.
class BreathView final : public QWidget {
    Q_OBJECT
public:
    explicit BreathView(BreathModel &model, QWidget *parent = nullptr,
                        platform::WindowPixelsMaker directPixels = nullptr);

protected:
    // The panel is dragged by its background.
    void mousePressEvent(QMouseEvent *event) override;

private:
    void refresh();
    // Tells assistive technology the word of a new phase; `onScreen` when the sphere
    // showed the last phase already.
    void announcePhase(const QString &word, bool onScreen);

    BreathModel &model_;
    QStackedLayout *centre_;
    BreathSphereView *sphere_;
    QWidget *idle_;
    QLabel *title_;
    QLabel *sentence_;
    QPushButton *button_;
    QLabel *escHint_;
    QLabel *progress_;
    QCheckBox *sound_;
    double announcedPhaseBegan_ = -1;
};
