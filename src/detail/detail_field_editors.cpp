/*
 * Turns a press on a detail field into the editor for that field's kind. DWin_FieldClick records
 * the pressed field in DetailFocus[0], hides the open popup lists and branches on Kind. Kinds
 * without a branch of their own go to FillFieldList, whose returned list number tells
 * PlaceFieldList which popup to lay over the field. Text kinds go to OpenTextField, which loads
 * the field into a shared text box, and buttons go to PressButton, which runs a command between
 * two drawings of the button. Field positions are relative to their page, so placing an editor
 * means adding the canvas origin and page top and subtracting the scroll offset.
 */
#include "detail/detail_field_editors.h"

#include "detail/detail_child_lines.h"
#include "detail/detail_fields.h"
#include "detail/detail_mapping.h"
#include "detail/detail_paint.h"
#include "detail/detail_password_box.h"
#include "detail/detail_presses.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/detail_typing.h"
#include "detail/detail_window.h"

#include "datastore/category_tree.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "foundation/error_report.h"
#include "foundation/platform_helpers.h"
#include "foundation/site_address.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "language/fonts.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/languages.h"
#include "language/list_helpers.h"
#include "language/text_direction.h"
#include "lookups/list_fillers.h"
#include "lookups/screen_records.h"
#include "platform/runtime/directory_listing.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/popup_rows.h"
#include "shell/message_panel.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QFontMetricsF>
#include <QTextStream>

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Empty until SetColourDialog gives it a function; while it is empty, AskColour opens the real Qt
// dialog.
ColourDialogFunction g_colourDialog;

// Colours travel with red in the low byte, so 0x0000FF is pure red and 0xFF0000 pure blue. A
// negative start becomes an invalid QColor, meaning no initial colour. On cancel, chosen is left
// untouched.
bool QtColourDialog(qint32 start, qint32& chosen)
{
    const QColor initial = start >= 0 ? QColor(start & 0xFF, (start >> 8) & 0xFF, (start >> 16) & 0xFF) : QColor();
    const QColor c = QColorDialog::getColor(initial, MainWindow());
    if (!c.isValid()) {
        return false;
    }
    chosen = c.red() | (c.green() << 8) | (c.blue() << 16);
    return true;
}

bool OnScreen(qint32 screen)
{
    return Shell().CurrentScreenType == screen;
}

// Hides the about canvas before the panel is shown, because DWin_FieldClick calls this ahead of
// its own HideAboutCanvas step.
void NoticePanel(const QString& text, const QString& title)
{
    HideAboutCanvas();
    ShowNoticePanel(text, title);
}

// The finance series pickers: their first rows, the series, "other" last;
// the selection by the field's Code.
void FillSeriesPicker(int kind, int seriesType, qint32 code)
{
    platform::ListControl& list = LS(0);
    list.clear();
    if (kind == 8) {
        list.addItem(UIText(21), 0);
        list.addItem(UIText(22), 1);
    } else if (kind == 17) {
        list.addItem(GetResourceText(61, 120), 0);
    } else {
        list.addItem(UIText(23), 0);
    }
    FillFinanceDataList(seriesType, Settings().CountryID, list, false, code, false);
    AddOtherItem(list);
    // Codes 0 and, for kind 8, 1 belong to the fixed first rows, where the code equals the row
    // number, so it can be passed to setSelected directly. Any other code that matched no series
    // falls back to the last row, "other".
    if (code == 0 || (kind == 8 && code == 1)) {
        list.clearSelection();
        list.setSelected(code, true);
    } else if (GetFirstSelectedIndex(list) < 0) {
        list.setSelected(list.count() - 1, true);
    }
}

// Rows carry 0 as their data, since a picture is identified by its file name: the row whose text
// equals current is the one selected. A name no longer in the folder leaves the list without a
// selection.
void FillPictureFiles(const QString& current)
{
    platform::ListControl& list = LS(0);
    list.clear();
    const QDir folder(DataStore().ProgramFolder);
    const QStringList names =
        folder.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.bmp"), QStringLiteral("*.png")}, QDir::Files,
                         QDir::Name);
    for (const QString& name : names) {
        const int row = list.addItem(name, 0);
        if (name == current) {
            list.setSelected(row, true);
        }
    }
}

