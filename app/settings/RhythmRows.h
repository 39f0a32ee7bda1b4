#pragma once

#include <QWidget>
#include <array>

class BreathModel;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

// The group of the settings form that shapes a breath: its rhythm, with the custom
// rhythm's four lengths shown while that rhythm is chosen, its length in minutes, and how
// often a reminder asks for one.
class RhythmRows final : public QWidget {
    Q_OBJECT
public:
    explicit RhythmRows(BreathModel &model, QWidget *parent = nullptr);

    QComboBox *rhythmPicker() const { return rhythm_; }
    QComboBox *lengthPicker() const { return length_; }
    QComboBox *remindPicker() const { return remind_; }
    // The custom rhythm's lengths: inhale, hold, exhale, hold.
    QDoubleSpinBox *customField(size_t index) const { return fields_[index]; }
    // Shown only while the custom rhythm is chosen.
    QWidget *customFields() const { return custom_; }
    // Under the custom fields: the cycle's length and how many fit the chosen length.
    QLabel *customFit() const { return fit_; }
    // Every text of the group, in order (labels and options).
    QStringList texts() const;

    void refresh();

private:
    void customEdited();

    BreathModel &model_;
    QLabel *rhythmLabel_;
    QComboBox *rhythm_;
    QWidget *custom_;
    std::array<QLabel *, 4> fieldLabels_;
    std::array<QDoubleSpinBox *, 4> fields_;
    QLabel *fit_;
    QLabel *lengthLabel_;
    QComboBox *length_;
    QLabel *remindLabel_;
    QComboBox *remind_;
};
