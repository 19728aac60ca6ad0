#include "analysis/widgets/grid_panes.h"

#include "analysis/dashboard_records.h"

#include "datastore/datastore_state.h"
#include "datastore/home_currency.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_module_support.h"
#include "datastore/table_modules.h"
#include "export/field_texts.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "lists/draw_loop.h"
#include "lists/draw_support.h"
#include "lists/list_filters.h"
#include "lists/list_texts.h"
#include "lists/lists_state.h"
#include "lists/paging.h"
#include "lookups/screen_records.h"
#include "money/account_tables.h"
#include "money/action_payment_sums.h"
#include "money/account_tables_cache.h"
#include "money/balance_cache.h"
#include "money/balances.h"
#include "money/money_state.h"
#include "money/payment_schedule.h"
#include "money/rates.h"
#include "platform/tablestore/content_generation.h"
#include "platform/tablestore/tablestore.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace db = AFCoreDatabase;

namespace {

constexpr double kCheckTolerance = 0.0000001;
// Field positions of a category line (ActionCategoryRecord).
constexpr qint32 kLineActionField = 0;
// The grid's alignment value of text at the right, centred in the row.
constexpr int kRightCenter = 7;
constexpr qint32 kLineWorkEriaField = 2;
constexpr qint32 kLineCategoryField = 3;
// Field positions of an action (ActionRecord) the actions panes read.
constexpr qint32 kActionIdField = 0;
constexpr qint32 kActionTimeField = 1;
constexpr qint32 kActionWhereField = 3;
constexpr qint32 kActionAccountField = 7;
constexpr qint32 kActionAmountField = 13;
constexpr qint32 kActionCurrencyField = 21;
constexpr qint32 kActionDescriptionField = 26;

// The numbers of the current action the panes test, not the whole record:
// every fill walks the whole table. False for a record that cannot be read.
bool ReadActionNumbers(db::Handle h, ActionRecord& a)
{
    double id = 0;
    if (!db::GetNumberField(h, kActionIdField, id)) {
        return false;
    }
    a.ActionID = qint32(id);
    a.ActionTime = FieldNumber(h, kActionTimeField);
    a.ActionWhereID = qint32(FieldNumber(h, kActionWhereField));
    a.AccountID = qint32(FieldNumber(h, kActionAccountField));
    a.Amount = FieldNumber(h, kActionAmountField);
    a.CurrencyID = qint32(FieldNumber(h, kActionCurrencyField));
    return true;
}

int CInt(double v)
{
    return int(RoundHalfEven(v));
}

// Redraw held off while many cells change; the view is told once at the end.
class GridBatch {
public:
    explicit GridBatch(platform::FlexGrid& grid) : grid_(grid), was_(grid.redraw()) { grid_.setRedraw(false); }
    ~GridBatch() { grid_.setRedraw(was_); }
    GridBatch(const GridBatch&) = delete;
    GridBatch& operator=(const GridBatch&) = delete;

private:
    platform::FlexGrid& grid_;
    bool was_;
};

// The grid emptied down to its title row.
void EmptyGrid(platform::FlexGrid& grid)
{
    grid.setRows(1);
}

void SetupGridPane(platform::FlexGridView& view, const QStringList& titles)
{
    if (view.isHidden()) {
        view.move(-1000, view.y());
    }
    platform::FlexGrid& grid = view.grid();
    {
        const GridBatch batch(grid);
        const int n = int(titles.size());
        grid.setFocusRect(0);
        grid.setSelectionMode(platform::FlexGrid::SelectionByRow);
        grid.setCols(n);
        if (grid.rows() < 1) {
            grid.setRows(1);
        }
        const bool rtl = FoundationUi().RightToLeftLayout;
        grid.setRightToLeft(rtl);
        if (rtl) {
            for (int c = 0; c < n; ++c) {
                grid.setColAlignment(c, platform::FlexGrid::LeftCenter);
            }
        }
        grid.setRow(0);
        grid.setCol(0);
        grid.setRowSel(0);
        grid.setColSel(n - 1);
        grid.setFillStyle(1);
        grid.setCellFontBold(true);
        grid.setCellAlignment(platform::FlexGrid::LeftCenter);
        for (int c = 0; c < n; ++c) {
            grid.setTextArray(c, titles[c]);
        }
    }
    view.viewport()->update();
}

QString Printable(qint32 section, qint32 number)
{
    return PrintableText(GetResourceText(section, number));
}

// The last row's first two cells made bold: the total.
void BoldLastRow(platform::FlexGrid& grid)
{
    if (grid.rows() < 1) {
        return;
    }
    grid.setRow(grid.rows() - 1);
    grid.setCol(0);
    grid.setColSel(1);
    grid.setFillStyle(1);
    grid.setCellFontBold(true);
}

// Columns as wide as their longest text, title included: at the grid's own
// column width amounts are cut and, in the payments pane, the three narrow
// columns push the balance out of the pane. Texts of one column differ in
// digits and signs, so the longest in characters is the widest. A bold
// last row (a total) is measured bold.
void FitColumnsToText(platform::FlexGridView& view, std::initializer_list<int> columns, bool boldLastRow)
{
    platform::FlexGrid& grid = view.grid();
    QFont bold = view.font();
    bold.setBold(true);
    const QFontMetrics plain(view.font());
    const QFontMetrics titles(bold);
    // The cell's margins and the grid line.
    constexpr int kPadding = 10;
    const double tpp = view.twipsPerPixel();
    const GridBatch batch(grid);
    const int last = grid.rows() - 1;
    for (const int c : columns) {
        QString longest;
        for (int r = 1; r < (boldLastRow ? last : grid.rows()); ++r) {
            const QString text = grid.textMatrix(r, c);
            if (text.size() > longest.size()) {
                longest = text;
            }
        }
        int pixels = std::max(plain.horizontalAdvance(longest), titles.horizontalAdvance(grid.textMatrix(0, c)));
        if (boldLastRow && last >= 1) {
            pixels = std::max(pixels, titles.horizontalAdvance(grid.textMatrix(last, c)));
        }
        grid.setColWidth(c, CInt((pixels + kPadding) * tpp));
    }
}

// A list taller than the pane brings a scroll bar, whose width the column
// that takes the rest gives up too, down to its minimum.
void MakeRoomForScrollBar(platform::FlexGridView& view, int column, int minimumPixels)
{
    platform::FlexGrid& grid = view.grid();
    const double tpp = view.twipsPerPixel();
    const int header = grid.fixedRows() > 0 ? view.horizontalHeader()->sizeHint().height() : 0;
    const int room = view.height() - 2 * view.frameWidth() - header;
    if ((grid.rows() - grid.fixedRows()) * view.verticalHeader()->defaultSectionSize() > room) {
        const int bar = CInt(view.verticalScrollBar()->sizeHint().width() * tpp);
        grid.setColWidth(column, std::max(grid.colWidth(column) - bar, CInt(tpp * minimumPixels)));
    }
}

}  // namespace

