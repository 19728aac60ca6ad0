// Presses a person makes on the list screens to reach the detail window.
#pragma once

#include "lists/row_selection.h"
#include "lists/toolbar.h"
#include "platform/ui/timer_source.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"

#include <QPoint>
#include <QTest>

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