void FillResourceChoices(const DetailField& f)
{
    FillListFromResources(LS(0), f.ValueType, f.Code, true, false, 0, 999);
    // These value types drop the first row of the resource list, except that 567 keeps it while
    // option 110 is edited. The count check guards against an empty list.
    if ((f.ValueType == 567 && MainWindow()->EditedOptionID != 110) || f.ValueType == 541) {
        if (LS(0).count() > 0) {
            LS(0).removeItem(0);
        }
    }
}

// The list of kind 25: the issuers of Israeli accounts, else the plain
// first row, then the two fixed data providers.
void FillProviderList(const DetailField& f)
{
    if (Fld(161).Code == 4) {
        FillResourceChoices(f);
    } else {
        LS(0).clear();
        LS(0).addItem(GetResourceText(f.ValueType, 0), 0);
    }
    LS(0).addItem(QStringLiteral("MSN Money"), 50);
    LS(0).addItem(QStringLiteral("finance.trading.example"), 51);
}

// Fills the list of the field's kind; the list number used, -1 for a kind
// whose editor is no list.
int FillFieldList(int index, const DetailField& f)
{
    DetailEditorState& s = DetailState();
    FrmMain& w = *MainWindow();
    switch (f.Kind) {
    case 23:
        FillActionGroupList(LS(0), f.Code);
        return 0;
    case 1:
        if (index == 103) {
            LS(0).clear();
            LS(0).addItem(GetResourceText(61, 7), 0);
            ReadCurrencies(LS(0), false, true, f.Code);
            if (f.Code == 0) {
                LS(0).setSelected(0, true);
            }
        } else {
            ReadCurrencies(LS(0), true, false, f.Code);
        }
        return 0;
    case 2:
        // With no category chosen yet on screen 3, list 1 is opened with the rows it already
        // holds; nothing is filled here.
        if (OnScreen(3) && f.Code == 0) {
            return 1;
        } else {
            // A category with sons opens on its sons, and one without sons opens on its siblings,
            // found through its father. The field's own code is passed along as the current one in
            // both cases.
            const qint32 parent =
                HaveSons(TableNumber::Categories, f.Code, false, false) ? f.Code : FindCategoryFather(f.Code);
            LS(0).clear();
            // At the top level of the tree, screen 4 also offers a row with code 0, that is, no
            // category.
            if (OnScreen(4) && parent == 0) {
                LS(0).addItem(GetResourceText(61, 7), 0);
            }
            FillCategoriesList(false, LS(0), parent, f.Code, false, false);
            return 0;
        }
    case 15:
        LS(0).clear();
        if (OnScreen(2)) {
            LS(0).addItem(UIText(23), 0);
        }
        FillVendorsList(LS(0), false);
        SelectListItemByData(LS(0), f.Code);
        return 0;
    case 4:
        FillPersonsList(LS(0), true);
        if (f.Code < 1) {
            LS(0).setSelected(0, true);
        } else {
            SelectListItemByData(LS(0), f.Code);
        }
        return 0;
    case 5:
        // Field 147 gets a freshly filled picker, which is given the record being edited when
        // DetailMode is 1 and 0 otherwise. Other account fields reuse the rows already in list 2
        // and only move its selection.
        if (index == 147) {
            FillAccountsPicker(LS(0), false, true, s.DetailMode == 1 ? s.DetailRecordID : 0);
            SelectListItemByData(LS(0), f.Code);
            return 0;
        }
        LS(2).clearSelection();
        SelectListItemByData(LS(2), f.Code);
        return 2;
    case 6: {
        // DetailFocus[0] holds the pressed field. It is set to -1 during the fill so that code
        // running meanwhile finds no pressed field, and it must be restored before the list is
        // shown.
        const qint16 saved = s.DetailFocus[0];
        s.DetailFocus[0] = -1;
        FillPayTypeList(LS(0), f.ValueType, true, f.Code);
        s.DetailFocus[0] = saved;
        return 0;
    }
    case 7:
        FillRepeatPeriodList(LS(0), true, f.Code);
        return 0;
    case 8:
        FillSeriesPicker(8, 3, f.Code);
        return 0;
    case 17:
        FillSeriesPicker(17, 8, f.Code);
        return 0;
    case 10:
        FillSeriesPicker(10, 2, f.Code);
        return 0;
    case 9:
        FillListFromScreenTexts(LS(0), true, 66, 4, f.Code);
        return 0;
    case 11:
        FillFourTextChoices(LS(0), true);
        // On screen 1, code 1 with CardKindFlag set to 1 is shown as choice 4; in other cases the
        // code selects its own row.
        SelectListItemByData(LS(0), OnScreen(1) && f.Code == 1 && s.CardKindFlag == 1 ? 4 : f.Code);
        return 0;
    case 13:
        FillLanguagesList(LS(0), true, Settings().LanguageName);
        return 0;
    case 28:
        FillFontsList(LS(0), true, Settings().LanguageName);
        return 0;
    case 29: {
        const qint32 option = w.EditedOptionID;
        // The sizes offered depend on which font the edited option concerns: option 108 reads the
        // list font, 112 the script font, and any other the current font.
        qint32 font = option == 108 ? Fonts().ListFont : option == 112 ? Fonts().ScriptFont : Fonts().CurrentFont;
        FillFontSizesList(LS(0), true, font, f.Text);
        return 0;
    }
    case 30:
        FillTwoChoiceList(LS(0), true);
        return 0;
    case 31:
        // The selection is made by comparing text, so the limit must be written exactly as the
        // rows are: 60 becomes "60%".
        FillPercentList(LS(0), true, QString::number(Settings().TextMatchLimit) + QLatin1Char('%'));
        return 0;
    case 22:
        FillPictureFiles(f.Text);
        return 0;
    case 14:
    case 20:
    case 21: {
        const qint16 saved = s.DetailFocus[0];
        s.DetailFocus[0] = -1;
        FillResourceChoices(f);
        s.DetailFocus[0] = saved;
        return 0;
    }
    case 18:
        FillMonthNumbersList(LS(0), f.Code, true);
        return 0;
    case 19:
        FillYearsList(LS(0), f.Code, true);
        return 0;
    case 24:
    case 32: {
        // The countries are sorted in a temporary list and then copied in that order. The code 0
        // row of kind 32 is added after the copy, so it takes no part in the sorting.
        platform::ListControl sorted;
        sorted.setSorted(true);
        FillCountriesList(sorted);
        LS(0).clear();
        CopyListItems(sorted, LS(0), f.Code);
        if (f.Kind == 32) {
            LS(0).addItem(GetResourceText(61, 7), 0);
        }
        return 0;
    }
    case 33:
        LS(0).clear();
        // This first row uses -1 as its data, which keeps it apart from the accounts that follow.
        LS(0).addItem(GetResourceText(212, 0), -1);
        FillAccountsPicker(LS(0), false, false, 0);
        SelectListItemByData(LS(0), f.Code);
        return 0;
    case 25:
        FillProviderList(f);
        return 0;
    case 26:
    case 27:
        // Code 17899 is passed on as 0; other codes go through unchanged.
        DetailServices().FillMonthDateList(f.Code == 17899 ? 0 : f.Code, f.Kind);
        return 0;
    default:
        return -1;
    }
}