void FitGridPaneValueColumn(platform::FlexGridView& view, bool boldLastRow)
{
    FitColumnsToText(view, {1}, boldLastRow);
    SetGridPaneColumnWidths(view, PaneKind::DataGrid, 6);
    MakeRoomForScrollBar(view, 0, 30);
}

namespace {

// A "?" stands where the column's numbers stand: in a column of general
// alignment a text is drawn at the left.
void AlignUnknownRight(platform::FlexGrid& grid, int row, int col)
{
    if (!grid.rightToLeft() && grid.colAlignment(col) == platform::FlexGrid::General) {
        grid.setRow(row);
        grid.setCol(col);
        grid.setCellAlignment(kRightCenter);
    }
}

// The 31 newest records of the open rate or series table, newest first.
void AddNewestRates(platform::FlexGrid& grid, db::Handle h, bool invert)
{
    if (!db::MoveLast(h)) {
        return;
    }
    int added = 0;
    do {
        RateRecord r;
        if ((db::RecordAttributes(h) & db::AttrDeleted) != 0 || !ReadRecordInto(h, r)) {
            continue;
        }
        QString value;
        if (!invert) {
            value = SingleNumberText(r.Rate);
        } else if (r.Rate == 0) {
            value = QStringLiteral("?");
        } else {
            value = SingleNumberText(1.0f / r.Rate);
        }
        grid.addItem(FormatShortDate(r.Date) + QLatin1Char('\t') + value);
        if (value == QStringLiteral("?")) {
            AlignUnknownRight(grid, grid.rows() - 1, 1);
        }
        ++added;
    } while (added < 31 && db::MovePrevious(h));
}

void FitPaymentsColumns(platform::FlexGridView& view)
{
    FitColumnsToText(view, {0, 1, 3}, false);
    SetGridPaneColumnWidths(view, PaneKind::PaymentsList, 0);
    MakeRoomForScrollBar(view, 2, 60);
}

platform::FlexGridView* PaneGrid(int paneIndex)
{
    FrmMain* w = MainWindow();
    if (w == nullptr || paneIndex < 0 || paneIndex >= kPanesPerPage) {
        return nullptr;
    }
    return w->Panes[std::size_t(paneIndex)].DataFlexGrid;
}

// A handle of the caller's own on a table, for reading, closed when it goes.
using OwnTable = table_modules_detail::TableUse;

// A shared table opened for the run when no one holds it open already, so
// the description texts do not open it once per action.
class HeldOpen {
public:
    HeldOpen(db::Handle held, bool (*open)(int), void (*close)()) : close_(close)
    {
        opened_ = held == 0 && open(OpenModeRead);
    }
    ~HeldOpen()
    {
        if (opened_) {
            close_();
        }
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

private:
    void (*close_)();
    bool opened_ = false;
};

// The tables the Payments list opens and closes on every page, held open
// for a whole fill: the store keeps a table's content in memory while a
// handle uses it, so no page reads a large payments table again.
class PaymentsTablesHeld {
public:
    explicit PaymentsTablesHeld(qint32 account)
        : lines_(TransactionTableNumber(TableNumber::ActionCategories, TransactionSetSelector::NormalSet), 0, false),
          names_(TableNumber::UserCategories, 0, false),
          payments_(OpenPaymentsDatabase(account, OpenModeRead)),
          balances_(OpenBalancesDatabase(account, OpenModeRead))
    {
        const qint32 description = Settings().PaymentRowDescription;
        if (description == 2 || description == 3) {
            actions_.emplace(TransactionTableNumber(TableNumber::Actions, TransactionSetSelector::ActiveSet), 0,
                             false);
            vendors_.emplace(TableNumber::UserVendors, 0, false);
        }
    }
    ~PaymentsTablesHeld()
    {
        for (const db::Handle h : {payments_, balances_}) {
            if (h != 0) {
                db::CloseDatabase(h);
            }
        }
    }
    PaymentsTablesHeld(const PaymentsTablesHeld&) = delete;
    PaymentsTablesHeld& operator=(const PaymentsTablesHeld&) = delete;

private:
    OwnTable lines_;
    OwnTable names_;
    std::optional<OwnTable> actions_;
    std::optional<OwnTable> vendors_;
    db::Handle payments_;
    db::Handle balances_;
};

// The currencies of the amounts a total adds: more than one makes the sum
// no figure at all.
class TotalCurrencies {
public:
    void Add(qint32 currency)
    {
        if (!first_) {
            first_ = currency;
        } else if (!SameCurrency(*first_, currency)) {
            mixed_ = true;
        }
    }
    bool Mixed() const { return mixed_; }

private:
    std::optional<qint32> first_;
    bool mixed_ = false;
};

struct ActionsPane {
    int index = 0;
    qint32 list = 0;
    qint32 value = 0;
    double total = 0;
    TotalCurrencies currencies;
};

bool PassesCheck(qint32 kind, double amount, bool amountKnown, const ActionPaymentSum& payments)
{
    if (kind == 4) {
        return !amountKnown || !payments.Known;
    }
    if (!amountKnown || !payments.Known) {
        return false;
    }
    const double d = amount - payments.Total;
    switch (kind) {
    case 1:
        return d > kCheckTolerance || d < -kCheckTolerance;
    case 2:
        return d > kCheckTolerance;
    case 3:
        return d < -kCheckTolerance;
    default:
        return false;
    }
}

}  // namespace

void AddTwoCellRow(platform::FlexGrid& grid, const QString& first, const QString& second)
{
    grid.addItem(first + QLatin1Char('\t') + second);
}

void AddThreeCellRow(platform::FlexGrid& grid, const QString& first, const QString& second, const QString& third)
{
    const QLatin1Char tab('\t');
    // A cell holding a tab splits as the joined row would; the others go in
    // as they are, without joining and splitting them again.
    if (first.contains(tab) || second.contains(tab) || third.contains(tab)) {
        grid.addItem(first + tab + second + tab + third);
    } else {
        grid.addCells({first, second, third});
    }
}

void SetupActionsGridPane(platform::FlexGridView& view)
{
    SetupGridPane(view, {Printable(3, 11), Printable(3, 35), Printable(3, 1)});
}

void SetupBalancesGridPane(platform::FlexGridView& view)
{
    SetupGridPane(view, {Printable(9, 0), Printable(9, 2)});
}

void SetupPaymentsGridPane(platform::FlexGridView& view)
{
    SetupGridPane(view, {Printable(3, 11), Printable(3, 35), Printable(3, 1), Printable(9, 2)});
}

void SetupFinanceGridPane(platform::FlexGridView& view, int seriesKind)
{
    if (seriesKind == 6) {
        SetupGridPane(view, {GetResourceText(200, 27), GetResourceText(61, 227)});
    } else {
        SetupGridPane(view, {Printable(7, 0), Printable(7, 11)});
    }
    // The titles whole also while no table fills the grid.
    FitGridPaneValueColumn(view, false);
}

void SetGridPaneColumnWidths(platform::FlexGridView& view, int paneKind, qint32 p1)
{
    const double tpp = view.twipsPerPixel();
    const int w = CInt(view.width() * tpp);
    const int margin = CInt(tpp * 6.7);
    const auto minimum = [tpp](int pixels) { return CInt(tpp * pixels); };
    platform::FlexGrid& grid = view.grid();
    if (paneKind == PaneKind::DataGrid && p1 == 3) {
        grid.setColWidth(2, std::max(w - view.colWidthTwips(0) - view.colWidthTwips(1) - margin, minimum(30)));
    } else if (paneKind == PaneKind::DataGrid && p1 == 6) {
        grid.setColWidth(0, std::max(w - view.colWidthTwips(1) - margin, minimum(30)));
    } else if (paneKind == PaneKind::PaymentsList) {
        grid.setCols(4);
        grid.setColWidth(2, std::max(w - view.colWidthTwips(0) - view.colWidthTwips(1) - view.colWidthTwips(3) - margin,
                                     minimum(60)));
    }
}

void ActionCategoryIndex::AddLine(qint32 actionId, const ActionCategoryLine& line)
{
    added_.emplace_back(actionId, line);
}

void ActionCategoryIndex::Finish()
{
    const auto byId = [](const auto& a, const auto& b) { return a.first < b.first; };
    // The table is kept in action order; a stable sort keeps each action's
    // lines in table order when it is not.
    if (!std::is_sorted(added_.begin(), added_.end(), byId)) {
        std::stable_sort(added_.begin(), added_.end(), byId);
    }
    lines_.clear();
    lines_.reserve(added_.size());
    ids_.clear();
    starts_.clear();
    for (const auto& [id, line] : added_) {
        if (ids_.empty() || ids_.back() != id) {
            ids_.push_back(id);
            starts_.push_back(quint32(lines_.size()));
        }
        lines_.push_back(line);
    }
    starts_.push_back(quint32(lines_.size()));
    added_ = {};
    startOfId_.clear();
    if (ids_.empty()) {
        return;
    }
    const qint64 range = qint64(ids_.back()) - qint64(ids_.front()) + 1;
    if (range > 2 * qint64(ids_.size()) + 4096) {
        return;
    }
    lowest_ = ids_.front();
    startOfId_.resize(std::size_t(range) + 1);
    std::size_t k = 0;
    for (qint64 offset = 0; offset < range; ++offset) {
        // An id without lines starts and ends where the next one starts.
        if (qint64(ids_[k]) - lowest_ < offset) {
            ++k;
        }
        startOfId_[std::size_t(offset)] = starts_[k];
    }
    startOfId_[std::size_t(range)] = quint32(lines_.size());
    ids_ = {};
    starts_ = {};
}

std::span<const ActionCategoryLine> ActionCategoryIndex::LinesOf(qint32 actionId) const
{
    std::size_t first = 0;
    std::size_t end = 0;
    if (!startOfId_.empty()) {
        const qint64 offset = qint64(actionId) - lowest_;
        if (offset < 0 || offset + 1 >= qint64(startOfId_.size())) {
            return {};
        }
        first = startOfId_[std::size_t(offset)];
        end = startOfId_[std::size_t(offset) + 1];
    } else {
        const auto found = std::lower_bound(ids_.begin(), ids_.end(), actionId);
        if (found == ids_.end() || *found != actionId) {
            return {};
        }
        const auto k = std::size_t(found - ids_.begin());
        first = starts_[k];
        end = starts_[k + 1];
    }
    return std::span<const ActionCategoryLine>(lines_).subspan(first, end - first);
}

void ActionCategoryIndex::Prefetch(qint32 actionId) const
{
    const qint64 offset = qint64(actionId) - lowest_;
    if (offset >= 0 && offset < qint64(startOfId_.size())) {
        __builtin_prefetch(&startOfId_[std::size_t(offset)]);
    }
}

ActionCategoryIndex ReadActionCategoryIndex(qint32 linesHandle, qint32 categoriesHandle)
{
    ActionCategoryIndex index;
    if (linesHandle != 0 && db::MoveFirst(linesHandle)) {
        do {
            // Three numbers of each line, not the whole record: the table has
            // a line or more for every action.
            if ((db::RecordAttributes(linesHandle) & db::AttrDeleted) == 0) {
                index.AddLine(qint32(FieldNumber(linesHandle, kLineActionField)),
                              {qint32(FieldNumber(linesHandle, kLineCategoryField)),
                               ChildRowCounts(qint32(FieldNumber(linesHandle, kLineWorkEriaField)))});
            }
        } while (db::MoveNext(linesHandle));
    }
    index.Finish();
    if (categoriesHandle != 0 && db::MoveFirst(categoriesHandle)) {
        index.CategoryCount = db::RecordCount(categoriesHandle);
        do {
            CategoryRecord c;
            if ((db::RecordAttributes(categoriesHandle) & db::AttrDeleted) == 0 && ReadRecordInto(categoriesHandle, c)) {
                index.FatherOf.insert(c.CategoryID, c.CategoryFatherID);
            }
        } while (db::MoveNext(categoriesHandle));
    }
    return index;
}

bool ActionHasCategory(qint32 category, qint32 actionId, const ActionCategoryIndex& index)
{
    if (category == 0) {
        return true;
    }
    for (const ActionCategoryLine& line : index.LinesOf(actionId)) {
        qint32 c = line.Category;
        // A looping tree (damaged data) ends after as many steps as it has
        // categories.
        for (qint32 steps = 0; c != 0 && steps <= index.CategoryCount; ++steps) {
            if (c == category) {
                return true;
            }
            c = index.FatherOf.value(c, 0);
        }
    }
    return false;
}

namespace {

// The index of the last fill, kept while the tables it was read from stay
// as they were: a page shown again reads no category line.
struct KeptCategoryIndex {
    bool valid = false;
    // Another folder's tables are other files, the ones read staying as
    // they were.
    QString dataFolder;
    int linesTable = 0;
    bool withTree = false;
    std::vector<std::pair<QString, quint64>> tables;
    ActionCategoryIndex index;
};

KeptCategoryIndex& KeptIndex()
{
    static KeptCategoryIndex kept;
    return kept;
}

const ActionCategoryIndex& CategoryIndexForFill(bool categoryTreeNeeded)
{
    KeptCategoryIndex& kept = KeptIndex();
    const int linesTable = TransactionTableNumber(TableNumber::ActionCategories, TransactionSetSelector::ActiveSet);
    if (kept.valid && kept.dataFolder == DataStore().DataFolder && kept.linesTable == linesTable &&
        (kept.withTree || !categoryTreeNeeded) &&
        db::TablesUnchanged(kept.tables)) {
        for (const auto& table : kept.tables) {
            db::NoteKeptRead(table.first);
        }
        return kept.index;
    }
    const db::TableReads reads;
    {
        const OwnTable ownLines(linesTable, 0, false);
        std::optional<OwnTable> tree;
        if (categoryTreeNeeded) {
            tree.emplace(TableNumber::Categories, 0, false);
        }
        kept.index = ReadActionCategoryIndex(ownLines.handle(), tree ? tree->handle() : 0);
    }
    kept.valid = true;
    kept.dataFolder = DataStore().DataFolder;
    kept.linesTable = linesTable;
    kept.withTree = categoryTreeNeeded;
    kept.tables = reads.Generations();
    return kept.index;
}

}  // namespace

void FillActionsGridPanes(bool paymentSumsNeeded, bool categoryTreeNeeded, int firstPane, int lastPane)
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    std::vector<ActionsPane> panes;
    for (int pane = std::max(firstPane, 1); pane <= std::min(lastPane, kPanesPerPage); ++pane) {
        const DashboardPaneRecord r = GetPaneRecord(w->MainView, pane);
        if (r.Kind != PaneKind::DataGrid || r.P[1] != 3) {
            continue;
        }
        platform::FlexGridView& view = *w->Panes[std::size_t(pane - 1)].DataFlexGrid;
        view.grid().setRedraw(false);
        EmptyGrid(view.grid());
        if (r.P[2] == 0 || r.P[2] == 7) {
            SetupActionsGridPane(view);
        }
        SetGridPaneColumnWidths(view, PaneKind::DataGrid, 3);
        panes.push_back(ActionsPane{pane - 1, r.P[2], r.P[3], 0, {}});
    }
    if (panes.empty()) {
        return;
    }
    const auto grid = [w](const ActionsPane& pane) -> platform::FlexGrid& {
        return w->Panes[std::size_t(pane.index)].DataFlexGrid->grid();
    };

