/*
 * Finds out in which order a file writes day, month and year. A text is split into digit groups,
 * which are then read as a date in a given order and refused if no such day exists. FileDateOrder
 * is fed the file's dates one after another and strikes out an order at its first misfit, so its
 * answers hold only for what has been added so far.
 */
#include "export/file_date_order.h"

#include "foundation/dates.h"

namespace {

constexpr int kFirstYear = 100;
constexpr int kLastYear = 9999;

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('\'') ||
           c == QLatin1Char(' ');
}

// The digit groups of the date part: three groups, or one of eight digits.
// What follows the third group may only be a time.
bool DigitGroups(QStringView text, std::array<QStringView, 3>& groups, int& count)
{
    text = text.trimmed();
    count = 0;
    qsizetype i = 0;
    // Collects runs of digits and skips separators between them, several in a row too, so "1 / 5 /
    // 98" gives three groups. The test for three groups comes first and keeps count from going
    // past the array.
    while (i < text.size()) {
        if (count == 3) {
            const QChar c = text[i];
            const QStringView rest = text.mid(i);
            // "1/5/98 10:30" or "1998-01-05T10:30".
            return (c == QLatin1Char(' ') || c == QLatin1Char('T')) && rest.contains(QLatin1Char(':'));
        }
        if (IsDigit(text[i])) {
            const qsizetype start = i;
            while (i < text.size() && IsDigit(text[i])) {
                ++i;
            }
            groups[size_t(count++)] = text.sliced(start, i - start);
            continue;
        }
        // A separator ahead of the first digits is refused, so "-5/1/98" is no date.
        if (!IsSeparator(text[i]) || count == 0) {
            return false;
        }
        ++i;
    }
    return count == 3 || (count == 1 && groups[0].size() == 8);
}

bool MakeDate(QStringView yearText, QStringView monthText, QStringView dayText, double& date)
{
    // A year of one or two digits reads as DateSerial reads it; three
    // digits are years since 1900, as banks' downloads write them ("099" is
    // 1999, "101" 2001); four digits as written.
    if (yearText.size() > 4 || monthText.size() > 2 || dayText.size() > 2 || yearText.isEmpty() ||
        monthText.isEmpty() || dayText.isEmpty()) {
        return false;
    }
    int year = yearText.toInt();
    const int month = monthText.toInt();
    const int day = dayText.toInt();
    if (yearText.size() <= 2) {
        // Splits the centuries at 30: "29" is 2029 and "30" is 1930.
        year = year <= 29 ? 2000 + year : 1900 + year;
    } else if (yearText.size() == 3) {
        year += 1900;
    }
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1) {
        return false;
    }
    // A day past the month's end would roll into the next month.
    date = DateSerial(year, month, day);
    int y = 0, m = 0, d = 0;
    DateParts(date, y, m, d);
    // 30 February 2015 would come back as 2 March, so the parts differ and the date is refused.
    // Date has been written by then and counts only after true.
    return y == year && m == month && d == day;
}

}  // namespace

bool ReadDateInOrder(const QString& text, int order, double& date)
{
    std::array<QStringView, 3> g;
    int count = 0;
    if (!DigitGroups(text, g, count)) {
        return false;
    }
    // Eight digits are cut by position: "01052016" is 1 May day first and 5 January month first,
    // while year first finds month 20 and fails.
    if (count == 1) {
        const QStringView d = g[0];
        switch (order) {
        case kDayFirst: return MakeDate(d.sliced(4, 4), d.sliced(2, 2), d.sliced(0, 2), date);
        case kMonthFirst: return MakeDate(d.sliced(4, 4), d.sliced(0, 2), d.sliced(2, 2), date);
        case kYearFirst: return MakeDate(d.sliced(0, 4), d.sliced(4, 2), d.sliced(6, 2), date);
        default: return false;
        }
    }
    switch (order) {
    case kDayFirst: return MakeDate(g[2], g[1], g[0], date);
    case kMonthFirst: return MakeDate(g[2], g[0], g[1], date);
    // Asks for a year of three digits or more, or else "01/05/12" would also pass as 12 May 2001.
    case kYearFirst: return g[0].size() >= 3 && MakeDate(g[0], g[1], g[2], date);
    default: return false;
    }
}

bool ReadsInSomeOrder(const QString& text, const double* wanted)
{
    for (const int order : {kDayFirst, kMonthFirst, kYearFirst}) {
        double read = 0;
        // With no wanted date any order that reads will do; otherwise the date read, which has no
        // time of day, must equal it exactly.
        if (ReadDateInOrder(text, order, read) && (wanted == nullptr || read == *wanted)) {
            return true;
        }
    }
    return false;
}

bool IsDateLikeText(const QString& text)
{
    for (const QChar c : text) {
        if (IsDigit(c)) {
            return true;
        }
    }
    return false;
}

void FileDateOrder::Add(const QString& text, qint32 line, int patternOrder, bool patternReads)
{
    // A text without a digit, such as a dash or a word, says nothing about the order and must not
    // strike one out.
    if (!IsDateLikeText(text)) {
        return;
    }
    ++count_;
    for (int order = kDayFirst; order <= kYearFirst; ++order) {
        double date = 0;
        const size_t i = Index(order);
        // An order already struck out keeps its first misfit. One that the caller's own pattern
        // could read is spared even if the general reading fails.
        if (misfitLine_[i] != 0 || ReadDateInOrder(text, order, date) || (patternReads && patternOrder == order)) {
            continue;
        }
        // Zero marks an order that still fits, so a line number of zero or less is stored as 1.
        misfitLine_[i] = line > 0 ? line : 1;
        misfitText_[i] = text;
    }
}

bool FileDateOrder::Reads(int order) const
{
    return order >= kDayFirst && order <= kYearFirst && misfitLine_[Index(order)] == 0;
}

// The preferred order wins if it still fits, then month, day and year first are tried; 0 means
// that none fits.
int FileDateOrder::Choose(int preferred) const
{
    if (Reads(preferred)) {
        return preferred;
    }
    for (const int order : {kMonthFirst, kDayFirst, kYearFirst}) {
        if (Reads(order)) {
            return order;
        }
    }
    return 0;
}

bool FileDateOrder::Ambiguous() const
{
    // "1/5/98" alone fits day and month first; "13/5/98" then rules out month first. Before any
    // date is added, all orders fit and this is true.
    return int(Reads(kDayFirst)) + int(Reads(kMonthFirst)) + int(Reads(kYearFirst)) > 1;
}
