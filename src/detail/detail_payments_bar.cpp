/*
 * Draws an action's payments in two ways. The bar reads the stored payment rows of the action in
 * the record buffer and colours one segment for each numbered payment, while the timeline works
 * only from the dates and codes in the window's fields. The timeline first settles its period,
 * widens it to whole months, has the axis drawn, and then lays its marks over it. Both draw on the
 * shared detail canvas, whose pen and brush keep their last setting, so colours are set before the
 * shapes that need them.
 */
#include "detail/detail_payments_bar.h"

#include "detail/detail_mapping.h"
#include "detail/detail_paint.h"
#include "detail/detail_state.h"

#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/clock.h"
#include "foundation/color_values.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "foundation/widgets/canvas.h"
#include "lookups/lookups_state.h"
#include "money/account_tables.h"
#include "platform/tablestore/tablestore.h"

#include <algorithm>
#include <cmath>

namespace db = AFCoreDatabase;

namespace {

constexpr qint32 kRed = RGB(255, 0, 0);
constexpr qint32 kGreen = RGB(0, 255, 0);
constexpr qint32 kBlue = RGB(0, 0, 255);
constexpr qint32 kYellow = RGB(255, 255, 0);
constexpr qint32 kBlack = RGB(0, 0, 0);
constexpr qint32 kWhite = RGB(255, 255, 255);

// Instalments counted from the first payment date.
constexpr quint8 kInstalments = 1;
// Beyond this many payments the bar's segments and ticks would be too thin.
constexpr int kMaxPaymentsDrawn = 100;

int Nearest(double x)
{
    return int(RoundHalfEven(x));
}

// Pen and brush get the same colour, so a shape has no visible outline. A caller that wants a
// frame sets the pen again afterwards.
void SetSolid(OVCanvas& c, qint32 colour)
{
    c.SetBrushStyle(0);
    c.SetBrushColor(colour);
    c.SetPenColor(colour);
}

// Where a card's charge of day d lands: the balance day of its month when
// that day has not passed yet, else the balance day of the next month.
double CardPaymentDay(double d, int balanceDay)
{
    int y = 0, m = 0, day = 0;
    DateParts(d, y, m, day);
    // With balance day 15, a charge on 10 or 15 March lands on 15 March and one on 20 March lands
    // on 15 April. In December the month passed is 13, which runs into January.
    return balanceDay >= day ? DateSerial(y, m, balanceDay) : DateSerial(y, m + 1, balanceDay);
}

double FirstOfMonth(double d, int monthsLater)
{
    int y = 0, m = 0, day = 0;
    DateParts(d, y, m, day);
    return DateSerial(y, m + monthsLater, 1);
}

void UpTriangle(OVCanvas& c, int x, int bottom)
{
    c.DrawTriangle(x, bottom - 5, x + 3, bottom, x - 3, bottom);
}

void DownTriangle(OVCanvas& c, int x, int lineY)
{
    c.DrawTriangle(x, lineY + 5, x + 3, lineY, x - 3, lineY);
}

}  // namespace

