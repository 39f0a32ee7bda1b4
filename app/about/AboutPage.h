#pragma once

#include <QStringList>
#include <QWidget>

class BreathMark;
class BreathModel;
class QLabel;
class RisingLines;
class UpdateCenter;
class UpdateControls;

// The About tab: the living mark, the name, the version, the update controls (in a build
// that checks for updates), a tagline, the rising prose and the maker's notice, stacked
// and centred. It follows the model's skin and language. A new page starts its prose from
// the top.
class AboutPage final : public QWidget {
    Q_OBJECT
public:
    AboutPage(BreathModel &model, UpdateCenter &updates, QWidget *parent = nullptr);

    // The running version, "0.1.0" when the build does not say.
    QString version() const;
    // The three paragraphs of the rising prose, in Chinese or in English.
    static QStringList paragraphs(bool chinese);
    // The same line in both languages.
    static const QString makerNotice;

private:
    void refresh();

    BreathModel &model_;
    BreathMark *mark_;
    QLabel *name_;
    QLabel *version_;
    UpdateControls *updates_ = nullptr;
    QLabel *tagline_;
    RisingLines *prose_;
    QLabel *notice_;
};
