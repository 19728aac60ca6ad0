/*
 * Keeps the detail window's dependent fields in step with the fields they depend on.
 * DWin_SetFieldsVisibility picks a rule function by the current screen type, and the rule compares
 * the changed field's index with those it knows to decide what to show, hide, refill or relabel.
 * The rules work on the shared field table through Fld and on the window's state through
 * DetailState, so a code set early in a pass feeds the steps after it. ActionRules also lets the
 * Actions screen enter and leave a card-charge sub type; the former sub type is saved on entry and
 * given back on leaving.
 */
#include "detail/detail_visibility.h"

#include "detail/detail_child_cells.h"
#include "detail/detail_child_lines.h"
#include "detail/detail_defaults.h"
#include "detail/detail_fields.h"
#include "detail/detail_layout.h"
#include "detail/detail_mapping.h"
#include "detail/detail_paint.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/detail_window.h"

#include "datastore/home_currency.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_modules.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "lookups/screen_records.h"
#include "shell/frm_main.h"
#include "shell/screen_switching.h"
#include "shell/shell_state.h"

#include <initializer_list>

namespace {

constexpr int kBank = 2;
constexpr int kCard = 1;
constexpr qint32 kBackgroundOption = 65;
constexpr qint32 kActionsScreen = 3;
constexpr quint8 kCardChargeEntrySubMode = 5;

// kAllFieldsChanged matches only where a rule lists it, so a rule that leaves it out runs for a
// real change of its field and is skipped at the opening.
bool IsChange(int changed, std::initializer_list<int> fields)
{
    for (int f : fields) {
        if (changed == f) {
            return true;
        }
    }
    return false;
}

// The login labels of a site: screen texts of the three fields (0 none).
struct LoginLabels {
    // With l1 at 0 LoginFields doesn't call AddBankLoginFields at all; with l2 at 0 just the
    // second field is left out.
    int l1;
    int l2;
    int l3;
};

// Leaves out untouched and returns false for a site without a case, so the caller supplies labels
// of its own. The sites with an l2 of 0 (3, 4, 5 and 9) are the ones for which UsesLoginCodeField
// returns false; a new site without a second field has to be entered in both functions.
bool BankSiteLabels(int site, LoginLabels& out)
{
    switch (site) {
    case 1:
    case 8:
    case 10:
    case 11:
    case 12: out = {101, 107, 102}; return true;
    case 2:
    case 6:
    case 13: out = {105, 106, 102}; return true;
    case 3: out = {107, 0, 102}; return true;
    case 4: out = {105, 0, 102}; return true;
    case 5: out = {108, 0, 102}; return true;
    case 7: out = {103, 110, 102}; return true;
    case 9: out = {114, 0, 102}; return true;
    case 14: out = {103, 107, 102}; return true;
    default: return false;
    }
}

// Rebuilds the login block below field 163 from that field's code and the account type in 134: it
// chooses the labels, places the fields, clears the strip they stand on and then shows them.
void LoginFields(int changed, bool repaint)
{
    const int m = Fld(163).Code;
    const int type = Fld(134).Code;
    // Without a site, or while 163 itself is hidden, the whole block goes and no labels are
    // placed.
    if (m == 0 || Fld(163).Visible == 0) {
        for (int i : {165, 167, 169, 171}) {
            HideField(i, repaint);
        }
        SetFieldState(172, false, false, false, repaint);
        // Drawn after the fields have been hidden, and only for a change of 163 or 161; a change
        // of type or the opening pass leaves the notice out.
        if (changed == 163 || changed == 161) {
            DrawMoreFieldsNotice();
        }
        return;
    }
    bool second = true;
    bool hideAll = false;
    LoginLabels labels{0, 0, 0};
    // The order of the tests matters. Codes 50 and 51 come before the account type and so mean the
    // same for a bank and a card account, while 999, 1 and 2 are reached only when the type is not
    // bank, as the bank branch takes every remaining code.
    if (m == 50) {
        const struct {
            int index;
            quint8 code;
            int row;
            const char* text;
            qint32 help;
        } fixed[] = {{165, 60, 18, "Email", 801}, {167, 61, 19, "Password", 802}, {169, 62, 20, "Bank", 803}};
        // labels stays all zero in this branch, so AddBankLoginFields below is skipped and these
        // texts remain. Each help number goes into the slot just before its field: 165 puts 801
        // into 164.
        for (const auto& f : fixed) {
            AddDetailField(f.code, 100, f.index, f.row, 0, 1, QString::fromLatin1(f.text), 0);
            Fld(f.index - 1).Code = f.help;
        }
    } else if (m == 51) {
        labels = {103, 0, 102};
        second = false;
    } else if (type == kBank) {
        // A bank site without a case gets 101, 107 and 102, and UsesLoginCodeField lets its second
        // field show.
        if (!BankSiteLabels(m, labels)) {
            labels = {101, 107, 102};
        }
        second = UsesLoginCodeField(m);
    } else if (m == 999) {
        hideAll = true;
    } else if (m == 1 || m == 2) {
        labels = {103, 0, 102};
        second = false;
    } else {
        labels = {101, 104, 102};
    }
    if (labels.l1 != 0) {
        AddBankLoginFields(labels.l1, labels.l2, labels.l3);
    }
    const DetailPage& page = Page(0);
    // Turns the lower edge of 163 from page into canvas coordinates: with Bottom 200, Top 30 and
    // ScrollOffset 50 the strip starts at 181. It is five and a half rows high, 165 pixels for
    // rows of 30, and must be erased before the fields are shown, or their fresh drawing would be
    // wiped out.
    const int y = Fld(163).Bottom + page.Top - page.ScrollOffset + 1;
    EraseDetailRect(4, y, DetailCanvasW() - 2, y + int(RoundHalfEven(5.5 * DetailRowHeight())));
    if (hideAll || (type == kCard && m == 999)) {
        for (int i : {165, 167, 169}) {
            HideField(i, repaint);
        }
    } else {
        ShowField(165, repaint);
        SetFieldState(167, second, second, true, repaint);
        ShowField(169, repaint);
    }
    // Code 999 hides just the three login fields; 171 and 172 are shown for every chosen site.
    ShowField(171, repaint);
    SetFieldState(172, true, true, false, repaint);
}

// The steps depend on their order: the type is settled first, then the fields that hang on it,
// then the buttons. The login rules come last because they read the code and visibility of 163,
// which the steps before may have just changed.
void AccountRules(int changed, bool repaint)
{
    DetailEditorState& s = DetailState();
    // Type 4 exists only as a choice: it is turned into the card type with CardKindFlag 1 before
    // the rules below run, which know bank, card and the rest. Any other choice clears the flag.
    // The opening pass skips this and uses the flag as it finds it.
    if (changed == 134) {
        if (Fld(134).Code == 4) {
            Fld(134).Code = kCard;
            s.CardKindFlag = 1;
        } else {
            s.CardKindFlag = 0;
        }
    }
    // A type just chosen clears the code in 163, since bank and card accounts use different value
    // types there (150 and 151). At the opening the stored code has to survive.
    const bool single = changed != kAllFieldsChanged;
    if (IsChange(changed, {kAllFieldsChanged, 134})) {
        const int type = Fld(134).Code;
        if (type == kBank) {
            HideField(138, repaint);
            ShowField(136, repaint);
            ShowField(140, repaint);
            for (int i : {149, 147, 153}) {
                HideField(i, false);
            }
            SetFieldState(154, false, false, false, repaint);
            ShowField(163, repaint);
            Fld(163).ValueType = 150;
            if (single) {
                Fld(163).Code = 0;
            }
            FillFieldDisplayTexts(163);
            Fld(135).Code = 53;
        } else if (type == kCard) {
            ShowField(149, false);
            ShowField(147, false);
            Fld(147).Text = DetailServices().AccountListText(Fld(147).Code);
            // The flag chooses between two card layouts: when set, 138 stands in place of 140 and
            // both 153 and 154 are hidden; otherwise it is the other way round. The code of 135
            // follows with 66 or 53.
            if (s.CardKindFlag == 1) {
                HideField(153, false);
                SetFieldState(154, false, false, false, false);
                HideField(140, repaint);
                ShowField(138, repaint);
                Fld(135).Code = 66;
            } else {
                HideField(138, repaint);
                ShowField(153, false);
                SetFieldState(154, true, true, false, false);
                ShowField(140, repaint);
                Fld(135).Code = 53;
            }
            ShowField(136, repaint);
            ShowField(163, false);
            Fld(163).ValueType = 151;
            if (single) {
                Fld(163).Code = 0;
            }
            FillFieldDisplayTexts(163);
        } else {
            HideField(136, repaint);
            HideField(140, repaint);
            HideField(138, repaint);
            for (int i : {149, 147, 153}) {
                HideField(i, false);
            }
            SetFieldState(154, false, false, false, false);
            HideField(163, false);
        }
    }
    // The strip is erased between placing and drawing, so that a button the new type no longer has
    // does not stay on the canvas.
    if (changed == 134) {
        PlaceDetailButtons();
        s.ThirdButtonShown = HasThirdDetailButton();
        EraseDetailRect(5, s.DetailButtonsTop, DetailCanvasW() - 3, DetailCanvas().height() - 6);
        DrawDetailButtons();
    }
    // Any choice in 161 but 4 drops the site in 163. Hiding the field and showing it again
    // replaces its old drawing, and with the code now 0 the login rules below hide the login block
    // as well.
    if (changed == 161 && Fld(161).Code != 4) {
        Fld(163).Code = 0;
        FillFieldDisplayTexts(163);
        SetFieldState(163, false, false, false, repaint);
        SetFieldState(163, true, true, false, repaint);
    }
    if (IsChange(changed, {kAllFieldsChanged, 163, 134, 161})) {
        LoginFields(changed, repaint);
    }
}

// The action's currency, named alike by its amount line and by the lines'
// currency cell, which stands for it while the action has one line: what
// the form shows when OK is pressed is what is stored.
void ShowActionCurrency(qint32 currency, bool repaint)
{
    constexpr int kLinesCurrencyCell = kFirstChildCell + 1;
    DetailEditorState& s = DetailState();
    const bool linesCell = s.ChildCellsPage == ChildTableKind::CategoryLines;
    const QString name = GetCurrencyName(currency);
    for (int shown : {18, 88, kLinesCurrencyCell}) {
        // While another child table is shown, the same index belongs to a different cell and must
        // not be overwritten.
        if (shown == kLinesCurrencyCell && !linesCell) {
            continue;
        }
        Fld(shown).Code = currency;
        Fld(shown).Text = name;
        if (repaint && Fld(shown).Visible != 0) {
            // DetailFocus[1] is borrowed for the redraw, CategoryLines for the cell and 0 for the
            // other two fields, and put back at once so that the user's focus does not move.
            const qint16 current = s.DetailFocus[1];
            s.DetailFocus[1] = qint16(shown == kLinesCurrencyCell ? ChildTableKind::CategoryLines : 0);
            RefreshDetailField(shown);
            s.DetailFocus[1] = current;
        }
    }
}

// Type 1 starts the value at the action's date, held in field 1; any other type starts it empty,
// so nothing entered for the former type is carried over.
void PlaceAmountFunctionValue(int typeField, int valueField)
{
    Fld(valueField).Text = Fld(typeField).Code == 1 ? Fld(1).Text : QString();
    RefreshDetailField(valueField);
}

// Each block tests the changed field for itself, and at the opening most of them run in turn. The
// account block has to stay ahead of FollowCardChargeEntry, which reads the AccountTypeByte and
// CardKindFlag it sets and the group it may reset.
void ActionRules(int changed, bool repaint)
{
    DetailEditorState& s = DetailState();
    const bool all = changed == kAllFieldsChanged;
    const ActionRecord& stored = Lookups().ScreenRecordBuffer.Action;

    // The second test recognises the currency cell of the child table, the second field of page 1.
    // The opening pass does not come in here, so a currency merely loaded with the action does not
    // count as chosen by the user.
    if (IsChange(changed, {18, 88}) ||
        (changed == Page(1).FirstField + 1 && Page(0).ScreenCounter == 0 && changed != kAllFieldsChanged)) {
        const qint32 currency = Fld(changed).Code;
        s.ActionCurrencyChosen = s.ActionCurrencyChosen || !all;
        ShowActionCurrency(currency, repaint && !all);
        SaveDefault(1, currency);
        // Group 11 is given up as soon as the action's currency equals that of the account in
        // field 3.
        if (Fld(20).Code == 11 && FindAccountCurrency(Fld(3).Code) == currency) {
            ResetActionGroup();
        }
    }
    if (IsChange(changed, {kAllFieldsChanged, 61})) {
        if (Fld(61).Code == 1) {
            HideField(65, repaint);
            HideField(63, repaint);
            ShowField(67, repaint);
            // Compared as text: only exactly "1" hides 69, and an empty field 7 shows it.
            if (Fld(7).Text == QLatin1String("1")) {
                HideField(69, repaint);
            } else {
                ShowField(69, repaint);
            }
        } else {
            if (all) {
                // A stored end counts only for an existing action and only if it lies after the
                // action's date. With a date of day 100 and a stored end of day 90, the field
                // starts at day 100.
                const double actionDate = SafeCDate(Fld(1).Text);
                Fld(65).Text = s.DetailMode != 2 && stored.ActionEndTime > actionDate
                                   ? FormatDate(stored.ActionEndTime)
                                   : Fld(1).Text;
            }
            // 65 is hidden here together with the other two and shown again just below, so that
            // its changed text replaces the old drawing.
            for (int i : {67, 69, 65}) {
                HideField(i, repaint);
            }
            ShowField(65, repaint);
            ShowField(63, repaint);
        }
    }
    if (changed == 61) {
        RefreshDetailField(71);
    }
    if (IsChange(changed, {kAllFieldsChanged, 96})) {
        // A code below 1 hides the whole group. Otherwise the text of 100 is fetched from its code
        // before the field is shown, so that the drawing matches the code.
        if (Fld(96).Code < 1) {
            for (int i : {98, 100, 101}) {
                HideField(i, repaint);
            }
        } else {
            ShowField(98, repaint);
            Fld(100).Text = GetResourceText(Fld(100).ValueType, Fld(100).Code);
            ShowField(100, repaint);
            ShowField(101, repaint);
        }
    }
    if (changed == 100) {
        PlaceAmountFunctionValue(100, 101);
    }
    if (IsChange(changed, {kAllFieldsChanged, 103})) {
        if (Fld(103).Code < 1) {
            for (int i : {105, 107, 109, 110}) {
                HideField(i, repaint);
            }
        } else {
            ShowField(105, repaint);
            Fld(109).Text = GetResourceText(Fld(109).ValueType, Fld(109).Code);
            for (int i : {107, 109, 110}) {
                ShowField(i, repaint);
            }
        }
    }
    if (changed == 109) {
        PlaceAmountFunctionValue(109, 110);
    }
    if (IsChange(changed, {kAllFieldsChanged, 92})) {
        // Hidden first in either case, because the field is placed anew with a label that depends
        // on the code: screen text 15 for 1, "+/-" above it. A code below 1 leaves it hidden.
        HideField(94, repaint);
        if (Fld(92).Code >= 1) {
            const QString label = Fld(92).Code == 1 ? GetScreenText(15) : QStringLiteral("+/-");
            AddDetailField(45, 100, 94, s.ActionGroupRow + 3.5, 0.61, 0.39, label, 0);
            ShowField(94, repaint);
        }
    }
    if (IsChange(changed, {kAllFieldsChanged, 112})) {
        // 113 holds a date for code 2 and a number for code 3. A text that already fits the new
        // kind is kept; otherwise today's date or "1" replaces it. Codes 0 and 1 hide the field,
        // and any other code changes nothing.
        switch (Fld(112).Code) {
        case 2:
            ShowField(115, repaint);
            EraseDetailField(113, false);
            if (!IsValidDate(Fld(113).Text)) {
                Fld(113).Text = FormatDate(TodaySerial());
            }
            ShowField(113, repaint);
            break;
        case 3: {
            HideField(115, repaint);
            EraseDetailField(113, false);
            QString cleaned;
            if (!ValidateNumberText(Fld(113).Text, cleaned)) {
                Fld(113).Text = QStringLiteral("1");
            }
            ShowField(113, repaint);
            break;
        }
        case 0:
        case 1:
            ShowField(115, repaint);
            SetFieldState(113, false, false, false, repaint);
            break;
        default: break;
        }
    }
    // Field 12 is read as an account only for entry kind 2, a transfer. CardKindFlag is shared
    // with the account block below, which runs later at the opening and so has the last word
    // there.
    if (IsChange(changed, {kAllFieldsChanged, 12}) && s.ActionEntryKind == 2) {
        quint8 flag = 0;
        const quint8 type = FindAccountType(Fld(12).Code, flag);
        s.CardKindFlag = flag;
        s.TransferTargetType = type;
        Fld(14).Code = AccountTypeToPayType(type);
        Fld(14).ValueType = type;
        FillFieldDisplayTexts(14);
        EraseDetailField(14, false);
        SetFieldState(14, true, true, false, repaint);
    }
    if (IsChange(changed, {kAllFieldsChanged, 3})) {
        quint8 flag = 0;
        const quint8 type = FindAccountType(Fld(3).Code, flag);
        s.CardKindFlag = flag;
        s.AccountTypeByte = type;
        s.CardFlagByte = flag;
        // An existing action whose account type equals the stored one keeps its stored pay type; a
        // new action, or an account of another type, gets the pay type that goes with the type.
        Fld(5).Code = s.DetailMode == 1 && type == stored.AccountTypeID ? stored.PayTypeID : AccountTypeToPayType(type);
        Fld(5).ValueType = type;
        FillFieldDisplayTexts(5);
        EraseDetailField(5, false);
        SetFieldState(5, true, true, false, repaint);
        if (!all) {
            SaveDefault(2, Fld(3).Code);
        }
        // A new action's currency follows the account chosen until the user
        // chooses one.
        if (!all && s.DetailMode == 2 && !s.ActionCurrencyChosen) {
            ShowActionCurrency(NewActionCurrency(Fld(3).Code), repaint);
        }
        // Group 2 fits only an account of type 1 with the flag set, and group 3 only the others.
        // Moving a group 2 action to an account of type 1 with flag 0 therefore resets the group.
        const bool chargesCards = flag == 1 && type == 1;
        if ((Fld(20).Code == 2 && !chargesCards) || (Fld(20).Code == 3 && chargesCards)) {
            ResetActionGroup();
        }
    }
    if (changed == 33) {
        // The field is placed again at each change: 0.29 wide for code 1, which leaves room for
        // 34, and 0.6 otherwise. Its code is written after the placing and brought to 1 or 2.
        const bool first = Fld(33).Code == 1;
        AddDetailField(0, 14, 33, s.ActionGroupRow + 6.5, 0, first ? 0.29 : 0.6, QString(),
                       FoundationUi().RightToLeftLayout ? 1 : 0);
        Fld(33).Code = first ? 1 : 2;
        SetFieldState(34, first, first, false, repaint);
        if (!first && repaint) {
            PaintDetailField(33);
        }
    }
    // Runs on every pass, since a new account, another group or a reset above can each begin or
    // end the charge entry.
    FollowCardChargeEntry();
    if (changed == 20) {
        AddToNavigationLog(QStringLiteral("W"), Fld(20).Code);
        ShowActionFieldGroup(Fld(20).Code, true);
        DrawDetailButtons();
    } else if (all) {
        ShowActionFieldGroup(Fld(20).Code, false);
    }
    // Counts the months with both ends included, taking 73 and 76 as months and 74 and 77 as
    // years: from month 11 of 2023 to month 2 of 2024 gives 12 + 2 - 11 + 1 = 4.
    const int focus = s.DetailFocus[0];
    if (Fld(20).Code == 6 && focus >= 73 && focus <= 77) {
        const int months = (Fld(77).Code - Fld(74).Code) * 12 + Fld(76).Code - Fld(73).Code + 1;
        Fld(79).Text = QString::number(months);
        RefreshDetailField(79);
        RefreshDetailField(80);
    }
}

// Field 215 is an amount typed in for types 1 and 3 and a coded choice for 5 and 6, so a new type
// means placing it again and replacing its content.
void CategoryRules(int changed, bool repaint)
{
    if (!IsChange(changed, {kAllFieldsChanged, 213})) {
        return;
    }
    const int type = Fld(213).Code;
    PlaceCategoryField215();
    SetFieldState(216, type == 1, type == 1, false, repaint);
    const CategoryRecord& stored = DataStore().CategoryBuffer;
    // The stored budget returns only while an existing category is edited and its stored type is
    // chosen again; under another type the same number would be read differently.
    const bool keepsStored = DetailState().DetailMode == 1 && type == stored.BudgetType;
    if (changed == 213) {
        if (type == 1 || type == 3) {
            Fld(215).Text = keepsStored ? GeneralNumberText(stored.MonthlyBudget) : QString();
        } else if (type == 5 || type == 6) {
            if (keepsStored) {
                Fld(215).Code = qint32(stored.MonthlyBudget);
            } else {
                Fld(215).Code = 0;
                Fld(215).Text = GetResourceText(61, 10);
            }
        }
    }
    // Hidden for every type first, so that the former type's drawing goes; a type not named below
    // leaves it hidden.
    HideField(215, repaint);
    if (type == 1 || type == 3 || type == 5 || type == 6) {
        ShowField(215, repaint);
    }
}

// The background picture's row previews the picture named in its value
// field; Cancel reads the stored setting back.
void OptionRules(int changed)
{
    FrmMain* w = MainWindow();
    if (changed == kAllFieldsChanged || !w || w->EditedOptionID != kBackgroundOption) {
        return;
    }
    // The setting is written first because LoadDetailWindowBackground takes the name from there.
    // If the file can't be loaded, the former picture stays and is tiled again.
    Settings().DetailBackgroundImage = Fld(174).Text;
    LoadDetailWindowBackground();
    OVCanvas& c = DetailCanvas();
    const int width = c.MyWidth();
    const int height = c.MyHeight();
    // The tiles spare the title row and a border, but they cover the fields and buttons, which is
    // why both are painted afterwards.
    TileImage(c, width, height, DetailState().IMGDetailWin, 1, FoundationUi().EditRowHeight + 1, width - 2,
              height - 2);
    PaintDetailFields(0, Page(0).FirstField, Page(0).LastField);
    DrawDetailButtons();
}

}  // namespace

