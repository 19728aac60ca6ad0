/*
 * Converts between date values, calendar parts and texts. ConvertDateText checks the parts of a
 * text and hands them to DateSerial; the formatting functions that start from a value take its
 * parts from DateParts. Both ways rest on one pair of day-count functions that are each other's
 * inverse. Order and separator are fetched from the foundation state at each call, so a changed
 * setting holds from the next call on. ValidateDateText stands apart: it filters a text character
 * by character while it is typed and builds no date.
 */
#include "foundation/dates.h"

#include "foundation/foundation_state.h"
#include "foundation/numbers.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (month 1..12).
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d)
{
    // The year is counted from March, so that the leap day falls at its end and does not shift the
    // months before it. January and February belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // Integer division cuts towards zero; the shift by 399 makes it round down, so year -1 falls
    // in era -1 and yoe stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // The division gives the days before a month counted from March: April is 1, and (153 + 2) / 5
    // = 31, the length of March.
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil: it finds the 400-year era, then the March-based year and day in
// it, and last turns these back into a year that starts in January.
void CivilFromDays(std::int64_t z, std::int64_t& y, std::int64_t& m, std::int64_t& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The corrections keep a leap day from counting as the start of a new year: doe 1460 gives
    // (1460 - 1) / 365 = 3, not 4.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

// Serial 0 is 1899-12-30.
const std::int64_t kSerialEpoch = DaysFromCivil(1899, 12, 30);

// Rounds down where the language rounds towards zero: month index -1 divided by 12 gives -1, so
// month 0 becomes December of the year before.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

std::int64_t ExpandTwoDigitYear(std::int64_t year)
{
    if (year >= 0 && year <= 29) {
        return year + 2000;
    }
    if (year >= 30 && year <= 99) {
        return year + 1900;
    }
    return year;
}

int DaysInMonth(std::int64_t year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

QString Separator()
{
    return Foundation().DateSeparator;
}

QString TwoDigits(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

QString LastTwoWhenLonger(const QString& text)
{
    return text.size() > 2 ? text.right(2) : text;
}

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The length limit also keeps the later toInt calls from failing or overflowing.
bool IsDigitRun(const QString& text, qsizetype minLength, qsizetype maxLength)
{
    if (text.size() < minLength || text.size() > maxLength) {
        return false;
    }
    for (QChar c : text) {
        if (!IsAsciiDigit(c)) {
            return false;
        }
    }
    return true;
}

// "h:mm" or "h:mm:ss" as a fraction of a day.
bool ConvertTimeText(const QString& text, double& fraction)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3 || !IsDigitRun(parts[0], 1, 2) ||
        !IsDigitRun(parts[1], 2, 2) || (parts.size() == 3 && !IsDigitRun(parts[2], 2, 2))) {
        return false;
    }
    const int hours = parts[0].toInt();
    const int minutes = parts[1].toInt();
    const int seconds = parts.size() == 3 ? parts[2].toInt() : 0;
    if (hours > 23 || minutes > 59 || seconds > 59) {
        return false;
    }
    fraction = (hours * 3600 + minutes * 60 + seconds) / 86400.0;
    return true;
}

// The second reading helps where DateSeparator is not a dot: with "/" set, "31.12.2013" fails at
// first and is then read as "31/12/2013". After a failure date may still hold a value that was too
// early, so only the result tells whether to use it.
bool ConvertDateOrRetryWithSlashes(const QString& text, double& date)
{
    if (ConvertDateText(text, date) && date >= EmptyDate) {
        return true;
    }
    QString slashes = text;
    slashes.replace(QLatin1Char('.'), QLatin1Char('/'));
    return ConvertDateText(slashes, date) && date >= EmptyDate;
}

bool IsDateTextSeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(':') || c == QLatin1Char('/') ||
           c == QLatin1Char('\\') || c == QLatin1Char('-');
}

}  // namespace

// The result is the first of the month plus day - 1, so an excess day simply runs on: 2013, 14, 31
// is 2014-02-01 plus 30 days, 2014-03-03.
double DateSerial(std::int64_t year, std::int64_t month, std::int64_t day)
{
    // Far beyond any real date; keeps the arithmetic below from overflowing.
    constexpr std::int64_t kLimit = 100'000'000'000;
    const auto clamp = [](std::int64_t v) { return v < -kLimit ? -kLimit : v > kLimit ? kLimit : v; };
    const std::int64_t monthIndex = clamp(month) - 1;
    // A short year is expanded before the months carry over, so year 29 with month 13 gives
    // January 2030, not 1930.
    const std::int64_t y = ExpandTwoDigitYear(clamp(year)) + FloorDiv(monthIndex, 12);
    const std::int64_t m = monthIndex - FloorDiv(monthIndex, 12) * 12 + 1;
    return double(DaysFromCivil(y, m, 1) - kSerialEpoch + (clamp(day) - 1));
}

