/*
 * Takes a change in the detail text box through filtering into the field table, then brings
 * dependent fields, child rows and wizard data into line with it. A change first meets the wizard
 * rules, then the input rule of the focused field, which may rewrite the box; only after that is
 * the box text copied into the field and its followers worked out. DetailState carries the focused
 * field, its page and the TextChangeArmed flag between these steps. The flag is off while a change
 * is handled, and rewrites go through SetDetailBoxText, so the program's own edits start no second
 * round.
 */
#include "detail/detail_typing.h"

#include "detail/detail_payment_count.h"

#include "detail/detail_child_cells.h"
#include "detail/detail_child_lines.h"
#include "detail/detail_fields.h"
#include "detail/detail_input_aids.h"
#include "detail/detail_paint.h"
#include "detail/detail_password_box.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/settings_state.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "language/language_tables.h"
#include "shell/frm_main.h"
#include "shell/screen_hints.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kEmptyDateSerial = 17899;

// Null when there is no main window. Callers test for that before touching the box, except the
// rules reached only through AFTextboxDetailed_Change, which has already tested it.
QPlainTextEdit* Box()
{
    FrmMain* w = MainWindow();
    return w ? w->AFTextboxDetailed : nullptr;
}

int Caret(const QPlainTextEdit& box)
{
    return box.textCursor().position();
}

bool IsScreen(qint32 screen)
{
    return Shell().CurrentScreenType == screen;
}

// A filter's cleaned text put back, the caret one place left when the
// character removed stood before it. A text refused but left whole (a date's
// separator typed last) stays as typed, the caret after it.
void ApplyFilter(bool (*validate)(const QString&, QString&))
{
    QPlainTextEdit* box = Box();
    if (!box) {
        return;
    }
    // A validator answers true when the text may stay. On false, cleaned has to be the text less
    // one character, because the caret below moves by one place at most. An empty box is accepted
    // without asking the validator.
    const QString text = box->toPlainText();
    QString cleaned;
    if (text.isEmpty() || validate(text, cleaned) || cleaned == text) {
        return;
    }
    // Where the character went: within a run of equal characters any of
    // them may have been the one removed.
    qsizetype removedAt = 0;
    while (removedAt < cleaned.size() && cleaned[removedAt] == text[removedAt]) {
        ++removedAt;
    }
    // With "1..2" cleaned to "1.2" the loop above stops at 2, the second dot. If the first dot was
    // the new one, the caret is at 2, and 2 < 2 would leave it behind the remaining dot; stepping
    // back to 1 moves the caret to 1, where the typing happened.
    while (removedAt > 0 && text[removedAt - 1] == text[removedAt]) {
        --removedAt;
    }
    const int caret = Caret(*box);
    SetDetailBoxText(*box, cleaned, removedAt < caret ? caret - 1 : caret);
    if (box->isVisible()) {
        box->setFocus();
    }
}

// A line's amount may begin with the "+" its category's income sign puts
// there; the rest is a signed number without a sign of its own.
bool ValidateLineAmountText(const QString& text, QString& cleaned)
{
    if (!text.startsWith(QLatin1Char('+'))) {
        return ValidateNumberText(text, cleaned);
    }
    const QString rest = text.mid(1);
    // This default serves a rest that begins with "-", where the test below stops before
    // ValidateNumberText runs: "+-5" gives the rest "-5", restCleaned "5" and the cleaned text
    // "+5".
    QString restCleaned = rest.mid(1);
    const bool valid = !rest.startsWith(QLatin1Char('-')) && ValidateNumberText(rest, restCleaned);
    cleaned = QLatin1Char('+') + restCleaned;
    return valid;
}

