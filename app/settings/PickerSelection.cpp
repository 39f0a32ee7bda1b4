#include "app/settings/PickerSelection.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QTimer>

namespace {

// Watches the list's window, a pop-up of the picker's own.
class ListClosing final : public QObject {
public:
    explicit ListClosing(QComboBox *picker)
        : QObject(picker)
        , picker_(picker)
    {
        picker_->view()->window()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Once the list has closed: a list closed with Return hides first, then takes
        // the item it is on as the choice.
        if (event->type() == QEvent::Hide)
            QTimer::singleShot(0, this, [this] { selectCurrentItem(picker_); });
        return false;
    }

private:
    QComboBox *picker_;
};

} // namespace

void selectCurrentItem(QComboBox *picker)
{
    QAbstractItemView *list = picker->view();
    // The list's window: the list itself still counts as shown while that window's
    // hiding is announced.
    if (list->window()->isVisible())
        return;
    QItemSelectionModel *selection = list->selectionModel();
    const QModelIndex current = picker->model()->index(
        picker->currentIndex(), picker->modelColumn(), picker->rootModelIndex());
    if (selection->currentIndex() == current && selection->isSelected(current))
        return;
    selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
}

void keepCurrentItemSelected(QComboBox *picker)
{
    new ListClosing(picker);
    selectCurrentItem(picker);
}
