/*
 * Carries out what the row chosen in one of the main window's three popup lists stands for. A
 * press or Enter goes through ChooseRow to ListItemChosen, which uses PopupListCode to tell a
 * detail field's index from the codes of menus and pickers and calls the matching handler. During
 * the handler the list is disabled and InputReady is false; both are restored afterwards, unless
 * RowMenuChosen reports that it has done so itself. Handlers pass most of the work on through
 * DetailServices and ShellServices, and those that need the selected record's buffers call
 * ReloadSelectedRecord before reading them.
 */
#include "detail/list_item_chosen.h"

#include "detail/detail_child_lines.h"
#include "detail/detail_field_editors.h"
#include "detail/detail_lifecycle.h"
#include "detail/detail_paint.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/detail_visibility.h"

#include "datastore/category_tree.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_catalogue.h"
#include "datastore/settings_store.h"
#include "datastore/table_modules.h"
#include "foundation/platform_helpers.h"
#include "foundation/ui_state.h"
#include "language/language_tables.h"
#include "language/list_helpers.h"
#include "language/text_direction.h"
#include "lookups/list_fillers.h"
#include "lookups/lookups_state.h"
#include "platform/tablestore/tablestore.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/popup_rows.h"
#include "shell/help_panels.h"
#include "shell/message_panel.h"
#include "shell/screen_switching.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>

