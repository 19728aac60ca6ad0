// Program state of the foundation's widgets: the one balloon tooltip window.
#pragma once

#include <QPointer>
#include <QWidget>

struct FoundationWidgetsState {
    // The balloon tooltip window, null when none exists.
    QPointer<QWidget> ToolTipWindow;
};

FoundationWidgetsState& FoundationWidgets();
// Back to a fresh start (tests). An existing tooltip window is destroyed.
void ResetFoundationWidgetsState();
