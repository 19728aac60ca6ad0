// Program state of the foundation's screen helpers: the layout values of the
// main window that the measuring and fitting routines read (their owners, the
// font and layout code and the main window, set them) and the one running
// TimerX. The balloon tooltip window is widget state
// (foundation/widgets/widgets_state.h).
#pragma once

#include <QFont>
#include <QtGlobal>

class TimerX;

struct FoundationUiState {
    // The main window's current font: every measuring routine measures in
    // it, whatever font it is handed.
    QFont MainWindowFont;
    int TextHeight = 0;     // height of one text line, pixels
    int EditRowHeight = 0;  // height of one edit row, pixels; a title strip's height
    bool RightToLeftLayout = false;
    // The direction marks the interface language's locale puts before a
    // minus sign, so that a negative amount reads one way on every canvas
    // whatever its direction (empty: none).
    QString NegativeSignMarks;
    int CenterX = 0;          // x of the centre line of the area being drawn
    qint32 CurrentFont = 0;   // font handle of lists and the detail window

    // The TimerX whose timer runs, if any.
    TimerX* ActiveTimer = nullptr;
};

FoundationUiState& FoundationUi();
// Back to a fresh start (tests).
void ResetFoundationUiState();
