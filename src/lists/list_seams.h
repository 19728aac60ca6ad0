// The draw loop's outputs and the painters it calls that are built apart
// from it: the row painter, the header row, the group separators, the row
// background and highlight, the toolbar's button faces, the Payments month
// view's balance rows, and the export, print and dashboard-grid rows. Each
// placeholder records the call (what, row, cursor, the row's record ID), so
// tests read a walk's output through them; their owners install their own.
#pragma once

#include "lists/pane_clicks.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <functional>

struct SyncRecord;
#include <vector>

struct ListSeams {
    // Output modes 1 to 4: one row of the page from the cursor's record.
    std::function<void(int row, quint8 cursor)> DrawListRow;
    std::function<void(int row, quint8 cursor)> WriteExportRow;
    std::function<void(int row, quint8 cursor)> PrintPaymentRow;
    std::function<void(int row, quint8 cursor)> AddPaymentRowToGrid;
    // The line under the previous row when the next row starts a group.
    std::function<void(int previousRow, quint8 cursor)> DrawGroupSeparator;
    std::function<void(int row)> PaintRowBackground;
    std::function<void(int row, bool on)> InvertListRow;
    std::function<void()> DrawColumnHeaders;
    // One bottom-bar button's face in its new state.
    std::function<void(int button, int oldState, int state)> DrawToolbarButtonFace;
    // The commands of bottom-bar buttons 3, 5 and 6 (the detail editor's new
    // record, the screen's command menu, the filter and period list):
    // placeholders record the call.
    std::function<void()> NewRecordFromToolbar;
    std::function<void()> ShowContextPopup;
    std::function<void()> BuildFilterPopup;

    // The row menu and the detail editor. Placeholders: the menu's items
    // are recorded with width and y ("ShowRowMenuList") and shown in LS(0),
    // the window's canvas top is MainCanvas's (0 without a window), a text
    // is as wide as GetTextWidth measures it, the selected action repeats
    // never (0), opening the editor records "OpenEditWindow".
    std::function<void(const QList<QPair<QString, qint32>>& items, int width, int y)> ShowRowMenuList;
    std::function<int()> MainCanvasTop;
    std::function<int(const QString& text)> PopupTextWidth;
    std::function<qint32()> GetSelectedSpecialID;
    std::function<void(int kind)> SetActionEntryKind;
    std::function<void()> OpenEditWindow;

    // Presses the canvas hands on: the title line, a Payments row's fix
    // mark. Placeholders record the call (x or row).
    std::function<void(int x)> TitleLineClick;
    std::function<void(int row)> PaymentsRowFixClick;
    // The analysis charts' frame drawn again: record.
    std::function<void()> RedrawChartFrame;
    // Internet sync: every request slot in use learns that the list shows
    // its row (its status is drawn there).
    std::function<void()> MarkRequestSlotsListed;
    // Payments: after a row, whether a computed balance row is owed
    // (listEnded may be cleared, row advanced); and the month view's own
    // page of a month. Placeholders: no balance rows.
    std::function<void(bool& listEnded, int& row, quint8 nextCursor, quint8 outputMode)> CheckBalanceRowDue;

    // What the row painters read from subsystems built apart from them.
    // A standard field's text of the screen record (table code, field):
    // placeholder "".
    std::function<QString(qint32 tableCode, qint32 field)> ExportFieldText;
    // The MyFavorites screen's kind (its header tip is 120 + kind): 0.
    std::function<qint32()> FavoritesKind;
    // Internet sync: the status text of a request running for the Sync
    // record (with remember, its slot learns the row); false when none
    // runs. Placeholder: none runs.
    std::function<bool(const SyncRecord& sync, int row, bool remember, QString& text)> RequestSlotStatusText;
    // The calendar's date taken by the detail window's current date field
    // (the date is ListsState().PickedDate): placeholder records the call.
    std::function<void()> ApplyFieldDatePicker;

    // Presses and moves the canvas hands to the analysis charts, the line
    // under the list and internet sync; placeholders record the call (x in
    // row, y in cursor): the charts' top arrow, a press on the yields
    // chart, on a bar chart or a pie, the yields chart's tip, the charts'
    // value labels hidden, the monthly bars drawn again, a press on the
    // currency line's band (its data-set label, currency and sync box), a
    // row's sync mark.
    std::function<void()> DrawChartTopArrow;
    std::function<void(int x, int y)> YieldsChartClick;
    std::function<void(int x, int y)> BarHitTest;
    std::function<void(int x, int y)> PieHitTest;
    std::function<void(int x, int y)> ShowYieldsChartTip;
    std::function<void()> HideChartValueLabels;
    std::function<void()> DrawMonthlyBars;
    std::function<void(int x)> CurrencyLinePress;
    std::function<void(int row)> SyncListRowNow;
    // The usage tip panel re-centred over the detail window that the new
    // button opened: placeholder records the call.
    std::function<void()> RecenterTipPanel;

    // The Actions field list's rows of the filter popup, and the
    // synchronisation state of the shown item (-1 not registered, else 100
    // or its last reply code) with its status text. Placeholders: the field
    // rows add nothing (recorded), the state is -1 and the status text is
    // the state's number.
    std::function<void()> FillFieldListItems;
    std::function<qint32()> QuerySyncState;
    std::function<QString(qint32 state, qint32 count)> GetRequestStatusText;
    // The pane wizard started for ListsState().EditedPane with the answers
    // of ListsState().PaneWizard, its dialog opened at the point (window
    // pixels). Placeholder: the start is kept in RecordedPaneWizardStarts().
    std::function<void(QPoint place)> StartPaneWizard;
    // Choices of the title line's and the currency line's lists that the
    // detail editor carries out: the account filter (an AccountID, or an
    // account group at 0 or below) and the display currency. Placeholders
    // record the value as the call's record ID.
    std::function<void(qint32 value)> SetAccountFilter;
    std::function<void(qint32 currencyId)> SetDisplayCurrency;
    // The sync box of the currency line pressed on a syncable view:
    // internet sync's registration switched. Placeholder records the call.
    std::function<void()> SyncIndicatorClick;
};

// One call a placeholder recorded.
struct RecordedListCall {
    QString what;
    int row = 0;
    int cursor = 0;
    qint32 recordId = 0;
    // The row menu's items and placement.
    QList<QPair<QString, qint32>> items;
    int width = 0;
};

// A pane wizard start the placeholder kept: the page it would open on (1
// for a pane with a kind, else 2) and a copy of the answers.
struct RecordedPaneWizardStart {
    int firstPage = 0;
    PaneWizardAnswers answers;
    QPoint place;
};

ListSeams& ListServices();
void ResetListSeams();
std::vector<RecordedListCall>& RecordedListCalls();
std::vector<RecordedPaneWizardStart>& RecordedPaneWizardStarts();