void DateParts(double date, int& year, int& month, int& day)
{
    // Beyond any year a date text can show; keeps the arithmetic in range.
    constexpr double kLimit = 1e12;
    // NaN and infinity count as day 0, 1899-12-30, since converting them to an integer is
    // undefined. -1.25 is cut to -1, 1899-12-29.
    const double whole = std::isfinite(date) ? std::trunc(std::fmax(-kLimit, std::fmin(kLimit, date))) : 0;
    std::int64_t y = 0;
    std::int64_t m = 0;
    std::int64_t d = 0;
    CivilFromDays(std::int64_t(whole) + kSerialEpoch, y, m, d);
    year = int(y);
    month = int(m);
    day = int(d);
}

int YearOf(double date)
{
    int y = 0, m = 0, d = 0;
    DateParts(date, y, m, d);
    return y;
}

int MonthOf(double date)
{
    int y = 0, m = 0, d = 0;
    DateParts(date, y, m, d);
    return m;
}

int DayOf(double date)
{
    int y = 0, m = 0, d = 0;
    DateParts(date, y, m, d);
    return d;
}

bool ConvertDateText(const QString& text, double& date)
{
    const QString trimmed = text.trimmed();
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    const QString datePart = blank < 0 ? trimmed : trimmed.left(blank);
    double fraction = 0;
    if (blank >= 0 && !ConvertTimeText(trimmed.mid(blank + 1).trimmed(), fraction)) {
        return false;
    }

    QString normal = datePart;
    normal.replace(QLatin1Char('-'), QLatin1Char('/'));
    // Only a separator of one character is mapped; the test also keeps at(0) from reading an empty
    // text.
    if (Foundation().DateSeparator.size() == 1) {
        normal.replace(Foundation().DateSeparator.at(0), QLatin1Char('/'));
    }
    const QStringList parts = normal.split(QLatin1Char('/'));
    if (parts.size() != 3) {
        return false;
    }
    for (const QString& part : parts) {
        if (!IsDigitRun(part, 1, 4)) {
            return false;
        }
    }
    const int order = Foundation().DateOrder;
    int yearAt = 0, monthAt = 1, dayAt = 2;
    if (parts[0].size() <= 2 && order == 1) {
        dayAt = 0, monthAt = 1, yearAt = 2;
    } else if (parts[0].size() <= 2 && order == 2) {
        monthAt = 0, dayAt = 1, yearAt = 2;
    }
    if (parts[monthAt].size() > 2 || parts[dayAt].size() > 2) {
        return false;
    }
    std::int64_t year = parts[yearAt].toLongLong();
    // The length decides, not the value: "13" becomes 2013, while "0013" stays 13 and is refused
    // below.
    if (parts[yearAt].size() <= 2) {
        year = ExpandTwoDigitYear(year);
    }
    const int month = parts[monthAt].toInt();
    const int day = parts[dayAt].toInt();
    // The month is tested before DaysInMonth uses it as an index. Within these limits DateSerial
    // neither rolls over nor expands the year.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
        return false;
    }
    date = DateSerial(year, month, day) + fraction;
    return true;
}

QString FormatDate(double date)
{
    int y = 0, m = 0, d = 0;
    DateParts(date, y, m, d);
    const QString s = Separator();
    switch (Foundation().DateOrder) {
    case 1:
        return TwoDigits(d) + s + TwoDigits(m) + s + QString::number(y);
    case 2:
        return TwoDigits(m) + s + TwoDigits(d) + s + QString::number(y);
    default:
        return QString::number(y) + s + TwoDigits(m) + s + TwoDigits(d);
    }
}

QString FormatShortDate(double date)
{
    // Lists and exports ask for one day row after row.
    thread_local struct {
        // NaN equals nothing, itself included, so the first call cannot match the empty cache.
        double date = std::numeric_limits<double>::quiet_NaN();
        int order = -1;
        QString separator;
        QString text;
    } last;
    const int order = Foundation().DateOrder;
    const QString s = Separator();
    // Order and separator belong to the key, as a changed setting must not bring back a text in
    // the old form.
    if (date == last.date && order == last.order && s == last.separator) {
        return last.text;
    }
    int y = 0, m = 0, d = 0;
    DateParts(date, y, m, d);
    const QString yy = LastTwoWhenLonger(QString::number(y));
    QString text;
    switch (order) {
    case 1:
        text = TwoDigits(d) + s + TwoDigits(m) + s + yy;
        break;
    case 2:
        text = TwoDigits(m) + s + TwoDigits(d) + s + yy;
        break;
    default:
        text = yy + s + TwoDigits(m) + s + TwoDigits(d);
        break;
    }
    last = {date, order, s, text};
    return text;
}

QString FormatDateParts(QString& yearText, const QString& monthText, const QString& dayText, bool cutYear)
{
    if (cutYear && yearText.size() == 4) {
        yearText = yearText.right(2);
    }
    const QString s = Separator();
    switch (Foundation().DateOrder) {
    case 1:
        return dayText + s + monthText + s + yearText;
    case 2:
        return monthText + s + dayText + s + yearText;
    default:
        return yearText + s + monthText + s + dayText;
    }
}

