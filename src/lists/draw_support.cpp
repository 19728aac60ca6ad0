/*
 * Surrounds one drawing of a list with what the rows need. OpenListAuxTables opens the tables that
 * filters and row painters read, StoreRowValues and StoreRowGroupKey copy values from the screen's
 * record buffer into ListsState, and CloseListAuxTables closes the tables again. Closing works out
 * its conditions afresh, so screen, sub type, filter kind and output mode must be the same as at
 * opening. On Payments the currencies have to be set before the tables are opened, because the
 * conversion rates are opened for that pair. The remaining functions answer questions about
 * columns and currencies or paint parts of the main canvas.
 */
#include "lists/draw_support.h"

#include "shell/list_drawing.h"

#include "lists/list_seams.h"
#include "lists/lists_state.h"

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "foundation/picture_files.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/language_state.h"
#include "lookups/lookups_state.h"
#include "lookups/personal_fields.h"
#include "money/account_tables_cache.h"
#include "money/balances.h"
#include "money/rates.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QStringList>

namespace db = AFCoreDatabase;

namespace {

// Stands for "no date yet": LastRowDate holds it before the first Payments row, KnownBalanceDate
// while no balance is remembered.
constexpr double kNoBalanceDate = 18264;
constexpr qint32 kPersonsColumn = 3002;
constexpr int kCategoryIdField = 0;
constexpr int kCategoryFatherField = 3;

qint32 Screen()
{
    return Shell().CurrentScreenType;
}

// Asked once when opening and once when closing. Both the filter kind and ActionsShowPersons must
// keep their values in between, or the persons table would be left open or closed without having
// been opened.
bool ActionsFilterNeedsPersons()
{
    return ListFilterValues().ActionsTextFilterKind == 9 || ListsState().ActionsShowPersons;
}

// Every category whose chain of fathers reaches the filter category, found in
// one pass over Categories; each climb is bounded by the record count, so a
// chain that loops ends.
void CollectFilterCategories(db::Handle h, qint32 filterId)
{
    ListsStateRecord& st = ListsState();
    // Emptied before the early return, so that no categories of an earlier filter remain when
    // there is no table or no filter.
    st.FilterCategories.clear();
    if (h == 0 || filterId == 0) {
        return;
    }
    // The fathers are read into memory first, so the climbs below need no table lookups. Should an
    // id occur twice, the later record wins.
    QHash<qint32, qint32> fathers;
    for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
        double id = 0;
        double father = 0;
        db::GetNumberField(h, kCategoryIdField, id);
        db::GetNumberField(h, kCategoryFatherField, father);
        fathers.insert(qint32(id), qint32(father));
    }
    // With n categories a chain without a loop needs fewer than n moves, so n + 1 tests are
    // enough. Two categories that are each other's father end after three tests.
    const qint64 bound = fathers.size();
    for (auto it = fathers.cbegin(); it != fathers.cend(); ++it) {
        qint32 id = it.key();
        // With filter 3 and the fathers 5 to 3, 3 to 1 and 1 to 0, category 5 reaches 3 after one
        // move and is taken, 3 matches at once and is taken too, and 1 climbs to 0 and is left
        // out.
        for (qint64 steps = 0; steps <= bound && id != 0; ++steps) {
            if (id == filterId) {
                st.FilterCategories.insert(it.key());
                break;
            }
            const auto father = fathers.constFind(id);
            // A father without a record of its own ends the climb, and the category is not taken.
            if (father == fathers.cend()) {
                break;
            }
            id = father.value();
        }
    }
}

}  // namespace