// The sign a category put before a line's amount stays in front when digits
// are typed before it (a press left of a right-aligned "-" puts the caret
// there): without this the number filter dropped the sign and an expense
// was saved as an income. A sign typed by the user is left to the filter.
void KeepCategorySignInFront(const QString& before)
{
    QPlainTextEdit* box = Box();
    if (!box || before.isEmpty() || (before[0] != QLatin1Char('-') && before[0] != QLatin1Char('+'))) {
        return;
    }
    const QString text = box->toPlainText();
    // Digits typed in front leave the old text whole at the end: "-12" becoming "3-12" gives typed
    // = 1 and inserted = "3". A deletion, or typing anywhere after the sign, fails the test below
    // and changes nothing.
    const qsizetype typed = text.size() - before.size();
    if (typed <= 0 || !text.endsWith(before)) {
        return;
    }
    const QString inserted = text.left(typed);
    if (inserted.contains(QLatin1Char('-')) || inserted.contains(QLatin1Char('+'))) {
        return;
    }
    // Sign, new digits, old digits: "3-12" becomes "-312". The caret goes to 2, just after the 3,
    // so the next digit follows on.
    SetDetailBoxText(*box, before.left(1) + inserted + before.mid(1), int(typed) + 1);
}

// Has the shape ApplyFilter asks for: false comes with the text less its first comma, true with
// the text unchanged.
bool ValidateNoComma(const QString& text, QString& cleaned)
{
    const qsizetype at = text.indexOf(QLatin1Char(','));
    cleaned = text;
    if (at < 0) {
        return true;
    }
    cleaned.remove(at, 1);
    return false;
}

void Repaint(int index)
{
    RefreshDetailField(index);
}

// Repaints with page 0 current.
void RepaintOnPage0(int index)
{
    // DetailFocus[1] is the current page and is shared with the rest of the editor, so it is put
    // back at once. The row finders below read it to know which cells to search.
    DetailEditorState& s = DetailState();
    const qint16 page = s.DetailFocus[1];
    s.DetailFocus[1] = 0;
    RefreshDetailField(index);
    s.DetailFocus[1] = page;
}

// Goes by the wizard's Kind and Page, not by a focused field, and so runs for a change even when
// TextChangeArmed is off. Pages not named here leave the text as typed.
void WizardPageRules()
{
    const WizardStateRecord& wz = WizardState();
    const int kind = wz.Kind;
    const int page = wz.Page;
    QPlainTextEdit* box = Box();
    if (!box) {
        return;
    }
    // The template name pages (10, and 23 for a rename) type no path.
    const bool templateName = (kind == 2 || kind == 3) && (page == 10 || page == 23);
    if ((kind == 2 || kind == 3) && !templateName && page != 15 && page != 16) {
        DetailServices().SetExportFilePath(box->toPlainText());
    }
    const bool oneLine = (kind == 2 && (page == 1 || page == 16)) || (kind == 3 && page == 7) || templateName ||
                         (kind == 5 && page == 2) ||
                         (kind == 13 && (page == 3 || page == 32) && DetailServices().PaneWizardChoice() == 3);
    if (oneLine) {
        StripNewLineText();
    }
    // The cut comes before the filter, so the filter judges the text that will stay: with a cap of
    // 5, "123456" is first cut to "12345".
    auto capNumber = [](int n) {
        TruncateDetailText(n);
        FilterSignedNumberText();
    };
    if (kind == 15) {
        if (page == 1) {
            TruncateDetailText(50);
        } else if (page == 2) {
            capNumber(15);
        }
    } else if (kind == 16) {
        if (page == 1 || page == 2) {
            capNumber(15);
        } else if (page == 3) {
            capNumber(5);
        } else if (page == 4) {
            capNumber(7);
        }
    } else if (kind == 17) {
        if (page == 1) {
            capNumber(15);
        } else if (page == 2) {
            capNumber(5);
        } else if (page == 3) {
            capNumber(7);
        }
    }
}