// Computes where popup n goes from the field's rectangle and the page in DetailFocus[1], then lets
// ShowPopupAt display it. An empty list is dropped before the open text boxes are hidden, so they
// stay as they are in that case.
void PlaceFieldList(int index, const DetailField& f, int n)
{
    FrmMain& w = *MainWindow();
    platform::ListControl& list = w.PopupList(n);
    if (list.count() < 1) {
        return;
    }
    const DetailPage& page = Page(DetailState().DetailFocus[1]);
    const bool rtl = FoundationUi().RightToLeftLayout;
    const int canvasLeft = DetailedCanvasLeft();
    HideDetailTextBoxes();
    const int top = DetailedCanvasTop() + page.Top + f.Top - page.ScrollOffset - 1;
    int left = 0;
    int width = 0;
    // Kinds 20 and 21 get a narrow list instead of one as wide as the field. In left-to-right
    // layout, kind 20 opens rightwards from the field's left edge while kind 21 ends at that edge;
    // right-to-left layout swaps the two. German gets 70 pixels instead of 50 in the first case.
    if ((f.Kind == 20 && !rtl) || (f.Kind == 21 && rtl)) {
        left = canvasLeft + f.Left;
        width = Settings().LanguageName == QLatin1String("German") ? 70 : 50;
    } else if (f.Kind == 20 || f.Kind == 21) {
        left = canvasLeft + f.Left - 50;
        width = 50;
    } else {
        left = canvasLeft + f.Left + (rtl ? 0 : 6);
        width = std::max(0, f.Right - f.Left - 6);
    }
    // Field 33 shares its row with field 34, and its list covers both. Left to right, with field
    // 33 starting at 100 and field 34 ending at 300, the list starts at 106 and is 194 wide, so it
    // ends at 300. In right-to-left layout it starts at field 34's left edge.
    if (index == 33) {
        const DetailField& other = Fld(34);
        if (rtl) {
            width = f.Right - other.Left - 6;
            left = canvasLeft + other.Left;
        } else {
            width = other.Right - f.Left - 6;
        }
    }
    ShowPopupAt(n, left, top, width, f.RightToLeft != 0);
    if (f.Kind == 2) {
        // The other category list lies on the same spot, so moving up and
        // down the tree swaps two lists.
        const int other = n == 0 ? 1 : 0;
        QListWidget* mine = w.LS[std::size_t(n)];
        w.LS[std::size_t(other)]->setGeometry(mine->geometry());
        w.PopupList(other).setTop(top);
    }
    // ShowPopupAt may have left the list hidden, and a hidden list must not take the focus.
    if (!w.LS[std::size_t(n)]->isHidden()) {
        w.LS[std::size_t(n)]->setFocus();
    }
}

