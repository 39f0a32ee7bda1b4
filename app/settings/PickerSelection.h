#pragma once

class QComboBox;

// A closed pop-up's current item, selected in its list as the open list shows it. A
// screen reader reads a closed pop-up's value from that selection; without it Orca
// speaks the pop-up's name alone ("Language combo box").

// Selects the current item; an open list keeps the item the user is on.
void selectCurrentItem(QComboBox *picker);
// Selects it now and each time the list closes: one closed with Esc is left on the item
// the pointer or the arrows were on.
void keepCurrentItemSelected(QComboBox *picker);
