#include "wizards/actions_totals_wizard.h"

#include "wizards/wizard_engine.h"
#include "wizards/wizard_kinds.h"
#include "wizards/wizard_layout.h"

#include "datastore/datastore_state.h"
#include "datastore/home_currency.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "lists/list_filters.h"
#include "lists/lists_state.h"
#include "lookups/lookups_state.h"
#include "money/action_payment_sums.h"
#include "money/rates.h"
#include "platform/tablestore/tablestore.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>

#include <optional>

namespace db = AFCoreDatabase;

namespace {

// UITexts entry of the "please wait" line shown while the totals are summed.
constexpr int kPleaseWaitText = 12;

// A table opened here unless something else holds it open already; closed
// again only when opened here.
class OpenedHere {
public:
    OpenedHere(db::Handle held, bool (*open)(), void (*close)()) : close_(close)
    {
        ok_ = held != 0;
        if (!ok_) {
            opened_ = open();
            ok_ = opened_;
        }
    }
    ~OpenedHere()
    {
        if (opened_) {
            close_();
        }
    }
    OpenedHere(const OpenedHere&) = delete;
    OpenedHere& operator=(const OpenedHere&) = delete;
    bool ok() const { return ok_; }

private:
    void (*close_)();
    bool ok_ = false;
    bool opened_ = false;
};

bool OpenActions()
{
    return OpenActionsDatabase(OpenModeRead, TransactionSetSelector::ActiveSet);
}
bool OpenCategories()
{
    return OpenCategoriesDatabase(OpenModeRead);
}
bool OpenActionLines()
{
    return OpenActionCategoriesDatabase(OpenModeRead, TransactionSetSelector::ActiveSet);
}

// The list filter setting, the screen type, the list's first cursor and
// the filter's payment sums back as they were however the walk ends. The
// walk reaches every action, so the filter takes the payment sums read in
// one pass over each account (and kept for the next run) rather than
// looking up each action's payments.
class WalkState {
public:
    WalkState()
        : filterOn_(Settings().ListFilterOn), cursor_(CursorTable()[0]), runSums_(ListsState().RunPaymentSums)
    {
        Settings().ListFilterOn = true;
        ListsState().RunPaymentSums = &KeptActionPaymentSums();
    }
    ~WalkState()
    {
        ListsState().RunPaymentSums = runSums_;
        Shell().CurrentScreenType = ShellScreen::WizardPage;
        CursorTable()[0] = cursor_;
        Settings().ListFilterOn = filterOn_;
    }
    WalkState(const WalkState&) = delete;
    WalkState& operator=(const WalkState&) = delete;

private:
    bool filterOn_;
    db::Handle cursor_;
    ActionPaymentSums* runSums_;
    // The rate tables the conversions read, each opened once for the walk.
    RateTablePool rates_;
};

void ShowTotalsPage()
{
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, ReverseIfRTL(Language().UITexts[kPleaseWaitText]));
    // The text shows while the totals are summed.
    RefreshDetailedCanvas();
    ShowActionsTotals();
}

QString AmountCell(double value, bool known)
{
    return known ? FormatAmount(value) : QStringLiteral("?");
}

}  // namespace

void ActionsTotalWizard()
{
    PrepareWizardStart();
    StartWizardKind(kActionsTotalWizard, 1, 1);
}

ActionsTotals SumFilteredActions()
{
    ActionsTotals t;
    const WalkState walk;
    DataStoreState& ds = DataStore();
    // Each table only when the one before opened; closed in reverse order.
    const OpenedHere actions(ds.ActionsHandle, &OpenActions, &CloseActionsDatabase);
    if (!actions.ok()) {
        return t;
    }
    const OpenedHere categories(ds.CategoriesHandle, &OpenCategories, &CloseCategoriesDatabase);
    if (!categories.ok()) {
        return t;
    }
    const OpenedHere lines(ds.ActionCategoriesHandle, &OpenActionLines, &CloseActionCategoriesDatabase);
    if (!lines.ok()) {
        return t;
    }
    const db::Handle h = ds.ActionsHandle;
    CursorTable()[0] = h;
    Shell().CurrentScreenType = ScreenType::Actions;
    const qint32 second = Settings().SecondAmountCurrencyID;
    std::optional<qint32> currency;
    const ListsStateRecord& st = ListsState();
    const ActionRecord& a = Lookups().ScreenRecordBuffer.Action;
    for (bool more = db::MoveFirst(h); more; more = db::MoveNext(h)) {
        if ((db::RecordAttributes(h) & db::AttrDeleted) != 0 || !RecordPassesFilter(0, false)) {
            continue;
        }
        ++t.Count;
        t.Amounts += st.ActionShownAmount;
        t.Payments += st.ActionPaymentsTotal;
        t.PaymentRows += st.ActionPaymentsCount;
        if (!st.ActionShownAmountKnown || !st.ActionPaymentsTotalKnown) {
            t.Known = false;
        }
        // Without a second-amount currency each amount stays in its own.
        if (second == -1) {
            if (currency && !SameCurrency(*currency, a.CurrencyID)) {
                t.Known = false;
            }
            currency = a.CurrencyID;
        }
    }
    return t;
}

void ShowActionsTotals()
{
    const ActionsTotals t = SumFilteredActions();
    const double difference = t.Amounts - t.Payments;
    const qint64 percent = t.Amounts != 0 ? qint64(RoundHalfEven(t.Payments * 100 / t.Amounts)) : 0;

    ClearWizardPage();
    SetupWizardGrid(2);
    FrmMain& w = *MainWindow();
    platform::FlexGrid& grid = w.WizardFlexGrid->grid();
    grid.setRows(0);
    const QChar tab = QLatin1Char('\t');
    grid.addItem(GetResourceText(3, 35) + tab + AmountCell(t.Amounts, t.Known));
    grid.addItem(GetResourceText(3, 150) + tab + AmountCell(t.Payments, t.Known));
    grid.addItem(GetResourceText(3, 151) + tab + AmountCell(difference, t.Known));
    grid.addItem(GetResourceText(3, 151) + QLatin1Char('%') + tab +
                 (t.Known ? QString::number(percent) + QLatin1Char('%') : QStringLiteral("?")));
    grid.addItem(GetResourceText(11, 8) + tab + QString::number(t.Count));
    grid.addItem(GetResourceText(11, 9) + tab + QString::number(t.PaymentRows));
    if (!grid.rightToLeft()) {
        // Without widths of their own the columns would cut the longer
        // labels ("Payment rows"): each takes its longest text.
        w.WizardFlexGrid->resizeColumnsToContents();
    }
    PlaceWizardGrid(3);
    w.WizardFlexGrid->show();
    w.WizardFlexGrid->raise();
    w.LS[0]->setEnabled(true);
}

void RegisterActionsTotalWizard()
{
    WizardKindModule kind;
    kind.Title.Section = 3;
    kind.Title.Number = 31;
    kind.PageCount = 1;
    kind.ShowPage = [](bool, bool) { ShowTotalsPage(); };
    kind.Finish.ReturnScreen = true;
    kind.Finish.RestoreTextBox = true;
    kind.Finish.TitleLineClicksOn = true;
    kind.PlaceControls = [](int) { PlaceWizardGrid(3); };
    RegisterWizardKind(kActionsTotalWizard, std::move(kind));
}