// Opens the in-place box for kinds 100 and 102, apart from two cases settled first: a category
// whose name may not be edited here, and the colour option, which uses a dialog instead of typing.
void OpenTextField(int index, int x, const DetailField& f)
{
    DetailEditorState& s = DetailState();
    FrmMain& w = *MainWindow();
    // When an existing record is edited, categories numbered 999 or lower get a notice in place of
    // the text box for these two fields.
    if ((index == 198 || index == 202) && s.DetailMode == 1 && DataStore().CategoryBuffer.CategoryID <= 999) {
        ShowNoticePanel(GetResourceText(4, 26), GetMsgTitle());
        CenterAboutCanvas();
        HideDetailTextBoxes();
        return;
    }
    if (OnScreen(10) && w.EditedOptionID == 64) {
        const qint32 stored = Settings().DetailBackColor;
        // A stored colour of 0 or less counts as none, so the dialog then opens without a start
        // colour.
        qint32 chosen = 0;
        // Cancel keeps the field and the window as they were.
        if (!AskColour(stored > 0 ? stored : -1, chosen)) {
            return;
        }
        Fld(index).Text = QString::number(chosen);
        RefreshDetailField(index);
        // The setting is swapped only for the redraw, to preview the chosen colour in the window,
        // and is put back straight after. The choice itself stays in the field's text.
        Settings().DetailBackColor = chosen;
        DetailServices().RedrawDetailWindow();
        Settings().DetailBackColor = stored;
        return;
    }
    const DetailPage& page = Page(s.DetailFocus[1]);
    if (f.Kind == 102) {
        ShowFieldTextBox(index, page.ScrollOffset, page.Top, x - f.Left, *w.AFTextBoxDetailedM);
        // ShowFieldTextBox sets the full geometry on every call, so the extra 32 pixels must be
        // added after it and do not pile up from one press to the next.
        w.AFTextBoxDetailedM->resize(w.AFTextBoxDetailedM->width(), w.AFTextBoxDetailedM->height() + 32);
    } else {
        ShowFieldTextBox(index, page.ScrollOffset, page.Top, x - f.Left, *w.AFTextboxDetailed);
    }
    if (IsTextField(index)) {
        if (Settings().ShowKeyboardForText) {
            DetailServices().ShowSoftKeyboard(0);
        }
    } else {
        DetailServices().ShowKeyboard(0);
    }
}

