/*
 * Keeps the one table of std::function hooks through which the detail editor calls other parts of
 * the program, and fills it with placeholders. ResetDetailSeams assigns the hooks; callers then
 * reach them through DetailServices. Many placeholders only append their call as text to a shared
 * list, which RecordedDetailCalls exposes. Others answer a fixed value without a trace, and a few
 * act on the main window or read shell state. A reset overwrites functions installed earlier and
 * empties the list, so real implementations have to be installed after it.
 */
#include "detail/detail_seams.h"

#include "datastore/datastore_state.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QPlainTextEdit>

namespace {
// The hooks are empty until the first ResetDetailSeams, and calling an empty std::function throws
// std::bad_function_call.
DetailSeams g_seams;
QStringList g_recorded;

// Also takes the quint8, bool and double arguments by implicit conversion: a quint8 prints as a
// number rather than a character, true prints as 1, and a double loses its fraction.
QString ArgText(qint32 v)
{
    return QString::number(v);
}
QString ArgText(const QString& v)
{
    return v;
}
// Slashes keep the three codes together as one argument, since commas separate the arguments in
// CallText.
QString ArgText(const std::array<quint8, 3>& v)
{
    return QStringLiteral("%1/%2/%3").arg(v[0]).arg(v[1]).arg(v[2]);
}

// Builds the text by overload of ArgText for each argument. Name FillMonthDateList with 0 and 3
// gives FillMonthDateList(0,3); without arguments the brackets stay, as in NextDetailPage().
template <typename... Args>
QString CallText(const char* name, Args... args)
{
    // The comma fold below runs left to right, so the parts keep the order of the arguments.
    QStringList parts;
    ((parts << ArgText(args)), ...);
    return QString::fromLatin1(name) + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The argument types are spelled out at each use and must be convertible from those of the hook it
// is assigned to. The closure keeps the name pointer, not a copy of the text, so the name has to
// outlive the hook; string literals do.
template <typename... Args>
std::function<void(Args...)> Rec(const char* name)
{
    return [name](Args... args) { g_recorded << CallText(name, args...); };
}

// For hooks that must answer: the call is recorded first, then the fixed result is returned.
std::function<qint32()> RecordedValue(const char* name, qint32 result)
{
    return [name, result] {
        g_recorded << CallText(name);
        return result;
    };
}
}  // namespace

// Hands out the live list, so a caller may clear it between steps without resetting the hooks.
QStringList& RecordedDetailCalls()
{
    return g_recorded;
}

// Hands out the live table: a function assigned through this reference serves every later caller
// until the next reset.
DetailSeams& DetailServices()
{
    return g_seams;
}

void ResetDetailSeams()
{
    DetailSeams& s = g_seams;
    // Searches by item data because an account ID is not a row number. The first matching row
    // wins; a missing window and an unknown account both give an empty text.
    s.AccountListText = [](qint32 accountId) {
        FrmMain* w = MainWindow();
        if (!w) {
            return QString();
        }
        const platform::ListControl& list = w->PopupList(2);
        for (int i = 0; i < list.count(); ++i) {
            if (list.itemData(i) == accountId) {
                return list.text(i);
            }
        }
        return QString();
    };
    // Changes size and visibility only; the canvas keeps its position. Without a window the call
    // does nothing.
    s.PlaceDetailCanvas = [](int width, int height, bool show) {
        if (FrmMain* w = MainWindow()) {
            w->DetailedCanvas->resize(width, height);
            w->DetailedCanvas->setVisible(show);
        }
    };
    // Answers that there is no such row and leaves the caller's values untouched.
    s.GetOptionRow = [](qint32, OptionRowValues&) { return false; };
    // This and the three drawing hooks below do nothing and are not recorded, so a missing entry
    // in the list does not show that they were not called.
    s.BuildDetailCells = [](int, qint32, int) {};
    s.DrawActionTimeline = [](int, int, int, int, bool, bool) {};
    s.DrawPaymentsBar = [](int, int) {};
    s.DrawKeypad = [](int) {};
    // Reads the shell's value on each call, so a later change of the list's currency is seen
    // without installing the hook again.
    s.CurrencyLineCurrencyID = [] { return ListPage().PaymentsCurrency; };
    s.PaymentsDisplayCurrencyID = [] { return qint32(-1); };
    s.SelectedAmountKnown = [] { return false; };
    s.RateCurrencyIDs = [] { return std::array<qint32, 2>{0, 0}; };
    s.FavoritesKind = [] { return quint8(0); };
    s.FirstChargingCardAccount = [] { return qint32(0); };
    s.BankSiteHelpText = [](qint32 code) { return GetResourceText(70, code); };
    s.PressDetailField = [](int, int, int) {};
    // Assigning hooks records nothing, so the list is still empty when the reset ends.
    g_recorded.clear();
    s.AFButtonDetailedOK_Click = Rec<>("AFButtonDetailedOK_Click");
    s.NextDetailPage = Rec<>("NextDetailPage");
    s.ScrollDetailPage = Rec<int>("ScrollDetailPage");
    s.KeypadInput = Rec<int, int, int>("KeypadInput");
    s.ShowSoftKeyboard = Rec<int>("ShowSoftKeyboard");
    s.HideSoftKeyboard = Rec<>("HideSoftKeyboard");
    s.ShowKeyboard = Rec<int>("ShowKeyboard");
    s.ShowFieldDatePicker = Rec<>("ShowFieldDatePicker");
    s.CheckInternetAccessSetup = Rec<>("CheckInternetAccessSetup");
    s.CommitCreditCard = Rec<int>("CommitCreditCard");
    s.FillMonthDateList = Rec<qint32, int>("FillMonthDateList");
    s.DrawPressedButtonFace = Rec<int, int, int, int>("DrawPressedButtonFace");
    // Page 2 with codes 1, 4 and 0 is recorded as SetPageLayout(2,1/4/0).
    s.SetPageLayout = [](int page, const std::array<quint8, 3>& codes) { g_recorded << CallText("SetPageLayout", qint32(page), codes); };
    s.RedrawDetailWindow = Rec<>("RedrawDetailWindow");
    s.SetExportFilePath = Rec<QString>("SetExportFilePath");
    s.PaneWizardChoice = [] { return 0; };
    s.ApplyCategoryToAmount = Rec<int>("ApplyCategoryToAmount");
    s.OpenEmptySplitCell = Rec<>("OpenEmptySplitCell");
    s.TitleSelectorChosen = Rec<int, int, qint32>("TitleSelectorChosen");
    s.CurrencyLineChosen = Rec<qint32, int, qint32>("CurrencyLineChosen");
    s.RedrawAfterCurrencyLine = Rec<qint32>("RedrawAfterCurrencyLine");
    s.DateListChosen = Rec<qint32, int>("DateListChosen");
    s.MergeSecondDataSet = Rec<>("MergeSecondDataSet");
    s.EditSelectedRecord = Rec<>("EditSelectedRecord");
    s.DeleteSelectedRecord = Rec<>("DeleteSelectedRecord");
    s.DuplicateRecord = Rec<>("DuplicateRecord");
    s.MatchPaymentWithBankLine = RecordedValue("MatchPaymentWithBankLine", 0);
    s.RestoreComputedPayment = Rec<>("RestoreComputedPayment");
    s.ShowSelectedAccountPayments = Rec<>("ShowSelectedAccountPayments");
    s.RepairSystemStatusRow = Rec<qint32>("RepairSystemStatusRow");
    s.ShowSelectedFavoriteSeries = Rec<>("ShowSelectedFavoriteSeries");
    s.CategoryPickerParent = RecordedValue("CategoryPickerParent", 0);
    s.UnlinkPaymentFromAction = Rec<qint32>("UnlinkPaymentFromAction");
    s.AskDeletePaymentAction = Rec<qint32>("AskDeletePaymentAction");
    s.CategorySelectedClick = Rec<int>("CategorySelectedClick");
    // Writes the flag as 1 or 0, in the same form as CallText: type 1, row 20, reversed gives
    // ChangeFilesEncoding(1,20,1).
    s.ChangeFilesEncoding = [](int type, qint32 row, bool reverse) {
        g_recorded << QStringLiteral("ChangeFilesEncoding(%1,%2,%3)").arg(type).arg(row).arg(reverse ? 1 : 0);
    };
    s.ReverseVendorTexts = Rec<qint32>("ReverseVendorTexts");
    s.YieldsFundChosen = Rec<int, qint32>("YieldsFundChosen");
    s.PrepareYieldsPeriodChoice = Rec<>("PrepareYieldsPeriodChoice");
    s.NewActionFromBankLine = Rec<qint32>("NewActionFromBankLine");
    s.FinanceScreenCommand = Rec<qint32>("FinanceScreenCommand");
    s.ShowNotEditableMessage = Rec<>("ShowNotEditableMessage");
    // The false answer leaves recordId as the caller set it, so the result has to be tested before
    // the ID is used.
    s.GetCurrentRecordID = [](qint32&) { return false; };
    // Written out because Rec takes its arguments by value and could not set the caller's ok. Only
    // cursor and mode are recorded.
    s.OpenScreenTables = [](quint8 cursor, int mode, bool& ok) {
        // Set explicitly so that the caller sees the refusal whatever the variable held before.
        ok = false;
        g_recorded << CallText("OpenScreenTables", qint32(cursor), qint32(mode));
    };
    s.CloseScreenTables = [] {};
    s.PageStartID = [](quint8) { return qint32(0); };
    s.SetPageStartID = Rec<quint8, qint32>("SetPageStartID");
    s.MovePageAnchorBack = Rec<int>("MovePageAnchorBack");
    s.DrawListBackward = Rec<quint8, quint8>("DrawListBackward");
    s.AdvancePageAnchorAfterAdd = Rec<>("AdvancePageAnchorAfterAdd");
    s.IsListDescending = [] { return false; };
    s.ClearCursorMarks = Rec<quint8>("ClearCursorMarks");
    s.ForgetKnownBalance = Rec<bool>("ForgetKnownBalance");
    s.ApplyEditedOption = Rec<>("ApplyEditedOption");
    s.RegisterRecordForSync = Rec<int>("RegisterRecordForSync");
    s.CheckSumsAfterParentChange = Rec<qint32>("CheckSumsAfterParentChange");
    s.RefreshActionsGridPanes = Rec<bool>("RefreshActionsGridPanes");
    s.RefreshTreePanes = Rec<>("RefreshTreePanes");
    // Accepts every pattern, and like the three hooks after it answers without recording.
    s.CheckDatePattern = [](const QString&) { return 0; };
    s.DetailFieldList = [](qint32) { return QString(); };
    s.ReloadSelectedRecord = [] { return false; };
    s.SelectedBalanceRow = [] { return std::pair<double, double>{0, 0}; };
    // Until the field editors place it: the text box is shown where it is.
    s.ShowFieldTextBox = [](int) {
        // The index is ignored here; with no window or no box nothing is shown.
        if (FrmMain* w = MainWindow(); w != nullptr && w->AFTextboxDetailed != nullptr) {
            w->AFTextboxDetailed->setVisible(true);
        }
    };
    // The date is recorded as its whole part: purpose 2 at 45000.75 gives ShowDatePicker(2,45000).
    s.ShowDatePicker = Rec<quint8, double>("ShowDatePicker");
    s.SetPaymentsDisplayCurrencyID = Rec<qint32>("SetPaymentsDisplayCurrencyID");
    s.DeleteRecordByID = Rec<qint32>("DeleteRecordByID");
    s.DecreaseSelectedCount = Rec<>("DecreaseSelectedCount");
}
