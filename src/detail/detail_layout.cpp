/*
 * Places the fields of the detail window for the current screen and switches parts of the Actions
 * form on and off. EnsureDetailLayout has BuildDetailLayout pick a layout routine by screen
 * number, and marks screens other than 6, 7, 9 and 10 as built so that they are not placed again.
 * On Actions it goes on to BuildActionTopLayout, which lays the upper rows according to
 * ActionEntryKind. The groups below share the same rows, so ShowActionFieldGroup hides fields 22
 * to 125 before it shows those of one group. Both steps work on the one field table, by fixed
 * field numbers.
 */
#include "detail/detail_layout.h"

#include "detail/detail_fields.h"
#include "detail/detail_pages.h"
#include "detail/detail_paint.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/detail_window.h"

#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/text_drawing.h"
#include "language/fonts_state.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "lookups/screen_records.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <algorithm>

namespace db = AFCoreDatabase;

namespace {

quint8 L()
{
    return DetailRightToLeft() ? 1 : 0;
}

int Round(double x)
{
    return int(RoundHalfEven(x));
}

QString ST(int n)
{
    return GetScreenText(n);
}

// Row may be fractional, and x and w are shares of the line, so 0 and 1 take the whole row. The
// help number becomes the 8-bit label code and has to stay below 256.
void F(int help, int kind, int index, double row, double x, double w, const QString& label, quint8 rtl)
{
    AddDetailField(quint8(help), kind, index, row, x, w, label, rtl);
}

// Spans the canvas but for 4 pixels at both sides. The bottom is grown after the placing, since it
// changes the edge just set, and page is kept in the field's ValueType.
void Area(int index, double firstRow, double lastRow, int grow, int page)
{
    AddFieldOnRows(200, index, 4, firstRow, DetailCanvasW() - 4, lastRow, QString(), L());
    GrowFieldBottom(index, grow);
    Fld(index).ValueType = page;
}

void LayoutAccounts()
{
    const quint8 l = L();
    F(50, 100, 128, 0, 0, 1, ST(0), l);
    F(51, 1, 132, 1, 0, 1, ST(6), l);
    F(52, 11, 134, 2, 0, 1, ST(1), l);
    F(69, 14, 130, 3, 0, 1, ST(50), l);
    // F has no parameter for ValueType, so fields that need one get it right after their placing.
    Fld(130).ValueType = 188;
    F(53, 100, 136, 4.5, 0, 1, ST(2), 0);
    F(0, 100, 138, 5.5, 0, 1, ST(19), 0);
    F(54, 100, 140, 5.5, 0, 1, ST(7), 0);
    F(55, 100, 142, 6.5, 0, 1, ST(8), l);
    AddShortLine(143, 7.25);
    F(75, 14, 145, 8, 0, 1, ST(51), l);
    Fld(145).ValueType = 179;
    F(57, 5, 147, 9, 0, 1, ST(4), l);
    F(56, 100, 149, 10, 0, 1, ST(3), 0);
    F(68, 100, 151, 11, 0, 1, ST(18), 0);
    double p = 0;
    double q = 0;
    double r = 0;
    DateFieldFractions(p, q, r);
    // The label takes what the two date parts leave over, up to 0.46 of the line. If 0.6 is left,
    // the date parts follow at 0.46 and the last 0.14 of the row stays free.
    const double a = std::min(r, 0.46);
    F(58, 150, 152, 12.5, 0, a, ST(5), l);
    F(0, 18, 153, 12.5, a, p, QString(), l);
    F(0, 19, 154, 12.5, a + p, q, QString(), l);
    F(64, 14, 156, 13.5, 0, 1, ST(16), l);
    Fld(156).ValueType = 197;
    F(65, 14, 158, 14.5, 0, 1, ST(17), l);
    Fld(158).ValueType = 198;
    AddShortLine(159, 15.25);
    F(67, 24, 161, 16, 0, 1, ST(99), l);
    F(59, 25, 163, 17, 0, 1, ST(13), l);
    Fld(163).ValueType = 150;
    F(63, 100, 171, 21, 0, 1, ST(15), 0);
    const double w = DetailCanvasW();
    // Half the button's width: half the caption plus 12, at least 46, and cut so that 2 pixels
    // stay free at the canvas edges. A caption of 100 gives 62, a button 124 wide around the
    // middle.
    int h = std::max(Round(GetTextWidth(ST(15)) / 2.0 + 12), 46);
    if (w / 2 - 2 < h) {
        h = Round(w / 2 - 2);
    }
    const int rh = DetailRowHeight();
    AddFieldAt(50, 172, Round(w / 2 - h), Round(rh * 22.5), Round(w / 2 + h), Round(rh * 23.5), ST(14), l);
    Fld(172).ValueType = 20;
}

void LayoutVendors()
{
    const quint8 l = L();
    F(150, 100, 226, 0, 0, 1, ST(0), l);
    F(151, 100, 228, 1, 0, 1, ST(1), l);
    F(152, 15, 230, 2, 0, 1, ST(2), l);
    AddShortLine(231, 2.75);
    Area(233, 3.5, 9.5, 3, 4);
}

void LayoutCategories()
{
    const quint8 l = L();
    F(100, 100, 198, 0, 0, 1, ST(0), l);
    F(101, 2, 200, 1, 0, 1, ST(3), l);
    F(102, 100, 202, 2, 0, 1, ST(1), l);
    F(103, 14, 204, 3, 0, 1, ST(2), l);
    Fld(204).ValueType = 191;
    F(104, 100, 206, 4.5, 0, 1, ST(4), l);
    F(104, 1, 208, 5.51, 0, 1, ST(5), l);
    F(104, 100, 210, 6.5, 0, 1, ST(6), l);
    AddShortLine(211, 7.25);
    F(182, 14, 213, 8, 0, 1, ST(8), l);
    Fld(213).ValueType = 180;
    // Field 215 depends on the code in field 213, so its placing is a function of its own that can
    // be run again without the rest of the layout.
    PlaceCategoryField215();
    Area(216, 10.5, 14.5, 4, 3);
    AddShortLine(217, 15.25);
    Area(218, 16, 22, 3, 4);
}

void LayoutFavorites()
{
    const quint8 l = L();
    F(120 + ListPage().MyFavoritesSubScreen, 100, 220, 0, 0, 1, ST(0), l);
    F(113, 100, 222, 1, 0, 1, ST(1), l);
    F(0, 16, 224, 2, 0, 1, ST(2), l);
}

void LayoutFinanceValues()
{
    const quint8 l = L();
    const int s = Shell().CurrentScreenSubType;
    // The sub-screen number picks label codes and text: sub-screen 1 uses codes 141 and 131 and
    // text 11.
    F(140 + s, 100, 176, 0, 0, 1, ST(0), l);
    F(130 + s, 100, 178, 1, 0, 1, ST(10 + s), l);
}

void LayoutPersons()
{
    const quint8 l = L();
    F(70, 100, 235, 0, 0, 1, ST(0), l);
    F(71, 100, 237, 1, 0, 1, ST(1), l);
    F(72, 101, 239, 2, 0, 0.2, ST(2), l);
    const int w = DetailCanvasW();
    const int rh = DetailRowHeight();
    // Left edge of a centred strip 63 pixels wide: a button from v to v + 20, the value at v + 23,
    // the other button from v + 43 to v + 63. A canvas of 363 gives v = 150.
    const int v = Round((w - 63) / 2.0);
    // Field 239 is placed a second time, now by pixels: the F call brought the label, this one
    // sets the box between the buttons.
    AddFieldAt(151, 239, v + 23, 2 * rh + 3, v + 26, 3 * rh, QString(), l);
    AddFieldAt(50, 241, v, 2 * rh + 1, v + 20, 3 * rh, QString(), l);
    Fld(241).ValueType = 11;
    // Both buttons carry 239 in Code, which ties them to the value between them.
    Fld(241).Code = 239;
    AddFieldAt(50, 240, v + 43, 2 * rh + 1, v + 63, 3 * rh, QString(), l);
    Fld(240).ValueType = 10;
    Fld(240).Code = 239;
    AddShortLine(242, 5);
    Area(243, 6, 12, 3, 4);
}

// Start row of the areas in groups 5 and 6. With fewer than 9 rows it lies half a row closer: n =
// 8 gives 12.5, n = 9 gives 14.
double GroupAreaRow(double n)
{
    return n + (DetailState().DetailRowCount < 9 ? 4.5 : 5.0);
}

// Lays the thirteen groups over one another, starting at n + 1.5; ShowActionFieldGroup later makes
// one of them visible. Rows that depend on ActionEntryKind are left to BuildActionTopLayout, which
// therefore has to run as well.
void LayoutActions()
{
    DetailEditorState& st = DetailState();
    const quint8 l = L();
    const double n = st.DetailRowCount;
    // The row of the group selector, field 20, is kept in the state; the rows below are counted
    // from it.
    st.ActionGroupRow = n;
    const int w = DetailCanvasW();
    F(3, 100, 1, 0, 0, 1, ST(11), 0);
    AddSeparatorLine(10, 3.75);
    F(15, 150, 16, n - 1.5, 0, 0.15, ST(0), 0);
    F(0, 1, 18, n - 1.5, 0.15, 0.48, QString(), l);
    F(0, 100, 17, n - 1.5, 0.64, 0.32, QString(), 1);
    F(33, 23, 20, n, 0, 1, ST(34), l);
    AddSeparatorLine(21, n + 0.75);
    AddShortLine(126, n + 8);

    // Group 2: the card charge.
    F(44, 101, 23, n + 1.5, 0, 1, ST(107), l);
    F(39, 100, 25, n + 2.5, 0, 1, ST(100), l);
    F(41, 100, 27, n + 3.5, 0, 1, ST(101), l);
    F(43, 100, 29, n + 4.5, 0, 1, ST(102), l);
    F(58, 18, 31, n + 5.5, 0, 0.46, ST(103), l);
    F(0, 19, 32, n + 5.5, 0.46, 0.25, QString(), l);
    F(0, 14, 33, n + 6.5, 0, 0.29, QString(), l);
    Fld(33).ValueType = 185;
    F(0, 100, 34, n + 6.5, 0, 0.49, QString(), l);
    // Field 34 gives up the width of this text plus a margin at the edge where its line starts,
    // and 33 is fitted to end one pixel before it. Left to right, with k = 25 and a left edge of
    // 10, field 34 starts at 48 and 33 ends at 47.
    const int k = GetTextWidth(QStringLiteral("cvv"));
    if (DetailRightToLeft()) {
        Fld(34).Right = qint16(Fld(34).Right - (k + 11));
        Fld(33).Left = qint16(Fld(34).Right + 1);
    } else {
        Fld(34).Left = qint16(Fld(34).Left + k + 13);
        Fld(33).Right = qint16(Fld(34).Left - 1);
    }
    F(42, 100, 36, n + 7.49, 0, 0.49, ST(104), l);
    const int rh = DetailRowHeight();
    // Buttons 37 and 38 are 40 pixels wide and stand 10 pixels from the edge where the line ends,
    // mirrored for right to left.
    const int bl = DetailRightToLeft() ? 10 : w - 50;
    const int br = DetailRightToLeft() ? 50 : w - 10;
    AddFieldAt(50, 37, bl, Round(rh * (n + 5.8) + 2), br, Round(rh * (n + 6.7) + 2), ST(105), l);
    Fld(37).ValueType = 30;
    AddFieldAt(50, 38, bl, Round(rh * (n + 6.9) + 2), br, Round(rh * (n + 7.8) + 2), ST(106), l);
    Fld(38).ValueType = 31;

    // Group 1: vendor and description.
    F(9, 15, 43, n + 1.5, 0, 1, ST(32), l);
    // The caption's width sets the button's: left to right, a caption of 80 gives a button from 10
    // to 104.
    const int tw = GetTextWidth(ST(33));
    const int left45 = DetailRightToLeft() ? w - tw - 14 : 10;
    const int right45 = DetailRightToLeft() ? w - 10 : 10 + tw + 14;
    AddFieldAt(50, 45, left45, Round(rh * (n + 2.4) + 2), right45, Round(rh * (n + 3.4) + 2), ST(33), l);
    Fld(45).ValueType = 1;
    F(0, 100, 44, n + 2.6, 0.2, 0.8, QString(), l);
    // The button is as wide as its caption: the box starts beside it.
    if (DetailRightToLeft()) {
        // The min here and the max below let the box shrink but not grow, so a short caption
        // leaves it where F put it.
        Fld(44).Right = qint16(std::min<int>(Fld(44).Right, left45 - 4));
    } else {
        Fld(44).Left = qint16(std::max<int>(Fld(44).Left, right45 + 4));
    }
    F(10, 100, 47, n + 5, 0, 1, ST(10), l);
    // Second placing of 47, one row lower and without label text, so the box ends up under its
    // label before it is made taller.
    F(10, 102, 47, n + 6, 0, 1, QString(), l);
    GrowFieldBottom(47, 32);

    // Group 3.
    F(25, 100, 49, n + 1.5, 0, 1, ST(9), 0);
    // Group 4.
    F(26, 100, 51, n + 1.5, 0, 0.69, ST(19), 0);
    F(27, 100, 53, n + 2.5, 0.71, 0.29, ST(21), 0);
    F(28, 100, 55, n + 3.5, 0, 1, ST(20), 0);
    F(0, 19, 57, n + 5, 0, 0.6, ST(120), 0);
    F(0, 18, 59, n + 6, 0, 0.6, ST(121), 0);
    // Group 5.
    F(19, 7, 61, n + 1.5, 0, 1, ST(12), l);
    F(2, 100, 63, n + 2.5, 0, 0.6, ST(140), 0);
    F(20, 100, 65, n + 3.51, 0, 0.6, ST(13), 0);
    F(8, 100, 67, n + 2.5, 0, 1, ST(17), 0);
    F(1, 101, 69, n + 3.5, 0, 1, ST(142), 0);
    const double ra = GroupAreaRow(n);
    AddFieldBetweenRows(58, 71, ra, ra + 3, 0, 1, QString(), 0);
    // Group 6.
    double p = 0;
    double q = 0;
    double r = 0;
    DateFieldFractions(p, q, r);
    // The width of text 130 decides for the three captions of this group together, so long and
    // short forms are not mixed.
    const bool longLabels = (w - 8) * r >= GetTextWidth(ST(130));
    F(190, 150, 72, n + 1.5, 0, r, ST(longLabels ? 130 : 133), l);
    F(0, 18, 73, n + 1.5, r, p, QString(), l);
    F(0, 19, 74, n + 1.5, r + p, q, QString(), l);
    F(190, 150, 75, n + 2.5, 0, r, ST(longLabels ? 131 : 134), l);
    F(0, 18, 76, n + 2.5, r, p, QString(), l);
    F(0, 19, 77, n + 2.5, r + p, q, QString(), l);
    F(190, 100, 79, n + 3.51, 0, 1, ST(longLabels ? 132 : 135), 0);
    AddFieldBetweenRows(59, 80, ra, ra + 3, 0, 1, QString(), 0);
    // Group 7: the persons of the action.
    F(16, 101, 83, n + 1.5, 0.03, 0.49, ST(2), l);
    F(17, 101, 84, n + 1.5, 0.52, 0.28, ST(35), l);
    F(18, 101, 85, n + 1.5, 0.8, 0.2, QStringLiteral("%"), l);
    // Field 85, first placed as the percent column, is placed again as the area under the column
    // heads.
    AddFieldOnRows(200, 85, 4, n + 2.5, w - 4, n + 6.5, QString(), l);
    GrowFieldBottom(85, 4);
    Fld(85).ValueType = 2;
    F(15, 100, 87, n + 7, 0, 0.5, ST(0), 0);
    F(0, 1, 88, n + 7, 0.6, 0.4, QString(), l);
    // Group 8.
    F(22, 100, 90, n + 1.5, 0, 0.7, ST(16), 0);
    // Group 9.
    F(21, 150, 91, n + 1.5, 0, 1, ST(14), l);
    F(0, 8, 92, n + 2.5, 0, 1, QString(), l);
    // Group 10.
    F(34, 10, 96, n + 1.5, 0, 0.74, ST(36), l);
    F(35, 100, 98, n + 1.5, 0.75, 0.25, QStringLiteral("%"), l);
    F(36, 14, 100, n + 2.51, 0, 0.6, ST(38), l);
    Fld(100).ValueType = 199;
    F(0, 100, 101, n + 2.51, 0.59, 0.41, QString(), 0);
    F(37, 1, 103, n + 3.75, 0, 1, ST(37), l);
    F(35, 100, 105, n + 4.75, 0, 0.35, QStringLiteral("%"), l);
    F(170, 17, 107, n + 5.75, 0, 1, ST(60), l);
    F(38, 14, 109, n + 6.75, 0, 0.6, ST(39), l);
    Fld(109).ValueType = 199;
    F(0, 100, 110, n + 6.75, 0.59, 0.41, QString(), 0);
    // Group 11.
    F(171, 9, 112, n + 1.5, 0, 1, ST(24), l);
    F(0, 100, 113, n + 2.5, 0.5, 0.49, QString(), 0);
    F(170, 150, 114, n + 3.5, 0, 1, ST(60), l);
    F(0, 17, 115, n + 4.5, 0, 1, QString(), l);
    // Group 12.
    F(29, 101, 117, n + 1.5, 0, 1, ST(25), l);
    F(30, 101, 119, n + 2.51, 0, 1, ST(26), l);
    F(31, 101, 121, n + 3.5, 0, 1, ST(27), l);
    F(32, 101, 123, n + 4.51, 0, 1, ST(18), l);
    AddFieldAt(152, 124, 5, Round(rh * (n + 5.62) + 2), w - 8, Round(rh * (n + 6.62) + 2), ST(18), l);
    Fld(124).Code = 46;
    // Group 13: the personal fields.
    AddFieldOnRows(200, 125, 4, n + 1.5, w - 4, n + 7.5, QString(), l);
    GrowFieldBottom(125, 3);
    Fld(125).ValueType = 4;
}

}  // namespace