    {
        const OwnTable actions(TransactionTableNumber(TableNumber::Actions, TransactionSetSelector::ActiveSet), 0, false);
        if (actions.handle() != 0) {
            const HeldOpen names(DataStore().UserCategoriesHandle, &OpenUserCategoriesDatabase,
                                 &CloseUserCategoriesDatabase);
            const ActionCategoryIndex& index = CategoryIndexForFill(categoryTreeNeeded);
            // The rate tables the amounts convert with, read once for the run.
            const RateTablePool rates;
            ActionPaymentSums& paymentSums = KeptActionPaymentSums();
            QHash<double, QString> dateTexts;
            // Each name looked up once for the fill; the lines come from the
            // index already read.
            QHash<qint32, QString> categoryNames;
            QHash<qint32, QString> vendorNames;
            const auto categoriesText = [&index, &categoryNames](qint32 actionId) {
                QString joined;
                for (const ActionCategoryLine& line : index.LinesOf(actionId)) {
                    if (!line.Named) {
                        continue;
                    }
                    auto name = categoryNames.constFind(line.Category);
                    if (name == categoryNames.constEnd()) {
                        name = categoryNames.insert(line.Category, FindCategoryName(line.Category));
                    }
                    if (!joined.isEmpty()) {
                        joined += QLatin1Char(',');
                    }
                    joined += *name;
                }
                return joined;
            };
            const auto vendorName = [&vendorNames](qint32 vendorId) {
                auto name = vendorNames.constFind(vendorId);
                if (name == vendorNames.constEnd()) {
                    name = vendorNames.insert(vendorId, FindVendorName(vendorId, false));
                }
                return *name;
            };
            const qint32 second = Settings().SecondAmountCurrencyID;
            const qint32 savedAccountCurrency = Money().AccountCurrencyID;
            const db::Handle h = actions.handle();
            if (db::MoveFirst(h)) {
                do {
                    ActionRecord a;
                    if ((db::RecordAttributes(h) & db::AttrDeleted) != 0 || !ReadActionNumbers(h, a)) {
                        continue;
                    }
                    // The look-ups below miss the cache at ten times the
                    // actions: their memory is fetched while the amount converts.
                    index.Prefetch(a.ActionID);
                    if (paymentSumsNeeded) {
                        paymentSums.Prefetch(a);
                    }
                    double converted = 0;
                    bool amountKnown = false;
                    ConvertAmount(second, a.ActionTime, a.CurrencyID, Settings().RatesSource, a.Amount, converted,
                                  amountKnown);
                    if (!amountKnown) {
                        converted = 0;
                    }
                    ActionPaymentSum payments;
                    if (paymentSumsNeeded) {
                        payments = paymentSums.Of(a);
                    }
                    std::optional<QString> dateText;
                    std::optional<QString> description;
                    QString amountText;
                    for (ActionsPane& pane : panes) {
                        bool listed = false;
                        if (pane.list == 0) {
                            listed = ActionHasCategory(pane.value, a.ActionID, index);
                        } else if (pane.list == 7) {
                            listed = PassesCheck(pane.value, converted, amountKnown, payments);
                        }
                        if (!listed) {
                            continue;
                        }
                        if (!dateText) {
                            // Many actions share a day: each day's text is made
                            // once (the time of day is not part of it).
                            const double day = std::trunc(a.ActionTime);
                            auto known = dateTexts.constFind(day);
                            if (known == dateTexts.constEnd()) {
                                known = dateTexts.insert(day, Shell().SystemShortDate(a.ActionTime));
                            }
                            dateText = *known;
                            a.Description = db::GetField(h, kActionDescriptionField).toString();
                            description = PrintableText(GetActionDescriptionText(a, categoriesText, vendorName));
                            amountText = amountKnown ? FormatAmount(converted) : QStringLiteral("?");
                        }
                        AddThreeCellRow(grid(pane), *dateText, amountText, *description);
                        pane.total += converted;
                        if (amountKnown && converted != 0) {
                            pane.currencies.Add(second == -1 ? a.CurrencyID : second);
                        }
                    }
                } while (db::MoveNext(h));
            }
            Money().AccountCurrencyID = savedAccountCurrency;
        }
    }
    if (paymentSumsNeeded) {
        CloseAccountTables();
    }
    for (ActionsPane& pane : panes) {
        platform::FlexGrid& g = grid(pane);
        AddThreeCellRow(g, Printable(3, 0), pane.currencies.Mixed() ? QStringLiteral("?") : FormatAmount(pane.total),
                        QString());
        BoldLastRow(g);
        g.setRedraw(true);
    }
}

