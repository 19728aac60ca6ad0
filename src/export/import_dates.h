// Dates of import files read by the user's date pattern (setting
// ImportDatePattern): "dd", "mm" and "yyyy" or "yy" with any characters
// around them, describing the date text character by character, positions
// counted from 1 in UTF-16 units. A one-digit day or month is padded while
// reading, so that the later parts move into their pattern positions.
#pragma once

#include <QString>
#include <QtGlobal>

// What is wrong with a pattern.
enum DatePatternError : quint8 {
    DatePatternUsable = 0,
    DatePatternNoDay = 1,
    DatePatternNoMonth = 2,
    DatePatternNoYear = 3,
    // The pattern holds TextFieldSeparator (an empty separator counts as held).
    DatePatternHoldsSeparator = 4,
};

// No date or number of a file is longer than this, blanks around it aside:
// a longer text is refused as none before it is read, so a cell of a
// million characters costs no more than a short one.
inline constexpr qsizetype kLongestDateOrNumberText = 100;
bool TooLongForDateOrNumber(const QString& text);

// How a date field takes the dates the exports write for none: a date
// never set (day 0, 30 Dec 1899) and the empty date.
enum class UnsetDate : bool {
    // The field needs a day: they are refused as any day on or before the
    // empty date is (Staging.DateTooEarly).
    Refused,
    // The field may have none (an account's "valid until", an action's end
    // date): they read back as they were written.
    Kept,
};

// An imported date: a site document's dates by the general conversion
// (SafeCDate); a text file's in the order its date survey chose
// (ExportState().ImportDateOrder); otherwise by the pattern with nothing
// rolled over, falling back to the general conversion. False, EmptyDate
// and DatePatternMismatch set when a text given reads as no date; an empty
// text is EmptyDate. A day on or before the empty date refuses the record
// (but for the unset dates of a field that may have none). While the
// survey runs (DateSurveyActive) the text is only added to DateSurvey.
bool ImportFieldDate(const QString& text, UnsetDate unset, double& date);
// ImportFieldDate of a field that needs a day, EmptyDate for none.
double ImportDate(const QString& text);

// The date order of the pattern's parts (kDayFirst...), 0 when it lacks one.
int PatternDateOrder(const QString& pattern);
// The date order of a country's short dates (its number in language section
// 49: kDayFirst...); 0 for no country or one whose dates are not known.
int CountryDateOrder(qint32 country);
// The text read in the order, or by the import date pattern when the
// pattern has that order (it may read forms the order does not, "yyyymmdd"
// inside other text), nothing rolled over.
bool ReadImportDateInOrder(const QString& text, int order, double& date);

// The date of the text read by the pattern; EmptyDate when the pattern is not
// usable (error set) or a part is missing. Years of one or two digits follow
// DateSerial's window, days and months beyond their range roll over.
double ParseDateByPattern(const QString& text, quint8& error, const QString& pattern);

// From the start position (from 1), at most maxCount characters: a blank
// while nothing is collected counts as "0", digits are taken, anything else
// ends the scan.
QString TakeDigits(const QString& text, qsizetype start, qsizetype maxCount);

// 0 for an empty pattern; else the error code of reading today's date, written
// as FormatShortDate writes it, with the pattern.
quint8 CheckDatePattern(const QString& pattern);