// Adds 42 pixels to two template widths and turns them into shares of the line; rest is cut at 0
// when the window is too narrow for both. At a line width of 400, templates of 38 and 58 give 0.2,
// 0.25 and 0.55. The canvas has to be wider than 8 pixels.
void DateFieldFractions(double& dayPart, double& yearPart, double& rest)
{
    const double u = DetailCanvasW() - 8;
    dayPart = (Fonts().TemplateWidths[2] + 42) / u;
    yearPart = (Fonts().TemplateWidths[3] + 42) / u;
    rest = std::max(0.0, 1 - dayPart - yearPart);
}

// Codes 5 and 6 of field 213 give field 215 another kind, and code 3 another caption than the
// remaining codes. Field 213 must hold its code before this runs.
void PlaceCategoryField215()
{
    const qint32 code = Fld(213).Code;
    if (code == 3) {
        F(105, 100, 215, 9, 0, 1, ST(13), L());
    } else if (code == 5 || code == 6) {
        F(105, 2, 215, 9, 0, 1, ST(12), L());
    } else {
        F(105, 100, 215, 9, 0, 1, ST(7), L());
    }
}

// Shortens the suffix by one character at a time until the whole fits into 100 pixels: Sum
// (Dollar), Sum (Dolla..), Sum (Doll..). The last try has the dots alone in the brackets; if that
// is too wide as well, the bare label is returned, whatever its width.
QString FitLabelWithSuffix(const QString& label, const QString& suffix)
{
    const bool rtl = DetailRightToLeft();
    for (int i = 1; i <= suffix.size() + 1; ++i) {
        // Right to left, characters are cut from the front, and the dots and brackets stand before
        // the label.
        QString s = rtl ? suffix.mid(i - 1) : suffix.left(suffix.size() - (i - 1));
        if (i > 1) {
            s = rtl ? QStringLiteral("..") + s : s + QStringLiteral("..");
        }
        const QString candidate = rtl ? QStringLiteral("(") + s + QStringLiteral(") ") + label
                                      : label + QStringLiteral(" (") + s + QStringLiteral(")");
        if (GetTextWidth(candidate) <= 100) {
            return candidate;
        }
    }
    return label;
}

