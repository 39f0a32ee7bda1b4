#pragma once

#include <QPointer>
#include <QWidget>

class AboutPage;
class BreathModel;
class QComboBox;
class QLabel;
class QTabWidget;
class QVBoxLayout;
class SettingsForm;
class UpdateCenter;

namespace platform {
class KeyMonitors;
}

// The settings window's content: every setting on one grouped form in the first tab,
// the About page in the second. Controls write the model at once; the view itself keeps
// only the tab and the About page's identity.
class SettingsView final : public QWidget {
    Q_OBJECT
public:
    enum class SettingsTab { general, about };

    // The shortcut's recorder takes key presses from `keys`.
    SettingsView(BreathModel &model, UpdateCenter &updates, platform::KeyMonitors &keys,
                 QWidget *parent = nullptr);

    SettingsTab tab() const;
    void setTab(SettingsTab tab);
    // Grows each time the About page is entered and each time the language changes;
    // every new value brings a fresh About page, its prose starting from the top.
    qint64 aboutEntry() const { return aboutEntry_; }
    SettingsForm *form() const { return form_; }
    AboutPage *aboutPage() const { return about_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void renewAboutPage();
    void nameTabPages();
    // Gives the window this view fills its identifier and its title in the language of
    // the moment.
    void nameWindow();

    BreathModel &model_;
    UpdateCenter &updates_;
    QTabWidget *tabs_;
    SettingsForm *form_;
    QWidget *aboutHolder_;
    QVBoxLayout *aboutLayout_;
    AboutPage *about_ = nullptr; // owned by aboutHolder_
    qint64 aboutEntry_ = 0;
    int shownLanguage_;
};
