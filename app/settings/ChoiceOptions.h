#pragma once

#include "app/settings/PickerSelection.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <algorithm>

// Fills a pop-up with the names of a stored choice's options, in the order they are
// offered (in place, so that an open pop-up keeps its place), and selects `current`.
template <class Choice> void showOptions(QComboBox *picker, Choice current, bool chinese)
{
    const QSignalBlocker quiet(picker);
    const auto options = Choice::all();
    for (size_t i = 0; i < options.size(); ++i) {
        const QString name = Choice(options[i]).name(chinese);
        if (int(i) < picker->count())
            picker->setItemText(int(i), name);
        else
            picker->addItem(name);
    }
    const auto at = std::ranges::find(options, typename Choice::Value(current));
    picker->setCurrentIndex(int(at - options.begin()));
    selectCurrentItem(picker);
}