bool IsBalanceShown()
{
    return Shell().CurrentScreenType == 6 || DetailState().DetailCursor == 1;
}

void LayoutPaymentsBalances()
{
    ShellState& shell = Shell();
    const qint32 savedScreen = shell.CurrentScreenType;
    const bool balance = savedScreen == 6 || DetailState().DetailCursor == 1;
    // The currency line named is the shown screen's, asked before the
    // layout stands in for the Payments screen.
    const qint32 lineCurrency = DetailServices().CurrencyLineCurrencyID();
    // The calls below now see the Payments screen even when Balances is open. The saved number is
    // put back at the end, so an early return in between would leave the wrong screen set.
    shell.CurrentScreenType = 9;
    const quint8 l = L();
    const ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
    // A balance has no currency of its own: on Payments it is the listed
    // account's, which the Accounts buffer need not hold.
    qint32 recordCurrency = b.Payment.CurrencyID;
    if (balance) {
        recordCurrency = savedScreen == 9 && ListPage().PaymentsCurrency != 0 ? ListPage().PaymentsCurrency
                                                                               : b.Account.CurrencyID;
    }
    const QString t = ST(balance ? 2 : 4);
    const int help = balance ? 88 : 84;
    F(80, 101, 180, 0, 0, 1, ST(0), l);
    F(82, 100, 182, 1, 0, 1, ST(1), 0);
    F(help, 100, 184, 2, 0, 1, FitLabelWithSuffix(t, GetCurrencyName(recordCurrency)), 0);
    double c = 0;
    double d = 0.01;
    // A record in another currency than the currency line gets a second amount row. Then c moves
    // the rows below down by one and d drops the hundredth taken off some of them: field 190 lies
    // at 4.49 with one amount and at 5.5 with two.
    if (recordCurrency != lineCurrency) {
        F(help, 100, 186, 3, 0, 1, FitLabelWithSuffix(t, GetCurrencyName(lineCurrency)), 0);
        Fld(186).Active = 0;
        c = 1;
        d = 0;
    }
    F(85, 101, 188, c + 3.49, 0, 1, ST(6), l);
    F(86, 100, 190, c + 4.5 - d, 0, 1, ST(5), l);
    F(86, 100, 192, c + 5.5 - d, 0, 1, ST(13), l);
    F(87, 55, 194, c + 6.49, 0, 0.8, ST(7), l);
    F(89, 55, 196, c + 7.5 - d, 0, 0.8, ST(8), l);
    if (c == 0) {
        // The layout runs again on later visits, so a second amount shown for an earlier record
        // has to be hidden here.
        HideField(186, false);
    }
    // Both boxes are narrowed to 10 pixels at the far end of their place, the right end, or the
    // left one for right to left.
    for (int i : {194, 196}) {
        DetailField& f = Fld(i);
        if (DetailRightToLeft()) {
            f.Right = qint16(f.Left + 10);
        } else {
            f.Left = qint16(f.Right - 10);
        }
    }
    shell.CurrentScreenType = savedScreen;
}