// Goes on after a failed open, so ok can be false while other tables are open and still need
// closing. Failures of the persons, personal fields and MSum tables do not reach ok.
void OpenListAuxTables(quint8 outputMode, bool& ok)
{
    ListsStateRecord& st = ListsState();
    DataStoreState& ds = DataStore();
    ok = true;
    switch (Screen()) {
    case ScreenType::Accounts:
        st.LastRowAccountType = 1;
        break;
    case ScreenType::Actions: {
        // The call stands left of && so that it runs even when ok is already false; the other way
        // round, the table would be skipped.
        ok = OpenUserCategoriesDatabase(OpenModeReadWrite) && ok;
        if (ds.UserCategoriesHandle != 0) {
            SortUserCategoriesDatabase();
        }
        ok = OpenActionCategoriesDatabase(OpenModeRead, 0) && ok;
        const bool categories = OpenCategoriesDatabase(OpenModeReadWrite);
        ok = categories && ok;
        // Reset before the table is looked at, so that a failed open leaves no result of an
        // earlier filter behind.
        st.CategoryFilterHasChildren = false;
        st.FilterCategories.clear();
        if (categories) {
            SortCategoriesDatabase();
            const qint32 filter = ListFilterValues().CategoryFilter;
            // FilterCategories stays empty for a filter category without children; this flag tells
            // that case from a filter with a whole branch to match.
            st.CategoryFilterHasChildren =
                filter != 0 && db::FindFirst(ds.CategoriesHandle, kCategoryFatherField, filter);
            if (st.CategoryFilterHasChildren) {
                CollectFilterCategories(ds.CategoriesHandle, filter);
            }
        }
        if (ListFilterValues().ActionsTextFilterKind == 8) {
            OpenPersonalFieldsTable(OpenModeReadWrite, GetPersonalFieldsTableIndex(ScreenType::Actions, 0));
            SortPersonalFieldsDatabase();
        }
        // Must be set before the next test, since ActionsFilterNeedsPersons reads it. An export
        // needs the persons even when their column is not in the list.
        st.ActionsShowPersons = outputMode == DrawListMode::ExportRow || ColumnListContains(kPersonsColumn);
        if (ActionsFilterNeedsPersons()) {
            OpenActionPersonsDatabase(OpenModeRead, 0);
        }
        break;
    }
    case ScreenType::Categories: {
        ok = OpenUserCategoriesDatabase(OpenModeRead) && ok;
        const quint8 sub = Shell().CurrentScreenSubType;
        if (sub == 2 || sub == 3) {
            OpenMSumDatabase(1);
            // NoteMissingRate keeps a currency only while this is false, so clearing it lets this
            // drawing note its own first missing rate.
            st.ConversionFailed = false;
        }
        break;
    }
    case ScreenType::Payments: {
        ok = OpenUserCategoriesDatabase(OpenModeReadWrite) && ok;
        if (ds.UserCategoriesHandle != 0) {
            SortUserCategoriesDatabase();
        }
        ok = OpenActionCategoriesDatabase(OpenModeRead, 2) && ok;
        const qint32 description = Settings().PaymentRowDescription;
        // CloseListAuxTables repeats this condition; change both together.
        if (outputMode == DrawListMode::ExportRow || description == 2 || description == 3) {
            ok = OpenActionsDatabase(OpenModeRead, 0) && ok;
            ok = OpenUserVendorsDatabase(OpenModeRead) && ok;
        }
        st.LastRowDate = kNoBalanceDate;
        OpenConversionRates(st.PaymentsAccountCurrencyID, st.PaymentsDisplayCurrencyID);
        break;
    }
    case ScreenType::InternetSync:
        ListServices().MarkRequestSlotsListed();
        break;
    default:
        break;
    }
    // Holds whether the table really was opened, not merely wanted, and closing relies on it.
    // Without such a column the open is not tried.
    st.PersonalFieldsOpen = ColumnListNeedsPersonalFields() && OpenPersonalFieldsDatabase(OpenModeRead, 0);
}