QString FormatMonthYear(double date)
{
    int y = 0, m = 0, d = 0;
    DateParts(date, y, m, d);
    return FormatMonthYearParts(m, y);
}

QString FormatMonthYearParts(int month, int year)
{
    const QString m = QString::number(month);
    const QString yy = LastTwoWhenLonger(QString::number(year));
    const int order = Foundation().DateOrder;
    // The month has no leading zero: with "/" set, May 2013 is "5/13" in orders 1 and 2, and
    // "13/5" otherwise.
    return order == 1 || order == 2 ? m + Separator() + yy : yy + Separator() + m;
}

QString FormatDayMonth(double date)
{
    int y = 0, m = 0, d = 0;
    DateParts(date, y, m, d);
    return FormatDayMonthParts(d, m);
}

QString FormatDayMonthParts(int day, int month)
{
    const QString d = LastTwoWhenLonger(QString::number(day));
    const QString m = QString::number(month);
    const int order = Foundation().DateOrder;
    return order == 2 || order == 3 ? m + Separator() + d : d + Separator() + m;
}

QString FormatDateWithSpaces(const QString& dateText)
{
    int y = 0, m = 0, d = 0;
    // An unusable text is read as EmptyDate, so it gives "1949 1 1" rather than an empty text.
    DateParts(SafeCDate(dateText), y, m, d);
    return QString::number(y) + QLatin1Char(' ') + QString::number(m) + QLatin1Char(' ') + QString::number(d);
}

double MakeDateFromText(const QString& yearText, const QString& monthText, const QString& dayText)
{
    return DateSerial(SafeCInt(yearText), SafeCInt(monthText), SafeCInt(dayText));
}

// A result of EmptyDate does not tell a text of that very day from an unusable one; IsValidDate
// does.
double SafeCDate(const QString& text)
{
    if (text.isEmpty()) {
        return EmptyDate;
    }
    double date = 0;
    return ConvertDateOrRetryWithSlashes(text, date) ? date : EmptyDate;
}

bool IsValidDate(const QString& text)
{
    if (text.isEmpty()) {
        return false;
    }
    double date = 0;
    return ConvertDateOrRetryWithSlashes(text, date);
}

// Read from the first character: a separator ends a field (at most two; none
// first, doubled or last, where the user is still typing and the text stays);
// field 1 takes two digits up to the order's limit (any number in year-first
// order), field 2 two digits up to its limit and not 0, field 3 four digits
// below 3000.
bool ValidateDateText(const QString& text, QString& cleaned)
{
    // Stays whole unless a character is removed below, so on false a comparison with the input
    // shows whether anything was cut.
    cleaned = text;
    if (text.isEmpty()) {
        return false;
    }
    const int order = Foundation().DateOrder;
    const int field1Limit = order == 1 ? 31 : order == 2 ? 12 : 2999;
    const int field2Limit = order == 1 ? 12 : 31;

    int separators = 0;
    int field = 1;
    qsizetype lastSeparator = 0;  // 1-based position; 0 before any
    const qsizetype length = text.size();
    auto valueOf = [&](qsizetype from, qsizetype to) {  // 1-based, inclusive
        return text.mid(from - 1, to - from + 1).toInt();
    };
    auto offending = [&](qsizetype p) {
        cleaned = text;
        cleaned.remove(p - 1, 1);
        return false;
    };

    for (qsizetype p = 1; p <= length; ++p) {
        const QChar c = text[p - 1];
        if (IsDateTextSeparator(c)) {
            if (separators == 2) {
                return offending(p);
            }
            if (p == 1 || lastSeparator == p - 1 || p == length) {
                return false;
            }
            // A zero in the second field is noticed only when more text follows its separator:
            // "31/00/2" becomes "31/0/2", while "31/0/2" is refused and left as it is.
            if (separators == 1 && valueOf(lastSeparator + 1, p - 1) == 0) {
                if (p - 1 - lastSeparator > 1) {
                    cleaned.remove(p - 2, 1);
                }
                return false;
            }
            ++separators;
            ++field;
            lastSeparator = p;
            continue;
        }
        if (!IsAsciiDigit(c)) {
            return offending(p);
        }
        if (field == 1) {
            if (p == 2 && valueOf(1, 2) > field1Limit) {
                return offending(p);
            }
            if (p >= 3 && (order != 3 || valueOf(p - 1, p) > 2999)) {
                return offending(p);
            }
        } else if (field == 2) {
            if (p - lastSeparator > 2 || valueOf(lastSeparator + 1, p) > field2Limit) {
                return offending(p);
            }
        } else if (p - lastSeparator > 4 || valueOf(lastSeparator + 1, p) >= 3000) {
            // "31/12/3000" loses its last digit, as 3000 is the first value refused.
            return offending(p);
        }
    }
    // Passing the filter does not prove a date: "31" passes, and so does "31/2/2013" in day-first
    // order. IsValidDate decides that.
    return true;
}