void SetPaymentLabelCodes()
{
    const bool payment = Shell().CurrentScreenType == 9 && DetailState().DetailCursor == 0;
    for (int i : {189, 190, 195, 196}) {
        Fld(i).Visible = payment ? kTrue16 : 0;
        // For a payment, 190 and 196 become active while 189 and 195 keep the flag they had. For a
        // balance the four are switched off together.
        if (i == 190 || i == 196 || !payment) {
            Fld(i).Active = payment ? kTrue16 : 0;
        }
    }
    // Has to follow the layout, which passes 80, 82 and 85 to F whether a payment or a balance is
    // shown.
    Fld(179).Code = payment ? 80 : 81;
    Fld(181).Code = payment ? 82 : 83;
    Fld(187).Code = payment ? 85 : 90;
}

void BuildDetailLayout()
{
    switch (Shell().CurrentScreenType) {
    case 1: LayoutAccounts(); break;
    case 2: LayoutVendors(); break;
    case 3: LayoutActions(); break;
    case 4: LayoutCategories(); break;
    case 5: LayoutFavorites(); break;
    case 6:
    case 9: LayoutPaymentsBalances(); break;
    case 7: LayoutFinanceValues(); break;
    case 8: LayoutPersons(); break;
    default: break;
    }
}

void EnsureDetailLayout()
{
    const qint32 screen = Shell().CurrentScreenType;
    // The number is used as an index into the built flags, so values outside 0 to 14 are turned
    // away first.
    if (screen < 0 || screen > 14) {
        return;
    }
    auto& built = MainWindow()->DetailLayoutBuilt;
    if (built[std::size_t(screen)] == 0) {
        BuildDetailLayout();
        // Screens 6, 7 and 9 depend on the sub-screen or the currencies, which can change between
        // visits, so they are not marked and are placed anew. For 10, BuildDetailLayout places
        // nothing.
        if (screen != 6 && screen != 7 && screen != 9 && screen != 10) {
            built[std::size_t(screen)] = 1;
        }
    }
    // The upper rows follow ActionEntryKind and the row count, so they are placed again even when
    // the rest is already built.
    if (screen == 3) {
        BuildActionTopLayout();
    }
}

