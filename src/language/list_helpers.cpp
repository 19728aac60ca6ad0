/*
 * Row helpers for a list control, built on plain loops from the top, so the first match wins.
 */
#include "language/list_helpers.h"

#include <algorithm>

void AddListItemSelected(platform::ListControl& list, const QString& text,
                         const QString& currentText)
{
    const int index = list.addItem(text);
    if (text == currentText) {
        list.setSelected(index, true);
    }
}

bool ListHasItemData(const platform::ListControl& list, qint32 value)
{
    for (int i = 0; i < list.count(); ++i) {
        if (list.itemData(i) == value) {
            return true;
        }
    }
    return false;
}

int GetFirstSelectedIndex(const platform::ListControl& list)
{
    // Turns the -1 for no selection into 0. An empty list gives 0 too, so the result alone does
    // not prove that a row exists.
    return std::max(FindFirstSelectedRow(list), 0);
}

int FindFirstSelectedRow(const platform::ListControl& list)
{
    for (int i = 0; i < list.count(); ++i) {
        if (list.isSelected(i)) {
            return i;
        }
    }
    return -1;
}