namespace {

void HideList(int n)
{
    MainWindow()->LS[std::size_t(n)]->hide();
}

// The row menu and the screen commands both use list 0, so no index is needed.
void CloseCommandList()
{
    HideList(0);
    StopPopupTimer();
    ShellServices().SetToolbarButtonState(5, 0);
}

// Hands the box a copy of the title, so that the caller's text stays as it is.
void Message(const QString& text, qint32 buttons, const QString& title)
{
    QString shown = title;
    MyMsgGBox(text, buttons, shown, 0);
}

// Whether Accounts holds an account, other than the edited one when it
// is not new.
bool HasAnotherAccount()
{
    AFCoreDatabase::Handle h = 0;
    // A table that can't be opened counts as holding no account.
    if (!OpenTableByNumber(TableNumber::Accounts, h, AFCoreDatabase::ModeRead)) {
        return false;
    }
    const DetailEditorState& s = DetailState();
    bool found = false;
    for (bool ok = AFCoreDatabase::MoveFirst(h); ok && !found; ok = AFCoreDatabase::MoveNext(h)) {
        // Records with this attribute bit set don't count as accounts.
        if (AFCoreDatabase::RecordAttributes(h) & 0x80) {
            continue;
        }
        double id = 0;
        AFCoreDatabase::GetNumberField(h, 0, id);
        // While an account is edited its own record is passed over; in any other mode the first
        // record that counts ends the loop.
        found = s.DetailMode != 1 || qint32(id) != s.DetailRecordID;
    }
    AFCoreDatabase::CloseDatabase(h);
    return found;
}

// Returns 0 when no row is selected or the row has no record id.
qint32 SelectedRowRecordId()
{
    const ListPageState& lp = ListPage();
    return lp.SelectedRow >= 0 && lp.SelectedRow < int(lp.RowRecordIds.size())
               ? lp.RowRecordIds[std::size_t(lp.SelectedRow)]
               : 0;
}

// Both flags are switched together. The saved default runs opposite to the row's id: id 1 saves 2
// and id 2 saves 1. Id 99 only opens the help and skips the redraw.
void DataSetChosen(qint32 id)
{
    auto& second = Settings().SecondSetActive;
    switch (id) {
    case 1:
        second = {false, false};
        SaveDefault(221, 2);
        break;
    case 2:
        second = {true, true};
        SaveDefault(221, 1);
        break;
    case 3:
        DetailServices().MergeSecondDataSet();
        break;
    case 99:
        ShowHelpContents(QStringLiteral("H"), 3);
        return;
    default:
        break;
    }
    DetailServices().RedrawAfterCurrencyLine(PopupCode::DataSet);
}

// Sets the screen type, sub type, cursor and entry kind that the new record is to have; these must
// be in place before OpenNewRecordWindow is called at the end.
void NewRecordChosen(qint32 code, qint32 id)
{
    DetailEditorState& s = DetailState();
    ShellState& sh = Shell();
    if (code == PopupCode::NewOnPayments) {
        if (id == -2) {
            s.DetailCursor = 0;
        } else if (id == -1) {
            s.DetailCursor = 1;
        } else if (id == -3 || id == -4) {
            // The way back is saved before the screen type and sub type are overwritten for the
            // Actions screen.
            ListPage().ReturnScreen = sh.CurrentScreenType;
            s.DetailReturnSubMode = sh.CurrentScreenSubType;
            sh.CurrentScreenType = 3;
            sh.CurrentScreenSubType = 0;
            s.DetailCursor = 0;
            Settings().DefaultAccountID = ListPage().PaymentsAccount;
            // Id -3 starts an ordinary action and -4 a transfer, the kind for which ActionRules
            // reads field 12 as an account.
            s.ActionEntryKind = id == -3 ? 1 : 2;
        }
    } else {
        if (id == -3) {
            sh.CurrentScreenSubType = 0;
        } else {
            sh.CurrentScreenSubType = 1;
            // The row's id is the set's name element; its definition follows.
            if (id >= 1 && id <= 19) {
                // Id 1 copies element 2 and id 19 element 20, so CategorySets needs at least 21
                // elements. For another id the set chosen before stays.
                s.ChosenCategorySet = Settings().CategorySets[std::size_t(id) + 1];
            }
        }
        HideList(0);
        s.ActionEntryKind = 1;
    }
    OpenNewRecordWindow();
}

// Returns true when the list stays open (the caller leaves it enabled).
bool RowMenuChosen(qint32 id)
{
    FrmMain& w = *MainWindow();
    ShellState& sh = Shell();
    DetailSeams& d = DetailServices();
    ShellSeams& up = ShellServices();
    ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
    ListPageState& lp = ListPage();
    // On this screen the id is a fund's choice and no menu command, so it must not reach the
    // switch, where the same number would mean something else.
    if (sh.CurrentScreenType == 15) {
        d.YieldsFundChosen(0, id);
        return false;
    }
    switch (id) {
    case 1:
    case 14:
        // Screen 14 refuses id 1, while id 14 leads to editing on every screen that gets here.
        if (id == 1 && sh.CurrentScreenType == 14) {
            d.ShowNotEditableMessage();
        } else {
            d.EditSelectedRecord();
        }
        break;
    case 2: d.DeleteSelectedRecord(); break;
    case 9: d.DuplicateRecord(); break;
    case 10:
        StopPopupTimer();
        HideList(0);
        up.ReloadSelectedRecord();
        up.PrepareWizardStart();
        up.StartWizardKind(9, 2, 1);
        break;
    case 11:
        if (sh.CurrentScreenType == 9) {
            // Any result but 0 shows a message and keeps the held payment, so that it can still be
            // matched with another line; 0 lets go of it. Case 22 is where a payment becomes held.
            if (d.MatchPaymentWithBankLine() != 0) {
                Message(GetResourceText(61, 383), 4, QString());
            } else {
                lp.HeldPaymentRecord = 0;
                lp.HeldPaymentStatus = 0;
                lp.HeldPaymentAccount = 0;
            }
        } else {
            Message(GetResourceText(61, 382), 1, GetMsgTitle());
        }
        break;
    case 12:
        // With SelectedCursor at 0 the payment is restored rather than deleted, unless the bit of
        // value 4 in PaymentInfo marks it as not editable.
        if (lp.SelectedCursor != 0) {
            up.DeleteRecord();
        } else {
            up.ReloadSelectedRecord();
            if (b.Payment.PaymentInfo & 4) {
                d.ShowNotEditableMessage();
            } else {
                d.RestoreComputedPayment();
            }
        }
        break;
    case 13:
        up.ReloadSelectedRecord();
        if (IsRecurringPaymentAction()) {
            // The pending action is set before the question is shown, so that it is in place when
            // the answer comes.
            MessagePanel().PendingMsgAction = QStringLiteral("SA2");
            Message(GetResourceText(61, 169), 4, QString());
        } else {
            up.OpenPaymentAction();
        }
        break;
    case 15: d.ShowSelectedAccountPayments(); break;
    case 16: d.RepairSystemStatusRow(SelectedRowRecordId()); break;
    case 17: d.ShowSelectedFavoriteSeries(); break;
    case 18: {
        // The reload comes first because the filter value is taken from the record buffers. The
        // screen type is copied before it becomes 3, since the branches below still choose by the
        // old one: 2 filters by vendor, 4 by category and 8 by person. From any other screen no
        // filter changes and the screen is just shown again.
        up.ReloadSelectedRecord();
        ListFilters& f = ListFilterValues();
        const qint32 screen = sh.CurrentScreenType;
        if (screen == 2 || screen == 4 || screen == 8) {
            sh.CurrentScreenType = 3;
            sh.CurrentScreenSubType = 2;
            if (screen == 2) {
                f.ActionsTextFilterKind = 5;
                f.ActionsFilterValue = b.Vendor.VendorID;
            } else if (screen == 4) {
                f.ActionsTextFilterKind = 0;
                f.CategoryFilter = DataStore().CategoryBuffer.CategoryID;
            } else {
                f.ActionsTextFilterKind = 9;
                f.ActionsFilterValue = b.Person.PersonID;
            }
        }
        ShowScreen();
        break;
    }
    case 19:
    case 20:
        up.ReloadSelectedRecord();
        ListFilterValues().CategoryFilter = DataStore().CategoryBuffer.CategoryID;
        up.ShowChartScreen(id == 19 ? 32 : 34);
        break;
    case 21: {
        // List 0 is refilled as a category picker instead of being closed. PopupListCode changes
        // with it, so that the next choice goes to BankLineCategoryChosen. The list is enabled and
        // InputReady set here because ListItemChosen leaves both alone after a true result.
        platform::ListControl& list = LS(0);
        list.clear();
        FillCategoriesList(false, list, d.CategoryPickerParent(), 0, false, false);
        w.LS[0]->setEnabled(true);
        w.InputReady = true;
        w.PopupListCode = PopupCode::BankLineCategory;
        DetailState().DetailFocus[0] = qint16(PopupCode::BankLineCategory);
        w.ShowPopupRows(0);
        RestartPopupTimer();
        return true;
    }
    case 22:
        up.ReloadSelectedRecord();
        lp.HeldPaymentRecord = lp.SelectedRecordID;
        // Takes the part of PaymentInfo above its lowest four bits: 0x25 gives 2.
        lp.HeldPaymentStatus = quint8(b.Payment.PaymentInfo / 16);
        lp.HeldPaymentAccount = lp.PaymentsAccount;
        break;
    case 23:
        StopPopupTimer();
        up.ReloadSelectedRecord();
        up.StartActionPaymentsWizard();
        return false;
    case 27: d.UnlinkPaymentFromAction(SelectedRowRecordId()); break;
    case 28:
        up.ReloadSelectedRecord();
        // A payment without an action has nothing to ask about.
        if (b.Payment.ActionID != 0) {
            d.AskDeletePaymentAction(b.Payment.ActionID);
        }
        break;
    case 29:
    case 30:
        if ((sh.CurrentScreenType == 2 || sh.CurrentScreenType == 4) && lp.SelectedRow != 0) {
            d.CategorySelectedClick(lp.SelectedRow);
        }
        break;
    case 31: d.ChangeFilesEncoding(3, SelectedRowRecordId(), true); break;
    case 32: d.ChangeFilesEncoding(1, SelectedRowRecordId(), false); break;
    case 33: d.ChangeFilesEncoding(2, SelectedRowRecordId(), false); break;
    case 34:
        if (sh.CurrentScreenType == 2) {
            d.ReverseVendorTexts(SelectedRowRecordId());
        }
        break;
    case 99: {
        // Cleared so that closing the help text does not set off an action left pending by an
        // earlier question.
        MessagePanel().PendingMsgAction.clear();
        const qint32 option = SelectedRowRecordId();
        Message(OptionHelpText(option), 256, GetResourceText(10, option));
        break;
    }
    default:
        break;
    }
    CloseCommandList();
    return false;
}

// The list is closed before anything else, because many commands put a box, a wizard or a window
// in its place. Ids have to be read together with the screen: -4 hides a canvas on screen 7 and
// starts a wizard on screen 15.
void ScreenCommandChosen(qint32 id)
{
    ShellState& sh = Shell();
    ShellSeams& up = ShellServices();
    const qint32 screen = sh.CurrentScreenType;
    CloseCommandList();
    if (screen == 7) {
        if (id == -15) {
            MessagePanel().PendingMsgAction = QStringLiteral("EAF");
            Message(ReverseIfRTL(GetResourceText(61, 23)), 4, ReverseIfRTL(GetResourceText(210, 3)));
        } else if (id == -4) {
            MainWindow()->DetailedCanvas->hide();
        } else {
            DetailServices().FinanceScreenCommand(id);
        }
        return;
    }
    if (screen == 3) {
        switch (id) {
        case -1: up.ActionsTotalWizard(); return;
        case -10: up.StartDetailFieldsWizard(); return;
        case -11: up.StartCategorySetsWizard(); return;
        case -12: up.StartListColumnsWizard(); return;
        default: break;
        }
    } else if (screen == 15) {
        // Maps a command to the wizard's kind and page count: -3 starts kind 17 with 4 pages. An
        // id not in the table does nothing on this screen.
        static constexpr struct {
            qint32 id;
            int kind;
            int pages;
        } kWizards[] = {{-5, 22, 2}, {-4, 21, 1}, {-3, 17, 4}, {-2, 16, 5}, {-1, 15, 3}};
        for (const auto& wz : kWizards) {
            if (wz.id == id) {
                up.PrepareWizardStart();
                // This wizard's period choice is prepared after the general preparation and before
                // the start.
                if (id == -5) {
                    DetailServices().PrepareYieldsPeriodChoice();
                }
                up.StartWizardKind(wz.kind, wz.pages, 1);
            }
        }
        return;
    } else {
        if (id == -10 && (screen == 1 || screen == 2 || screen == 4 || screen == 8)) {
            up.StartDetailFieldsWizard();
            return;
        }
        if (id == -12) {
            up.StartListColumnsWizard();
            return;
        }
    }
    if (id == 999) {
        OptionsClick();
        return;
    }
    // A positive id is an option's number, opened as a record of the Options screen.
    if (id > 0) {
        DetailEditorState& s = DetailState();
        // The way back is saved only when coming from another screen; otherwise Options would
        // become its own return screen.
        if (screen != ShellScreen::Options) {
            ListPage().ReturnScreen = screen;
            s.DetailReturnSubMode = sh.CurrentScreenSubType;
            sh.CurrentScreenType = ShellScreen::Options;
        }
        ListPageState& lp = ListPage();
        lp.SelectedRecordID = id;
        // The option is also written into the selected row, because GetDetailWindowTitle takes its
        // number from RowRecordIds. The vector grows first if it is too short: for row 4 it gets 5
        // elements.
        if (lp.SelectedRow >= 0) {
            if (int(lp.RowRecordIds.size()) <= lp.SelectedRow) {
                lp.RowRecordIds.resize(std::size_t(lp.SelectedRow) + 1);
            }
            lp.RowRecordIds[std::size_t(lp.SelectedRow)] = id;
        }
        ListFilterValues().OptionGroup = 0;
        OpenEditWindow();
    }
}

void BankLineCategoryChosen(int index, qint32 id)
{
    FrmMain& w = *MainWindow();
    platform::ListControl& list = LS(index);
    qint32 category = 0;
    // -9999 chooses no category, so the new action is started with 0 and the tree is not walked.
    if (id != -9999) {
        qint32 clicked = id;
        qint32 current = 0;
        QString name;
        bool staysOpen = false;
        qint32 parent = 0;
        qint32 level = 0;
        NavigateCategoryList(list, FindFirstSelectedRow(list), clicked, current, name, staysOpen, parent, level);
        // The step led to another level: the same list is refilled with it and the choice goes on
        // there, without an action being started yet.
        if (staysOpen) {
            list.clear();
            FillCategoriesList(false, list, parent, 0, false, false);
            w.ShowPopupRows(index);
            RestartPopupTimer();
            return;
        }
        category = current;
    }
    HideList(index);
    Settings().SecondSetActive[0] = false;
    DetailServices().NewActionFromBankLine(category);
}

// Replaces the short list by the full one in the same popup, with the field's present code passed
// on to the filling.
void SeriesMoreChosen(int index, const DetailField& f)
{
    platform::ListControl& list = LS(index);
    list.clear();
    if (f.Kind == 17) {
        FillFinanceDataList(8, Settings().CountryID, list, false, f.Code, true);
    } else {
        // Filled into a sorted list of its own and then copied over, so the popup list needs no
        // sorting itself.
        platform::ListControl sorted;
        sorted.setSorted(true);
        FillFinanceDataList(f.Kind == 10 ? 2 : 3, Settings().CountryID, sorted, false, f.Code, true);
        CopyListItems(sorted, list, f.Code);
    }
    FitListHeight(list);
    FrmMain& w = *MainWindow();
    w.ShowPopupRows(index);
    w.LS[std::size_t(index)]->resize(w.LS[std::size_t(index)]->width(), list.height());
}

// Returns true when the list stays open.
bool FieldValueChosen(int index, int fieldIndex, qint32 id)
{
    FrmMain& w = *MainWindow();
    DetailEditorState& s = DetailState();
    // A copy on purpose: the tests further down go by the field as it was before the choice,
    // although the entry in the table is overwritten and redrawn in between.
    const DetailField f = Fld(fieldIndex);
    platform::ListControl& list = LS(index);
    const int row = FindFirstSelectedRow(list);
    // The rows of these kinds are commands, not values: 0 adds a child row, 1 toggles the details
    // and 2 deletes the row. The field's code and text are not touched.
    if (f.Kind == 20 || f.Kind == 21) {
        if (id == 0) {
            AddChildRow(f.ChildKind, f.LinkID);
        } else if (id == 1) {
            ToggleCategoryRowDetails();
        } else if (id == 2) {
            DeleteChildRow(f.ChildKind, f.LinkID);
        }
        s.DetailFocusButton = 0;
        RefreshDetailField(fieldIndex);
        HideList(index);
        return false;
    }
    // This row asks for more items and is no value, so the list is refilled and the field left
    // alone.
    if ((f.Kind == 10 || f.Kind == 8 || f.Kind == 17) && id == OtherItemData) {
        SeriesMoreChosen(index, f);
        return true;
    }
    // Both card types, 1 and 4, need another account to exist. The test stands before the field is
    // written, so a refused choice leaves the former type, and HasAnotherAccount comes last in it
    // so that the table is opened only for these types.
    if (fieldIndex == 134 && (id == 1 || id == 4) && !HasAnotherAccount()) {
        Message(GetResourceText(1, 26), 1, GetMsgTitle());
        CenterAboutCanvas();
        HideList(index);
        return false;
    }
    if (f.Kind == 13 && !ShellServices().ValidateChosenLanguage(list, list.text(row))) {
        HideList(index);
        return false;
    }
    qint32 code = id;
    QString text = list.text(row);
    bool staysOpen = false;
    qint32 parent = 0;
    if (f.Kind == 2) {
        // Only the category picker walks a tree; a person is a plain value.
        qint32 clicked = id;
        qint32 level = 0;
        // For a category the present code and text are the starting point rather than the row's,
        // and what NavigateCategoryList makes of them is stored below.
        code = f.Code;
        text = f.Text;
        NavigateCategoryList(list, row, clicked, code, text, staysOpen, parent, level);
    }
    DetailField& target = Fld(fieldIndex);
    target.Code = code;
    target.Text = text;
    // WriteChangeToDB gets only the field's index, so the new code and text must already be in the
    // table.
    if (f.ChildKind != 0) {
        WriteChangeToDB(2, fieldIndex);
    }
    RefreshDetailField(fieldIndex);
    if (Shell().CurrentScreenType == 3 && f.Kind == 2) {
        DetailServices().ApplyCategoryToAmount(fieldIndex);
    }
    // The rules read the new code from the field table, so they can run only after it has been
    // stored.
    DWin_SetFieldsVisibility(fieldIndex, true);
    // A deeper level of the tree goes on in list 0, whichever list it began in.
    if (staysOpen) {
        platform::ListControl& picker = LS(0);
        HideList(1);
        w.LS[0]->setLayoutDirection(f.RightToLeft != 0 ? Qt::RightToLeft : Qt::LeftToRight);
        picker.clear();
        // On screen 4 the top level gets a first row of its own with code 0, ahead of the
        // categories.
        if (Shell().CurrentScreenType == 4 && parent == 0) {
            picker.addItem(GetResourceText(61, 7), 0);
        }
        FillCategoriesList(false, picker, parent, code, false, false);
        QListWidget& widget = *w.LS[0];
        // When the walk began in another list, list 0 takes over its position and size, so the
        // picker does not seem to jump.
        if (index != 0) {
            widget.setGeometry(w.LS[std::size_t(index)]->geometry());
        }
        // A level without rows shows no empty popup; on the Actions screen the next empty split
        // cell is opened instead.
        if (picker.count() > 0) {
            w.ShowPopupRows(0);
            widget.show();
            WidenPopupToRows(widget);
            widget.setEnabled(true);
            widget.setFocus();
        } else {
            widget.hide();
            if (Shell().CurrentScreenType == 3) {
                DetailServices().OpenEmptySplitCell();
            }
        }
        return true;
    }
    HideList(index);
    if (Shell().CurrentScreenType == 3 && f.Kind == 2) {
        DetailServices().OpenEmptySplitCell();
    }
    return false;
}

// The row a press or Enter chose becomes the list's only selected row, and
// the choice goes on as every popup's does.
void ChooseRow(int n, int row)
{
    platform::ListControl& list = MainWindow()->PopupList(n);
    // ListItemChosen acts on the first selected row, so an older selection has to go: with row 2
    // still selected, a press on row 5 would choose row 2.
    list.clearSelection();
    list.setSelected(row, true);
    ListItemChosen(n);
}

bool IsEnterKey(const QEvent& event)
{
    // The type is tested before the cast, which holds only for key events. Return and the keypad's
    // Enter have separate key codes.
    if (event.type() != QEvent::KeyPress) {
        return false;
    }
    const int key = static_cast<const QKeyEvent&>(event).key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Letters typed into a list (and its arrow keys) move the row it draws
// selected; the row the list holds follows at each key's release, and on a
// step dialog that is a choice as a press is, so the answer kept is the row
// shown. Enter chooses the row drawn selected as a press on it does.
class TypedRowFollower : public QObject {
public:
    // The parent owns the filter; list is the index of the popup list it follows.
    TypedRowFollower(int list, QObject* parent) : QObject(parent), list_(list) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key release updates the held row and still goes on to the widget. An Enter press that
        // chose a row is swallowed, so the widget doesn't handle it as well; if nothing was chosen
        // it goes on as usual.
        if (event->type() == QEvent::KeyRelease) {
            TakeTypedRow();
        } else if (IsEnterKey(*event) && ChooseCurrentRow()) {
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void TakeTypedRow() const
    {
        FrmMain* w = MainWindow();
        if (w == nullptr) {
            return;
        }
        const QListWidget& widget = *w->LS[std::size_t(list_)];
        platform::ListControl& list = w->PopupList(list_);
        const int row = widget.currentRow();
        // A row that is already the held one ends here, so releasing a key that moved nothing does
        // not click the step dialog again.
        if (row < 0 || row >= list.count() || !widget.item(row)->isSelected() || FindFirstSelectedRow(list) == row) {
            return;
        }
        list.clearSelection();
        list.setSelected(row, true);
        if (Shell().CurrentScreenType == ShellScreen::WizardPage) {
            ShellServices().WizardListClick(list_);
        }
    }

    bool ChooseCurrentRow() const
    {
        FrmMain* w = MainWindow();
        if (w == nullptr) {
            return false;
        }
        const QListWidget& widget = *w->LS[std::size_t(list_)];
        const int row = widget.currentRow();
        // ListItemChosen disables the widget while a choice is carried out, so the test for it
        // keeps a further Enter from starting a second one.
        if (widget.isHidden() || !widget.isEnabled() || row < 0 || row >= w->PopupList(list_).count()) {
            return false;
        }
        ChooseRow(list_, row);
        return true;
    }

    // Index into LS and for PopupList, 0 to 2.
    int list_;
};

}  // namespace

QString OptionHelpText(qint32 row)
{
    constexpr qint32 kImportDateFormRow = 98;
    constexpr qint32 kExportDateFormRow = 99;
    // The help of row 5 is text 305 of table 70. If that is missing or blank, a text of table 61
    // stands in.
    const QString text = GetResourceText(70, 300 + row);
    if (!text.trimmed().isEmpty()) {
        return text;
    }
    // An empty panel would look like a help that failed to load.
    switch (row) {
    case kImportDateFormRow: return GetResourceText(61, 801);
    case kExportDateFormRow: return GetResourceText(61, 802);
    default: return GetResourceText(61, 800);
    }
}

// Entry point for a choice in any popup list. The chosen row must already be selected in the list;
// without a window, a valid index or a selected row nothing happens.
void ListItemChosen(int index)
{
    FrmMain* window = MainWindow();
    if (!window || index < 0 || index > 2) {
        return;
    }
    FrmMain& w = *window;
    // The step dialog handles its lists itself, so this comes before the list is disabled and
    // PopupListCode is looked at.
    if (Shell().CurrentScreenType == ShellScreen::WizardPage) {
        ShellServices().WizardListClick(index);
        return;
    }
    platform::ListControl& list = w.PopupList(index);
    const int row = FindFirstSelectedRow(list);
    if (row < 0) {
        return;
    }
    // Input is shut off before any handler runs, so that a second press can't start another choice
    // while the first is still at work.
    w.InputReady = false;
    const qint32 id = list.itemData(row);
    QListWidget& widget = *w.LS[std::size_t(index)];
    widget.setEnabled(false);
    // Id and code are read before the handlers run, because these may clear the list or give
    // PopupListCode a new value.
    const qint32 code = w.PopupListCode;
    bool done = false;
    // Codes from 0 up to the field count are field indexes. The title selectors fill the range
    // between TitleSelector and DisplayCurrency and are passed on as their distance from the
    // start: TitleSelector + 2 arrives as 2.
    if (code >= 0 && code < kDetailFieldCount) {
        FieldValueChosen(index, code, id);
    } else if (code > PopupCode::TitleSelector && code < PopupCode::DisplayCurrency) {
        DetailServices().TitleSelectorChosen(code - PopupCode::TitleSelector, index, id);
    } else if (code == PopupCode::DisplayCurrency || code == PopupCode::RateSource) {
        HideList(index);
        DetailServices().CurrencyLineChosen(code, index, id);
    } else if (code == PopupCode::DataSet) {
        HideList(index);
        DataSetChosen(id);
    } else if (code == PopupCode::NewOnPayments || code == PopupCode::CategorySets) {
        NewRecordChosen(code, id);
    } else if (code == PopupCode::GoToDate) {
        ShellServices().JumpToChosenDate(index);
    } else if (code == PopupCode::NearbyMonth || code == PopupCode::PeriodEndMonth || code == PopupCode::MonthsOfYear) {
        DetailServices().DateListChosen(code, row);
    } else if (code == PopupCode::RowMenu) {
        done = RowMenuChosen(id);
    } else if (code == PopupCode::BankLineCategory) {
        BankLineCategoryChosen(index, id);
    } else if (code == PopupCode::ScreenCommands) {
        ScreenCommandChosen(id);
    }
    // Restored even if the handler has hidden the list, as the same widget serves the next popup.
    if (!done) {
        widget.setEnabled(true);
        w.InputReady = true;
    }
}

// Meant to be called once for a window: a second call would add another filter and connection to
// each list, and one press would then be chosen twice.
void ConnectPopupListPresses(FrmMain& window)
{
    for (int n = 0; n < 3; ++n) {
        QListWidget* widget = window.LS[std::size_t(n)];
        // The widget is the filter's parent and the connection's context object, so both end with
        // it.
        widget->installEventFilter(new TypedRowFollower(n, widget));
        QObject::connect(widget, &QListWidget::itemPressed, widget,
                         [n, widget](QListWidgetItem* item) { ChooseRow(n, widget->row(item)); });
    }
}