void SetAmountLineVisible(bool visible)
{
    for (int i : {16, 17, 18}) {
        Fld(i).Visible = visible ? kTrue16 : 0;
    }
}

void BuildActionTopLayout()
{
    DetailEditorState& st = DetailState();
    const quint8 l = L();
    const double n = st.DetailRowCount;
    // Kind 1 has the pair 3 and 5 on full rows with area 15 below; kind 2 has two pairs, 12 with
    // 14 and 3 with 5, side by side. What the other kind uses must be hidden explicitly, as its
    // entries stay in the table. Other kinds change nothing.
    if (st.ActionEntryKind == 1) {
        F(6, 100, 7, 3, 0, 0.49, ST(5), 0);
        F(7, 100, 9, 3, 0.51, 0.49, ST(6), 0);
        F(4, 5, 3, 1, 0, 1, ST(3), l);
        F(5, 6, 5, 2, 0, 1, ST(4), l);
        for (int i = 11; i <= 14; ++i) {
            Fld(i).Visible = 0;
            Fld(i).Active = 0;
        }
        // Ends 1.75 rows above the group selector: with n = 9 the area runs from 4.25 to 7.25.
        Area(15, 4.25, n - 1.75, 3, 1);
        Fld(16).Code = 15;
        SetAmountLineVisible(false);
    } else if (st.ActionEntryKind == 2) {
        F(47, 150, 11, 1, 0, 1, ST(90), l);
        F(0, 5, 12, 2, 0, 0.59, QString(), l);
        F(5, 6, 14, 2, 0.61, 0.39, ST(4), l);
        F(48, 150, 2, 3, 0, 1, ST(91), l);
        F(0, 5, 3, 4, 0, 0.59, QString(), l);
        F(5, 6, 5, 4, 0.61, 0.39, ST(4), l);
        F(6, 100, 7, 5, 0, 0.49, ST(5), 0);
        F(7, 100, 9, 5, 0.51, 0.49, ST(6), 0);
        for (int i : {15, 10}) {
            Fld(i).Visible = 0;
            Fld(i).Active = 0;
        }
        Fld(16).Code = 49;
        SetAmountLineVisible(true);
    }
}

