// Numbers as texts: the safe converters (never fail: an unusable text gives
// 0), the display formatters, the input filters of number fields and the bit
// operations of the "don't show again" masks.
//
// Everything follows Foundation().DecimalSeparator and SystemNeedsComma, never
// the process locale. Parsing reads the decimal character "," when
// SystemNeedsComma is set, else DecimalSeparator; the other of "." and "," is
// the grouping character, accepted in the whole part after its first digit.
// Accepted: blanks around, a leading sign, digits with grouping, decimals, an
// exponent ("E" or "e", optional sign, digits). Nothing else.
#pragma once

#include <QString>

#include <cstdint>

double SafeCDbl(const QString& text);
float SafeCSng(const QString& text);
// For texts written with "." whatever the user's choice (files, site replies).
double SafeCDblFromDot(const QString& text);
float SafeCSngFromDot(const QString& text);
// For texts written with "." or "," as the decimal character and no grouping
// (linked-amount texts), read where they stand.
double SafeCDblDotOrComma(QStringView text);
float SafeCSngDotOrComma(QStringView text);
// Whole numbers: a fraction rounds to the nearest, a half to even; a value
// outside the type gives 0.
std::int16_t SafeCInt(const QString& text);
std::int32_t CLngOrZero(QStringView text);
// As CLngOrZero, with a silent error report when the text does not convert.
std::int32_t SafeClng(const QString& text);
std::uint8_t SafeCByte(const QString& text);

// The general text form of a number: no grouping, DecimalSeparator, up to 15
// significant digits, exponent form ("1E+15", "1.5E-05") below 1E-04 and from
// 1E+15 on.
QString GeneralNumberText(double x);

// Exactly two decimals, after rounding to cents (half to even).
QString FormatAmount(double x);
// Thousands grouped; two decimals below 1000, none from 1000 on.
QString FormatGroupedAmount(double x);
// Thousands grouped; two decimals unless the number is whole.
QString FormatGroupedNumber(double x);
// The nearest whole number (half to even) in general form.
QString RoundToString(double x);

// True when every character is "0" (and for the empty text).
bool IsAllZeros(const QString& text);

// Input filters: whether the text is acceptable, and the text without its
// first offending character (equal to the text when acceptable).
bool ValidateDigitsText(const QString& text, QString& cleaned);
bool ValidateNumberText(const QString& text, QString& cleaned);

// Bit n (1 is the lowest, 1..30) of a mask. A negative mask reads all clear;
// a bit number outside 1..30 reads clear and is never set.
bool IsBitClear(int n, std::int32_t value);
void SetBit(int n, std::int32_t& value, bool on);