// Compares what the fields call for with InCardChargeEntry and acts only on a difference, so it
// can be called after any change.
void FollowCardChargeEntry()
{
    DetailEditorState& s = DetailState();
    ShellState& shell = Shell();
    if (shell.CurrentScreenType != kActionsScreen) {
        return;
    }
    // A new action's charge is committed from the entry: More sends it and
    // the site's approval saves the action.
    const bool charge = s.DetailMode == 2 && Fld(20).Code == 2 && s.AccountTypeByte == 1 && s.CardKindFlag == 1;
    if (charge && !s.InCardChargeEntry) {
        // Saved before the sub type is overwritten. The flag prevents a second entry from saving
        // the charge sub type as its own way back.
        s.CardEntryReturnSubMode = shell.CurrentScreenSubType;
        s.InCardChargeEntry = true;
        shell.CurrentScreenSubType = kCardChargeEntrySubMode;
    } else if (!charge && s.InCardChargeEntry && shell.CurrentScreenSubType == kCardChargeEntrySubMode) {
        // Reached only while the screen still has the charge sub type; one set elsewhere in the
        // meantime is not overwritten.
        LeaveCardChargeEntry();
    }
}

void LeaveCardChargeEntry()
{
    DetailEditorState& s = DetailState();
    if (!s.InCardChargeEntry) {
        return;
    }
    s.InCardChargeEntry = false;
    // The saved sub type belongs to the Actions screen, so on any other screen only the flag is
    // cleared.
    if (Shell().CurrentScreenType == kActionsScreen) {
        Shell().CurrentScreenSubType = s.CardEntryReturnSubMode;
    }
}