void DrawPaymentsBar(int index, int top)
{
    // A reference into the shared state, so the reset holds even when the action has no ID and the
    // function returns without touching field 123.
    qint16& fixedCount = DetailState().PaymentsFixedCount;
    fixedCount = 0;
    const ActionRecord& action = Lookups().ScreenRecordBuffer.Action;
    if (action.ActionID == 0) {
        return;
    }
    const DetailField& f = Fld(index);
    OVCanvas& c = DetailCanvas();
    const int height = f.Bottom - f.Top;
    const bool instalments = action.SpecialID == kInstalments;
    const int n = action.NumPayments;
    // A count of 0 has no segments to divide the bar into.
    const bool segmented = instalments && n > 0;
    // The 2 pixels taken off leave room for the frame on both sides.
    const double segment = segmented ? double(f.Right - f.Left - 2) / n : 0;
    if (instalments) {
        SetSolid(c, kRed);
        c.SetPenColor(kBlack);
        c.DrawRectangle(f.Left, top, f.Right - f.Left, height);
    }
    int count = 0;
    const db::Handle h = OpenPaymentsDatabase(action.AccountID, OpenModeRead);
    if (h != 0) {
        if (db::FindFirst(h, pfActionID, action.ActionID)) {
            do {
                // The scan runs on to the end of the table, so the action's rows need not stand
                // together. In a do-while loop, continue goes to the MoveNext test, so a skipped
                // row still moves the walk on.
                if (IsRecordMarkedDeleted(h) || qint32(FieldNumber(h, pfActionID)) != action.ActionID) {
                    continue;
                }
                const auto info = quint8(FieldNumber(h, pfPaymentInfo));
                if (IsFreeStatus(info)) {
                    continue;
                }
                qint32 colour = kBlue;
                if ((info & InfoFixed) != 0) {
                    colour = kGreen;
                    ++fixedCount;
                }
                // Counts the row even when its payment number is outside 1 to n and gets no
                // segment.
                ++count;
                const int m = int(FieldNumber(h, pfPaymentNum));
                if (segmented && m >= 1 && m <= n) {
                    SetSolid(c, colour);
                    // One payment's right edge and the next one's left edge come from the same
                    // sum, so rounding leaves no gap. With a field 102 wide and 4 payments a
                    // segment is 25, and payment 2 runs from Left + 26 to Left + 51.
                    const int x1 = Nearest((m - 1) * segment + f.Left + 1);
                    const int x2 = Nearest(m * segment + f.Left + 1);
                    c.DrawRectangle(x1, top + 1, x2 - x1, height - 2);
                }
            } while (db::MoveNext(h));
        }
        db::CloseDatabase(h);
    }
    if (segmented && n < kMaxPaymentsDrawn) {
        c.SetPenColor(kBlack);
        for (int i = 1; i <= n; ++i) {
            c.DrawVerticalLine(Nearest(i * segment + f.Left + 1), top, top + height);
        }
        // The planned number replaces the rows found. Without segments, or from 100 payments on,
        // the number of rows stays.
        count = n;
    }
    Fld(123).Text = QString::number(fixedCount) + QLatin1Char('/') + QString::number(count);
    RefreshDetailField(123);
}

void DrawActionTimeline(int left, int top, int right, int bottom, bool showPayments,
                        bool showStatistics)
{
    OVCanvas& c = DetailCanvas();
    const double actionDate = SafeCDate(Fld(1).Text);
    const double endDate = SafeCDate(Fld(65).Text);
    const double firstPayment = SafeCDate(Fld(67).Text);
    double lastPayment = SafeCDate(Fld(69).Text);
    if (lastPayment == EmptyDate) {
        lastPayment = firstPayment;
    }
    const int numPayments = SafeClng(Fld(7).Text);
    const int special = Fld(61).Code;
    const qint32 account = Fld(3).Code;
    const double today = TodaySerial();

    const int lineY = top + LayoutMetrics().RowMetrics[1] - 1;
    quint8 accountType = 0;
    const int balanceDay = FindAccountBalanceDay(account, accountType);
    // Without an account the look-up answers "card" with no balance day;
    // only a real balance day moves a payment.
    const bool card = accountType == 1 && balanceDay >= 1;
    c.SetBrushColor(kWhite);
    c.SetBrushStyle(0);

    double start = 0;
    double end = 0;
    if (special == kInstalments) {
        const double first = firstPayment == EmptyDate ? today : firstPayment;
        start = actionDate != EmptyDate && actionDate < first ? actionDate : first;
        // A single payment ends on its own date, whatever field 69 holds.
        end = numPayments == 1 ? firstPayment : lastPayment;
    } else {
        start = actionDate == EmptyDate ? today : actionDate;
        end = endDate != EmptyDate && endDate > start ? endDate : start;
    }
    // An end before the start would turn the axis round, so the period shrinks to the start alone.
    if (end < start) {
        end = start;
    }
    // The occurrences stop at the action's own end, not at the widened axis.
    const double lastOccurrence = end;
    start = FirstOfMonth(start, 0);
    // The axis ends on the first of the month after the last date. A card needs one month more,
    // because its last payment can fall on the next month's balance day: an end of 20 May gives 1
    // June, or 1 July for a card.
    end = FirstOfMonth(end, card ? 2 : 1);

    double statStart = 0;
    double statEnd = 0;
    if (showStatistics) {
        statStart = DateSerial(Fld(74).Code, Fld(73).Code, 1);
        // The first of the following month less one day is the month's last day, whatever its
        // length. Month 12 becomes month 13 and gives 31 December.
        statEnd = DateSerial(Fld(77).Code, Fld(76).Code + 1, 1) - 1;
        start = std::min(start, statStart);
        end = std::max(end, statEnd);
    }

    // Drawn first so that the marks lie over the ticks. It gets the same start, end and edges as
    // the scale below, which keeps marks and ticks in line.
    DrawTimeAxis(start, end, left, top, right, bottom);
    const double days = std::floor(end - start);
    if (days <= 0) {
        return;
    }
    const double scale = (right - left) / days;
    auto xOf = [&](double d) { return Nearest((d - start) * scale + left); };
    auto paymentDay = [&](double d) { return card ? CardPaymentDay(d, balanceDay) : d; };

    if (actionDate != EmptyDate) {
        double d = actionDate;
        for (;;) {
            SetSolid(c, kGreen);
            UpTriangle(c, xOf(d), bottom);
            const double p = paymentDay(d);
            if (special == kInstalments || special < 1 || special > 8) {
                break;
            }
            if (showPayments) {
                SetSolid(c, kYellow);
                DownTriangle(c, xOf(p), lineY);
            }
            if (special == 255) {
                d += 7;
            } else if (special == 254) {
                d += 14;
            } else {
                d = AddMonthsToDate(d, special - 1);
            }
            if (d > lastOccurrence) {
                break;
            }
        }
    }

    if (showPayments && special == kInstalments && firstPayment != EmptyDate &&
        numPayments < kMaxPaymentsDrawn) {
        // Only the first payment is moved to the card's balance day; the later ones follow from it
        // month by month.
        double p = paymentDay(firstPayment);
        SetSolid(c, kYellow);
        for (int i = 0; i < numPayments; ++i) {
            DownTriangle(c, xOf(p), lineY);
            p = AddMonthsToDate(p, 1);
        }
    }

    if (showStatistics) {
        const int x1 = xOf(statStart);
        const int x2 = xOf(statEnd);
        // A period narrower than one pixel draws nothing.
        if (x1 < x2) {
            SetSolid(c, kYellow);
            c.DrawRectangle(x1, lineY, x2 - x1, 5);
        }
    }
}