// The button's rectangle is worked out once, before the command runs, so both drawings hit the
// same spot. The first drawing, in colour 0, is refreshed to the screen at once to show the press;
// the one after the command uses 0xFFFFFF.
void PressButton(int index, const DetailField& f)
{
    DetailEditorState& s = DetailState();
    HideDetailTextBoxes();
    const DetailPage& page = Page(s.DetailFocus[1]);
    const int top = page.Top + f.Top - page.ScrollOffset;
    const int bottom = page.Top + f.Bottom - page.ScrollOffset;
    DrawDetailButton(index, top, bottom, 0);
    RefreshDetailedCanvas();
    switch (f.ValueType) {
    case 0:
        ShowNoticePanel(GetResourceText(61, 17), GetMsgTitle());
        break;
    case 1: {
        // Text changes made by the command itself must not be handled as typing, so the flag is
        // down until fields 43 and 44 are settled. It is raised again on all three paths.
        s.TextChangeArmed = false;
        const QString name = Fld(44).Text;
        qint32 vendor = 0;
        if (name.isEmpty()) {
            ShowNoticePanel(GetResourceText(3, 56), GetMsgTitle());
        } else if (FindVendorID(name, vendor, false)) {
            ShowNoticePanel(GetResourceText(3, 57), GetMsgTitle());
        } else {
            // The new vendor becomes the chosen one in field 43, code and text together, and the
            // entry field 44 is emptied for the next name.
            Fld(43).Code = AddVendor(name);
            Fld(43).Text = name;
            Fld(44).Text.clear();
            RefreshDetailField(44);
            RefreshDetailField(43);
            HideDetailTextBoxes();
        }
        s.TextChangeArmed = true;
        break;
    }
    case 10:
    case 11: {
        // The button's Code names the field it steps, and value type 10 steps up while 11 steps
        // down. Values 1 to 5 go round in a ring: 5 plus 1 gives 6, which becomes 1, and 1 minus 1
        // gives 0, which becomes 5.
        const int target = f.Code;
        int value = int(quint8(Fld(target).Text.toInt())) + (f.ValueType == 10 ? 1 : -1);
        if (value == 6) {
            value = 1;
        } else if (value == 0) {
            value = 5;
        }
        Fld(target).Text = QString::number(value);
        if (target == 239) {
            DrawPersonPicture(239, Page(0).Top + Fld(239).Top);
        }
        break;
    }
    case 20:
        DetailServices().CheckInternetAccessSetup();
        break;
    case 30:
    case 31:
        DetailServices().CommitCreditCard(f.ValueType == 30 ? 1 : 2);
        break;
    default:
        break;
    }
    DrawDetailButton(index, top, bottom, 0xFFFFFF);
    RefreshDetailedCanvas();
}

}  // namespace

void SetColourDialog(ColourDialogFunction dialog)
{
    g_colourDialog = std::move(dialog);
}

bool AskColour(qint32 start, qint32& chosen)
{
    return g_colourDialog ? g_colourDialog(start, chosen) : QtColourDialog(start, chosen);
}

void ShowPopupAt(int n, int left, int top, int width, bool rightToLeft)
{
    FrmMain& w = *MainWindow();
    platform::ListControl& list = w.PopupList(n);
    QListWidget& widget = *w.LS[std::size_t(n)];
    list.setTop(top);
    FitListHeight(list);
    widget.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // Widening needs the geometry that showing the list gives it, so it comes after
    // ShowPopupListAt and only when that reports success.
    if (ShowPopupListAt(left, width, n)) {
        WidenPopupToRows(widget);
        widget.setFocus();
    }
}

// Adds up the widest row's text, the margins, the frame and a scroll bar if there is one, and caps
// the sum at the window's width. The list is only ever made wider, never narrower.
void WidenPopupToRows(QListWidget& widget)
{
    const QWidget* window = widget.parentWidget();
    if (window == nullptr || widget.count() == 0) {
        return;
    }
    // A row cut short ("Savings and investm...") no longer says which
    // category it is.
    const QScrollBar* bar = widget.verticalScrollBar();
    // A scroll bar takes room from the rows only when there is something to scroll, which a
    // maximum above 0 tells.
    const int scroll = bar != nullptr && bar->maximum() > 0 ? bar->sizeHint().width() : 0;
    // Rows carry no width of their own (uniform rows of the measured font).
    const QFontMetricsF metrics(widget.font());
    qreal widest = 0;
    for (int i = 0; i < widget.count(); ++i) {
        widest = std::max(widest, metrics.horizontalAdvance(widget.item(i)->text()));
    }
    // The row's text margins, and a pixel for the advance's fraction.
    const int margin = widget.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &widget) + 2;
    const int needed =
        std::min(int(std::ceil(widest)) + 2 * margin + 2 * widget.frameWidth() + scroll, window->width());
    if (needed <= widget.width()) {
        return;
    }
    QRect box = widget.geometry();
    if (widget.layoutDirection() == Qt::RightToLeft) {
        // The right edge stays put: a box from 200 with width 100 that needs 160 moves to 140 and
        // still ends at 300. If that would pass the window's left side, it starts at 0 instead.
        box.setLeft(std::max(0, box.right() + 1 - needed));
        box.setWidth(needed);
    } else {
        box.setWidth(needed);
        // The left edge stays unless the box would pass the window's right side: at 700 in a
        // window of 800, a needed width of 160 moves it to 640.
        box.moveLeft(std::min(box.left(), window->width() - needed));
    }
    widget.setGeometry(box);
}