// Sets the selector's code and text together with the shown group, so that they agree. Nothing is
// repainted, which leaves the drawing to the caller.
void ResetActionGroup()
{
    Fld(20).Code = 1;
    Fld(20).Text = GetResourceText(201, 1);
    ShowActionFieldGroup(1, false);
}

bool PersonsTableEmpty()
{
    db::Handle h = 0;
    // A table that cannot be opened counts as empty, so the group shows the notice in place of its
    // fields.
    if (!OpenTableByNumber(TableNumber::Persons, h, OpenModeRead)) {
        return true;
    }
    // Being at the end right after moving to the first record means there are no rows.
    db::MoveFirst(h);
    const bool empty = db::IsEOF(h);
    db::CloseDatabase(h);
    return empty;
}

void ShowActionPaymentFields()
{
    auto visible = [](int i, bool on) { Fld(i).Visible = on ? kTrue16 : 0; };
    visible(60, true);
    visible(61, true);
    // Codes 0 and 1 show the single time in 67, higher codes the start and end times in 63 and 65.
    // The first branch does not touch 62 to 65 and expects them hidden, as ShowActionFieldGroup
    // leaves them.
    if (Fld(61).Code < 2) {
        visible(66, true);
        visible(67, true);
        // Compared as text, so an empty field 7 also counts as several.
        const bool several = Fld(7).Text != QStringLiteral("1");
        visible(68, several);
        visible(69, several);
        visible(71, true);
    } else {
        SetFieldRangeVisible(62, 65, true);
        SetFieldRangeVisible(66, 69, false);
        visible(71, true);
    }
}

