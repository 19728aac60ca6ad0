/*
 * Computes what savings and funds grow to, and fills in result texts. Both growth calculations go
 * month by month, using the twelfth root of the yearly growth as the factor. FundValueProjection
 * gets its rates from SeekFundYield, which depends on the yields table being open and keeping a
 * fund's records together.
 */
#include "analysis/savings_calculator.h"

#include "datastore/settings_state.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "lookups/lookups_state.h"
#include "datastore/table_records.h"
#include "platform/tablestore/tablestore.h"

#include <QDate>

#include <cmath>

namespace db = AFCoreDatabase;

double SavingsMonthlyFactor(double yearlyRatePercent)
{
    // The logarithm needs a positive argument, which such a rate would not give.
    if (yearlyRatePercent <= -100) {
        return 0;
    }
    return std::exp(std::log(yearlyRatePercent / 100 + 1) / 12);
}

double SavingsFutureValue(qint32& depositMonths)
{
    const SettingsState& s = Settings();
    const qint64 months = qint64(s.SavingsYears) * 12;
    if (depositMonths < 0) {
        depositMonths = qint32(months);
    }
    const double f = SavingsMonthlyFactor(s.SavingsYearlyRate);
    double v = s.SavingsStartAmount;
    for (qint64 i = 1; i <= months; ++i) {
        // Deposits go in before the month's growth and so earn it: from 0 with a deposit of 100
        // and a factor of 1.01, one month gives 101.
        if (i <= depositMonths) {
            v += s.SavingsMonthlyDeposit;
        }
        v *= f;
    }
    return v;
}

bool CheckSavingsRateLimit(double rate)
{
    const qint32 years = Settings().SavingsYears;
    return rate > 1000 || (rate > 90 && years > 500) || (rate > 200 && years > 300) || (rate > 500 && years > 100);
}

double SavingsEndDate()
{
    const QDate today = Today();
    return DateSerial(qint64(today.year()) + Settings().SavingsYears, today.month(), today.day());
}

namespace {

// Reads the fund's records from its first until one of the year: its yield.
// lastYear follows every record read; false when none of the year is found.
bool SeekFundYield(qint32 fundId, int year, int& lastYear, float& yield)
{
    const db::Handle h = Lookups().ProvidentFundsHandle;
    if (h == 0 || !db::FindFirst(h, 0, fundId)) {
        return false;
    }
    FundYieldRecord record;
    do {
        if (!ReadRecordInto(h, record) || record.FundID != fundId) {
            return false;
        }
        lastYear = YearOf(record.YieldDate);
        if (lastYear == year) {
            yield = record.Yield;
            return true;
        }
    } while (db::MoveNext(h));
    return false;
}

}  // namespace

double FundValueProjection(qint32 fundId, bool& error)
{
    const SettingsState& s = Settings();
    error = false;
    const double end = DateSerial(kProjectionEndYear, 12, 31);
    double d = s.SavingsStartDate;
    double value = s.SavingsAmounts[0];
    float y = 0;
    int lastYear = YearOf(EmptyDate);
    while (d < end) {
        int year = 0;
        int month = 0;
        int day = 0;
        DateParts(d, year, month, day);
        // The yield is looked up only when the year changes; y carries it through the other
        // months.
        if (lastYear != year && !SeekFundYield(fundId, year, lastYear, y)) {
            error = true;
            return 0;
        }
        // The yield is a fraction here, not a percentage: 0.12 gives a monthly factor of about
        // 1.0095. A yield of -1 or less wipes out the value.
        const double f = y > -1 ? std::exp(std::log(1 + double(y)) / 12) : 0;
        d = DateSerial(year, month + 1, day);
        value = f * (s.SavingsAmounts[1] + value);
    }
    return value;
}

QString FillTextPlaceholders(const QString& text, const TextPlaceholders& values)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        bool replaced = false;
        for (const auto& [key, value] : values) {
            // An empty key would match everywhere without moving i forward, and the loop would not
            // end.
            if (!key.isEmpty() && QStringView(text).mid(i).startsWith(key)) {
                out += value;
                i += key.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out += text[i];
            ++i;
        }
    }
    return out;
}