void CloseListAuxTables(quint8 outputMode)
{
    ListsStateRecord& st = ListsState();
    switch (Screen()) {
    case ScreenType::Actions:
        CloseAccountTables();
        CloseUserCategoriesDatabase();
        CloseActionCategoriesDatabase();
        CloseCategoriesDatabase();
        if (ListFilterValues().ActionsTextFilterKind == 8) {
            ClosePersonalFieldsDatabase();
        }
        if (ActionsFilterNeedsPersons()) {
            CloseActionPersonsDatabase();
        }
        break;
    case ScreenType::Categories: {
        CloseUserCategoriesDatabase();
        const quint8 sub = Shell().CurrentScreenSubType;
        if (sub == 2 || sub == 3) {
            CloseMSumDatabase();
        }
        break;
    }
    case ScreenType::Payments: {
        CloseUserCategoriesDatabase();
        CloseActionCategoriesDatabase();
        const qint32 description = Settings().PaymentRowDescription;
        if (outputMode == DrawListMode::ExportRow || description == 2 || description == 3) {
            CloseActionsDatabase();
            CloseUserVendorsDatabase();
        }
        CloseConversionRates();
        break;
    }
    default:
        break;
    }
    // Clearing the flag makes a second close leave this table alone.
    if (st.PersonalFieldsOpen) {
        ClosePersonalFieldsDatabase();
        st.PersonalFieldsOpen = false;
    }
}

// Needs the row's record in the screen's buffer. Payments has no branch here because
// StoreRowValues sets its LastRowDate.
void StoreRowGroupKey()
{
    ListsStateRecord& st = ListsState();
    const ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
    if (Screen() == ScreenType::Accounts) {
        st.LastRowAccountType = b.Account.AccountTypeID;
    } else if (Screen() == ScreenType::Actions) {
        st.LastRowDate = b.Action.ActionTime;
    }
}

// Reads the record last put in the screen's buffer, so it must follow the reading of that row. On
// Payments it also adds to the running balance, so calling it twice for a row counts the payment
// twice. A row outside the slots stores nothing and adds nothing.
void StoreRowValues(quint8 cursor, int row)
{
    if (row < 0 || row >= kListRowSlots) {
        return;
    }
    ListsStateRecord& st = ListsState();
    const ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
    const auto r = std::size_t(row);
    if (Screen() == ScreenType::Actions) {
        st.RowDate[r] = b.Action.ActionTime;
    } else if (Screen() == ScreenType::Payments) {
        // On Payments cursor 1 walks the balances, the other one the payments.
        if (cursor == 1) {
            st.RowDate[r] = b.Balance.Date;
            st.LastRowDate = b.Balance.Date;
            st.RowAmount[r] = b.Balance.Balance;
            st.RowAmountKnown[r] = true;
        } else {
            // Converted here, whatever the output: an export gets the same
            // amounts as the screen.
            double shown = 0;
            double account = 0;
            bool shownOk = false;
            bool accountOk = false;
            ConvertPaymentAmount(b.Payment, st.PaymentsDisplayCurrencyID, shown, account, shownOk, accountOk);
            st.RowDate[r] = b.Payment.PaymentTime;
            st.RowAmount[r] = account;
            st.RowAmountKnown[r] = shownOk;
            // The total is kept in the account's currency, whatever is shown: a payment of 50
            // there that is displayed as 55 adds 50.
            st.RunningBalance += account;
            st.LastRowDate = b.Payment.PaymentTime;
            // One payment without a rate makes the total unknown for the rows after it as well.
            // ForgetKnownBalance with the running state and ResetViewState set it back to known.
            if (!accountOk) {
                st.RunningBalanceKnown = false;
            }
            if (!shownOk) {
                // A negative display currency means amounts each in their own currency, so the
                // missing rate is then noted for the account's.
                NoteMissingRate(st.PaymentsDisplayCurrencyID < 0 ? st.PaymentsAccountCurrencyID
                                                                 : st.PaymentsDisplayCurrencyID);
            }
        }
    }
}

void ForgetKnownBalance(bool withRunningState)
{
    ListsStateRecord& st = ListsState();
    st.KnownBalance = 0;
    st.KnownBalanceDate = kNoBalanceDate;
    if (withRunningState) {
        st.RunningBalanceSet = false;
        st.RunningBalanceKnown = true;
        st.PendingBalanceRow = true;
    }
}

