// The dashboard pane wizard in the running program: opened by presses on a
// pane of dashboard page 1, its pages walked with the list rows, Next, Back
// and the text box as a user does, and the pane's record read back from
// memory and from the registry.
#include "../../wizards/wizard_presses.h"
#include "../../money/money_test_support.h"
#include "chart_test_support.h"
#include "fund_table_support.h"
#include "table_test_support.h"

#include "analysis/widgets/pane_arrangement.h"
#include "analysis/widgets/pane_wizard.h"
#include "analysis/widgets/pane_wizard_pages.h"

#include "analysis/dashboard_records.h"
#include "analysis/finance_series.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/registry.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/list_helpers.h"
#include "lists/lists_state.h"
#include "lists/pane_clicks.h"
#include "lookups/list_fillers.h"
#include "money/rates.h"
#include "platform/print/print_dialog.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "wizards/wizard_engine.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

namespace db = AFCoreDatabase;
namespace Page = PaneWizardPage;

constexpr int kViewButtonPitch = 34;
// The value of CurrentScreenType while the wizard's dialog is up.
constexpr qint32 kWizardScreen = 20;
constexpr qint32 kHousehold = 1900;
// Sub-categories are numbered as their parent times 100 plus their position, so the first one of
// 1900 is 190001.
constexpr qint32 kFirstSub = kHousehold * 100 + 1;
// The one account the tests count on, added to the accounts table by SetUp.
constexpr qint32 kAccount = 41;

// Expected wording is taken from the program's own text tables, so the checks do not depend on
// spelled-out messages.
QString Text(int section, int number)
{
    return GetResourceText(section, number);
}

// Both ends are included: Range(0, 12) has thirteen values. A last below first gives an empty
// list.
QList<qint32> Range(qint32 first, qint32 last)
{
    QList<qint32> values;
    for (qint32 v = first; v <= last; ++v) {
        values << v;
    }
    return values;
}

// A top-level category with sub-categories "Sub 1", "Sub 2", ...
void AddCategoryWithSubs(qint32 category, const QString& name, int subs)
{
    CategoryRecord c;
    c.CategoryID = category;
    table_test::AddToTable(TableNumber::Categories, c);
    chart_test::AddCategoryName(category, name);
    for (int i = 1; i <= subs; ++i) {
        CategoryRecord sub;
        // The number, the link to the parent and the order have to agree: the picker finds the
        // children through the parent's number and the tests compute the same numbers again. For
        // 1900 with two children these are 190001 and 190002.
        sub.CategoryID = category * 100 + i;
        sub.CategoryFatherID = category;
        sub.Order = qint16(i);
        table_test::AddToTable(TableNumber::Categories, sub);
        chart_test::AddCategoryName(sub.CategoryID, QStringLiteral("Sub %1").arg(i));
    }
}

// The tests work through presses on the real window and read the result from three places: the
// wizard's state and answers, the pane's record in memory, and its copy in the registry. Unless a
// test opens one, no wizard is up.
class PaneWizardTest : public WizardListTest {
protected:
    void SetUp() override
    {
        WizardListTest::SetUp();
        // Records that store the current day and the choice of a period are compared with dates
        // counted from this one.
        SetClockForTest(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        Window().resize(1000, 720);
        Settle();
        SettingsState& s = Settings();
        // The whole of 2026, which the month pages turn into the months 24312 (12 times 2026) to
        // 24323.
        s.AnalysisPeriodStart = DateSerial(2026, 1, 1);
        s.AnalysisPeriodEnd = DateSerial(2026, 12, 31);
        // Shows up again as P3 in the record of a new rates graph.
        s.RatesSource = 3;
        AccountRecord a;
        a.AccountID = kAccount;
        a.AccountTypeID = 2;
        a.Name = QStringLiteral("Harbor Bank");
        table_test::AddToTable(TableNumber::Accounts, a);
        // The dashboard is entered through its button as a user would do it; the check on MainView
        // below stops the test if the press did not get there.
        QTest::mouseClick(Window().FB2Canvas, Qt::LeftButton, {}, QPoint(10, 10));
        Settle();
        ASSERT_EQ(Window().MainView, 1);
        // Whatever panes the program starts with are emptied, so each test begins from a page
        // whose records are all zero.
        for (int n = 1; n <= kPanesPerPage; ++n) {
            SetPaneDefinition(1, n, PaneKind::Empty, 0, 0, 0, 0, 0, QString());
        }
        HideAllPanes();
        ArrangePagePanes(1, true);
        Settle();
        // The answers live in the program's state and are read as starting values, so they are put
        // back to their defaults.
        ListsState().PaneWizard = PaneWizardAnswers();
        // Counts the requests to run the scheduler instead of running it, so that a test can tell
        // how often a download was asked for.
        ShellServices().SchedulerRun = [this] { ++schedulerRuns_; };
    }

    void TearDown() override
    {
        // A test's probe and print handler may refer to its local variables, so both are removed
        // before the program closes down.
        PaneArrangement().Probe = {};
        platform::SetPrintDialogHandler({});
        ClearClockForTest();
        WizardListTest::TearDown();
    }

    // Takes the pane's number from 1 as the records do; the window's array counts from 0.
    PaneControls& Pane(int n) { return Window().Panes[std::size_t(n - 1)]; }
    // A reference to the wizard's live answers: writing to it changes what the next page starts
    // with.
    static PaneWizardAnswers& Answers() { return ListsState().PaneWizard; }

    // Pane n of page 1 given the record and arranged.
    void Keep(int n, quint8 kind, std::array<qint32, 5> p = {}, const QString& text = QString())
    {
        // p starts at P1, so p[0] is P1 and p[4] is P5, one off from the index used by
        // GetPaneRecord.
        SetPaneDefinition(1, n, kind, p[0], p[1], p[2], p[3], p[4], text);
        // As the wizard's finish does: the arrangement shows only the
        // control of the pane's kind.
        PaneControls& c = Pane(n);
        // All four possible controls are hidden first, since one shown for the pane's earlier kind
        // would otherwise stay on top of or beside the new one.
        for (QWidget* control : {static_cast<QWidget*>(c.GCanvas), static_cast<QWidget*>(c.DataFlexGrid),
                                 static_cast<QWidget*>(c.DataTreeView), static_cast<QWidget*>(c.WebBrowser)}) {
            control->hide();
        }
        ArrangePanes(1, n, n, true);
        Settle();
    }

    // A press on the pane's title strip.
    void PressTitle(int n, QPoint at = QPoint(40, 8))
    {
        ASSERT_TRUE(Pane(n).WinTitleCanvas->isVisible());
        // Press and release are sent at the same point, because the place of the press decides
        // where the dialog opens.
        QTest::mousePress(Pane(n).WinTitleCanvas, Qt::LeftButton, {}, at);
        QTest::mouseRelease(Pane(n).WinTitleCanvas, Qt::LeftButton, {}, at);
        Settle();
    }

    static bool WizardShown()
    {
        // All three have to hold: the dialog's canvas being visible does not tell by itself which
        // screen or which wizard is using it.
        return Shell().CurrentScreenType == kWizardScreen && MainWindow()->DetailedCanvas->isVisible() &&
               WizardState().Kind == kPaneWizard;
    }

    static int PageShown() { return WizardState().Page; }

    // The item data of the first list's rows in the order shown, so a comparison covers both the
    // content and the order.
    static QList<qint32> Values()
    {
        QList<qint32> values;
        for (const auto& row : RowsOf(0)) {
            values << row.second;
        }
        return values;
    }

    // The item data of the chosen row, 0 without one.
    static qint32 Chosen()
    {
        const int row = FindFirstSelectedRow(LS(0));
        // -1 stands for no selected row. It is kept apart from 0, which is the item data of real
        // rows such as the picker's back row and the default currency.
        return row < 0 ? -1 : LS(0).itemData(row);
    }

    // The row is named by its item data, not by its position, so the steps in the tests read as
    // the answers they give.
    void ChooseNext(qint32 value)
    {
        PressId(0, value);
        Next();
    }

    void Type(const QString& text)
    {
        // Clears the box first, because some pages open with text in it. An empty text then only
        // leaves the box empty.
        Window().AFTextboxDetailed->clear();
        if (!text.isEmpty()) {
            TypeIntoWizardTextBox(Window(), text);
        }
    }

    void TypeNext(const QString& text)
    {
        Type(text);
        Next();
    }

    // Gives the kind and P1 to P5 with spaces between, such as 34 7 2 1 0 0. The registry holds
    // the same numbers behind V4 with bars between, so one form can be turned into the other.
    static QString Describe(int n)
    {
        const DashboardPaneRecord r = GetPaneRecord(1, n);
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(r.Kind)
            .arg(r.P[1])
            .arg(r.P[2])
            .arg(r.P[3])
            .arg(r.P[4])
            .arg(r.P[5]);
    }

    // The numbers and the text are stored under separate names, Win and Wins, each followed by 010
    // and the pane's number, so pane 4 is Win0104.
    static QString Stored(int n) { return GetRegValue(QStringLiteral("Win010%1").arg(n)); }
    static QString StoredText(int n) { return GetRegValue(QStringLiteral("Wins010%1").arg(n)); }

    // The panes the arrangement touched while the action ran.
    std::set<int> ArrangedDuring(const std::function<void()>& action)
    {
        // A set, so a pane arranged several times counts once. The probe is taken off again
        // afterwards, which means that calls must not be nested.
        std::set<int> panes;
        PaneArrangement().Probe = [&panes](int pane, const QString&) { panes.insert(pane); };
        action();
        PaneArrangement().Probe = {};
        return panes;
    }

    int schedulerRuns_ = 0;

    // The currency a balances pane's fill gives a pane of currency 0, which
    // the arrangement keeps in the record.
    qint32 BalancesPaneCurrency()
    {
        // Pane 7 is borrowed for this and emptied again. It has to run before a test compares
        // expected records, which contain the currency it returns.
        Keep(7, PaneKind::DataGrid, {6, 1, 0, 0, 0});
        const qint32 currency = GetPaneRecord(1, 7).P[4];
        Keep(7, PaneKind::Empty);
        return currency;
    }

    static int SyncRows()
    {
        int rows = 0;
        const db::Handle h = DataStore().SyncTableHandle;
        // Walks the whole table and leaves its cursor at the end, so it must not be called in the
        // middle of another walk.
        for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
            ++rows;
        }
        return rows;
    }
};

