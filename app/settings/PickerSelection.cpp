#include "app/settings/PickerSelection.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>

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
        if (event->type() == QEvent::Hide)
            selectCurrentItem(picker_);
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
