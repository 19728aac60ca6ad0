/*
 * Works out what a category brings to an action line and types it in, and asks the questions that
 * follow a category's move. FindCategorySign climbs the Categories table from child to parent;
 * ApplyCategoryToAmount turns its results into text and enters them through the detail text box,
 * which works on the focused cell, so the focus has to be set before each text. The two answer
 * functions reach the shell as pointers set by InstallCategoryHelpers, and save the answer as a
 * setting when the box was ticked.
 */
#include "detail/category_helpers.h"

#include "detail/detail_child_lines.h"
#include "detail/detail_mapping.h"
#include "detail/detail_presses.h"
#include "detail/detail_state.h"
#include "detail/detail_typing.h"

#include "datastore/category_tree.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/clock.h"
#include "foundation/numbers.h"
#include "language/language_tables.h"
#include "money/rates.h"
#include "platform/tablestore/tablestore.h"
#include "shell/frm_main.h"
#include "shell/message_actions.h"
#include "shell/message_panel.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QPlainTextEdit>

#include <algorithm>

namespace db = AFCoreDatabase;

namespace {

constexpr qint32 kCategoryOrderSetting = 40;
constexpr quint8 kAlwaysByName = 1;
constexpr quint8 kNeverByName = 2;
constexpr qint32 kCategoriesScreen = 4;
constexpr qint32 kYesNoButtons = 4;

void Ask(const QString& action, const QString& text, quint8 dontAsk)
{
    MessagePanel().PendingMsgAction = action;
    QString title;
    MyMsgGBox(text, kYesNoButtons, title, dontAsk);
}

}  // namespace

void CheckSumsAfterParentChange()
{
    // Stays false when the sums table does not open, so the flow then goes straight to the sort
    // question.
    bool hasSums = false;
    if (OpenMSumDatabase(1)) {
        hasSums = db::FindFirst(DataStore().MonthlySumsHandle, 1, DataStore().CategoryBuffer.CategoryID);
        CloseMSumDatabase();
    }
    if (hasSums) {
        Ask(QStringLiteral("BS"), GetResourceText(61, 136), 0);
    } else {
        AskSortCategoriesByName();
    }
}

void NeverSortCategories(bool dontAskTicked)
{
    if (dontAskTicked) {
        SaveDefault(kCategoryOrderSetting, kNeverByName);
    }
}

void ResortCategoriesByName(bool dontAskTicked)
{
    if (dontAskTicked) {
        SaveDefault(kCategoryOrderSetting, kAlwaysByName);
    }
    DataStoreState& store = DataStore();
    OrderCategoriesByName(store.ListSorted);
    // If the table does not open, only the flag and the sort are skipped; the popup list and the
    // screen below are still refreshed.
    if (OpenCategoriesDatabase(OpenModeReadWrite)) {
        db::SetTableFlag(store.CategoriesHandle, true);
        SortCategoriesDatabase();
        CloseCategoriesDatabase();
    }
    if (FrmMain* w = MainWindow()) {
        FillSubCategories(w->PopupList(1), 0, true, QString());
    }
    if (Shell().CurrentScreenType == kCategoriesScreen) {
        ShowScreen();
    }
}

void FindCategorySign(qint32 categoryId, double& defValue, qint32& defCurrency, float& defQ,
                      quint8& sign)
{
    // Set before the table is opened, so the early return also leaves the caller with defined
    // values.
    defValue = 0;
    defCurrency = 0;
    defQ = 1.0F;
    if (!OpenCategoriesDatabase(OpenModeRead)) {
        sign = kSignUnknown;
        return;
    }
    const db::Handle h = DataStore().CategoriesHandle;
    // A chain longer than the table has records must loop.
    const qint32 bound = db::RecordCount(h);
    sign = kSignNone;
    qint32 id = categoryId;
    // Climbs until a record has a sign. A father of 0 ends the loop with kSignNone, as does a
    // categoryId of 0, which reads nothing. With three records where 5 and 7 are each other's
    // father, steps 0 to 2 read 5, 7, 5, and step 3 reaches the bound and gives kSignUnknown.
    for (qint32 step = 0; id > 0; ++step) {
        if (step >= bound) {
            sign = kSignUnknown;
            break;
        }
        const bool found = db::FindFirst(h, 0, id);
        // Defaults come from the starting category alone, while the sign may come from higher up:
        // if 12 has no sign and its father 5 has minus, the result is minus with the default
        // amount of 12.
        if (step == 0 && found) {
            defValue = FieldNumber(h, 11);
            defCurrency = qint32(FieldNumber(h, 12));
            defQ = float(FieldNumber(h, 13));
        }
        if (!found) {
            sign = kSignUnknown;
            break;
        }
        sign = quint8(FieldNumber(h, 2));
        if (sign != kSignNone) {
            break;
        }
        id = qint32(FieldNumber(h, 3));
    }
    CloseCategoriesDatabase();
}

quint8 GetCategorySign(qint32 categoryId)
{
    double value = 0;
    qint32 currency = 0;
    float quantity = 0;
    quint8 sign = 0;
    FindCategorySign(categoryId, value, currency, quantity, sign);
    return sign;
}

void InstallCategoryHelpers()
{
    ShellSeams& up = ShellServices();
    up.ResortCategoriesByName = &ResortCategoriesByName;
    up.NeverSortCategories = &NeverSortCategories;
}