// ---------------------------------------------------------------------------
// Starting.

TEST_F(PaneWizardTest, APressOnAnEmptyPaneOpensPageTwoAtThePressWithoutBack)
{
    PressTitle(4, QPoint(30, 6));
    ASSERT_TRUE(WizardShown());
    EXPECT_EQ(PageShown(), Page::PaneType);
    // An empty pane has no settings to change, so the wizard starts at page 2 with the choice of a
    // new kind already made in EditChoice.
    EXPECT_EQ(WizardState().PaneWizardFirstPage, 2);
    EXPECT_EQ(Answers().EditChoice, 2);
    EXPECT_FALSE(WizardState().BackShown);
    EXPECT_EQ(ListsState().EditedPane, 4);
    FrmMain& w = Window();
    // The dialog's corner stands exactly at the point pressed, here 30 and 6 from the corner of
    // the title strip.
    EXPECT_EQ(w.DetailedCanvas->pos(), Pane(4).WinTitleCanvas->pos() + QPoint(30, 6));
    EXPECT_EQ(Values(), (QList<qint32>{1, 2, 3, 99}));
    EXPECT_EQ(RowsOf(0).front().first, Text(175, 1));
    EXPECT_EQ(Chosen(), 99) << "the empty pane's type is preselected";
    SaveWindowPicture(QStringLiteral("pane_wizard_page2.png"));

    // Back does nothing on a new pane's first page.
    Back();
    // Page 1 must not be reachable this way, since its rows suppose a pane that already has a
    // kind.
    EXPECT_EQ(PageShown(), Page::PaneType);

    // The empty type finishes at once and the pane is saved empty.
    ChooseNext(99);
    EXPECT_FALSE(WizardShown());
    EXPECT_EQ(Describe(4), QStringLiteral("0 0 0 0 0 0"));
    EXPECT_EQ(Stored(4), QStringLiteral("V4|0|0|0|0|0|0"));
}

TEST_F(PaneWizardTest, APressNearTheWindowsEdgeKeepsTheDialogInside)
{
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        // The dialog's place has to be right in both reading directions, so the same press is
        // tried in each.
        FoundationUi().RightToLeftLayout = rtl;
        // Pane 7 stands at the bottom right.
        PressTitle(7, QPoint(Pane(7).WinTitleCanvas->width() - 3, 10));
        // Opened at the press itself, three pixels from the strip's end, the dialog would reach
        // beyond the window; it has to be moved back inside.
        ASSERT_TRUE(WizardShown());
        const QRect dialog = Window().DetailedCanvas->geometry();
        const QWidget* area = Window().DetailedCanvas->parentWidget();
        // QRect's right and bottom name the last pixel inside, hence the comparison with width and
        // height less one.
        EXPECT_LE(dialog.right(), area->width() - 1);
        EXPECT_LE(dialog.bottom(), area->height() - 1);
        EXPECT_GE(dialog.left(), 0);
        EXPECT_GE(dialog.top(), 0);
        CloseBox();
    }
    // The direction belongs to the whole program and has to be put back for whatever runs after
    // this loop.
    FoundationUi().RightToLeftLayout = false;
}