// A site not listed counts as having a second field, even one without a case in BankSiteLabels.
bool UsesLoginCodeField(int site)
{
    return site != 3 && site != 4 && site != 5 && site != 9;
}

// Only places the fields; showing them is up to LoginFields. With label2 at 0 the former placing
// of 167 stays, and LoginFields hides that field.
void AddBankLoginFields(int label1, int label2, int label3)
{
    // No label of the site chosen before may stay.
    for (int i : {164, 166, 168}) {
        Fld(i).Text.clear();
    }
    AddDetailField(60, 100, 165, 18, 0, 1, GetScreenText(label1), 0);
    if (label2 > 0) {
        AddDetailField(61, 100, 167, 19, 0, 1, GetScreenText(label2), 0);
    }
    AddDetailField(62, 100, 169, 20, 0, 1, GetScreenText(label3), 0);
}

void DWin_SetFieldsVisibility(int changed, bool repaint)
{
    // OptionRules takes no repaint, because it skips the opening pass and always draws. A screen
    // type without a case has no dependent fields here.
    switch (Shell().CurrentScreenType) {
    case 1: AccountRules(changed, repaint); break;
    case 3: ActionRules(changed, repaint); break;
    case 4: CategoryRules(changed, repaint); break;
    case ShellScreen::Options: OptionRules(changed); break;
    default: break;
    }
}
