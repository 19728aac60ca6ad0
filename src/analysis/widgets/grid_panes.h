// The dashboard's table panes: each pane's grid prepared (columns, titles
// in row 0, alignment, widths) and filled with the actions of a category or
// a payment check, every account's balance at a date, an account's whole
// Payments list, or the newest values of a rate or finance series.
#pragma once

#include "datastore/table_records.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <span>
#include <utility>
#include <vector>

namespace platform {
class FlexGrid;
class FlexGridView;
}  // namespace platform

// One row of two or three tab-joined cells.
void AddTwoCellRow(platform::FlexGrid& grid, const QString& first, const QString& second);
void AddThreeCellRow(platform::FlexGrid& grid, const QString& first, const QString& second, const QString& third);

// An empty grid of the pane kind with its titles; seriesKind is the pane
// kind less 200 (1 to 6, 6 the provident-fund yields).
void SetupActionsGridPane(platform::FlexGridView& view);
void SetupBalancesGridPane(platform::FlexGridView& view);
void SetupPaymentsGridPane(platform::FlexGridView& view);
void SetupFinanceGridPane(platform::FlexGridView& view, int seriesKind);

// The flexible column takes the width the others leave, at least its
// minimum (twips, from the screen's twips per pixel).
void SetGridPaneColumnWidths(platform::FlexGridView& view, int paneKind, qint32 p1);

// A grid of a name, date or year and a value (the balances, the series and
// the fund yields): the value column as wide as its longest text, a bold
// last row measured bold, the first column the rest.
void FitGridPaneValueColumn(platform::FlexGridView& view, bool boldLastRow);

// The category lines by action and the category tree's fathers, read once
// for a fill of the actions panes.
struct ActionCategoryLine {
    qint32 Category = 0;
    // A line the action's category text names (not a split's own part).
    bool Named = true;
};
class ActionCategoryIndex {
public:
    // Lines are added in table order, then the index is finished once.
    void AddLine(qint32 actionId, const ActionCategoryLine& line);
    void Finish();
    // The action's lines in table order.
    std::span<const ActionCategoryLine> LinesOf(qint32 actionId) const;
    // Asks the memory for where the action's lines lie, ahead of LinesOf.
    void Prefetch(qint32 actionId) const;

    QHash<qint32, qint32> FatherOf;
    // The climb from a line's category never takes more steps.
    qint32 CategoryCount = 0;

private:
    // Every fill asks for every action, so the look-up is a step into flat
    // arrays rather than a hash's scattered nodes: at ten times the actions
    // those cost a cache miss each.
    std::vector<std::pair<qint32, ActionCategoryLine>> added_;
    std::vector<ActionCategoryLine> lines_;
    // Ids as usual run without large gaps: action id - lowest_ indexes the
    // start of its lines in lines_, the next entry their end.
    qint32 lowest_ = 0;
    std::vector<quint32> startOfId_;
    // Otherwise the ids in order with the start of each one's lines.
    std::vector<qint32> ids_;
    std::vector<quint32> starts_;
};
// The index from the open category-lines and categories tables (handles 0:
// nothing of that table).
ActionCategoryIndex ReadActionCategoryIndex(qint32 linesHandle, qint32 categoriesHandle);
// Whether one of the action's lines lies in the category or below it;
// category 0 takes every action.
bool ActionHasCategory(qint32 category, qint32 actionId, const ActionCategoryIndex& index);

// Fills every actions pane (kind 100, P1 3) of the current page whose pane
// number lies in the range.
void FillActionsGridPanes(bool paymentSumsNeeded, bool categoryTreeNeeded, int firstPane, int lastPane);

// The date of a balances pane: 1 now, 2 the month's last day, 3 day n of
// this month or of the next once it is past, 4 today plus n days, 5 the day
// numbered n (today for one outside the years 1900 to 9999); any other code
// the zero date.
double GetBalanceDate(qint32 dateCode, qint32 number);
// currency 0 becomes the home currency, in the caller's variable.
void FillBalancesGridPane(platform::FlexGridView& view, qint32 dateCode, qint32 number, qint32& currency);

// The whole Payments list of the account into pane paneIndex + 1's grid;
// the Payments screen's list state is given back as it was.
void FillPaymentsGridPane(int paneIndex, qint32 account);

// The 31 newest records of the open rate or series table
// (Money().RatesTableHandle), newest first; invert shows 1 / rate.
void FillRatesGridPane(platform::FlexGridView& view, bool invert);
QString GetRatesPaneTitle(qint32 firstCurrency, qint32 secondCurrency, qint32 rateSource);