// Called on each change of field 1 or 63, after the date filter. It reads the box because the
// field still holds the text from before the change. A half-typed date is not valid yet and leaves
// the other fields alone.
void ActionDateRule()
{
    const QString text = Box()->toPlainText();
    if (!IsValidDate(text)) {
        return;
    }
    const double date = SafeCDate(text);
    // The date in field 65 is pulled forward when it would fall before the new one; ActionProblem
    // refuses a repeating action whose field 65 is earlier than field 1. Text there that is no
    // valid date is left as it is.
    if (IsValidDate(Fld(65).Text) && SafeCDate(Fld(65).Text) < date) {
        Fld(65).Text = text;
        Repaint(65);
    }
    // The month range shrinks to the new date's month: 73 and 74 hold its start, 76 and 77 its
    // end. Field 79 counts the months with both ends included, so a start equal to the end goes
    // with 1.
    Fld(73).Code = MonthOf(date);
    Fld(76).Code = MonthOf(date);
    Fld(74).Code = YearOf(date);
    Fld(77).Code = YearOf(date);
    Fld(79).Text = QStringLiteral("1");
    Fld(67).Text = text;
    Fld(69).Text = LastPaymentDateText();
    // The values above are set in any case; only the repaint depends on field 61.
    if (Fld(61).Code == 1) {
        Repaint(67);
        Repaint(69);
    }
}

// The input rule of the typed field; old is its text before this change.
void InputRule(int index, const DetailField& f)
{
    const qint32 screen = Shell().CurrentScreenType;
    auto in = [index](std::initializer_list<int> set) { return std::find(set.begin(), set.end(), index) != set.end(); };
    switch (screen) {
    case 1:
        if (in({128, 142})) {
            RightToLeftTyping();
        } else if (in({140, 171})) {
            FilterSignedNumberText();
        } else if (in({149, 151})) {
            FilterDigitsText();
        }
        break;
    case 2:
        if (in({226, 228})) {
            RightToLeftTyping();
        }
        break;
    case 3:
        // Fields above 243 are the child-line cells, told apart by ValueType and not by index.
        // Types 4 and 7 pass without a number filter.
        if (index > 243) {
            if (f.ValueType == 1) {
                // Must come before the filter, which would otherwise meet a sign in the middle of
                // the text. f.Text is still the text from before this change, which is how the
                // typed part is recognised.
                KeepCategorySignInFront(f.Text);
                ApplyFilter(&ValidateLineAmountText);
            } else if (f.ValueType >= 2 && f.ValueType <= 6 && f.ValueType != 4) {
                FilterSignedNumberText();
            }
        } else if (index == 7) {
            FilterDigitsText();
        } else if (in({17, 87, 98, 105, 53, 90, 94})) {
            FilterSignedNumberText();
        } else if (index == 101) {
            // The Code of the field before it decides whether this one holds a date or a number;
            // 110 and 113 work the same way, each with its own deciding field.
            Fld(100).Code == 1 ? FilterDateText() : FilterSignedNumberText();
        } else if (index == 110) {
            Fld(109).Code == 1 ? FilterDateText() : FilterSignedNumberText();
        } else if (index == 113) {
            Fld(112).Code == 2 ? FilterDateText() : FilterSignedNumberText();
        } else if (index == 1 || index == 63) {
            FilterDateText();
            ActionDateRule();
        } else if (index == 65) {
            FilterDateText();
        } else if (in({44, 47})) {
            RightToLeftTyping();
        } else if (index == 79) {
            const QString old = f.Text;
            FilterDigitsText();
            QPlainTextEdit& box = *Box();
            // Only the step over 1200 is refused: "120" with a 5 typed after it would be 1205, so
            // "120" comes back with the caret at its end. A value already above 1200 can still be
            // edited, for example from 15000 to 1500.
            if (SafeClng(box.toPlainText()) >= 1201 && SafeClng(old) <= 1200) {
                SetDetailBoxText(box, old, int(old.size()));
            }
        } else if (in({25, 27, 36})) {
            // The card-charge values are packed with "," between them.
            ApplyFilter(&ValidateNoComma);
        }
        break;
    case 4:
        if (in({198, 202})) {
            // These three are filtered as numbers only while page 0 is current.
            RightToLeftTyping();
        } else if (in({206, 210, 215}) && DetailState().DetailFocus[1] == 0) {
            FilterSignedNumberText();
        } else if (index > 243 && f.ChildKind == 3 && f.Kind == 100) {
            FilterSignedNumberText();
        }
        break;
    case 5:
        if (in({220, 222})) {
            RightToLeftTyping();
        }
        break;
    case 6:
    case 9:
        if (index == 182) {
            FilterDateText();
        } else if (index == 184 || (screen == 9 && index == 186)) {
            FilterSignedNumberText();
            if (screen == 9) {
                Fld(index).Code = 1;
            }
        } else if (index == 190) {
            RightToLeftTyping();
        }
        break;
    case 7:
        if (index == 176) {
            FilterDateText();
        } else if (index == 178) {
            FilterSignedNumberText();
        }
        break;
    case 8:
        if (in({235, 237})) {
            RightToLeftTyping();
        }
        break;
    case 10:
        if (index == 174) {
            const ListPageState& lp = ListPage();
            // The rule hangs on the record ID of the selected list row. With no row selected, or
            // one outside the list, 0 is used, which matches none of the IDs below.
            const int row = lp.SelectedRow >= 0 && lp.SelectedRow < int(lp.RowRecordIds.size())
                                ? lp.RowRecordIds[std::size_t(lp.SelectedRow)]
                                : 0;
            if (row == 6 || row == 92 || row == 102) {
                StripNewLineText();
                FilterDigitsText();
            } else if (row == 26 || row == 35 || row == 41 || row == 43 || row == 98 || row == 99) {
                StripNewLineText();
            }
        }
        break;
    default:
        break;
    }
}