TEST_F(PaneWizardTest, APaneWithAKindOpensPageOneWithTheRowsItsKindAllows)
{
    struct Case {
        const char* name;
        quint8 kind;
        std::array<qint32, 5> p;
        QString text;
        QList<qint32> rows;
    };
    // Row 1 leads to the settings. It is missing where the kind has none to offer: the two actions
    // lists and the payments list. Rows 2 and 3, a new kind and printing, are there for every
    // kind.
    const QList<Case> cases{
        {"period pie", PaneKind::PeriodPie, {kHousehold, 1, 0, 0, 0}, {}, {1, 2, 3}},
        {"monthly bars", PaneKind::MonthlyBars, {kHousehold, 2, 1, 0, 0}, {}, {1, 2, 3}},
        {"balance chart", PaneKind::BalanceChart, {kAccount, 1, 0, 0, 0}, {}, {1, 2, 3}},
        {"index graph", PaneKind::IndexGraph, {12, 0, 0, 3, 0}, {}, {1, 2, 3}},
        {"category actions list", PaneKind::DataGrid, {3, 0, 0, 0, 0}, {}, {2, 3}},
        {"payment check list", PaneKind::DataGrid, {3, 7, 1, 0, 0}, {}, {2, 3}},
        {"balances list", PaneKind::DataGrid, {6, 1, 0, 0, 0}, {}, {1, 2, 3}},
        {"stock grid", PaneKind::StockGrid, {5, 0, 0, 0, 0}, {}, {1, 2, 3}},
        {"payments list", PaneKind::PaymentsList, {kAccount, 0, 0, 0, 0}, {}, {2, 3}},
        {"web page", PaneKind::WebPage, {}, QStringLiteral("https://example.org/"), {1, 2, 3}},
        {"category tree", PaneKind::CategoryTree, {0, 1, 0, 0, 0}, {}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the answers from the case before would still be there and could decide
        // which row is preselected.
        Answers() = PaneWizardAnswers();
        Keep(1, c.kind, c.p, c.text);
        PressTitle(1);
        ASSERT_TRUE(WizardShown());
        EXPECT_EQ(PageShown(), Page::Choice);
        EXPECT_EQ(WizardState().PaneWizardFirstPage, 1);
        EXPECT_FALSE(WizardState().BackShown);
        EXPECT_EQ(Values(), c.rows);
        // The preselected answer is 1; where that row is not offered, no row at all is selected
        // rather than the next one.
        EXPECT_EQ(Chosen(), c.rows.front() == 1 ? 1 : -1) << "EditChoice 1 where the row is offered";
        EXPECT_EQ(RowsOf(0).back().first, Text(0, 103));
        CloseBox();
        EXPECT_FALSE(WizardShown());
    }
    Keep(1, PaneKind::MonthlyBars, {kHousehold, 2, 1, 0, 0});
    PressTitle(1);
    SaveWindowPicture(QStringLiteral("pane_wizard_page1.png"));
}

// ---------------------------------------------------------------------------
// The kind branch, page by page.

TEST_F(PaneWizardTest, EachNewPaneKindRunsItsPagesAndStoresItsRecord)
{
    // A step says what the user does and which page has to follow; 0 means that the step finished
    // the wizard.
    struct Step {
        enum { Choose, TypeText, BackPress } what;
        qint32 value;
        QString text;
        int pageAfter;  // 0: finished
    };
    // The record is written as Describe gives it. The text is left out of the cases without a web
    // address and is then empty.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        QString record;
        QString text;
    };
    const auto choose = [](qint32 v, int page) { return Step{Step::Choose, v, {}, page}; };
    const auto type = [](const QString& t, int page) { return Step{Step::TypeText, 0, t, page}; };
    const auto back = [](int page) { return Step{Step::BackPress, 0, {}, page}; };
    // Taken before the cases are built, because the expected balances records contain the currency
    // that the pane's fill puts in place of 0.
    const qint32 home = BalancesPaneCurrency();
    ASSERT_NE(home, 0);
    // One sub-category is enough for the press on the parent's row to open the picker a level
    // deeper before Next takes the parent.
    AddCategoryWithSubs(kHousehold, QStringLiteral("Household"), 1);
    // Each case starts on page 2. For the actions of a category: 2 goes to page 3, 1 to page 4,
    // Back to 3 and 1 to 4 again, then the category finishes as 100 3 0 1900 0 0. Going back and
    // forth must leave no trace in the record.
    const QList<Case> cases{
        {"period pie of a category: its row opens it, Next takes the parent itself",
         {choose(1, 3), choose(1, 4), choose(kHousehold, 0)}, QStringLiteral("32 %1 0 0 0 0").arg(kHousehold)},
        {"actions of a category", {choose(2, 3), choose(1, 4), back(3), choose(1, 4), choose(kHousehold, 0)},
         QStringLiteral("100 3 0 %1 0 0").arg(kHousehold)},
        {"balance chart of every account",
         {choose(1, 3), choose(3, 4), back(3), choose(3, 4), choose(-9999, 0)},
         QStringLiteral("31 -9999 0 0 0 0")},
        {"balance chart of one account", {choose(1, 3), choose(3, 4), choose(kAccount, 0)},
         QStringLiteral("31 41 0 0 0 0")},
        {"payment check list", {choose(2, 3), choose(2, 4), choose(3, 0)}, QStringLiteral("100 3 7 3 0 0")},
        {"balances now", {choose(2, 3), choose(3, 4), choose(1, 0)}, QStringLiteral("100 6 1 0 %1 0").arg(home)},
        {"balances at a day of the month",
         {choose(2, 3), choose(3, 4), choose(3, 5), back(4), choose(3, 5), type(QStringLiteral("28"), 0)},
         QStringLiteral("100 6 3 28 %1 0").arg(home)},
        {"balances some days ahead, a negative number too",
         {choose(2, 3), choose(3, 4), choose(4, 5), type(QStringLiteral("-5"), 0)},
         QStringLiteral("100 6 4 -5 %1 0").arg(home)},
        {"balances at a date",
         {choose(2, 3), choose(3, 4), choose(5, 5), type(FormatDate(DateSerial(2026, 3, 4)), 0)},
         QStringLiteral("100 6 5 %1 %2 0").arg(qint32(DateSerial(2026, 3, 4))).arg(home)},
        {"category tree report 0", {choose(2, 3), choose(5, 0)}, QStringLiteral("4 0 0 0 0 0")},
        {"category tree report 1", {choose(2, 3), choose(6, 0)}, QStringLiteral("4 1 0 0 0 0")},
        {"payments of an account", {choose(2, 3), choose(7, 4), choose(kAccount, 0)},
         QStringLiteral("9 41 0 0 0 0")},
        {"web page", {choose(3, 3), type(QStringLiteral("https://news.example/today"), 0)},
         QStringLiteral("120 0 0 0 0 0"), QStringLiteral("https://news.example/today")},
    };
    // Each case runs twice, from an empty pane and from one that has a kind, and both ways have to
    // end in the same record.
    for (const bool existing : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(existing ? "from a pane with a kind" : "from an empty pane");
        // Each run from the same answers: what an earlier run leaves is
        // tested on its own.
        Answers() = PaneWizardAnswers();
        if (existing) {
            // Pages 1 and 2 first: the kind branch of a pane that has one.
            Keep(6, PaneKind::MonthlyBars, {kHousehold, 2, 1, 0, 0});
            PressTitle(6);
            ASSERT_EQ(PageShown(), Page::Choice);
            ChooseNext(2);
            EXPECT_TRUE(WizardState().BackShown);
            // The wizard is already past page 1, and the old numbers are wiped beneath it. Fields
            // that the new kind does not set then read 0, as in the run from an empty pane.
            SetPaneDefinition(1, 6, PaneKind::Empty, 0, 0, 0, 0, 0, QString());
        } else {
            Keep(6, PaneKind::Empty);
            PressTitle(6);
            // Page 2 is the first page here, so there is nothing to go back to; reached from page
            // 1 it does have Back.
            EXPECT_FALSE(WizardState().BackShown);
        }
        ASSERT_EQ(PageShown(), Page::PaneType);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE(QStringLiteral("step %1").arg(i).toStdString());
            // The step runs inside the probe, so the finishing step shows which panes it drew
            // again.
            const std::set<int> arranged = ArrangedDuring([&] {
                if (s.what == Step::Choose) {
                    ChooseNext(s.value);
                } else if (s.what == Step::TypeText) {
                    TypeNext(s.text);
                } else {
                    Back();
                }
            });
            if (s.pageAfter == 0) {
                EXPECT_FALSE(WizardShown());
                // Actions lists are filled by their own pass, which the
                // arrangement's probe does not see.
                EXPECT_TRUE(std::all_of(arranged.begin(), arranged.end(), [](int pane) { return pane == 6; }))
                    << "only the edited pane is arranged";
            } else {
                ASSERT_TRUE(WizardShown());
                EXPECT_EQ(PageShown(), s.pageAfter);
                // Every page after the first one has Back, whichever way the wizard was entered.
                EXPECT_TRUE(WizardState().BackShown);
            }
        }
        EXPECT_EQ(Describe(6), c.record);
        EXPECT_EQ(GetPaneRecord(1, 6).Text, c.text);
        // replace changes its string in place, so it works on a copy and leaves the case's own
        // record alone.
        EXPECT_EQ(Stored(6), QStringLiteral("V4|") + QString(c.record).replace(QLatin1Char(' '), QLatin1Char('|')));
        EXPECT_EQ(StoredText(6), c.text);
    }
}

