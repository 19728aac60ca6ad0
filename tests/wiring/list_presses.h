// Presses a person makes on the list screens to reach the detail window.
#pragma once

#include "lists/row_selection.h"
#include "lists/toolbar.h"
#include "platform/ui/timer_source.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"

#include <QListWidget>
#include <QPoint>
#include <QTest>

#include <functional>

// Two presses on a list row, the second after the double-press wait: the
// row's detail window opens.
inline void DoublePressListRow(platform::ManualTimerSource& timers, int row)
{
    PressOnListRow(row, 1);
    timers.Advance(100);
    PressOnListRow(row, 1);
}

// The bottom bar's New button pressed and let go.
inline void PressNewButton(FrmMain& window)
{
    ListPage().BottomBarActive = true;
    QTest::mouseClick(window.MainCanvas, Qt::LeftButton, {},
                      QPoint((ToolbarButtonLeft(3) + ToolbarButtonRight(3)) / 2, ToolbarTop() + 5));
}

// The row menu of a painted row, opened as a single press opens it once the
// double-press wait is over; settle runs the events it left.
inline void OpenRowMenu(platform::ManualTimerSource& timers, const std::function<void()>& settle, int row)
{
    constexpr int kPastDoublePressMs = 600;
    PressOnListRow(row, 1);
    timers.Advance(kPastDoublePressMs);
    settle();
}

// A press on the open menu's row of that command; false when it has none.
inline bool ChooseRowMenuCommand(FrmMain& window, const std::function<void()>& settle, qint32 command)
{
    QListWidget& menu = *window.LS[0];
    const platform::ListControl& rows = window.PopupList(0);
    for (int i = 0; i < rows.count(); ++i) {
        if (rows.itemData(i) == command) {
            QTest::mouseClick(menu.viewport(), Qt::LeftButton, {}, menu.visualItemRect(menu.item(i)).center());
            settle();
            return true;
        }
    }
    return false;
}
