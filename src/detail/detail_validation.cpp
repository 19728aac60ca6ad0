/*
 * Decides whether the record in the detail window may be saved by testing the field table against
 * the rules of the current screen type. DetailRecordProblem picks the rule set and returns the
 * first failing rule's message without showing it; ValidateDetailRecord shows that message and
 * refuses the save. Rule order matters, since later tests build on values that earlier ones have
 * accepted. For vendors and categories, IsFather also walks the stored tree, so that a changed
 * record cannot be placed below itself.
 */
#include "detail/detail_validation.h"

#include "detail/detail_child_lines.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "foundation/dates.h"
#include "foundation/disk_full.h"
#include "foundation/numbers.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "lookups/lookups_state.h"
#include "money/money_state.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

namespace db = AFCoreDatabase;

namespace {

QString ScreenText(qint32 number)
{
    return GetScreenText(number);
}

// An empty text counts as digits only; the one caller has already ruled that out.
bool IsDigitsOnly(const QString& text)
{
    for (const QChar c : text) {
        if (!c.isDigit()) {
            return false;
        }
    }
    return true;
}

QString AccountProblem()
{
    if (Fld(134).Code == -1) {
        return ScreenText(20);
    }
    if (Fld(128).Text.isEmpty()) {
        return ScreenText(21);
    }
    if (Fld(134).Code != 1) {  // only a credit card has more to check
        return {};
    }
    if (Fld(149).Text.isEmpty()) {
        return ScreenText(22);
    }
    const qint32 day = CLngOrZero(Fld(149).Text);
    // Day 28 is the last one that exists in every month.
    if (day < 1 || day > 28) {
        return ScreenText(24);
    }
    if (Fld(147).Code == -1) {
        return ScreenText(23);
    }
    if (Fld(153).Code < 1 || Fld(153).Code > 12) {
        return ScreenText(25);
    }
    if (Fld(154).Code > YearOf(PaymentHorizonDate)) {
        return DateLimitMessage();
    }
    return {};
}

QString VendorProblem()
{
    if (Fld(226).Text.isEmpty()) {
        return ScreenText(20);
    }
    qint32 existing = 0;
    if (DetailState().DetailMode == 2 && FindVendorID(Fld(226).Text, existing, false)) {
        return GetResourceText(3, 57);
    }
    // In this mode the buffer holds the vendor being changed. It needs a test of its own against
    // field 230, because IsFather starts with the father of its second argument and does not
    // compare that argument itself. Finding self above the chosen father means the choice lies
    // below self and would close a loop.
    if (DetailState().DetailMode == 1) {
        const qint32 self = Lookups().ScreenRecordBuffer.Vendor.VendorID;
        if (Fld(230).Code == self) {
            return GetResourceText(4, 22);
        }
        if (IsFather(self, Fld(230).Code)) {
            return GetResourceText(4, 24);
        }
    }
    return {};
}

QString ActionProblem()
{
    const DetailEditorState& s = DetailState();
    if (s.ActionEntryKind == 1 &&
        !HasCategoryLine(ChildOwnerKey(Lookups().ScreenRecordBuffer.Action.ActionID))) {
        // The lines given were not written: asking for one would mislead.
        return DiskFullFound() ? DiskFullText() : ScreenText(46);
    }
    if (Fld(3).Code == -1) {
        return ScreenText(47);
    }
    if (!IsValidDate(Fld(1).Text)) {
        return ScreenText(40);
    }
    const bool repeats = Fld(61).Code >= 2;
    if (repeats && !IsValidDate(Fld(65).Text)) {
        return ScreenText(41);
    }
    // Compared only after both dates have proved valid; for an action that does not repeat, field
    // 65 is not asked for.
    if (repeats && SafeCDate(Fld(65).Text) < SafeCDate(Fld(1).Text)) {
        return ScreenText(42);
    }
    if (!IsValidDate(Fld(67).Text)) {
        return ScreenText(48);
    }
    const QString& payments = Fld(7).Text;
    // An empty count or one of zeros passes here. Another text that still converts to 0 is
    // unusable: if it has digits only, the number was one SafeCInt could not take and message 59
    // is given, otherwise it holds other characters and gets 58.
    if (!payments.isEmpty() && !IsAllZeros(payments) && SafeCInt(payments) == 0) {
        return ScreenText(IsDigitsOnly(payments) ? 59 : 58);
    }
    // A repeating action needs exactly one payment, so a count of zeros let through above is
    // stopped here.
    if (repeats && SafeCInt(payments) != 1) {
        return ScreenText(65);
    }
    for (const int index : {1, 67, 65}) {
        if (SafeCDate(Fld(index).Text) > PaymentHorizonDate) {
            return DateLimitMessage();
        }
    }
    return {};
}

QString CategoryProblem()
{
    if (Fld(204).Code == -1) {
        return ScreenText(20);
    }
    const QString& name = Fld(198).Text;
    if (name.isEmpty()) {
        return ScreenText(21);
    }
    // These two names are refused as a whole; a longer name that contains one of them passes.
    if (name == QLatin1String("<--") || name == QLatin1String("-->")) {
        return ScreenText(23);
    }
    if (DetailState().DetailMode == 1) {
        const qint32 self = DataStore().CategoryBuffer.CategoryID;
        if (Fld(200).Code == self) {
            return ScreenText(22);
        }
        // The same loop test as for vendors, with field 200 as the chosen father.
        if (IsFather(self, Fld(200).Code)) {
            return ScreenText(24);
        }
    }
    return {};
}

QString OptionProblem()
{
    if (ListPage().SelectedRecordID == 6) {
        const qint32 day = SafeClng(Fld(174).Text);
        if (day <= 0 || day > 14) {
            return GetResourceText(61, 53);
        }
    }
    const FrmMain* w = MainWindow();
    if (w && w->EditedOptionID == 129) {
        const int code = DetailServices().CheckDatePattern(Fld(174).Text);
        // Codes 1 to 4 each have their own explanation after the common text: code 3 joins texts
        // 261 and 264. Other codes raise no objection.
        if (code >= 1 && code <= 4) {
            return GetResourceText(61, 261) + QLatin1Char(' ') + GetResourceText(61, 261 + code);
        }
    }
    return {};
}

}  // namespace