TEST_F(PaneWizardTest, TheTextPagesRefuseBadInputAndKeepTheTypedText)
{
    // A date mode of 3 or 5 is reached through the balances list on pages 2, 3 and 4; mode 0 goes
    // straight from page 2 to the address.
    struct Case {
        const char* name;
        qint32 dateMode;  // 0: the web page of page 3
        QString typed;
        QString message;
    };
    const QList<Case> cases{
        {"an empty address", 0, QString(), Text(61, 188)},
        {"an address of another scheme", 0, QStringLiteral("ftp://files.example/a"), Text(61, 188)},
        {"a script address", 0, QStringLiteral("javascript:alert(1)"), Text(61, 188)},
        {"day 0", 3, QStringLiteral("0"), Text(61, 566)},
        {"day 29", 3, QStringLiteral("29"), Text(61, 566)},
        {"a day that is no number", 3, QStringLiteral("x"), Text(61, 566)},
        {"a date that does not exist", 5, QStringLiteral("31/2/2026"), Text(9, 22)},
        {"an empty date", 5, QString(), Text(9, 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Keep(6, PaneKind::Empty);
        PressTitle(6);
        if (c.dateMode == 0) {
            ChooseNext(3);
        } else {
            ChooseNext(2);
            ChooseNext(3);
            ChooseNext(c.dateMode);
        }
        // Remembered before the bad input, since the web address and the balances number stand on
        // different pages and each has to stay where it is.
        const int page = PageShown();
        QPlainTextEdit& box = *Window().AFTextboxDetailed;
        ASSERT_TRUE(box.isVisible());
        EXPECT_LT(box.height(), 2 * FoundationUi().TextHeight + 2) << "one line high";
        // Addresses, numbers and dates are written from the left even in a right-to-left layout;
        // AlignAbsolute keeps Qt from mirroring the alignment.
        EXPECT_EQ(box.document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask,
                  Qt::AlignLeft | Qt::AlignAbsolute);
        TypeNext(c.typed);
        ExpectMessage(c.message);
        EXPECT_TRUE(WizardShown());
        EXPECT_EQ(PageShown(), page);
        // The user can correct the text instead of typing it again.
        EXPECT_EQ(box.toPlainText(), c.typed);
        // A refused text must not have reached the record, not even in part.
        EXPECT_EQ(Describe(6), QStringLiteral("0 0 0 0 0 0"));
        CloseBox();
    }
    // The day of the month at its bounds.
    for (const QString& day : {QStringLiteral("1"), QStringLiteral("28")}) {
        Keep(6, PaneKind::Empty);
        PressTitle(6);
        ChooseNext(2);
        ChooseNext(3);
        ChooseNext(3);
        // 1 and 28 are the first and last days accepted, next to the refused 0 and 29 above; the
        // day goes into P3.
        TypeNext(day);
        EXPECT_FALSE(WizardShown()) << day.toStdString();
        EXPECT_EQ(GetPaneRecord(1, 6).P[3], day.toInt());
    }
}

TEST_F(PaneWizardTest, ABalancesDatePageStartsWithThePanesOwnNumberInItsOwnMode)
{
    // A balances list (6) at a day of the month (mode 3) with the number 12.
    Keep(4, PaneKind::DataGrid, {6, 3, 12, 0, 0});
    PressTitle(4);
    ChooseNext(2);
    EXPECT_EQ(PageShown(), Page::PaneType);
    ChooseNext(2);
    ChooseNext(3);
    ASSERT_EQ(PageShown(), Page::Detail);
    EXPECT_EQ(Chosen(), -1) << "no press loads the date mode";
    ChooseNext(3);
    // The number is offered only because mode 3 is the pane's own; the 12 would mean something
    // else as a count of days ahead.
    EXPECT_EQ(Window().AFTextboxDetailed->toPlainText(), QStringLiteral("12"));
    Back();
    // Mode 4 has to drop the 12 although the box has just shown it.
    ChooseNext(4);
    EXPECT_EQ(Window().AFTextboxDetailed->toPlainText(), QString()) << "another mode starts empty";
}

TEST_F(PaneWizardTest, TheCategoryPickerWalksTheTreeAndTheBarsPaneShowsAndIsStored)
{
    // Creates 190001 and 190002 below 1900.
    AddCategoryWithSubs(kHousehold, QStringLiteral("Household"), 2);
    Keep(5, PaneKind::Empty);
    PressTitle(5);
    ChooseNext(1);
    ChooseNext(2);
    ASSERT_EQ(PageShown(), Page::Detail);
    EXPECT_TRUE(Values().contains(kHousehold));
    // Kept to see that opening a category does not change the list's height while the rows in it
    // do.
    const int height = Window().LS[0]->height();
    PressId(0, kHousehold);
    // Rows inside a category: 0 goes back up, the negative number takes the parent itself, and the
    // others are its children. The sign tells taking 1900 from opening it.
    EXPECT_EQ(Values(), (QList<qint32>{0, -kHousehold, kFirstSub, kFirstSub + 1}))
        << "the back row, the parent itself, its sub-categories";
    EXPECT_TRUE(RowsOf(0)[1].first.startsWith(QStringLiteral("Household")));
    EXPECT_EQ(Window().LS[0]->height(), height);
    SaveWindowPicture(QStringLiteral("pane_wizard_page4_picker.png"));
    PressId(0, kFirstSub + 1);
    EXPECT_EQ(Values(), (QList<qint32>{0, -kHousehold, kFirstSub, kFirstSub + 1}))
        << "a category without sub-categories stays chosen in the same list";
    EXPECT_EQ(Chosen(), kFirstSub + 1);
    // The answers keep the name along with the number, here that of the row last pressed.
    EXPECT_EQ(Answers().CategoryName, QStringLiteral("Sub 2"));
    std::set<int> arranged = ArrangedDuring([this] { Next(); });
    EXPECT_FALSE(WizardShown());
    EXPECT_EQ(arranged, std::set<int>{5}) << "only the edited pane is arranged";
    // P1 is the category and P2 the colour, which is 1 for a new bars pane though no page has
    // asked for it.
    EXPECT_EQ(Describe(5), QStringLiteral("34 %1 1 0 0 0").arg(kFirstSub + 1));
    EXPECT_EQ(Stored(5), QStringLiteral("V4|34|%1|1|0|0|0").arg(kFirstSub + 1));
    EXPECT_TRUE(Pane(5).GCanvas->isVisible()) << "the pane shows its bars";

    // The parent itself chooses the parent, as a positive number.
    PressTitle(5);
    ChooseNext(2);
    ChooseNext(1);
    ChooseNext(2);
    PressId(0, kHousehold);
    ChooseNext(-kHousehold);
    // The row's -1900 is only a mark within the list; the record gets 1900.
    EXPECT_EQ(Describe(5), QStringLiteral("34 %1 1 0 0 0").arg(kHousehold));

    // The colour changed through pages 1, 20 and 21, then a restart.
    PressTitle(5);
    EXPECT_EQ(Values(), (QList<qint32>{1, 2, 3}));
    ChooseNext(1);
    ASSERT_EQ(PageShown(), Page::Settings);
    EXPECT_EQ(Values(), (QList<qint32>{1, 2}));
    ChooseNext(1);
    ASSERT_EQ(PageShown(), Page::Colour);
    // Thirteen colours, numbered from 0 to 12.
    EXPECT_EQ(Values(), Range(0, 12));
    EXPECT_EQ(Chosen(), 1) << "the pane's colour 1";
    ChooseNext(4);
    // Only P2 has changed from 1 to 4; the category stays.
    EXPECT_EQ(Describe(5), QStringLiteral("34 %1 4 0 0 0").arg(kHousehold));
    const QString stored = Stored(5);
    Restart();
    // After the restart the record in memory can only have come from the registry, which makes
    // this the check that the stored form is read back correctly.
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(Describe(5), QStringLiteral("34 %1 4 0 0 0").arg(kHousehold));
    EXPECT_EQ(Stored(5), stored);
}

TEST_F(PaneWizardTest, OtherPanesNeverTurnPageFourIntoACategoryPicker)
{
    AddCategoryWithSubs(kHousehold, QStringLiteral("Household"), 1);
    for (const qint32 table : {2, 7}) {
        SCOPED_TRACE(table);
        // Left over as if from an earlier category chart. Page 4 has to go by the pane type chosen
        // now, or a press on a row would open the list as a category.
        Answers().ChartType = 1;
        Keep(6, PaneKind::Empty);
        PressTitle(6);
        ChooseNext(2);
        ChooseNext(table);
        const QList<qint32> rows = Values();
        // Any row will do; the last one is pressed, and the list has to be the same afterwards.
        PressId(0, rows.back());
        EXPECT_EQ(Values(), rows);
        CloseBox();
    }
}

TEST_F(PaneWizardTest, ANewRatesGraphOffersTheDownloadAndAddsItsRow)
{
    // The rows counted below are in this table, so the test cannot say anything without it.
    ASSERT_TRUE(DataStore().SyncTableOpen);
    Keep(6, PaneKind::Empty);
    PressTitle(6);
    ChooseNext(1);
    ChooseNext(4);
    ASSERT_EQ(PageShown(), Page::Detail);
    EXPECT_EQ(Values(), (QList<qint32>{1, 4, 2, 3, 5, 6}));
    ChooseNext(1);
    ASSERT_EQ(PageShown(), Page::Series);
    const QList<qint32> currencies = Values();
    // A rates graph needs a pair, so at least two currencies have to be offered.
    ASSERT_GE(currencies.size(), 2);
    EXPECT_FALSE(currencies.contains(0)) << "no default row";
    ChooseNext(currencies[0]);
    ASSERT_EQ(PageShown(), Page::SecondCurrency);
    ChooseNext(currencies[1]);
    ASSERT_EQ(PageShown(), Page::DownloadOffer);
    // Neither values nor a request row exist for the pair, which is the state that makes the
    // wizard ask.
    EXPECT_EQ(Answers().SeriesStatus, kSeriesNeither);
    EXPECT_EQ(Values(), (QList<qint32>{1, 2}));
    SaveWindowPicture(QStringLiteral("pane_wizard_page7.png"));
    Back();
    EXPECT_EQ(PageShown(), Page::SecondCurrency);
    // Coming back from the offer and choosing the same currency again has to lead to the same
    // offer, without anything added so far.
    ChooseNext(currencies[1]);
    ASSERT_EQ(PageShown(), Page::DownloadOffer);
    const int before = SyncRows();
    ChooseNext(1);
    EXPECT_FALSE(WizardShown());
    EXPECT_EQ(Describe(6), QStringLiteral("101 %1 %2 3 0 0").arg(currencies[0]).arg(currencies[1]))
        << "the rate source is the program's setting";
    // One row is added for the pair and the scheduler is run once, so the download need not wait
    // for its next turn.
    EXPECT_EQ(SyncRows(), before + 1);
    EXPECT_EQ(schedulerRuns_, 1);
    quint8 code = 0;
    double next = 0;
    // The row is looked up by everything that identifies it: the request type for rates, both
    // currencies in their order and source 3. The two last arguments only receive values.
    EXPECT_TRUE(FindSyncRecord(SiteRequestType::FinanceBase + 1, currencies[0], currencies[1], 3, code, next));
}

TEST_F(PaneWizardTest, TheRatesGraphOffersTheDownloadByThePairsStatusAtSourceOne)
{
    Keep(6, PaneKind::Empty);
    // Through page 6; the two currencies are the first two offered.
    const auto toSecondCurrency = [this](QList<qint32>& currencies) {
        PressTitle(6);
        ChooseNext(1);
        ChooseNext(4);
        ChooseNext(1);
        currencies = Values();
        ChooseNext(currencies[0]);
        ASSERT_EQ(PageShown(), Page::SecondCurrency);
    };
    QList<qint32> c;
    toSecondCurrency(c);
    ChooseNext(c[1]);
    EXPECT_EQ(PageShown(), Page::DownloadOffer);
    EXPECT_EQ(Answers().SeriesStatus, kSeriesNeither);
    CloseBox();

    // A single value in the pair's table for source 1 is enough to turn the status from neither
    // into data only.
    money_test::AddRates(RatesTableName(c[0], c[1], 1), {{DateSerial(2026, 1, 5), 3.5f}});
    toSecondCurrency(c);
    // Collects the texts drawn on the dialog while the page appears, since the question is painted
    // and is not a control that could be read.
    const auto texts = chart_test::TextsOn(Window().DetailedCanvas, [&] { ChooseNext(c[1]); });
    EXPECT_EQ(PageShown(), Page::DownloadOffer);
    EXPECT_EQ(Answers().SeriesStatus, kSeriesDataOnly);
    // The page's first line is the start of the status-12 text.
    const QString offer = Text(61, 199);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&offer](const auto& t) {
        // The text is broken into lines, so a drawn line is compared with the beginning of the
        // full text. Pieces of five characters or fewer are passed over, as they could match by
        // chance.
        return t.first.size() > 5 && offer.startsWith(t.first.trimmed());
    }));
    CloseBox();

    // With the value from above, the pair now has both data and a request row at source 1, so
    // there is nothing left to offer.
    ASSERT_TRUE(AddSyncSchedule(SiteRequestType::FinanceBase + 1, c[0], c[1], 1, QString()));
    const int rows = SyncRows();
    // A yes from before stays in the answers. As the offer page is skipped this time, it is this
    // yes that decides about the download.
    Answers().ScheduleDownload = 1;
    toSecondCurrency(c);
    ChooseNext(c[1]);
    EXPECT_FALSE(WizardShown()) << "values and a request row: no offer";
    EXPECT_EQ(Answers().SeriesStatus, kSeriesNeither) << "then asked again for the pane's own source";
    // The record gets the program's source 3, although the offer was decided by what source 1 has.
    // The two questions are asked separately, and so the download row for source 3 is still added.
    EXPECT_EQ(Describe(6), QStringLiteral("101 %1 %2 3 0 0").arg(c[0]).arg(c[1]));
    // The pane's own source 3 has no row yet: the earlier yes adds it.
    EXPECT_EQ(SyncRows(), rows + 1);
}

