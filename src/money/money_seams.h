// Calls from the money engine up into the subsystems built above it: the
// record detail editor, the list screens and the dashboard (the wait label
// and the message panel are the data store's seams). The editor installs
// its own functions; until it does, the placeholders below stand in
// (README.md here lists them).
#pragma once

#include "datastore/table_records.h"
#include "platform/tablestore/tablestore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

// One entry of the detail window's field table: its Code and its Text.
struct DetailFieldEntry {
    qint32 Code = 0;
    QString Text;
};

struct MoneySeams {
    // The linkage fields of the detail window (entries of DetailFieldTable),
    // written by ParseAmountFunction. Placeholders: the values go into
    // PlaceholderDetailFields() and nothing is shown.
    std::function<void(int entry, qint32 code)> SetDetailFieldCode;
    std::function<void(int entry, const QString& text)> SetDetailFieldText;

    // After payments were rebuilt: the Payments screen shown again when it is
    // the current screen, and the balance panes of the dashboard refilled;
    // after the monthly sums were rebuilt, the chart panes redrawn.
    // Placeholders: nothing to refresh.
    std::function<void()> RefreshPaymentsScreen;
    std::function<void()> RefreshBalancePanes;
    std::function<void()> RefreshChartPanes;
    // The record editor's child tables: the table of a kind of action lines
    // opened for writing and sorted, and an action's lines added into the
    // monthly sums. Placeholders: no child table opens (so the monthly sums
    // are neither emptied nor rebuilt) and no line is added.
    std::function<bool(int kind, AFCoreDatabase::Handle& handle)> OpenChildTable;
    // The Payments list state of the main window set to an account, a part
    // of it (0 payments) and the currency its rows are valued in, when a
    // wizard page lists an action's payments. Placeholder: the values go into
    // PlaceholderPaymentsList().
    std::function<void(qint32 accountId, quint8 part, qint32 currency)> SetPaymentsListAccount;
    // The progress bar of the list: a black bar at x 0, y 20, 30 pixels high
    // and ListWidth x fraction wide on the main canvas. Placeholder: the
    // fractions go into PlaceholderProgressBar() and nothing is drawn.
    std::function<void(double fraction)> DrawListProgressRect;
    std::function<void(const ActionRecord& action, int kind, int changeMode,
                       AFCoreDatabase::Handle childHandle, AFCoreDatabase::Handle sumsHandle,
                       bool force)>
        ChangeActionChild;
};

MoneySeams& MoneyServices();
// Every seam back to its placeholder, with an empty placeholder field table.
void ResetMoneySeams();
// What the placeholders of the detail fields received, by entry number.
std::map<int, DetailFieldEntry>& PlaceholderDetailFields();
struct PlaceholderPaymentsListState {
    qint32 accountId = 0;
    quint8 part = 0;
    qint32 currency = 0;
};
PlaceholderPaymentsListState& PlaceholderPaymentsList();
std::vector<double>& PlaceholderProgressBar();
