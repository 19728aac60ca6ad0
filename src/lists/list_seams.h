// The draw loop's outputs and the painters it calls that are built apart
// from it: the row painter, the header row, the group separators, the row
// background and highlight, the toolbar's button faces, the Payments month
// view's balance rows, and the export, print and dashboard-grid rows. Each
// placeholder records the call (what, row, cursor, the row's record ID), so
// tests read a walk's output through them; their owners install their own.
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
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
    std::function<void(int button, int state)> DrawToolbarButtonFace;
    // Internet sync: every request slot in use learns that the list shows
    // its row (its status is drawn there).
    std::function<void()> MarkRequestSlotsListed;
    // Payments: after a row, whether a computed balance row is owed
    // (listEnded may be cleared, row advanced); and the month view's own
    // page of a month. Placeholders: no balance rows.
    std::function<void(bool& listEnded, int& row, quint8 nextCursor, quint8 outputMode)> CheckBalanceRowDue;
};

// One call a placeholder recorded.
struct RecordedListCall {
    QString what;
    int row = 0;
    int cursor = 0;
    qint32 recordId = 0;
};

ListSeams& ListServices();
void ResetListSeams();
std::vector<RecordedListCall>& RecordedListCalls();