// Runs after the typed text is in the field table. f is the field as it was before the change, so
// its kind and type can be relied on but not its text; the new text is read through Fld.
void ActionDependentFields(int index, const DetailField& f, double oldAmount)
{
    // Fields 17 and 87 mirror each other, as do 1 and 63. The copy is made first so that the
    // calculations below, which read only field 17 for the amount, see what was typed in 87.
    const QString typed = Fld(index).Text;
    if (index == 17) {
        Fld(87).Text = typed;
    } else if (index == 87) {
        Fld(17).Text = typed;
    } else if (index == 1) {
        Fld(63).Text = typed;
    } else if (index == 63) {
        Fld(1).Text = typed;
    }
    // Set when a line edit may have shifted the action's amount through UpdateActionAmount. The
    // first payment then has to be worked out again although field 17 was not the one typed.
    bool amountMoved = false;
    if (f.ChildKind != 0) {
        if (f.ValueType == 1 || f.ValueType == 2) {
            SplitLineTyped(oldAmount);
            amountMoved = true;
        } else if (f.ValueType == 5) {
            PersonAmountTyped();
        }
        // The typed cell is written after its followers are worked out. Cells with ChildKind 0,
        // such as a line total or a percentage, are not written themselves; their handlers work
        // out the amount cell and write that one.
        WriteChangeToDB(1, index);
    } else if (index > 243 && f.ValueType == 3) {
        LineTotalTyped();
        amountMoved = true;
    } else if (index > 243 && f.ValueType == 6) {
        PersonPercentTyped();
    }
    if (index == 7) {
        ApplyNumberOfPayments(true);
    }
    if (index == 67 && IsValidDate(Fld(67).Text)) {
        Fld(69).Text = LastPaymentDateText();
        if (Fld(69).Visible != 0) {
            Repaint(69);
        }
    }
    // Read after ApplyNumberOfPayments, so a count just typed is already in force. A count of 0
    // has no first payment, and a lone "-" is only the start of a negative amount; both leave
    // field 9 alone.
    const int n = SafeCInt(Fld(7).Text);
    if (n != 0 && Fld(17).Text != QLatin1String("-") && (index == 17 || index == 87 || index == 7 || amountMoved)) {
        Fld(9).Text = FormatAmount(FirstPaymentAmount(SafeCDbl(Fld(17).Text), n));
        RepaintOnPage0(9);
    }
    if (Fld(20).Code == 5 && (index == 63 || index == 65 || index == 67) && IsValidDate(Fld(index).Text)) {
        Repaint(71);
    }
    if (Fld(20).Code == 6 && index == 79 && !Fld(79).Text.isEmpty()) {
        const int m = SafeCInt(Fld(79).Text);
        // The last month is the start plus m - 1. A start in month 11 with m = 3 asks for month
        // 13, so this relies on DateSerial carrying months past 12 into the next year, here month
        // 1.
        const double end = DateSerial(Fld(74).Code, Fld(73).Code + m - 1, 1);
        Fld(76).Code = MonthOf(end);
        Fld(76).Text = QString::number(MonthOf(end));
        Fld(77).Code = YearOf(end);
        Fld(77).Text = QString::number(YearOf(end));
        Repaint(76);
        Repaint(77);
        Repaint(80);
    }
}

}  // namespace