// Unlike ForgetKnownBalance with the running state, this leaves no balance row pending.
void ResetViewState()
{
    ListsStateRecord& st = ListsState();
    if (Screen() == ScreenType::Payments) {
        st.KnownBalance = 0;
        st.KnownBalanceDate = kNoBalanceDate;
        st.RunningBalanceSet = false;
        st.RunningBalanceKnown = true;
        // Built from the currency id as it stands, so SetPaymentsCurrency has to run first when
        // the account changes.
        st.PaymentsAccountCurrencyCode = Pad4(st.PaymentsAccountCurrencyID);
        st.PendingBalanceRow = false;
    } else if (Screen() == ShellScreen::Options || Screen() == ShellScreen::SystemStatus) {
        ListPage().SettingsFirstRow = 0;
    }
}

void SetPaymentsCurrency()
{
    if (Screen() == ScreenType::Payments) {
        const qint32 currency = FindAccountCurrency(ListPage().PaymentsAccount);
        ListsState().PaymentsAccountCurrencyID = currency;
        ListPage().PaymentsCurrency = currency;
        // No display currency chosen yet: the account's own.
        if (ListsState().PaymentsDisplayCurrencyID == 0) {
            ListsState().PaymentsDisplayCurrencyID = currency;
        }
    }
}

void SetListCursorCount()
{
    ListsStateRecord& st = ListsState();
    st.FirstCursor = 0;
    st.CursorCount = Screen() == ScreenType::Payments ? 2 : 1;
}

bool HasUserColumns()
{
    switch (Screen()) {
    case ScreenType::Accounts:
    case ScreenType::Vendors:
    case ScreenType::Actions:
    case ScreenType::Categories:
    case ScreenType::Persons:
        return true;
    default:
        return false;
    }
}

qint32 GetColumnSetIndex()
{
    // The report by categories keeps separators of its own; its rows are
    // painted as that set's screen.
    constexpr qint32 kReportColumnSet = 16;
    const bool report = Screen() == ScreenType::Categories && Shell().CurrentScreenSubType == 2;
    return report || Screen() == kReportColumnSet ? kReportColumnSet : Screen();
}