// Looks up the category cell on the same row as the amount cell. If the lookup yields no valid
// field, the error is reported and the answer is false, so DWin_FieldClick refuses the amount just
// as it does for an unfilled category.
bool IsCategoryFilled(int index, int page)
{
    int amount = -1;
    int quantity = -1;
    int total = -1;
    int category = -1;
    FindSplitRowCells(index, page, amount, quantity, total, category);
    if (category < 0 || category >= kDetailFieldCount) {
        ErrorReport(QStringLiteral("IsCategoryFilled"), 100, QString(), ReportRequest());
        return false;
    }
    return Fld(category).Code != 0;
}

// x and y are canvas coordinates, not relative to the field. A negative page number in
// DetailFocus[1] means no page, and the press is ignored.
void DWin_FieldClick(int index, int x, int y)
{
    DetailEditorState& s = DetailState();
    const int pageIndex = s.DetailFocus[1];
    if (pageIndex < 0) {
        return;
    }
    s.DetailFocus[0] = qint16(index);
    FrmMain& w = *MainWindow();
    w.PopupListCode = index;
    HidePopupLists();
    // A copy, not a reference, so the editors below keep working from the values at the moment of
    // the press even when they change the field table.
    const DetailField f = Fld(index);
    if ((index == 17 || index == 87) && s.ActionEntryKind == 1) {
        // The amount of an ordinary action is the sum of its lines.
        HideDetailTextBoxes();
        NoticePanel(GetScreenText(50), GetScreenText(0));
        return;
    }
    // A child line's amount can be typed only once that line has a category; until then a notice
    // takes the place of the text box.
    if (f.Kind == 100 && f.ChildKind == 1 && f.ValueType == 1 && !IsCategoryFilled(index, pageIndex)) {
        HideDetailTextBoxes();
        ShowNoticePanel(GetScreenText(49), GetScreenText(0));
        CenterAboutCanvas();
        return;
    }
    if (Settings().ShowKeyboardForText && f.Kind != 100) {
        DetailServices().HideSoftKeyboard();
    }
    HideAboutCanvas();
    const DetailPage& page = Page(pageIndex);
    switch (f.Kind) {
    case 150:
    case 152:
        // The label's Code is the number of its help text, and 0 means it has none. Codes 60 and
        // 61 get a text built with the bank's site instead of a fixed one.
        if (f.Code != 0) {
            AddToNavigationLog(QStringLiteral("T"), f.Code);
            HideDetailTextBoxes();
            QString text = f.Code == 60 || f.Code == 61 ? GetBankSiteHelpText() : GetResourceText(70, f.Code);
            PrefixHelpNote(text, index);
            ShowTipPanel(text, f.Text, DetailedCanvasLeft() + x, DetailedCanvasTop() + y);
        }
        return;
    case 100:
    case 102:
        OpenTextField(index, x, f);
        return;
    // This field is a frame around a child page whose number is in ValueType. The child becomes
    // the current page before anything else, because scrolling and the editors opened from it read
    // DetailFocus[1].
    case 200: {
        const int child = f.ValueType;
        s.DetailFocus[1] = qint16(child);
        const DetailPage& cp = Page(child);
        const bool rtl = FoundationUi().RightToLeftLayout;
        // A strip at the reading end of the frame works as the scroll bar: the last 12 pixels on
        // the right, or the first 10 on the left in right-to-left layout. Presses elsewhere are
        // looked up among the child page's own fields.
        if (cp.NeedsScroll != 0 && (rtl ? x < f.Left + 10 : x > f.Right - 12)) {
            DetailServices().ScrollDetailPage(y);
            return;
        }
        DetailHitTest(x, y, cp.FirstField, cp.LastField);
        return;
    }
    case 56: {
        // The keypad is one field divided into 3 rows and 4 columns. The press is first turned
        // back into page coordinates. In a keypad 200 wide and 90 high, a press 120 across and 65
        // down gives 2.4 and 2.17, so column 2 and row 2.
        const int pageY = y - page.Top + page.ScrollOffset;
        const int row = int(std::floor(double(pageY - f.Top) / (f.Bottom - f.Top) * 3));
        const int column = int(std::floor(double(x - f.Left) / (f.Right - f.Left) * 4));
        DetailServices().KeypadInput(f.ValueType, column, row);
        return;
    }
    case 51:
        AddChildRow(f.ChildKind, f.LinkID);
        return;
    case 16:
        ShowNoticePanel(GetResourceText(61, 17), GetMsgTitle());
        return;
    case 55:
        // A switch holds 0 or 1; any nonzero code goes back to 0. The old state is erased before
        // the new one is painted.
        Fld(index).Code = f.Code == 0 ? 1 : 0;
        EraseDetailField(index, false);
        PaintDetailField(index);
        return;
    case 50:
        PressButton(index, f);
        return;
    default:
        break;
    }
    const int n = FillFieldList(index, f);
    if (n >= 0) {
        PlaceFieldList(index, f, n);
    }
}

