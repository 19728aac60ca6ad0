#include "export/import_dates.h"

#include "export/export_state.h"
#include "export/file_date_order.h"
#include "export/transfer_targets.h"

#include "datastore/settings_state.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/foundation_state.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>

namespace {

// The 1-based position of the first occurrence, 0 when absent.
qsizetype Position(const QString& pattern, QLatin1StringView part)
{
    return pattern.indexOf(part) + 1;
}

// Takes up to maxCount digits at the position and pads a lone digit with a
// "0" put before it in the text, so that what follows moves one place on.
QString TakePart(QString& text, qsizetype position, qsizetype maxCount)
{
    const QString digits = TakeDigits(text, position, maxCount);
    if (digits.size() == 1) {
        text.insert(position - 1, QLatin1Char('0'));
    }
    return digits;
}

}  // namespace

QString TakeDigits(const QString& text, qsizetype start, qsizetype maxCount)
{
    QString digits;
    if (start < 1) {
        return digits;
    }
    for (qsizetype i = start - 1; i < text.size() && digits.size() < maxCount; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char(' ') && digits.isEmpty()) {
            digits += QLatin1Char('0');
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits += c;
        } else {
            break;
        }
    }
    return digits;
}

namespace {

// The pattern's day, month and year texts of the text; false when the
// pattern is not usable (error set) or a part is missing.
bool PatternParts(const QString& text, quint8& error, const QString& pattern, QString& year, QString& month,
                  QString& day, QString* padded = nullptr)
{
    const qsizetype posD = Position(pattern, QLatin1StringView("dd"));
    const qsizetype posM = Position(pattern, QLatin1StringView("mm"));
    const qsizetype posY4 = Position(pattern, QLatin1StringView("yyyy"));
    const qsizetype posY2 = Position(pattern, QLatin1StringView("yy"));
    const QString& separator = Settings().TextFieldSeparator;
    if (posD == 0) {
        error = DatePatternNoDay;
    } else if (posM == 0) {
        error = DatePatternNoMonth;
    } else if (posY4 == 0 && posY2 == 0) {
        error = DatePatternNoYear;
    } else if (separator.isEmpty() || pattern.contains(separator)) {
        error = DatePatternHoldsSeparator;
    } else {
        error = DatePatternUsable;
    }
    if (error != DatePatternUsable) {
        return false;
    }
    QString work = text;
    if (posD < posM) {
        day = TakePart(work, posD, 2);
    }
    month = TakePart(work, posM, 2);
    if (posD >= posM) {
        day = TakePart(work, posD, 2);
    }
    year = posY4 > 0 ? TakeDigits(work, posY4, 4) : TakeDigits(work, posY2, 2);
    if (padded != nullptr) {
        *padded = work;
    }
    return !day.isEmpty() && !month.isEmpty() && !year.isEmpty();
}

// Whether the digits of the part at the position (from 1) run on past its
// length where the pattern has no further part: "10000" read by "yyyy" is
// not the year 1000.
bool RunsOn(const QString& padded, const QString& pattern, qsizetype position, qsizetype length)
{
    const qsizetype next = position - 1 + length;
    if (position < 1 || next >= padded.size() || !padded[next].isDigit()) {
        return false;
    }
    return next >= pattern.size() || !QStringLiteral("dmy").contains(pattern[next]);
}

// The date of the text read by the pattern with nothing rolled over: a day
// or month outside the calendar, or a part with more digits than the
// pattern gives it, is no date.
bool ReadByPatternStrictly(const QString& text, const QString& pattern, double& date)
{
    quint8 error = 0;
    QString year, month, day, padded;
    if (pattern.isEmpty() || !PatternParts(text, error, pattern, year, month, day, &padded)) {
        return false;
    }
    const qsizetype posY4 = Position(pattern, QLatin1StringView("yyyy"));
    if (RunsOn(padded, pattern, Position(pattern, QLatin1StringView("dd")), 2) ||
        RunsOn(padded, pattern, Position(pattern, QLatin1StringView("mm")), 2) ||
        RunsOn(padded, pattern, posY4 > 0 ? posY4 : Position(pattern, QLatin1StringView("yy")), posY4 > 0 ? 4 : 2)) {
        return false;
    }
    const QString joined = year + QLatin1Char('-') + month + QLatin1Char('-') + day;
    return ReadDateInOrder(year.size() == 4 ? joined : day + QLatin1Char('/') + month + QLatin1Char('/') + year,
                           year.size() == 4 ? kYearFirst : kDayFirst, date);
}

// A date read, unless it lies on or before the empty date: no export
// writes such a day back, so it is refused (and said), never stored. A
// field that may have no date takes the dates the exports write for none
// (a date never set, day 0, and the empty date) back as they were.
double KeptDate(double date, UnsetDate unset)
{
    const double day = std::floor(date);
    if (day > EmptyDate) {
        return date;
    }
    if (unset == UnsetDate::Kept && (day == 0 || day == EmptyDate)) {
        return day;
    }
    ExportState().Staging.DateTooEarly = true;
    ExportState().Staging.FieldError = true;
    return EmptyDate;
}

bool HasLetter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

}  // namespace