TEST_F(PaneWizardTest, ASeriesGridIsSetUpAndItsDownloadAsked)
{
    Keep(6, PaneKind::Empty);
    PressTitle(6);
    ChooseNext(2);
    ChooseNext(4);
    ChooseNext(2);
    ASSERT_EQ(PageShown(), Page::Series);
    // The list has to hold at least one series besides the row for the others.
    ASSERT_GE(LS(0).count(), 2) << "the country's index series and the other row";
    const qint32 series = LS(0).itemData(0);
    // Makes sure that the first row is a real series; the row for the others would open a longer
    // list instead of going on.
    ASSERT_NE(series, OtherItemData);
    ChooseNext(series);
    ASSERT_EQ(PageShown(), Page::DownloadOffer);
    const int before = SyncRows();
    const std::set<int> arranged = ArrangedDuring([this] { ChooseNext(1); });
    EXPECT_FALSE(WizardShown());
    EXPECT_EQ(arranged, std::set<int>{6});
    EXPECT_EQ(Describe(6), QStringLiteral("202 %1 0 0 0 0").arg(series));
    EXPECT_EQ(Stored(6), QStringLiteral("V4|202|%1|0|0|0|0").arg(series));
    // The pane was empty before, so its grid has to be brought into view and its canvas must not
    // cover it.
    EXPECT_TRUE(Pane(6).DataFlexGrid->isVisible());
    EXPECT_FALSE(Pane(6).GCanvas->isVisible());
    EXPECT_EQ(SyncRows(), before + 1);
    quint8 code = 0;
    double next = 0;
    // An index has no second currency and no source, so both are 0 in the request row as well.
    EXPECT_TRUE(FindSyncRecord(SiteRequestType::FinanceBase + 2, series, 0, 0, code, next));
    EXPECT_EQ(schedulerRuns_, 1);
}