// Loads the field into the box and lays the box over it. clickOffset is the press measured from
// the field's left edge. The alignment has to be set before PlaceCaretAtClick, which reads it to
// decide from which side to count.
void ShowFieldTextBox(int index, int scrollOffset, int pageTop, int clickOffset, QPlainTextEdit& box)
{
    DetailEditorState& s = DetailState();
    const DetailField& f = Fld(index);
    // Set before the text goes in, so whatever reacts to the change already finds the new field
    // index.
    s.EditFieldIndex = index;
    s.TextChangeArmed = false;
    box.setPlainText(f.Text);
    // The box starts 3 pixels before the field and ends 1 before its right edge: a field from 100
    // to 300 gets a box at 97 with width 202.
    const int left = DetailedCanvasLeft() + f.Left - 3;
    const int width = f.Right - f.Left + 2;
    const int top = DetailedCanvasTop() + pageTop + f.Top - s.DetailTextTopMargin - scrollOffset;
    box.setGeometry(left, top, width, LayoutMetrics().RowMetrics[2]);
    QTextOption option = box.document()->defaultTextOption();
    option.setAlignment(f.RightToLeft != 0 ? Qt::AlignRight : Qt::AlignLeft);
    box.document()->setDefaultTextOption(option);
    box.setLayoutDirection(f.RightToLeft != 0 ? Qt::RightToLeft : Qt::LeftToRight);
    s.TextChangeArmed = true;
    PlaceCaretAtClick(box, clickOffset - 2);
    const bool masked = index == 169 && Settings().MaskLoginPassword;
    const bool startupPassword = index == 173 && MainWindow()->EditedOptionID == 62;
    const QChar passwordChar = masked || startupPassword ? QLatin1Char('*') : QChar();
    // Written on every opening, even when there is no mask, because the box is shared and would
    // otherwise keep the mask of the field edited before.
    box.setProperty("PasswordChar", passwordChar.isNull() ? QString() : QString(passwordChar));
    box.show();
    box.raise();
    if (&box == MainWindow()->AFTextboxDetailed) {
        SetDetailPasswordChar(passwordChar);
    }
    box.setFocus();
}

// Finds the caret by measuring ever longer pieces of text until one passes the press. With
// characters 10 wide and x 24, the limit is 30: widths 10 and 20 fit, 30 does not, so the caret
// goes after the second character. A press beyond the text puts it at the text's far end.
void PlaceCaretAtClick(QPlainTextEdit& box, int x)
{
    const QString text = box.toPlainText();
    const int n = int(text.size());
    int caret = 0;
    const bool rightAligned = box.document()->defaultTextOption().alignment() & Qt::AlignRight;
    if (rightAligned) {
        // Right-aligned text is measured from its end, with 8 pixels taken off for the edge. In a
        // box 202 wide with x 150, 44 pixels remain, so four characters of 10 lie to the right of
        // the caret.
        const int a = box.width() - x - 8;
        int k = 0;
        while (k < n && GetTextWidth(text.right(k + 1)) <= a) {
            ++k;
        }
        caret = n - k;
    } else {
        int k = 0;
        while (k < n && GetTextWidth(text.left(k + 1)) < x + 6) {
            ++k;
        }
        caret = k;
    }
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(caret);
    box.setTextCursor(cursor);
}