double ParseDateByPattern(const QString& text, quint8& error, const QString& pattern)
{
    QString year, month, day;
    if (!PatternParts(text, error, pattern, year, month, day)) {
        return EmptyDate;
    }
    return DateSerial(year.toInt(), month.toInt(), day.toInt());
}

int PatternDateOrder(const QString& pattern)
{
    const qsizetype d = pattern.indexOf(QLatin1StringView("dd"));
    const qsizetype m = pattern.indexOf(QLatin1StringView("mm"));
    const qsizetype y = pattern.indexOf(QLatin1StringView("yy"));
    if (d < 0 || m < 0 || y < 0) {
        return 0;
    }
    if (y < m && y < d) {
        return kYearFirst;
    }
    return d < m ? kDayFirst : kMonthFirst;
}

int CountryDateOrder(qint32 country)
{
    // The countries of the language table's country list (section 49) by
    // their two-letter codes; the short date form of each comes from the
    // locale data of its most spoken language.
    static constexpr std::pair<qint32, const char*> kCodes[] = {
        {1, "US"},  {2, "CA"},  {3, "KR"},  {4, "IL"},  {5, "IE"},  {6, "LU"},  {8, "FI"},  {9, "HK"},
        {10, "TW"}, {11, "NL"}, {12, "FR"}, {13, "ES"}, {14, "IT"}, {15, "CH"}, {16, "AT"}, {17, "GB"},
        {18, "DK"}, {19, "SE"}, {20, "NO"}, {21, "DE"}, {22, "MX"}, {23, "BR"}, {24, "MY"}, {25, "AU"},
        {26, "ID"}, {27, "PH"}, {28, "NZ"}, {29, "SG"}, {30, "TH"}, {31, "JP"}, {32, "IN"}, {33, "EG"},
        {34, "SA"}, {35, "JO"}, {36, "CN"}, {38, "TR"}, {39, "RU"}, {40, "PL"}, {43, "BE"}, {44, "AR"},
        {45, "CL"}, {46, "PE"}, {47, "PK"}, {48, "CZ"}, {49, "GR"}, {50, "PT"}, {51, "ZA"}, {52, "AE"},
        {53, "LB"}, {58, "MA"}, {60, "VE"}, {63, "TN"}, {71, "UA"}, {72, "BY"}, {75, "KZ"}, {79, "DZ"},
        {80, "UZ"}, {81, "KW"}, {82, "QA"}, {83, "CO"}, {86, "EC"}, {93, "BH"}, {94, "UY"}, {101, "BO"},
        {102, "PY"}, {103, "OM"}, {105, "IR"}, {107, "CR"}, {108, "GT"}, {111, "SY"}, {112, "PA"},
    };
    const auto* found = std::find_if(std::begin(kCodes), std::end(kCodes),
                                     [country](const auto& entry) { return entry.first == country; });
    if (found == std::end(kCodes)) {
        return 0;
    }
    const QLocale::Territory territory = QLocale::codeToTerritory(QString::fromLatin1(found->second));
    const QString form = QLocale(QLocale::AnyLanguage, territory).dateFormat(QLocale::ShortFormat);
    for (const QChar c : form) {
        if (c == QLatin1Char('d')) {
            return kDayFirst;
        }
        if (c == QLatin1Char('M')) {
            return kMonthFirst;
        }
        if (c == QLatin1Char('y')) {
            return kYearFirst;
        }
    }
    return 0;
}