void SetDetailBoxText(QPlainTextEdit& box, const QString& text, int caret)
{
    DetailEditorState& s = DetailState();
    // The earlier state is restored instead of simply setting true: inside
    // AFTextboxDetailed_Change the flag is already off and has to stay off until that handler is
    // done.
    const bool armed = s.TextChangeArmed;
    s.TextChangeArmed = false;
    {
        const QSignalBlocker blocker(box);
        box.setPlainText(text);
        QTextCursor cursor = box.textCursor();
        // setPlainText sends the caret to the start, so it is placed afterwards. The clamp lets
        // callers pass a position worked out by subtraction, which may fall below 0 or past a
        // shortened text.
        cursor.setPosition(std::clamp(caret, 0, int(text.size())));
        box.setTextCursor(cursor);
    }
    s.TextChangeArmed = armed;
}

void FilterSignedNumberText()
{
    ApplyFilter(&ValidateNumberText);
}

void FilterDigitsText()
{
    ApplyFilter(&ValidateDigitsText);
}

void FilterDateText()
{
    ApplyFilter(&ValidateDateText);
}

void StripNewLineText()
{
    QPlainTextEdit* box = Box();
    if (!box) {
        return;
    }
    QString text = box->toPlainText();
    // The pair is listed first so that a "\r\n" is matched as one break and goes as a whole. Only
    // the first break found is removed in a call.
    const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (at < 0) {
        return;
    }
    const int removed = text.mid(at, 2) == QLatin1String("\r\n") ? 2 : 1;
    const int caret = Caret(*box);
    text.remove(at, removed);
    // Moving the caret back by the removed length fits a break typed just before it: "ab" and
    // Enter puts the caret at 3, and it returns to 2.
    SetDetailBoxText(*box, text, caret - removed);
    if (box->isVisible()) {
        box->setFocus();
    }
}

void TruncateDetailText(int n)
{
    QPlainTextEdit* box = Box();
    if (!box) {
        return;
    }
    const QString text = box->toPlainText();
    if (text.size() <= n) {
        return;
    }
    // The end of the text is dropped, wherever the typing was; a caret inside the kept part does
    // not move.
    SetDetailBoxText(*box, text.left(n), std::min(n, Caret(*box)));
}