double GetBalanceDate(qint32 dateCode, qint32 number)
{
    const double today = TodaySerial();
    const int y = YearOf(today);
    const int m = MonthOf(today);
    const int d = DayOf(today);
    switch (dateCode) {
    case 1:
        return NowSerial();
    case 2:
        return DateSerial(y, m + 1, 0);
    case 3:
        return d <= number ? DateSerial(y, m, number) : DateSerial(y, m + 1, number);
    case 4:
        return today + number;
    case 5:
        // A day number a settings file cannot hold for a real date.
        if (number < qint32(DateSerial(1900, 1, 1)) || number > qint32(DateSerial(9999, 12, 31))) {
            return today;
        }
        return number;
    default:
        return 0;
    }
}

void FillBalancesGridPane(platform::FlexGridView& view, qint32 dateCode, qint32 number, qint32& currency)
{
    if (currency == 0) {
        currency = Settings().HomeCurrencyID;
    }
    const double date = GetBalanceDate(dateCode, number);
    platform::FlexGrid& grid = view.grid();
    const GridBatch batch(grid);
    EmptyGrid(grid);
    double total = 0;
    TotalCurrencies currencies;
    const qint32 savedAccountCurrency = Money().AccountCurrencyID;
    {
        // The rate tables of the conversions, read once for the pane.
        const RateTablePool rates;
        const OwnTable accounts(TableNumber::Accounts, 0, false);
        const db::Handle h = accounts.handle();
        if (h != 0 && db::MoveFirst(h)) {
            do {
                AccountRecord a;
                if ((db::RecordAttributes(h) & db::AttrDeleted) != 0 || !ReadRecordInto(h, a)) {
                    continue;
                }
                Money().AccountCurrencyID = a.CurrencyID;
                double balance = 0;
                // The money engine's kept balances: a page shown again reads no table.
                bool known = CachedFindBalance(date, a.AccountID, balance);
                if (currency != -1 && known && !SameCurrency(currency, a.CurrencyID) && balance != 0) {
                    known = ConvertCurrencyAmount(date, balance, a.CurrencyID, currency, Settings().RatesSource,
                                                  balance);
                }
                QString text;
                if (known && balance == 0) {
                    text = FormatAmount(0);
                } else if (known) {
                    text = FormatAmount(balance);
                    total += balance;
                    currencies.Add(currency == -1 ? a.CurrencyID : currency);
                } else {
                    text = QStringLiteral("?");
                }
                AddTwoCellRow(grid, PrintableText(a.Name), text);
                if (!known) {
                    AlignUnknownRight(grid, grid.rows() - 1, 1);
                }
            } while (db::MoveNext(h));
        }
    }
    Money().AccountCurrencyID = savedAccountCurrency;
    AddTwoCellRow(grid, Printable(3, 0) + QLatin1Char(' ') + GetCurrencyName(currency),
                  currencies.Mixed() ? QStringLiteral("?") : FormatAmount(total));
    if (currencies.Mixed()) {
        AlignUnknownRight(grid, grid.rows() - 1, 1);
    }
    BoldLastRow(grid);
    FitGridPaneValueColumn(view, true);
}