QString BankSiteHost(qint32 accountType, qint32 issuer)
{
    const QString maker = QUrl(MakerSiteAddress()).host();
    // Pairs outside these ranges never reach the file, so a line for one of them has no effect.
    const bool known = (accountType == 1 && issuer >= 1 && issuer <= 4) || (accountType == 2 && issuer >= 1 && issuer <= 14);
    if (!known) {
        return maker;
    }
    QFile file(QDir(DataStore().ProgramFolder).filePath(QStringLiteral("BankSites.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return maker;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        // A line holds account type, issuer and host, separated by tabs; shorter lines are passed
        // over. Text that is no number reads as 0 and matches nothing, since known pairs start at
        // 1. The first matching line decides.
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() >= 2 && parts[0].toInt() == accountType && parts[1].toInt() == issuer) {
            const QString host = parts.size() > 2 ? parts[2].trimmed() : QString();
            return host.isEmpty() ? maker : host;
        }
    }
    return maker;
}

QString GetBankSiteHelpText()
{
    const QString host = BankSiteHost(Fld(134).Code, Fld(163).Code);
    const QString note = GetResourceText(61, 98);
    if (IsRightToLeftLanguage() && Language().EffectiveReverseTextMode != 1) {
        // The whole sentence is built back to front and then reversed character by character, so
        // the note still comes first and the full stop last. Host "ab.c" and note "XY" form ".ab.c
        // XY", which turns into "YX c.ba.".
        QString reversed = QStringLiteral(".") + host + QLatin1Char(' ') + note;
        std::reverse(reversed.begin(), reversed.end());
        return reversed;
    }
    return note + QLatin1Char(' ') + host + QLatin1Char('.');
}

// Puts a shared note in front of the help text of certain labels. Index 173 qualifies only while
// option 62 is edited, because other options use the same field.
void PrefixHelpNote(QString& text, int index)
{
    const bool noted = index == 135 || index == 28 || index == 168 || index == 164 || index == 166 ||
                       (index == 173 && MainWindow()->EditedOptionID == 62);
    if (noted) {
        text = GetResourceText(70, 999) + QLatin1Char(' ') + text;
    }
}

// Tests the chosen language by name, independently of RightToLeftLayout, which governs the placing
// of fields and lists.
bool IsRightToLeftLanguage()
{
    const QString& name = Settings().LanguageName;
    return name == QLatin1String("Arabic") || name == QLatin1String("Hebrew") || name == QLatin1String("Persian");
}

// Offers groups 1 to 13, leaving out those that do not suit the account or the entry. Group 11
// appears only when the account's currency differs from the one in field 18. If current is a group
// left out, nothing is selected.
void FillActionGroupList(platform::ListControl& list, qint32 current)
{
    const DetailEditorState& s = DetailState();
    list.clear();
    for (int g = 1; g <= 13; ++g) {
        bool shown = true;
        switch (g) {
        case 2: shown = s.AccountTypeByte == 1 && s.CardKindFlag == 1; break;
        case 3: shown = s.AccountTypeByte == 2; break;
        case 6: shown = Fld(61).Code == 1; break;
        case 11: shown = FindAccountCurrency(Fld(3).Code) != Fld(18).Code; break;
        default: break;
        }
        if (shown) {
            // Captions run in step with the groups, from text 30 for group 1 to text 42 for group
            // 13.
            const int row = list.addItem(UIText(29 + g), g);
            if (g == current) {
                list.setSelected(row, true);
            }
        }
    }
}

void FillTwoChoiceList(platform::ListControl& list, bool clear)
{
    if (clear) {
        list.clear();
    }
    list.addItem(ReverseIfRTL(GetResourceText(0, 1)), 1);
    list.addItem(ReverseIfRTL(GetResourceText(0, 2)), 2);
}

// Makes six rows, 0% to 100% in steps of 20. A current value between the steps, such as "50%",
// selects nothing.
void FillPercentList(platform::ListControl& list, bool clear, const QString& current)
{
    if (clear) {
        list.clear();
    }
    for (int v = 0; v <= 100; v += 20) {
        const QString text = QString::number(v) + QLatin1Char('%');
        const int row = list.addItem(text, v);
        if (text == current) {
            list.setSelected(row, true);
        }
    }
}