bool ReadImportDateInOrder(const QString& text, int order, double& date)
{
    const QString& pattern = Settings().ImportDatePattern;
    return ReadDateInOrder(text, order, date) ||
           (PatternDateOrder(pattern) == order && ReadByPatternStrictly(text, pattern, date));
}

bool TooLongForDateOrNumber(const QString& text)
{
    return text.size() > kLongestDateOrNumberText && QStringView(text).trimmed().size() > kLongestDateOrNumberText;
}

namespace {

// The date of a field's text; none when a text is given that reads as no
// date (see ImportDate).
std::optional<double> FieldDate(const QString& text, UnsetDate unset)
{
    ExportStateRecord& s = ExportState();
    if (s.ExportFormatType == ImportExportFileType::SiteDocument) {
        const double date = SafeCDate(text);
        if (date == EmptyDate && !text.trimmed().isEmpty()) {
            return std::nullopt;
        }
        return date;
    }

    // A spreadsheet's or database's date is its day, never its text.
    if (double day = EmptyDate; OfficeValueDay(day)) {
        if (day < 1) {
            s.DatePatternMismatch = true;
            return std::nullopt;
        }
        return KeptDate(day, unset);
    }
    if (TooLongForDateOrNumber(text)) {
        // The survey leaves it to the read that stores, which refuses it.
        if (s.DateSurveyActive) {
            return NoBalanceDate;
        }
        s.DatePatternMismatch = true;
        return std::nullopt;
    }
    if (s.DateSurveyActive) {
        const QString& pattern = Settings().ImportDatePattern;
        double read = EmptyDate;
        s.DateSurvey.Add(text, s.LinesReadCount, PatternDateOrder(pattern),
                         ReadByPatternStrictly(text, pattern, read));
        // The survey stores nothing: any real date keeps the record whole.
        return NoBalanceDate;
    }
    // An empty field is a date not given, not one misread.
    if (text.trimmed().isEmpty()) {
        return EmptyDate;
    }
    double date = EmptyDate;
    if (s.ImportDateOrder != 0) {
        // The file's own order, found by the survey of all its dates.
        if (!ReadImportDateInOrder(text, s.ImportDateOrder, date)) {
            s.DatePatternMismatch = true;
            return std::nullopt;
        }
        return KeptDate(date, unset);
    }
    // A date that leads with its four-digit year (XML's and the program's
    // own exports) reads one way only, whatever the pattern says.
    static const QRegularExpression yearFirst(QStringLiteral("^\\s*\\d{4}[-./]\\d{1,2}[-./]\\d{1,2}(?!\\d)"));
    if (yearFirst.match(text).hasMatch() && ReadDateInOrder(text, kYearFirst, date)) {
        return KeptDate(date, unset);
    }
    // Parts outside the calendar are no date: a month 20 never becomes
    // August of the next year.
    if (!ReadByPatternStrictly(text, Settings().ImportDatePattern, date)) {
        date = SafeCDate(text);
        bool read = date != EmptyDate;
        // The general conversion rolls an impossible day on and cuts a long
        // year short: a date of numbers alone is taken only as an order
        // reads it strictly, the pattern's or the user's first.
        if (const double day = std::floor(date); !HasLetter(text) && !(read && ReadsInSomeOrder(text, &day))) {
            read = false;
            for (const int order : {PatternDateOrder(Settings().ImportDatePattern), Foundation().DateOrder}) {
                read = read || ReadDateInOrder(text, order, date);
            }
        }
        if (!read) {
            s.DatePatternMismatch = true;
            return std::nullopt;
        }
    }
    return KeptDate(date, unset);
}

}  // namespace

bool ImportFieldDate(const QString& text, UnsetDate unset, double& date)
{
    const std::optional<double> read = FieldDate(text, unset);
    date = read.value_or(EmptyDate);
    return read.has_value();
}

double ImportDate(const QString& text)
{
    return FieldDate(text, UnsetDate::Refused).value_or(EmptyDate);
}

quint8 CheckDatePattern(const QString& pattern)
{
    if (pattern.isEmpty()) {
        return DatePatternUsable;
    }
    quint8 error = 0;
    ParseDateByPattern(FormatShortDate(TodaySerial()), error, pattern);
    return error;
}