QString DetailRecordProblem()
{
    switch (Shell().CurrentScreenType) {
    case 1: return AccountProblem();
    case 2: return VendorProblem();
    case 3: return ActionProblem();
    case 4: return CategoryProblem();
    case 5:
        if (Fld(220).Text.isEmpty()) {
            return ScreenText(DetailServices().FavoritesKind() == 1 ? 20 : 21);
        }
        return {};
    case 7:
        if (SafeCDate(Fld(176).Text) > PaymentHorizonDate) {
            return DateLimitMessage();
        }
        if (Shell().CurrentScreenSubType == 1 && !(SafeCDbl(Fld(178).Text) > 0)) {
            return ScreenText(30);
        }
        return {};
    case 8: return Fld(235).Text.isEmpty() ? ScreenText(20) : QString();
    case 9:
        if (!IsValidDate(Fld(182).Text)) {
            return ScreenText(22);
        }
        if (Fld(180).Code == -1) {
            return ScreenText(20);
        }
        if (SafeCDate(Fld(182).Text) > PaymentHorizonDate) {
            return DateLimitMessage();
        }
        return {};
    case 10: return OptionProblem();
    // Screens without rules here report no problem, so their records may be saved.
    default: return {};
    }
}

bool ValidateDetailRecord()
{
    const QString problem = DetailRecordProblem();
    if (problem.isEmpty()) {
        return true;
    }
    QString title;
    MyMsgGBox(problem, 0, title, 0);
    CenterAboutCanvas();
    return false;
}

// Climbs from start, reading each record's father until it meets ancestor, a father of 0 or an ID
// that is not found. With 7 under 5 and 5 under 2, IsFather(2, 7) goes 5, 2 and answers true.
// False also comes back when the table cannot be opened.
bool IsFather(qint32 ancestor, qint32 start)
{
    const qint32 screen = Shell().CurrentScreenType;
    db::Handle h = 0;
    int fatherColumn = 2;  // VendorFatherID
    bool close = true;
    if (screen == 4) {
        if (!OpenCategoriesDatabase(OpenModeRead)) {
            return false;
        }
        h = DataStore().CategoriesHandle;
        fatherColumn = 3;
    } else if (screen == 33) {
        // This screen uses the categories handle that is already open and leaves it open, since
        // closing it would take it from whoever opened it. The other branches open their table and
        // close it below.
        h = DataStore().CategoriesHandle;
        fatherColumn = 3;
        close = false;
    } else {
        if (!OpenUserVendorsDatabase(OpenModeRead)) {
            return false;
        }
        h = DataStore().UserVendorsHandle;
    }
    bool found = false;
    if (h != 0) {
        const qint32 n = db::RecordCount(h);
        qint32 x = start;
        // A walk without a loop cannot visit more records than the table has, so the bound cuts
        // off only a tree that loops without passing through ancestor.
        for (qint32 steps = 0; steps <= n; ++steps) {
            if (!db::FindFirst(h, 0, x)) {
                break;
            }
            double father = 0;
            db::GetNumberField(h, fatherColumn, father);
            x = qint32(father);
            if (x == 0) {
                break;
            }
            if (x == ancestor) {
                found = true;
                break;
            }
        }
    }
    if (close) {
        if (screen == 4) {
            CloseCategoriesDatabase();
        } else {
            CloseUserVendorsDatabase();
        }
    }
    return found;
}

QString DateLimitMessage()
{
    return GetResourceText(61, 131) + QLatin1Char(' ') + ReverseIfRTL(FormatDate(PaymentHorizonDate));
}
