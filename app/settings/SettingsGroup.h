#pragma once

#include <QWidget>
#include <vector>

class QLabel;
class QLayout;
class QVBoxLayout;

// One group of the settings form: rows on a rounded card in the palette's base colour,
// each with its label on the leading side and its control on the trailing side, a
// hairline between two rows.
class SettingsGroup final : public QWidget {
public:
    explicit SettingsGroup(QWidget *parent);

    // The label names the control for assistive technology too.
    void addRow(QLabel *label, QWidget *control);
    // Content across the whole width of the card.
    void addWideRow(QWidget *content);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *rows_;
    std::vector<const QLayout *> separatedRows_;
};

// The small secondary text under a group.
QLabel *settingsFooterLabel(QWidget *parent);