void DrawTimeAxis(double start, double end, int left, int top, int right, int bottom)
{
    OVCanvas& c = DetailCanvas();
    c.SetPenColor(kBlack);
    c.DrawText(left, top, FormatMonthYear(start), true);
    const int lineY = LayoutMetrics().RowMetrics[1] + top - 1;
    c.DrawHorizontalLine(Nearest((bottom + lineY) / 2.0), left, right);
    const double days = RoundHalfEven(end - start);
    if (days <= 0) {
        return;
    }
    const double scale = (right - left) / days;
    // At 0.004 pixels a day a whole year is about 1.5 pixels, so ticks would run together. Leaving
    // here also keeps a very long period from going through the month loop.
    if (scale <= 0.004) {
        return;
    }
    int y = 0, m = 0, day = 0;
    DateParts(start, y, m, day);
    for (int k = 0;; ++k) {
        // Each date is counted from the starting month, not from the tick before, so the day of
        // the month carries no drift along the axis.
        const double date = DateSerial(y, m + k, day);
        if (date > end) {
            break;
        }
        const int x = Nearest(scale * (date - start) + left);
        // January takes the full height to mark the year. Other months are 2 pixels shorter at
        // each end and need more than 0.1 pixels a day, about 3 a month.
        if (MonthOf(date) == 1) {
            c.DrawVerticalLine(x, lineY, bottom);
        } else if (scale > 0.1) {
            c.DrawVerticalLine(x, lineY + 2, bottom - 2);
        }
    }
    // Above this scale a week is more than 5 pixels wide.
    if (scale > 0.75) {
        // Day value 1 (31 December 1899) was a Sunday.
        const auto whole = qint64(std::floor(start));
        // A Sunday leaves remainder 1 when divided by 7. The added 7 is needed because a C++
        // remainder can be negative: for day 5, (1 - 5) % 7 is -4, which becomes 3, and 5 + 3 = 8
        // is a Sunday.
        const qint64 firstSunday = whole + ((1 - whole % 7) % 7 + 7) % 7;
        for (qint64 d = firstSunday; d <= end; d += 7) {
            const int x = Nearest(scale * double(d - whole) + left);
            c.DrawVerticalLine(x, lineY + 6, bottom - 6);
        }
    }
}