void RightToLeftTyping()
{
    const qint32 mode = Settings().TextInputMode;
    // The same condition stands in UseHebrewInput; the two have to change together, or fields
    // would be announced as right-to-left and not be handled so.
    const bool on = mode == 0 || mode == 1 || (mode == 3 && Settings().LanguageName == QLatin1String("Hebrew"));
    QPlainTextEdit* box = Box();
    if (!on || !box) {
        return;
    }
    // The Tag property tells what kind of input caused this change and has to be set before the
    // change arrives. Each branch clears it, so that one tag serves one change and a later one is
    // not reversed or shifted again.
    const QString tag = box->property("Tag").toString();
    if (tag == QLatin1String("h")) {
        ReverseDetailText();
        box->setProperty("Tag", QString());
    } else if (tag == QLatin1String("c")) {
        box->setProperty("Tag", QString());
        const int caret = Caret(*box);
        QTextCursor cursor = box->textCursor();
        // The caret steps one place left, so the next character lands before the one just typed.
        // Positions 0 and 1 both end at 0.
        cursor.setPosition(caret < 2 ? 0 : caret - 1);
        box->setTextCursor(cursor);
    } else if (tag == QLatin1String("d")) {
        box->setProperty("Tag", QString());
    }
}

void ReverseDetailText()
{
    QPlainTextEdit* box = Box();
    if (!box) {
        return;
    }
    const qint32 mode = Settings().TextInputMode;
    QString text = box->toPlainText();
    // Modes 1 and 2 turn the whole text round character by character; the others leave the order
    // to ReverseRTLText. RightToLeftTyping does not get here in mode 2, so that mode matters only
    // to direct callers.
    if (mode == 1 || mode == 2) {
        std::reverse(text.begin(), text.end());
    } else {
        text = ReverseRTLText(text);
    }
    SetDetailBoxText(*box, text, Caret(*box));
}

bool UseHebrewInput(int index)
{
    const qint32 mode = Settings().TextInputMode;
    const bool on = mode == 0 || mode == 1 || (mode == 3 && Settings().LanguageName == QLatin1String("Hebrew"));
    // Fields 165 and 169 can be text fields in IsTextField but are kept out of right-to-left input
    // here.
    return on && IsTextField(index) && index != 165 && index != 169;
}

bool IsTextField(int index)
{
    auto in = [index](std::initializer_list<int> set) { return std::find(set.begin(), set.end(), index) != set.end(); };
    // On this wizard kind the answer does not depend on index, so it is given before the lists per
    // screen.
    if (IsScreen(ShellScreen::WizardPage) && WizardState().Kind == 5) {
        return true;
    }
    switch (Shell().CurrentScreenType) {
    case 3: return in({25, 44, 47});
    case 9: return index == 190;
    case 4: return in({198, 202});
    case 1: return in({128, 142, 169}) || (index == 165 && IsLoginTextIssuer());
    case 5: return in({220, 222});
    case 8: return in({235, 237});
    case 2: return in({226, 228});
    default: return false;
    }
}

bool IsLoginTextIssuer()
{
    const qint32 type = Fld(134).Code;
    if (type == 1) {
        return true;
    }
    // For type 2 the issuer code in field 163 decides; types other than 1 and 2 answer false.
    if (type == 2) {
        const qint32 issuer = Fld(163).Code;
        return issuer == 1 || issuer == 2 || issuer == 10 || issuer == 11 || issuer == 12;
    }
    return false;
}

double FirstPaymentAmount(double amount, int n)
{
    // Keeps the division below from meeting a zero; the amount then comes back whole and
    // unrounded.
    if (n == 0) {
        return amount;
    }
    // Rounded, not cut, because a product such as 19.99 * 100 can land just below 1999 in floating
    // point. Whole cents make the payments add up exactly: 100 in 3 gives per = 3333 and a first
    // payment of 10000 - 2 * 3333 = 3334 cents, 33.34.
    const qint64 cents = qint64(std::llround(amount * 100));
    const qint64 per = cents / n;
    return double(cents - qint64(n - 1) * per) / 100;
}

