// Date values and date texts. A date value is a double: days since
// 1899-12-30, the fraction being the time of day. Texts follow
// Foundation().DateOrder and DateSeparator, never the process locale.
#pragma once

#include <QString>

#include <cstdint>

// No date set. Safe conversions give it for unusable texts and accept no date
// before it.
inline constexpr double EmptyDate = 17899;  // 1949-01-01
// 1950-01-01: no balance yet, or no start date: the start of every balance
// sum, the "from" of a request row that asks from no particular date, and the
// first value of the dates that follow them. Not EmptyDate.
inline constexpr double NoBalanceDate = 18264;

// The date of year, month and day, rolling over as the program always has:
// month 13 is January of the next year, month 0 December of the year before,
// day 31 of a 30-day month the 1st of the next month, day 0 the last day of
// the month before. A year from 0 to 29 means 2000 to 2029, from 30 to 99
// 1930 to 1999.
double DateSerial(std::int64_t year, std::int64_t month, std::int64_t day);

// The calendar parts of a date value (its whole days; for values below 0 the
// day is the whole part towards zero, as the fraction is the time of day).
void DateParts(double date, int& year, int& month, int& day);
int YearOf(double date);
int MonthOf(double date);
int DayOf(double date);

// The program's own reading of a date text (in place of the system's locale
// date parsing): day, month and year as numbers in DateOrder (year first
// whatever the order when the first number has three or four digits),
// separated by "/", "-" or DateSeparator, optionally followed by a blank and a
// time "h:mm" or "h:mm:ss". One- and two-digit years as in DateSerial. The
// date must exist and lie in the years 100 to 9999. Plain numbers, month names
// and two-part dates are not dates.
bool ConvertDateText(const QString& text, double& date);

QString FormatDate(double date);
QString FormatShortDate(double date);
// Joins the three texts in DateOrder; with cutYear set, a four-character year
// text is first cut to its last two characters, in the caller's text too.
QString FormatDateParts(QString& yearText, const QString& monthText, const QString& dayText,
                        bool cutYear);
QString FormatMonthYear(double date);
QString FormatMonthYearParts(int month, int year);
QString FormatDayMonth(double date);
QString FormatDayMonthParts(int day, int month);
// Year, month and day of the text (read with SafeCDate) separated by blanks,
// without leading zeros, whatever DateOrder: "2013 12 11".
QString FormatDateWithSpaces(const QString& dateText);

// The date of three number texts (read with SafeCInt), rolling over as
// DateSerial does.
double MakeDateFromText(const QString& yearText, const QString& monthText, const QString& dayText);
// The date of the text, or EmptyDate when it is empty, unusable or earlier.
// A text with "." between its parts is read again with "/" in their place.
double SafeCDate(const QString& text);
bool IsValidDate(const QString& text);

// Input filter of date fields: whether the text is acceptable, and the text
// without its first offending character (see the rules in dates.cpp).
bool ValidateDateText(const QString& text, QString& cleaned);