void ShowActionFieldGroup(int group, bool repaint)
{
    // Clears the groups first; the cases below mostly switch fields on and rely on this.
    SetFieldRangeVisible(22, 125, false);
    if (repaint) {
        DrawDetailPageTitle();
    }
    auto show = [](int first, int last) { SetFieldRangeVisible(first, last, true); };
    // The notices are noted here and shown after the painting, which would otherwise draw the
    // fields over them.
    bool noPersons = false;
    bool noFieldList = false;
    switch (group) {
    case 1: show(42, 47); break;
    case 2:
        show(22, 38);
        // Makes the whole group active again, because an earlier pass may have switched field 34
        // off further down.
        for (int i = 22; i <= 38; ++i) {
            Fld(i).Active = kTrue16;
        }
        // Code 990 hides both buttons. On sub-screen 5, button 37 is hidden whatever the code, and
        // 999 hides 38 too.
        if (Fld(23).Code == 990) {
            SetFieldRangeVisible(37, 38, false);
        }
        if (Shell().CurrentScreenSubType == 5) {
            Fld(37).Visible = 0;
            if (Fld(23).Code == 999) {
                Fld(38).Visible = 0;
            }
        }
        if (Fld(33).Code > 1) {
            Fld(34).Visible = 0;
            Fld(34).Active = 0;
        }
        break;
    case 3: show(48, 49); break;
    case 4: show(50, 59); break;
    case 5: ShowActionPaymentFields(); break;
    case 6: show(72, 80); break;
    case 7:
        if (PersonsTableEmpty()) {
            noPersons = true;
        } else {
            show(82, 88);
        }
        break;
    case 8: show(89, 90); break;
    case 9:
        show(91, 92);
        if (Fld(92).Code > 0) {
            show(93, 94);
        }
        break;
    case 10:
        show(95, 96);
        // A choice field at code 0 keeps the fields that detail it hidden; 103 below works the
        // same way.
        if (Fld(96).Code > 0) {
            show(97, 101);
        }
        show(102, 103);
        if (Fld(103).Code > 0) {
            show(104, 110);
        }
        break;
    case 11:
        show(111, 112);
        // Code 2 shows field 113 as well as 114 and 115, code 3 shows 113 alone, and codes 0 and 1
        // show 114 and 115 alone.
        if (Fld(112).Code > 1) {
            show(113, 113);
        }
        if (Fld(112).Code != 3) {
            show(114, 115);
        }
        break;
    case 12: show(116, 124); break;
    case 13:
        // Without a configured list of personal fields there is nothing to show, and a notice
        // takes the area's place when painting.
        if (!Settings().ActionsFields.isEmpty()) {
            show(125, 125);
        } else {
            noFieldList = true;
        }
        break;
    default: break;
    }
    if (repaint) {
        // Painted once the flags are final, over page 0's whole field range. Without repaint the
        // flags change but the canvas keeps its old picture.
        PaintDetailFields(0, Page(0).FirstField, Page(0).LastField);
        if (DetailState().ActionEntryKind == 1) {
            DrawActionSign();
        }
        if (noPersons) {
            ShowNoPersonsNotice();
        }
        if (noFieldList) {
            ShowPersonalFieldsNotice();
        }
    }
}