TEST_F(PaneWizardTest, TheDownloadRowFollowsTheAnswerAndTheStatus)
{
    // Gives index series 1 one value; 55 and 56 have none.
    money_test::AddRates(QStringLiteral("I0001"), {{DateSerial(2020, 1, 1), 2.0f}});
    struct Case {
        const char* name;
        qint32 item;
        qint32 answer;
        quint8 status;
        int added;
    };
    // The order counts: the third case adds the row for series 1 which the fourth then finds, so
    // the status moves from data only to both and no second row is added.
    const QList<Case> cases{
        {"no local data, yes", 55, 1, kSeriesNeither, 1},
        {"no local data, no", 56, 2, kSeriesNeither, 0},
        {"local data, yes", 1, 1, kSeriesDataOnly, 1},
        {"a row already there", 1, 1, kSeriesDataAndSchedule, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answers().ScheduleDownload = c.answer;
        const int before = SyncRows();
        // Set to 0 for each case, as the number of runs is compared with the rows that this case
        // alone adds.
        schedulerRuns_ = 0;
        SchedulePaneSeriesDownload(2, c.item, 0, 0);
        EXPECT_EQ(SyncRows(), before + c.added);
        EXPECT_EQ(schedulerRuns_, c.added);
        // The status is compared only for a yes; after a no the test expects just that nothing was
        // added.
        if (c.answer == 1) {
            EXPECT_EQ(Answers().SeriesStatus, c.status);
        }
    }
}

TEST_F(PaneWizardTest, AProvidentFundPaneEndsOnPageFiveAndNeverAsksForADownload)
{
    // Zeta is written before Alpha, so the list's order of 301, 302 cannot simply be the order of
    // writing.
    fund_fixture::WriteFunds({{302, 1, 10, QStringLiteral("Zeta Fund")}, {301, 1, 10, QStringLiteral("Alpha Fund")}});
    // With a yes already in the answers, a row would be added if the fund went through the
    // download step. The unchanged row count at the end shows that it does not.
    Answers().ScheduleDownload = 1;
    const int before = SyncRows();
    Keep(6, PaneKind::Empty);
    PressTitle(6);
    ChooseNext(1);
    ChooseNext(4);
    ChooseNext(6);
    ASSERT_EQ(PageShown(), Page::Series);
    EXPECT_EQ(Values(), (QList<qint32>{301, 302})) << "by name, no other row";
    ChooseNext(302);
    EXPECT_FALSE(WizardShown());
    EXPECT_EQ(GetPaneRecord(1, 6).Kind, PaneKind::FundYieldBars);
    EXPECT_EQ(GetPaneRecord(1, 6).P[1], 302);
    EXPECT_EQ(SyncRows(), before);

    // The fund grid's settings are the funds themselves.
    Keep(4, PaneKind::FundYieldsGrid, {302, 0, 0, 0, 0});
    PressTitle(4);
    ChooseNext(1);
    ASSERT_EQ(PageShown(), Page::Settings);
    // For a fund grid, page 20 lists the funds directly instead of settings, so choosing one there
    // finishes the wizard.
    EXPECT_EQ(Values(), (QList<qint32>{301, 302}));
    EXPECT_EQ(Chosen(), 302);
    ChooseNext(301);
    EXPECT_EQ(Describe(4), QStringLiteral("206 301 0 0 0 0"));
}

TEST_F(PaneWizardTest, TheOtherRowListsTheSeriesOfEveryCountryForIndexAndStockOnly)
{
    Keep(6, PaneKind::Empty);
    // Kinds 2 and 4 offer the row for the other countries; 5 is the counter-example without it.
    for (const qint32 kind : {2, 4, 5}) {
        SCOPED_TRACE(kind);
        PressTitle(6);
        ChooseNext(2);
        ChooseNext(4);
        ChooseNext(kind);
        ASSERT_EQ(PageShown(), Page::Series);
        EXPECT_EQ(Values().contains(OtherItemData), kind != 5);
        if (kind == 2) {
            const int own = LS(0).count();
            PressId(0, OtherItemData);
            EXPECT_FALSE(Values().contains(OtherItemData));
            // The row for the others disappears once pressed, hence the one less: a list of three
            // series and that row has a count of 4, and at least 3 must remain.
            EXPECT_GE(LS(0).count(), own - 1) << "every country's series";
            EXPECT_EQ(PageShown(), Page::Series);
        }
        CloseBox();
    }
}

// ---------------------------------------------------------------------------
// The setting branch.

TEST_F(PaneWizardTest, PageTwentyOffersEachPaneItsSettings)
{
    // The fund bars pane below refers to fund 301, so it has to exist.
    fund_fixture::WriteFunds({{301, 1, 10, QStringLiteral("Alpha Fund")}});
    struct Case {
        const char* name;
        quint8 kind;
        std::array<qint32, 5> p;
        QList<qint32> settings;
    };
    // The numbers are the item data of page 20's rows in their order. The same numbers choose the
    // setting in the next test, such as 1 for the colour and 6 for the period.
    const QList<Case> cases{
        {"period pie", PaneKind::PeriodPie, {1, 0, 0, 0, 0}, {6}},
        {"monthly bars", PaneKind::MonthlyBars, {1, 2, 1, 0, 0}, {1, 2}},
        {"balance chart", PaneKind::BalanceChart, {kAccount, 0, 0, 0, 0}, {9}},
        {"rates graph", PaneKind::RatesGraph, {1, 2, 0, 0, 0}, {1, 3}},
        {"goods graph", PaneKind::GoodsGraph, {1, 0, 0, 0, 0}, {1}},
        {"fund bars", PaneKind::FundYieldBars, {301, 4, 0, 0, 0}, {10, 1, 5}},
        {"balances list", PaneKind::DataGrid, {6, 1, 0, 0, 0}, {4}},
        {"rates grid", PaneKind::RatesGrid, {1, 2, 0, 0, 0}, {3}},
        {"index grid: nothing to set", PaneKind::IndexGrid, {1, 0, 0, 0, 0}, {}},
        {"interest grid: nothing to set", PaneKind::InterestGrid, {1, 0, 0, 0, 0}, {}},
        {"stock grid: nothing to set", PaneKind::StockGrid, {1, 0, 0, 0, 0}, {}},
        {"goods grid: nothing to set", PaneKind::GoodsGrid, {1, 0, 0, 0, 0}, {}},
        {"web page", PaneKind::WebPage, {}, {12}},
        {"category tree", PaneKind::CategoryTree, {0, 1, 0, 0, 0}, {4, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The address is given to every kind, but only the web page makes use of it.
        Keep(1, c.kind, c.p, QStringLiteral("https://example.org/"));
        PressTitle(1);
        ChooseNext(1);
        ASSERT_EQ(PageShown(), Page::Settings);
        EXPECT_TRUE(WizardState().BackShown);
        EXPECT_EQ(Values(), c.settings);
        if (c.settings.isEmpty()) {
            // With no rows to choose from, Next has to explain itself with a message and stay,
            // rather than go on with an answer left from before.
            Next();
            ExpectMessage(Text(61, 189));
            EXPECT_EQ(PageShown(), Page::Settings);
        }
        Back();
        EXPECT_EQ(PageShown(), Page::Choice);
        CloseBox();
    }
}

TEST_F(PaneWizardTest, EachSettingChangesItsOneFieldAndStoresThePane)
{
    // Two funds, so that the case that changes the fund has another one to go to.
    fund_fixture::WriteFunds({{301, 1, 10, QStringLiteral("Alpha Fund")}, {302, 1, 10, QStringLiteral("Beta")}});
    const qint32 home = BalancesPaneCurrency();
    // page is where the setting has to lead, and choose does the rest up to the end of the wizard.
    // An empty record means that the result is not compared with a fixed one, since it depends on
    // the currencies or sources on offer.
    struct Case {
        const char* name;
        quint8 kind;
        std::array<qint32, 5> p;
        qint32 setting;
        int page;
        std::function<void()> choose;
        QString record;
    };
    // Each expected record differs from its start only in the setting's own fields. The colour is
    // P2 for bars but P4 for a series graph, so 104 5 0 0 1 0 becomes 104 5 0 0 12 0. The period
    // sets P2 and also fills in its months in P3 and P4, 24312 and 24323.
    const QList<Case> cases{
        {"bar style", PaneKind::MonthlyBars, {7, 2, 1, 0, 0}, 2, Page::BarStyle,
         [this] { ChooseNext(2); }, QStringLiteral("34 7 2 2 0 0")},
        {"series colour", PaneKind::StockGraph, {5, 0, 0, 1, 0}, 1, Page::Colour,
         [this] { ChooseNext(12); }, QStringLiteral("104 5 0 0 12 0")},
        {"rate source", PaneKind::RatesGraph, {1, 2, 0, 0, 0}, 3, Page::RateSource,
         [this] { ChooseNext(Values().back()); }, QString()},
        {"fund measure", PaneKind::FundYieldBars, {301, 1, 0, 0, 0}, 5, Page::FundMeasure,
         [this] { ChooseNext(6); }, QStringLiteral("106 301 6 0 0 0")},
        {"fund", PaneKind::FundYieldBars, {301, 1, 0, 0, 0}, 10, Page::Fund,
         [this] { ChooseNext(302); }, QStringLiteral("106 302 1 0 0 0")},
        {"balances currency", PaneKind::DataGrid, {6, 1, 0, 7, 0}, 4, Page::Currency,
         [this] { ChooseNext(0); }, QStringLiteral("100 6 1 0 %1 0").arg(home)},
        {"tree currency", PaneKind::CategoryTree, {0, 1, 0, 0, 0}, 4, Page::Currency,
         [this] {
             EXPECT_EQ(Values().back(), 0) << "the default row last";
             ChooseNext(Values().front());
         },
         QString()},
        {"pie period", PaneKind::PeriodPie, {7, 0, 0, 0, 0}, 6, Page::Period,
         [this] { ChooseNext(2); },
         QStringLiteral("32 7 2 %1 %2 0").arg(12 * 2026).arg(12 * 2026 + 11)},
        {"chart start 90 days", PaneKind::BalanceChart, {kAccount, 0, 0, 0, 0}, 9, Page::ChartStart,
         [this] { ChooseNext(2); },
         QStringLiteral("31 41 2 %1 0 0").arg(qint32(DateSerial(2026, 6, 15)))},
        {"chart start at a date", PaneKind::BalanceChart, {kAccount, 0, 0, 0, 0}, 9, Page::ChartStart,
         [this] {
             ChooseNext(3);
             EXPECT_EQ(PageShown(), Page::StartDate);
             // A date that cannot be read leaves the page standing with a message, and the good
             // date after it still finishes the wizard.
             TypeNext(QStringLiteral("bad"));
             ExpectMessage(Text(9, 22));
             TypeNext(FormatDate(DateSerial(2026, 2, 1)));
         },
         QStringLiteral("31 41 3 %1 0 0").arg(qint32(DateSerial(2026, 2, 1)))},
        {"web address", PaneKind::WebPage, {}, 12, Page::WebAddress,
         [this] {
             TypeNext(QString());
             ExpectMessage(Text(61, 188));
             TypeNext(QStringLiteral("http://bank.example/login"));
         },
         QStringLiteral("120 0 0 0 0 0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Keep(2, c.kind, c.p, QStringLiteral("https://example.org/"));
        PressTitle(2);
        ChooseNext(1);
        ChooseNext(c.setting);
        ASSERT_EQ(PageShown(), c.page);
        EXPECT_TRUE(WizardState().BackShown);
        // The bad inputs inside choose are covered too: over the whole course no pane other than 2
        // is arranged.
        std::set<int> arranged = ArrangedDuring([&] { c.choose(); });
        EXPECT_FALSE(WizardShown());
        EXPECT_EQ(arranged, std::set<int>{2});
        if (!c.record.isEmpty()) {
            EXPECT_EQ(Describe(2), c.record);
        }
        // Holds for every case, also those without a fixed record: the registry has to say the
        // same as memory.
        EXPECT_EQ(Stored(2), QStringLiteral("V4|") + Describe(2).replace(QLatin1Char(' '), QLatin1Char('|')));
    }
    // The web address was the last case, so its text is still in the pane.
    EXPECT_EQ(GetPaneRecord(1, 2).Text, QStringLiteral("http://bank.example/login"));
    EXPECT_EQ(StoredText(2), QStringLiteral("http://bank.example/login"));

    // The tree keeps its display currency in P5.
    Keep(2, PaneKind::CategoryTree, {0, 1, 0, 0, 0});
    PressTitle(2);
    ChooseNext(1);
    ChooseNext(4);
    const qint32 currency = Values().front();
    ChooseNext(currency);
    // P2 still holds the tree's report 1. For a balances list the currency is P4, so the two kinds
    // must not be mixed up.
    EXPECT_EQ(Describe(2), QStringLiteral("4 0 1 0 0 %1").arg(currency));
}

TEST_F(PaneWizardTest, TheMonthPagesListTheMonthsAroundTheAnswer)
{
    // A stored period counted from January 2000 is read in the full form.
    Keep(2, PaneKind::PeriodPie, {7, 5, 300, 305, 0});
    // The stored 300 is January 2025 counted from January 2000. The full form counts twelve months
    // for every year, so 24000 is added: 300 becomes 24300, which is 12 times 2025, and 305
    // becomes 24305, June 2025.
    PressTitle(2);
    ChooseNext(1);
    ChooseNext(6);
    ASSERT_EQ(PageShown(), Page::Period);
    EXPECT_EQ(Values(), Range(0, 5));
    EXPECT_EQ(Chosen(), 5);
    SaveWindowPicture(QStringLiteral("pane_wizard_page26.png"));
    Next();
    ASSERT_EQ(PageShown(), Page::FirstMonth);
    // The list starts six months before the answer, so the answer itself is row 6. 24300 leaves no
    // remainder by 12, and the remainder 0 is written as month 1.
    EXPECT_EQ(RowsOf(0)[6], (std::pair<QString, qint32>(QStringLiteral("1/2025"), 24300)));
    EXPECT_EQ(Chosen(), 24300);
    ChooseNext(24302);
    ASSERT_EQ(PageShown(), Page::LastMonth);
    // The new first month, 24302, has not moved the last one, which is still the stored 24305.
    EXPECT_EQ(Chosen(), 24305);
    Back();
    EXPECT_EQ(PageShown(), Page::FirstMonth);
    // Going back keeps the month just chosen, not the one the pane came with.
    EXPECT_EQ(Chosen(), 24302);
    Back();
    EXPECT_EQ(PageShown(), Page::Period);
    // Two plain Nexts pass the period and the first month with the answers already there and
    // arrive at the last month.
    Next();
    Next();
    ChooseNext(24310);
    EXPECT_FALSE(WizardShown());
    // The months are saved in the full form, even though the pane came with the short one.
    EXPECT_EQ(Describe(2), QStringLiteral("32 7 5 24302 24310 0"));

    // The analysis period's months in the same form; another row finishes
    // with the months already there.
    Keep(2, PaneKind::PeriodPie, {7, 0, 0, 0, 0});
    PressTitle(2);
    // A pane without months of its own starts with those of the analysis period, 24312 and 24323.
    EXPECT_EQ(Answers().FirstMonth, 12 * 2026);
    EXPECT_EQ(Answers().LastMonth, 12 * 2026 + 11);
    ChooseNext(1);
    ChooseNext(6);
    ChooseNext(3);
    EXPECT_EQ(Describe(2), QStringLiteral("32 7 3 %1 %2 0").arg(12 * 2026).arg(12 * 2026 + 11));
}

TEST_F(PaneWizardTest, FillMonthListWritesMonthSlashYear)
{
    Keep(2, PaneKind::Empty);
    // The wizard is opened only to have its list on the screen; FillMonthList is then called
    // directly.
    PressTitle(2);
    struct Case {
        qint32 n;
        QStringList texts;
        int chosen;
    };
    // The list covers six months on either side of the answer but nothing below 1. For 0 this
    // leaves 1 to 6, without the answer itself, so no row is chosen. For 3 it is 1 to 9, with the
    // answer in row 2. 119 is 12/09 and 24192 is 1/2016, both with the full thirteen rows and the
    // answer in row 6.
    const QList<Case> cases{
        {0, {"2/00", "3/00", "4/00", "5/00", "6/00", "7/00"}, -1},
        {3, {"2/00", "3/00", "4/00", "5/00", "6/00", "7/00", "8/00", "9/00", "10/00"}, 2},
        {12 * 9 + 11, {"6/09", "7/09", "8/09", "9/09", "10/09", "11/09", "12/09", "1/10", "2/10", "3/10", "4/10",
                       "5/10", "6/10"}, 6},
        {24192, {"7/2015", "8/2015", "9/2015", "10/2015", "11/2015", "12/2015", "1/2016", "2/2016", "3/2016",
                 "4/2016", "5/2016", "6/2016", "7/2016"}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // Each call has to replace the rows of the one before, since the whole list is compared.
        FillMonthList(c.n);
        QStringList texts;
        for (const auto& row : RowsOf(0)) {
            texts << row.first;
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(FindFirstSelectedRow(LS(0)), c.chosen);
        if (c.chosen >= 0) {
            EXPECT_EQ(LS(0).itemData(c.chosen), c.n);
        }
    }
}

TEST_F(PaneWizardTest, ColourAndPeriodOutOfRangePreselectTheirFirstRow)
{
    // Colour 13 lies just above the last row, 12; the second round below takes colour 0.
    Keep(2, PaneKind::MonthlyBars, {7, 13, 1, 0, 0});
    PressTitle(2);
    ChooseNext(1);
    SaveWindowPicture(QStringLiteral("pane_wizard_page20.png"));
    ChooseNext(1);
    EXPECT_EQ(Chosen(), 1);
    Back();
    Back();
    Keep(2, PaneKind::MonthlyBars, {7, 0, 1, 0, 0});
    PressTitle(2);
    ChooseNext(1);
    ChooseNext(1);
    EXPECT_EQ(Chosen(), 1);
    CloseBox();
    // Period 9 is beyond the last row, 5, so the selection falls back to row 0.
    Keep(2, PaneKind::PeriodPie, {7, 9, 0, 0, 0});
    PressTitle(2);
    ChooseNext(1);
    ChooseNext(6);
    EXPECT_EQ(Chosen(), 0);
}

TEST_F(PaneWizardTest, BackGoesWhereItsTableSays)
{
    // Starts with the longest way through the settings: page 1, the settings, the chart's start,
    // its date. Each Back has to undo exactly one of these.
    Keep(2, PaneKind::BalanceChart, {kAccount, 0, 0, 0, 0});
    PressTitle(2);
    ChooseNext(1);
    ChooseNext(9);
    ChooseNext(3);
    ASSERT_EQ(PageShown(), Page::StartDate);
    Back();
    EXPECT_EQ(PageShown(), Page::ChartStart);
    Back();
    EXPECT_EQ(PageShown(), Page::Settings);
    Back();
    EXPECT_EQ(PageShown(), Page::Choice);
    Back();
    EXPECT_EQ(PageShown(), Page::Choice) << "no Back on the first page";

    // The kind branch steps back one page at a time, and the setting pages
    // each return to page 20.
    ChooseNext(2);
    EXPECT_EQ(PageShown(), Page::PaneType);
    EXPECT_TRUE(WizardState().BackShown) << "an existing pane's page 2 has Back";
    // Goes down the kind branch to an index graph's series, page 5, so that the loop can come back
    // up through all the pages before it.
    ChooseNext(1);
    ChooseNext(4);
    ChooseNext(2);
    ASSERT_EQ(PageShown(), Page::Series);
    for (const int page : {Page::Detail, Page::Kind, Page::PaneType, Page::Choice}) {
        Back();
        EXPECT_EQ(PageShown(), page);
    }
    // For each setting page, a kind that offers it and the row on page 20 that opens it.
    const std::map<int, std::pair<quint8, qint32>> settingPages{
        {Page::Colour, {PaneKind::MonthlyBars, 1}}, {Page::BarStyle, {PaneKind::MonthlyBars, 2}},
        {Page::RateSource, {PaneKind::RatesGraph, 3}}, {Page::Currency, {PaneKind::CategoryTree, 4}},
        {Page::FundMeasure, {PaneKind::FundYieldBars, 5}}, {Page::Period, {PaneKind::PeriodPie, 6}},
        {Page::Fund, {PaneKind::FundYieldBars, 10}}, {Page::WebAddress, {PaneKind::WebPage, 12}},
    };
    CloseBox();
    for (const auto& [page, pane] : settingPages) {
        SCOPED_TRACE(page);
        // The numbers in the record do not matter here, only that the kind leads to the page.
        Keep(2, pane.first, {1, 0, 0, 0, 0});
        PressTitle(2);
        ChooseNext(1);
        ChooseNext(pane.second);
        ASSERT_EQ(PageShown(), page);
        Back();
        EXPECT_EQ(PageShown(), Page::Settings);
        CloseBox();
    }
}

// ---------------------------------------------------------------------------
// Ends without a change, and the print choice.

TEST_F(PaneWizardTest, APageWhoseAnswersMatchNoCaseShowsOnlyTheFrameAndNextStays)
{
    Keep(6, PaneKind::Empty);
    PressTitle(6);
    struct Case {
        const char* name;
        int page;
        std::function<void(PaneWizardAnswers&)> set;
    };
    // Each case sets just enough answers to arrive at a page that has no content for them, such as
    // the second currency of an index, which has only one series.
    const QList<Case> cases{
        {"page 3 of a category tree", Page::Kind, [](PaneWizardAnswers& a) { a.PaneType = 4; }},
        {"page 4 of a chart type out of range", Page::Detail,
         [](PaneWizardAnswers& a) {
             a.PaneType = 1;
             a.ChartType = 9;
         }},
        {"page 5 of balances now", Page::Series,
         [](PaneWizardAnswers& a) {
             a.PaneType = 2;
             a.TableType = 3;
             a.BalanceDateMode = 1;
         }},
        {"page 6 of an index", Page::SecondCurrency,
         [](PaneWizardAnswers& a) {
             a.PaneType = 1;
             a.ChartType = 4;
             a.SeriesKind = 2;
         }},
        {"page 22 without its setting", Page::BarStyle, [](PaneWizardAnswers& a) { a.Setting = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answers() = PaneWizardAnswers();
        c.set(Answers());
        // Goes to the page directly instead of walking there, so that the answers are exactly
        // those set above.
        JumpToWizardPage(c.page);
        Settle();
        ASSERT_TRUE(WizardShown());
        EXPECT_FALSE(Window().LS[0]->isVisible());
        EXPECT_FALSE(Window().AFTextboxDetailed->isVisible());
        Next();
        EXPECT_TRUE(WizardShown());
        // Without a case to handle, Next must neither finish the wizard nor move on, since either
        // could save a half-made record.
        EXPECT_EQ(PageShown(), c.page);
        EXPECT_FALSE(IsAboutCanvasVisible()) << "no message either";
    }
}

TEST_F(PaneWizardTest, TheCloseBoxAppliesNothing)
{
    Keep(2, PaneKind::MonthlyBars, {7, 2, 1, 0, 0});
    const QString stored = Stored(2);
    PressTitle(2);
    ChooseNext(1);
    ChooseNext(1);
    // Colour 9 is selected but not confirmed with Next, so closing has to drop it.
    PressId(0, 9);
    std::set<int> arranged = ArrangedDuring([this] { CloseBox(); });
    EXPECT_FALSE(WizardShown());
    // Closing does not even draw the pane again, as nothing about it has changed.
    EXPECT_TRUE(arranged.empty());
    EXPECT_EQ(Describe(2), QStringLiteral("34 7 2 1 0 0"));
    EXPECT_EQ(Stored(2), stored);
}

TEST_F(PaneWizardTest, ThePrintChoiceClosesTheDialogAndPrintsThePane)
{
    Keep(2, PaneKind::MonthlyBars, {7, 2, 1, 0, 0});
    int dialogs = 0;
    // Starts as true, so the check below also fails if the handler never runs.
    bool shownWhilePrinting = true;
    platform::SetPrintDialogHandler([&](const platform::PrintDialogRequest&) -> std::unique_ptr<platform::PrintTarget> {
        ++dialogs;
        shownWhilePrinting = Window().DetailedCanvas->isVisible();
        // A cancel is enough: the test is about the order of closing and printing, not about the
        // printout.
        return nullptr;
    });
    PressTitle(2);
    ChooseNext(3);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(shownWhilePrinting);
    EXPECT_FALSE(WizardShown());
    EXPECT_EQ(Describe(2), QStringLiteral("34 7 2 1 0 0"));
}

TEST_F(PaneWizardTest, AFinishOutsideADashboardPageChangesNothing)
{
    Keep(2, PaneKind::MonthlyBars, {7, 2, 1, 0, 0});
    ListsState().EditedPane = 2;
    // These answers make up a finished colour change. On page 1 it would give 34 7 9 1 0 0.
    Answers().EditChoice = 1;
    Answers().Setting = 1;
    Answers().Colour = 9;
    // The classic view has no dashboard page whose pane could be changed, so both ends of the
    // wizard called below have to return without touching page 1.
    Window().MainView = 0;
    ApplyPaneSetting();
    Wizard13Finished();
    EXPECT_EQ(Describe(2), QStringLiteral("34 7 2 1 0 0"));
}

TEST_F(PaneWizardTest, TheWebPagesTextBoxKeepsOneLine)
{
    Keep(6, PaneKind::Empty);
    PressTitle(6);
    ChooseNext(3);
    ASSERT_EQ(PageShown(), Page::Kind);
    TypeIntoWizardTextBox(Window(), QStringLiteral("https://a.example/"));
    // The box is a multi-line control that would take Return as a new line, and an address with a
    // line break in it would be stored broken.
    QTest::keyClick(Window().AFTextboxDetailed, Qt::Key_Return);
    Settle();
    EXPECT_FALSE(Window().AFTextboxDetailed->toPlainText().contains(QLatin1Char('\n')));
}

}  // namespace
