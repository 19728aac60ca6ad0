// The Actions and Finance values printouts (the Payments list's is in
// payment_rows_print.cpp, the yields comparison's in
// yields_comparison_print.cpp).
#include "exchange/screen_reports.h"

#include "exchange/list_reports.h"
#include "exchange/stored_records.h"

#include "analysis/yield_texts.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "export/field_texts.h"
#include "export/print_frame.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "lists/draw_loop.h"
#include "lists/draw_support.h"
#include "lists/list_filters.h"
#include "lists/list_texts.h"
#include "lists/lists_state.h"
#include "lists/row_painting.h"
#include "lists/selector_popups.h"
#include "lookups/fund_tables.h"
#include "lookups/lookups_state.h"
#include "lookups/screen_records.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

namespace db = AFCoreDatabase;

namespace {

constexpr qint32 kFinanceValueColumn = 2000;

// A label and the filter's value for the title. Kinds 5 and 6 hold a number that is looked up as a
// name, the other listed kinds hold the text itself. A kind not listed, such as 0 or 7, gives an
// empty text, and ActionsTitle then adds no trailing blank.
QString ActionsFilterPart()
{
    const ListFilters& f = ListFilterValues();
    const auto part = [](const QString& name, const QString& value) { return name + QLatin1Char(' ') + value; };
    switch (f.ActionsTextFilterKind) {
    case 1:
        return part(GetResourceText(3, 9), f.ActionsFilterText);
    case 2:
        return part(GetResourceText(3, 19), f.ActionsFilterText);
    case 3:
        return part(GetResourceText(3, 20), f.ActionsFilterText);
    case 4:
        return part(GetResourceText(3, 10), f.ActionsFilterText);
    case 5:
        return part(GetResourceText(3, 32), FindVendorName(f.ActionsFilterValue, false));
    case 6:
        return part(GetResourceText(1, 6), GetCurrencyName(f.ActionsFilterValue));
    case 8:
        return part(GetFilterKindName(8), f.ActionsFilterText);
    default:
        return QString();
    }
}

QString ActionsTitle()
{
    const qint32 category = ListFilterValues().CategoryFilter;
    const QString first = category != 0 ? GetCategoryName(category) : GetResourceText(212, 0);
    const QString joined = JoinInReadingOrder(first, GetResourceText(200, 0));
    const QString filter = ActionsFilterPart();
    return filter.isEmpty() ? joined : joined + QLatin1Char(' ') + filter;
}

// The amount in the list's second amount currency at the action's date, in
// the text the screen shows; "?" without a rate.
QString ActionAmountText(const ActionRecord& a)
{
    double converted = 0;
    bool ok = false;
    ConvertAmount(Settings().SecondAmountCurrencyID, a.ActionTime, a.CurrencyID, Settings().RatesSource, a.Amount,
                  converted, ok);
    return ShownAmountText(converted, ok);
}

// What the Actions walk borrows from the screen, given back when it ends:
// the record buffer and the list's table slots.
class ActionsWalkScope {
public:
    // Copies both, so it must be created before the walk opens its tables; otherwise it would save
    // the walk's own slots instead of the screen's.
    ActionsWalkScope() : buffer_(Lookups().ScreenRecordBuffer), cursors_(CursorTable()) {}
    // Runs on the early return as well, when the Actions table cannot be opened.
    ~ActionsWalkScope()
    {
        Lookups().ScreenRecordBuffer = buffer_;
        CursorTable() = cursors_;
    }
    // A copy would restore the same state a second time, possibly over newer contents.
    ActionsWalkScope(const ActionsWalkScope&) = delete;
    ActionsWalkScope& operator=(const ActionsWalkScope&) = delete;

private:
    ScreenRecordBuffers buffer_;
    std::array<db::Handle, 2> cursors_;
};

// The finance screen's table for the length of a printout.
class FinanceTable {
public:
    // open_ is already false when it is passed here, because member initialisers run before the
    // constructor's body.
    FinanceTable() { OpenScreenTables(0, OpenModeRead, open_); }
    ~FinanceTable()
    {
        // Goes by the open flag alone, so tables that opened but left slot 0 empty are closed too,
        // although Open() reports false for them.
        if (open_) {
            CloseScreenTables();
        }
    }
    FinanceTable(const FinanceTable&) = delete;
    FinanceTable& operator=(const FinanceTable&) = delete;
    bool Open() const { return open_ && CursorTable()[0] != 0; }
    // Read from the shared slot at each call, so it is this table only as long as nothing else
    // changes slot 0.
    db::Handle Handle() const { return CursorTable()[0]; }

private:
    bool open_ = false;
};

void PrintFundYieldsReport()
{
    // Declared first so that it is destroyed last: the table stays open until the report has been
    // ended.
    const FinanceTable table;
    if (!table.Open()) {
        return;
    }
    const qint32 fund = ListFilterValues().FinanceItemIDs[ProvidentFundYieldsSubScreen];
    const PrintedReport report{GetResourceText(0, 46) + QLatin1Char(' ') + GetKupotGemelName(fund),
                               {kFinanceValueColumn, -1, -1},
                               {GetResourceText(200, 27), GetResourceText(7, 16)}};
    ForEachStoredRecord<FundYieldRecord>(table.Handle(), [&](const FundYieldRecord& r) {
        // The table is not limited to one fund, so the records of the others are passed over here.
        if (r.FundID != fund) {
            return;
        }
        const qint16 year = qint16(YearOf(r.YieldDate));
        // The yield less the year's index change, where the index change is a factor around 1. A
        // yield of 0.05 with a factor of 1.02 gives 0.05 + 1 - 1.02 = 0.03.
        PrintReportRow(report, {QString::number(year), FormatYieldPercent(r.Yield + 1 - GetYearIndexChange(year))});
    });
    EndReportTable(report);
}

void PrintRatesReport(quint8 subMode)
{
    const FinanceTable table;
    if (!table.Open()) {
        return;
    }
    const ListFilters& f = ListFilterValues();
    // Sub-mode 1 names a pair of currencies, the others a single item. The sub-mode also selects
    // the texts: 3 takes item name kind 43 and the column title (7, 13).
    const QString title =
        subMode == 1 ? GetItemName(f.RateCurrencyIDs[0], 58) + QLatin1Char(' ') + GetItemName(f.RateCurrencyIDs[1], 58)
                     : GetItemName(f.FinanceItemIDs[subMode], subMode + 40);
    const PrintedReport report{
        title, {kFinanceValueColumn, -1, -1}, {GetResourceText(7, 0), GetResourceText(7, subMode + 10)}};
    ForEachStoredRecord<RateRecord>(table.Handle(), [&](const RateRecord& r) {
        PrintReportRow(report, {FormatShortDate(r.Date), SingleNumberText(float(ShownFinanceValue(r.Rate)))});
    });
    EndReportTable(report);
}

}  // namespace

