/*
 * Fits the payment fields to the number of payments: below two, field 9 and the last date are
 * hidden, otherwise the last date is worked out and shown. The final check can hide fields 66 to
 * 69 again, so it has to come last.
 */
#include "detail/detail_payment_count.h"

#include "detail/detail_fields.h"
#include "detail/detail_state.h"

#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "language/language_tables.h"

#include <algorithm>

namespace {

constexpr qint32 kPaymentGroup = 5;
constexpr qint32 kMonthlyInstalments = 1;

}  // namespace

QString LastPaymentDateText()
{
    const double first = SafeCDate(Fld(67).Text);
    // A count of 0 or 1 adds no months. Four payments from November give month 11 + 3 = 14,
    // February of the next year.
    const std::int64_t more = std::max<std::int64_t>(std::int64_t(SafeClng(Fld(7).Text)) - 1, 0);
    const std::int64_t month = std::min<std::int64_t>(MonthOf(first) + more, 32767);
    return FormatDate(DateSerial(YearOf(first), month, DayOf(first)));
}

void ApplyNumberOfPayments(bool repaint)
{
    const bool paymentGroup = Fld(20).Code == kPaymentGroup;
    const bool repaint69 = repaint && paymentGroup;
    const double row = DetailState().ActionGroupRow + 2.5;
    if (SafeClng(Fld(7).Text) < 2) {
        HideField(9, repaint);
        HideField(69, repaint69);
        AddDetailField(8, 100, 67, row, 0, 1, GetScreenText(141), 0);
    } else {
        ShowField(9, repaint);
        AddDetailField(8, 100, 67, row, 0, 1, GetScreenText(17), 0);
        Fld(69).Text = LastPaymentDateText();
        ShowField(69, repaint69);
    }
    if (!(paymentGroup && Fld(61).Code == kMonthlyInstalments)) {
        SetFieldRangeVisible(66, 69, false);
    }
}