void FillPaymentsGridPane(int paneIndex, qint32 account)
{
    platform::FlexGridView* view = PaneGrid(paneIndex);
    if (view == nullptr) {
        return;
    }
    // Everything the Payments screen's list keeps, given back whole below.
    const ListsStateRecord savedLists = ListsState();
    const std::array<db::Handle, 2> savedCursors = CursorTable();
    const ListPageState savedPage = ListPage();
    const ListFilters savedFilters = ListFilterValues();
    const qint32 savedAccountCurrency = Money().AccountCurrencyID;
    const qint32 savedScreen = Shell().CurrentScreenType;

    platform::FlexGrid& grid = view->grid();
    {
        const PaymentsTablesHeld held(account);
        const GridBatch batch(grid);
        EmptyGrid(grid);
        grid.setCols(4);

        Shell().CurrentScreenType = ScreenType::Payments;
        ListPage().PaymentsAccount = account;
        // Pages as long as a page can be: the list opens its tables once
        // for each, and the grid shows every row however they were paged.
        ListPage().MaxRecInPage = kMaxRecInPage;
        ListFilterValues().AccountFilter = account;
        ListsStateRecord& st = ListsState();
        st.PaymentsDisplayCurrencyID = FindAccountCurrency(account);
        st.ListGridIndex = paneIndex;
        // The list of this account from its first month, not the month the
        // screen was showing.
        st.ShownMonth = 0;
        st.ShownYear = 0;
        st.PageOfMonth = 1;
        st.PendingBalanceRow = false;
        SetListCursorCount();
        SetPaymentsCurrency();
        ResetViewState();

        RefreshList(ListStartMode::FromTop, DrawListMode::GridRow);
        // A page that adds no row ends the walk even when the list does not
        // say it is at its end.
        int before = -1;
        while (!ListsState().ListAtEnd && grid.rows() != before) {
            before = grid.rows();
            ReloadCurrentPage(DrawListMode::GridRow);
        }
    }

    const bool conversionFailed = ListsState().ConversionFailed;
    ListsState() = savedLists;
    ListsState().ConversionFailed = savedLists.ConversionFailed || conversionFailed;
    CursorTable() = savedCursors;
    ListPage() = savedPage;
    ListFilterValues() = savedFilters;
    Money().AccountCurrencyID = savedAccountCurrency;
    Shell().CurrentScreenType = savedScreen;
    SetListCursorCount();
    FitPaymentsColumns(*view);
}

void FillRatesGridPane(platform::FlexGridView& view, bool invert)
{
    platform::FlexGrid& grid = view.grid();
    const GridBatch batch(grid);
    EmptyGrid(grid);
    const db::Handle h = Money().RatesTableHandle;
    if (h != 0) {
        SortRatesDatabase();
        AddNewestRates(grid, h, invert);
    }
    FitGridPaneValueColumn(view, false);
}

QString GetRatesPaneTitle(qint32 firstCurrency, qint32 secondCurrency, qint32 rateSource)
{
    const QString s = ReverseIfRTL(GetResourceText(0, 41));
    const QString source = GetItemName(rateSource, 48);
    const QString c1 = GetCurrencyName(firstCurrency);
    const QString c2 = GetCurrencyName(secondCurrency);
    if (FoundationUi().RightToLeftLayout) {
        return c1 + QLatin1Char('-') + c2 + QLatin1Char(' ') + source + QLatin1Char(' ') + s;
    }
    return s + QLatin1Char(' ') + source + QLatin1Char(' ') + c1 + QLatin1Char('-') + c2;
}