void PrintActionsReport()
{
    platform::PrinterModel* p = PrintRunPrinter();
    if (p == nullptr || Shell().CurrentScreenType != ScreenType::Actions) {
        return;
    }
    // The columns are measured from sample texts on this printer, so they follow its font. The
    // second position includes the first: widths of 900.4 and 1200.3 give 900 and 2100.
    const qint32 d = qint32(RoundHalfEven(p->TextWidth(QStringLiteral("XX00/00/0000XX"))));
    const qint32 a = d + qint32(RoundHalfEven(p->TextWidth(QStringLiteral("XX0000000000.00XX"))));
    const PrintedReport report{
        ActionsTitle(), {d, a, -1}, {GetResourceText(3, 11), GetResourceText(3, 35), PrintableText(GetResourceText(3, 1))}};

    const ActionsWalkScope scope;
    DataStoreState& ds = DataStore();
    // The screen may hold the table open for itself: it keeps it.
    const bool held = ds.ActionsOpenedForScreen && ds.ActionsHandle != 0;
    if (!held && !OpenActionsDatabase(OpenModeRead, TransactionSetSelector::ActiveSet)) {
        return;
    }
    // The tables the screen's filters read: the lines of the actions, the
    // categories and the filters' own.
    bool auxOpen = false;
    OpenListAuxTables(DrawListMode::PrintRow, auxOpen);
    // Without the action lines the walk is left out, but the closing and the end of the report
    // below still take place.
    if (ds.ActionCategoriesHandle != 0) {
        const db::Handle h = ds.ActionsHandle;
        // The slot is pointed at the Actions table after the auxiliary tables are open and before
        // the filter first runs.
        CursorTable()[0] = h;
        // A reference, not a copy, so the row texts below use whatever record the shared buffer
        // holds at that moment.
        ActionRecord& action = Lookups().ScreenRecordBuffer.Action;
        // The printer is asked for again at each record, so a job that ends halfway also ends the
        // walk.
        for (bool more = db::MoveFirst(h); more && !db::IsEOF(h) && PrintRunPrinter() != nullptr;
             more = db::MoveNext(h)) {
            // The deleted mark is tested first, which spares such records the filter.
            if ((db::RecordAttributes(h) & db::AttrDeleted) != 0 || !RecordPassesFilter(0, false)) {
                continue;
            }
            PrintReportRow(report, {FormatShortDate(action.ActionTime), ActionAmountText(action),
                                    PrintableText(GetActionDescriptionText(action))});
        }
    }
    CloseListAuxTables(DrawListMode::PrintRow);
    if (!held) {
        CloseActionsDatabase();
    }
    EndReportTable(report);
}

void PrintFinanceValuesReport()
{
    if (PrintRunPrinter() == nullptr || Shell().CurrentScreenType != ScreenType::FinanceValues) {
        return;
    }
    const quint8 subMode = Shell().CurrentScreenSubType;
    // Tested before the range, as in the check made ahead of printing. A sub-mode that fits
    // neither branch prints nothing.
    if (subMode == ProvidentFundYieldsSubScreen) {
        PrintFundYieldsReport();
    } else if (subMode >= 1 && subMode <= 5) {
        PrintRatesReport(subMode);
    }
}
