/*
 * Fills a tree widget with the categories, each node showing a name and an amount.
 * FillCategoryTreePane first recomputes the period's category totals in the pane's currency, then
 * opens the tables, and AddCategoryNodes walks them in the order of the Categories list. The work
 * goes through shared state: the display currency, the screen type and sub-mode are changed for a
 * while and put back, and each record is read into the shared CategoryBuffer.
 */
#include "analysis/widgets/category_tree_pane.h"

#include "analysis/widgets/chart_screens.h"

#include "analysis/dashboard_records.h"
#include "analysis/period_totals.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "export/category_values.h"
#include "foundation/clock.h"
#include "foundation/numbers.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/window_helpers.h"
#include "language/language_state.h"
#include "lists/lists_state.h"
#include "lists/tree_walk.h"
#include "platform/widgets/tree_nodes.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <QTreeWidget>

namespace {

namespace db = AFCoreDatabase;

constexpr quint8 kCategoriesList = 1;

// Parent and child keys are built the same way, so category 12 is C12 both as a node and as the
// father its children name.
QString NodeKey(qint32 category)
{
    return QLatin1Char('C') + QString::number(category);
}

// The walk of the Categories list, whose screen type and sub-mode it needs,
// with both put back afterwards.
class CategoriesWalk {
public:
    CategoriesWalk() : screen_(Shell().CurrentScreenType), subMode_(Shell().CurrentScreenSubType)
    {
        Shell().CurrentScreenType = ScreenType::Categories;
        Shell().CurrentScreenSubType = kCategoriesList;
        // The walk starts with no level or path left from an earlier one. The destructor does not
        // bring these two back.
        ListsState().TreeLevel = 0;
        ListsState().TreePath.clear();
    }
    ~CategoriesWalk()
    {
        Shell().CurrentScreenType = screen_;
        Shell().CurrentScreenSubType = subMode_;
    }
    // A copy would put the screen type back a second time, perhaps after it had changed again.
    CategoriesWalk(const CategoriesWalk&) = delete;
    CategoriesWalk& operator=(const CategoriesWalk&) = delete;

private:
    qint32 screen_;
    quint8 subMode_;
};

QString AmountText(const CategoryRecord& category, qint32 valueKind)
{
    if (valueKind == 1) {
        return FormatAmount(CalcCategoryFutureValue(1, TodaySerial(), 0));
    }
    return category.TotalAmountCalcProblems ? QStringLiteral("?") : FormatAmount(category.TotalAmount);
}

void AddCategoryNodes(platform::TreeNodes& nodes, qint32 valueKind)
{
    const CategoriesWalk walk;
    const db::Handle h = DataStore().CategoriesHandle;
    const qint32 count = db::RecordCount(h);
    CategoryRecord& c = DataStore().CategoryBuffer;
    if (!db::MoveFirst(h)) {
        return;
    }
    const qint32 first = db::CurrentRecordID(h);
    ReadCategoryRecord(c);
    for (qint32 visited = 0; !db::IsEOF(h);) {
        if ((db::RecordAttributes(h) & db::AttrDeleted) == 0) {
            const QString amount = AmountText(c, valueKind);
            // A father of 0 gives an empty parent key, which marks a category at the top.
            nodes.Add(c.CategoryFatherID != 0 ? NodeKey(c.CategoryFatherID) : QString(), platform::kTreeChild,
                      NodeKey(c.CategoryID), FindCategoryName(c.CategoryID) + QLatin1Char(' ') + amount);
        }
        MoveNextCategory(true);
        if (db::IsEOF(h)) {
            break;
        }
        ReadCategoryRecord(c);
        // A damaged tree may lead the walk back to its start.
        if (++visited >= count || db::CurrentRecordID(h) == first) {
            break;
        }
    }
}

}  // namespace

void FillCategoryTreePane(QTreeWidget& tree, qint32 valueKind, qint32 periodCode, qint32 firstMonth,
                          qint32 lastMonth, qint32 currency)
{
    double start = 0;
    double end = 0;
    GetPeriodDates(periodCode, firstMonth, lastMonth, start, end);
    SettingsState& s = Settings();
    const qint32 displayCurrency = s.DisplayCurrencyID;
    // A currency of 0 stands for the home currency. The display currency is changed only for the
    // computing of the totals.
    s.DisplayCurrencyID = currency != 0 ? currency : s.HomeCurrencyID;
    if (FrmMain* w = MainWindow(); w != nullptr && w->MainCanvas != nullptr) {
        CalcPeriodTotals(start, end, kCategoryTotals, *w->MainCanvas, true);
    } else {
        CalcPeriodTotalsData(start, end, kCategoryTotals);
    }
    s.DisplayCurrencyID = displayCurrency;

    if (FoundationUi().RightToLeftLayout) {
        SetRightToLeftLayout(&tree);
    } else {
        ClearRightToLeftLayout(&tree);
    }
    platform::TreeNodes nodes(tree);
    // Cleared before the tables are opened, so a failed open leaves the pane empty and not with
    // old amounts.
    nodes.Clear();
    nodes.SetLineStyle(1);
    if (!OpenCategoriesDatabase(OpenModeReadWrite)) {
        return;
    }
    SortCategoriesDatabase();
    if (!OpenUserCategoriesDatabase(OpenModeReadWrite)) {
        CloseCategoriesDatabase();
        return;
    }
    AddCategoryNodes(nodes, valueKind);
    CloseUserCategoriesDatabase();
    CloseCategoriesDatabase();
}