// Cells of one row share a LinkID; the row of index is gathered by scanning the page's field range
// for it. A result of -1 means the row has no such cell on that page, so callers test before using
// it as an index.
void FindSplitRowCells(int index, int page, int& amount, int& quantity, int& total, int& category)
{
    amount = quantity = total = category = -1;
    const qint32 link = Fld(index).LinkID;
    const DetailPage& p = Page(page);
    for (int i = std::max<int>(0, p.FirstField); i <= std::min<int>(kDetailFieldCount - 1, p.LastField); ++i) {
        const DetailField& f = Fld(i);
        if (f.LinkID != link) {
            continue;
        }
        if (f.Kind == 100 && f.ValueType == 1) {
            amount = i;
        } else if (f.Kind == 100 && f.ValueType == 2) {
            quantity = i;
        } else if (f.Kind == 100 && f.ValueType == 3) {
            total = i;
        } else if (f.Kind == 2) {
            category = i;
        }
    }
}

// Works like FindSplitRowCells, but always for the row and page that have the focus.
void FindPersonRowCells(int& amount, int& percentage)
{
    amount = percentage = -1;
    const DetailEditorState& s = DetailState();
    const qint32 link = Fld(s.DetailFocus[0]).LinkID;
    const DetailPage& p = Page(s.DetailFocus[1]);
    for (int i = std::max<int>(0, p.FirstField); i <= std::min<int>(kDetailFieldCount - 1, p.LastField); ++i) {
        const DetailField& f = Fld(i);
        if (f.LinkID == link && f.Kind == 100) {
            if (f.ValueType == 5) {
                amount = i;
            } else if (f.ValueType == 6) {
                percentage = i;
            }
        }
    }
}

void LineTotalTyped()
{
    int amount = -1;
    int quantity = -1;
    int total = -1;
    int category = -1;
    const DetailEditorState& s = DetailState();
    FindSplitRowCells(s.DetailFocus[0], s.DetailFocus[1], amount, quantity, total, category);
    if (amount < 0 || quantity < 0 || total < 0) {
        return;
    }
    // The total cell already holds the typed text, so the line's former value has to be rebuilt
    // from quantity and the old amount. That is why a is read before the amount is overwritten.
    const double u = SafeCDbl(Fld(total).Text);
    const double q = SafeCSng(Fld(quantity).Text);
    const double a = SafeCDbl(Fld(amount).Text);
    // Without a quantity no amount per unit can be derived; the amount and the action stay as they
    // were.
    if (q == 0) {
        return;
    }
    Fld(amount).Text = GeneralNumberText(u / q);
    WriteChangeToDB(1, amount);
    RefreshDetailField(amount);
    // Hands over the line's old and new value. With quantity 4, amount 5 and a typed total of 30,
    // the amount becomes 7.5 and the action moves from 20 to 30 for this line.
    UpdateActionAmount(q * a, u);
}

void SplitLineTyped(double oldAmount)
{
    int amount = -1;
    int quantity = -1;
    int total = -1;
    int category = -1;
    const DetailEditorState& s = DetailState();
    FindSplitRowCells(s.DetailFocus[0], s.DetailFocus[1], amount, quantity, total, category);
    if (amount < 0) {
        return;
    }
    double oldValue = oldAmount;
    double newValue = SafeCDbl(Fld(amount).Text);
    if (quantity >= 0 && total >= 0) {
        // Only the amount or the quantity was typed, so the total cell still shows the old value
        // and has to be read before it is replaced. With quantity 3 and an amount going from 5 to
        // 6, the action gets 15 and 18. A row without these two cells uses oldAmount and the
        // amount alone.
        oldValue = SafeCDbl(Fld(total).Text);
        newValue = double(SafeCSng(Fld(quantity).Text)) * SafeCDbl(Fld(amount).Text);
        Fld(total).Text = GeneralNumberText(newValue);
        RefreshDetailField(total);
    }
    UpdateActionAmount(oldValue, newValue);
}