namespace {

constexpr int kLinesPage = 1;
constexpr int kActionCurrencyField = 18;

// The cell of the line that holds the category, found again after the
// line's cells were rebuilt.
int CategoryCellOfLine(qint32 link)
{
    const DetailPage& p = Page(kLinesPage);
    // Clamped to the field array, so a page range reaching outside it is not indexed there; an
    // empty range gives -1.
    for (int i = std::max<int>(0, p.FirstField); i <= std::min<int>(kDetailFieldCount - 1, p.LastField); ++i) {
        if (Fld(i).LinkID == link && Fld(i).Kind == 2) {
            return i;
        }
    }
    return -1;
}

// The text as if typed into the cell: the text box's change handling
// writes it through to the line.
void TypeIntoCell(int cell, const QString& text)
{
    FrmMain* w = MainWindow();
    if (!w || cell < 0) {
        return;
    }
    // The focus goes first because setPlainText triggers the change handling at once. It stays on
    // this cell afterwards, so a caller that wants it elsewhere must move it back.
    DetailState().DetailFocus[0] = qint16(cell);
    w->AFTextboxDetailed->setPlainText(text);
}

// A lone sign still counts as untyped and may be replaced, but a typed "0" is a value and is kept.
bool IsUntypedAmount(const QString& text)
{
    return text.isEmpty() || text == QLatin1String("+") || text == QLatin1String("-");
}

}  // namespace

void ApplyCategoryToAmount(int categoryCell)
{
    DetailEditorState& s = DetailState();
    double defValue = 0;
    qint32 defCurrency = 0;
    float defQ = 1.0F;
    quint8 sign = kSignNone;
    FindCategorySign(Fld(categoryCell).Code, defValue, defCurrency, defQ, sign);

    QString amountText;
    // With no default amount the text stays empty, and a category with a sign then types just "+"
    // or "-" for the user to continue.
    if (defValue != 0) {
        double converted = 0;
        // Without a currency, or when the conversion fails, the default amount is used as it
        // stands, unconverted.
        if (defCurrency != 0 && ConvertCurrencyAmount(TodaySerial(), defValue, defCurrency,
                                                      Fld(kActionCurrencyField).Code, Settings().RatesSource,
                                                      converted)) {
            amountText = FormatAmount(converted);
        } else {
            amountText = GeneralNumberText(defValue);
        }
    }
    // Kept now because showing the details rebuilds the cells, after which categoryCell may no
    // longer be the index of this line's category.
    const qint32 link = Fld(categoryCell).LinkID;
    int amount = -1;
    int quantity = -1;
    int total = -1;
    int category = -1;
    FindSplitRowCells(categoryCell, kLinesPage, amount, quantity, total, category);
    // An amount already typed stops everything here, so the quantity is left alone too.
    if (amount < 0 || !IsUntypedAmount(Fld(amount).Text)) {
        return;
    }
    int focus = categoryCell;
    // A default quantity other than 1 needs a quantity cell. When the line has none, its details
    // are toggled with the focus on the line, and the cell indexes are looked up again, since
    // those found before the rebuild are stale.
    if (defQ != 1.0F) {
        if (quantity < 0) {
            s.DetailFocus[0] = qint16(categoryCell);
            ToggleCategoryRowDetails();
            focus = CategoryCellOfLine(link);
            if (focus < 0) {
                return;
            }
            FindSplitRowCells(focus, kLinesPage, amount, quantity, total, category);
        }
        TypeIntoCell(quantity, GeneralNumberText(double(defQ)));
    }
    // kSignNone and kSignUnknown both leave the text without a prefix; a default of 12 under a
    // minus category becomes "-12".
    if (sign == kSignPlus) {
        amountText.prepend(QLatin1Char('+'));
    } else if (sign == kSignMinus) {
        amountText.prepend(QLatin1Char('-'));
    }
    TypeIntoCell(amount, amountText);
    // Typing left the focus on the amount; it returns to the category cell, at its new index if
    // the line was rebuilt.
    s.DetailFocus[0] = qint16(focus);
}

void OpenEmptySplitCell()
{
    const DetailEditorState& s = DetailState();
    int amount = -1;
    int quantity = -1;
    int total = -1;
    int category = -1;
    FindSplitRowCells(s.DetailFocus[0], kLinesPage, amount, quantity, total, category);
    // No quantity cell means the details are not shown, so the amount is the cell to open;
    // otherwise it is the total.
    const int target = quantity < 0 ? amount : total;
    if (target >= 0 && SafeCDbl(Fld(target).Text) == 0) {
        const DetailField& f = Fld(target);
        const DetailPage& p = Page(kLinesPage);
        // Opens the cell as a mouse press two units inside its corner would. The field's Top is
        // relative to the page, so the page's Top is added and the scrolling taken off: 100 + 2 +
        // 40 - 30 gives 112.
        AFWidgetDetailed_MouseDown(f.Left + 2, f.Top + 2 + p.Top - p.ScrollOffset);
    }
    if (FrmMain* w = MainWindow()) {
        QTextCursor cursor = w->AFTextboxDetailed->textCursor();
        cursor.movePosition(QTextCursor::End);
        w->AFTextboxDetailed->setTextCursor(cursor);
    }
}