namespace {

// Tests the ids one by one and stops at the first match. A piece that is not a number is tested as
// 0: "3| 3002|x" gives 3, 3002 and 0.
template <typename Test>
bool AnyColumnId(Test test)
{
    const QStringList pieces = Shell().CurrentColumnList.split(QLatin1Char('|'));
    for (const QString& piece : pieces) {
        bool ok = false;
        const qint32 id = piece.trimmed().toInt(&ok);
        if (test(ok ? id : 0)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Compares whole numbers, so looking for 300 does not find 3002, as a search in the text would.
bool ColumnListContains(qint32 id)
{
    return AnyColumnId([id](qint32 piece) { return piece == id; });
}

// Ids from 1 to 99 and above 9999 are personal fields: "3002|7" needs the table because of 7,
// "3002|100" does not. The 0 of an unreadable piece lies outside both ranges.
bool ColumnListNeedsPersonalFields()
{
    return AnyColumnId([](qint32 piece) { return (piece >= 1 && piece <= 99) || piece > 9999; });
}

bool IsBeforeColumnBound(int column, int x)
{
    const ListDrawingState& st = ListDrawing();
    if (column < 0 || column >= int(st.ColumnX.size())) {
        return false;
    }
    const int c = st.ColumnX[std::size_t(column)];
    // Right to left, bounds are measured from the right edge: with a ListWidth of 400 and a bound
    // of 100, x = 350 lies before it because 350 > 300. A point exactly on the bound is not before
    // it in either direction.
    return FoundationUi().RightToLeftLayout == 1 ? x > Shell().ListWidth - c : x < c;
}

// With bounds 50 and 120, x = 49 gives 0, x = 50 gives 1 and x = 200 gives 2, the column count.
// The first hit wins, so the bounds must ascend.
quint8 ColumnAtX(int x)
{
    const ListDrawingState& st = ListDrawing();
    for (int n = 0; n < st.ColumnCount; ++n) {
        if (IsBeforeColumnBound(n, x)) {
            return quint8(n);
        }
    }
    return quint8(st.ColumnCount);
}

qint32 ScreenDisplayCurrency()
{
    switch (Screen()) {
    case ScreenType::Payments:
        return ListsState().PaymentsDisplayCurrencyID;
    case ScreenType::Actions:
    case ScreenType::Balances:
        return Settings().SecondAmountCurrencyID;
    default:
        return Settings().DisplayCurrencyID;
    }
}

void NoteMissingRate(qint32 currency)
{
    ListsStateRecord& st = ListsState();
    // The first currency noted is kept, so the test has to come before the flag is set; later
    // failures do not replace it.
    if (!st.ConversionFailed) {
        st.MissingRateCurrencyID = currency;
    }
    st.ConversionFailed = true;
}

qint32 MissingRateCurrency()
{
    const qint32 shown = ScreenDisplayCurrency();
    if (shown >= 0) {
        return shown;
    }
    const qint32 noted = ListsState().MissingRateCurrencyID;
    return noted > 0 ? noted : Settings().HomeCurrencyID;
}

QString ShortenWithDots(const QString& text, int width)
{
    // Measured without the dots first, so that a text which just fits is not shortened to make
    // room for them.
    if (FittingLength(text, width, &GetTextWidth) == text.size()) {
        return text;
    }
    const QString dots = QStringLiteral("..");
    return text.left(FittingLength(text, width, &GetTextWidth, dots)) + dots;
}

void ClearTitleArea()
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    ResetMainCanvasPens();
    const LayoutMetricsState& m = LayoutMetrics();
    // The range test relies on the pie screens having consecutive numbers from Forecast to
    // PersonsPie. They are cleared one pixel further down than the others.
    const bool pie = Screen() >= ShellScreen::Forecast && Screen() <= ShellScreen::PersonsPie;
    w->MainCanvas->DrawRectangle(0, 0, Shell().ScreenSize.width(), pie ? m.ListTop : m.ListTop - 1);
}

void ClearListRowsArea()
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    ResetMainCanvasPens();
    const LayoutMetricsState& m = LayoutMetrics();
    const int currencyLineY = m.ListBottom - m.RowMetrics[3];
    // The + 1 takes in the currency line's top pixel row: with ListTop 60, ListBottom 400 and a
    // row metric of 20, the line is at 380 and the height 321 covers 60 to 380.
    w->MainCanvas->DrawRectangle(0, m.ListTop, Shell().ScreenSize.width(), currencyLineY - m.ListTop + 1);
}

void DrawListProgressRect(double fraction)
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    OVCanvas& c = *w->MainCanvas;
    const qint32 black = Shell().BlackColor;
    c.SetBrushStyle(0);
    c.SetBrushColor(black);
    c.SetPenColor(black);
    // A fraction of 0.25 with a ListWidth of 400 gives a bar 100 pixels wide.
    c.DrawRectangle(0, 20, int(RoundHalfEven(Shell().ListWidth * fraction)), 30);
    // The brush and pen were set to black above; without the reset, later drawing on the shared
    // canvas would start with them.
    ResetMainCanvasPens();
}

QImage LoadScreenPicture(qint32 screenType)
{
    switch (screenType) {
    case ScreenType::Accounts:
    case ScreenType::Vendors:
    case ScreenType::Actions:
    case ScreenType::Categories:
    case ScreenType::MyFavorites:
    case ScreenType::Balances:
    case ScreenType::Persons:
    case ScreenType::Payments:
        break;
    // Other screen types get a null image without a file being looked for.
    default:
        return QImage();
    }
    return ReadPictureFile(DataStore().ProgramFolder + QStringLiteral("/ScreenPicture%1.png").arg(screenType));
}