void PersonAmountTyped()
{
    int amount = -1;
    int percentage = -1;
    FindPersonRowCells(amount, percentage);
    // The typed amount itself is not written here; ActionDependentFields does that after this
    // returns.
    if (amount >= 0 && percentage >= 0) {
        SetPersonSharePercent(amount, percentage);
        RefreshDetailField(percentage);
    }
}

void PersonPercentTyped()
{
    int amount = -1;
    int percentage = -1;
    FindPersonRowCells(amount, percentage);
    if (amount < 0 || percentage < 0) {
        return;
    }
    // The share is taken from the action's amount in field 17: 25 percent of 200 gives 50. Unlike
    // the percentage, the derived amount is written to its row.
    const double a = SafeCDbl(Fld(17).Text);
    Fld(amount).Text = GeneralNumberText(a * SafeCDbl(Fld(percentage).Text) / 100);
    WriteChangeToDB(1, amount);
    RefreshDetailField(amount);
}

void AFTextboxDetailed_Change()
{
    DetailEditorState& s = DetailState();
    QPlainTextEdit* box = Box();
    if (!box) {
        return;
    }
    if (IsScreen(ShellScreen::WizardPage)) {
        WizardPageRules();
    }
    const int index = s.DetailFocus[0];
    // An index below 0 or past the table means there is no field to receive the text. With the
    // flag off, the change came from the program or from inside this handler.
    if (index < 0 || index > kDetailFieldCount - 1 || !s.TextChangeArmed) {
        return;
    }
    s.TextChangeArmed = false;
    // A copy, not a reference: the input rules and the followers need the old text and type after
    // the field has been overwritten. The old amount is kept for the same reason, for
    // SplitLineTyped.
    const DetailField before = Fld(index);
    const double oldAmount = index > 243 && before.ValueType == 1 ? SafeCDbl(before.Text) : 0;
    InputRule(index, before);

    // Taken from the box again because the input rule may have changed its text.
    Fld(index).Text = box->toPlainText();
    if (before.Kind == 100 && index > 243 && before.ValueType == 7) {
        // Maps a cell to its place in the list: index 245 gives 1 and 273 gives 15. Results
        // outside 1 to 15 have no slot and are skipped.
        const int n = int(RoundHalfEven((index - 243) / 2.0));
        if (n >= 1 && n <= 15) {
            s.PersonalFieldValues[std::size_t(n - 1)] = Fld(index).Text;
        }
    }
    if (IsScreen(3)) {
        ActionDependentFields(index, before, oldAmount);
    } else if (IsScreen(4) && before.ChildKind == 3) {
        WriteChangeToDB(1, index);
    }
    RefreshDetailField(index);
    // Armed again only after the followers and the repaint, so nothing they do to the box is taken
    // for typing. An early return added above would leave typing ignored from then on.
    s.TextChangeArmed = true;
    if (IsScreen(3) && index == 7 && !Fld(7).Text.isEmpty()) {
        if (ShowUsageTip(6, 5, 5) == 0) {
            RecenterTipPanel();
        }
    }
}

void AFTextBoxDetailedM_Change()
{
    FrmMain* w = MainWindow();
    if (!w) {
        return;
    }
    // The one-line box raises its own change, so long texts take the same road.
    w->AFTextboxDetailed->setPlainText(w->AFTextBoxDetailedM->toPlainText());
}

// To be called once for a window: a second call would connect the handlers again and run them
// twice for one change. The boxes are also the context objects, so the connections end with them.
void ConnectDetailTextBoxes(FrmMain& window)
{
    QObject::connect(window.AFTextboxDetailed, &QPlainTextEdit::textChanged, window.AFTextboxDetailed,
                     [] { AFTextboxDetailed_Change(); });
    QObject::connect(window.AFTextBoxDetailedM, &QPlainTextEdit::textChanged, window.AFTextBoxDetailedM,
                     [] { AFTextBoxDetailedM_Change(); });
    ConnectDetailPasswordBox(window);
    ConnectDetailDatePicker(window);
}
