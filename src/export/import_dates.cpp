#include "export/import_dates.h"

#include "export/export_state.h"
#include "export/transfer_targets.h"

#include "datastore/settings_state.h"
#include "foundation/clock.h"
#include "foundation/dates.h"

namespace {

constexpr int kLastImportYear = 9999;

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

double ParseDateByPattern(const QString& text, quint8& error, const QString& pattern)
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
        return EmptyDate;
    }
    QString work = text;
    QString day;
    if (posD < posM) {
        day = TakePart(work, posD, 2);
    }
    const QString month = TakePart(work, posM, 2);
    if (posD >= posM) {
        day = TakePart(work, posD, 2);
    }
    const QString year = posY4 > 0 ? TakeDigits(work, posY4, 4) : TakeDigits(work, posY2, 2);
    if (day.isEmpty() || month.isEmpty() || year.isEmpty()) {
        return EmptyDate;
    }
    return DateSerial(year.toInt(), month.toInt(), day.toInt());
}

double ImportDate(const QString& text)
{
    ExportStateRecord& s = ExportState();
    if (s.ExportFormatType == ImportExportFileType::SiteDocument) {
        return SafeCDate(text);
    }
    // A spreadsheet's or database's date is its day, never its text.
    if (double day = EmptyDate; OfficeValueDay(day)) {
        s.DatePatternMismatch = s.DatePatternMismatch || day == EmptyDate;
        return day;
    }
    const QString& pattern = Settings().ImportDatePattern;
    double date = EmptyDate;
    if (!pattern.isEmpty()) {
        quint8 error = 0;
        date = ParseDateByPattern(text, error, pattern);
        // Parts rolled over past the calendar are no date.
        if (YearOf(date) > kLastImportYear) {
            date = EmptyDate;
        }
    }
    if (date == EmptyDate) {
        date = SafeCDate(text);
        if (date == EmptyDate) {
            s.DatePatternMismatch = true;
        }
    }
    return date;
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
