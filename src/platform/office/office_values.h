// A value read from a spreadsheet cell or a database field, before the
// engine turns it into the program's text.
#pragma once

#include <QString>

namespace platform {

struct OfficeValue {
    enum class Kind {
        Empty,
        Text,
        Number,
        Boolean,  // number 1 or 0
        Date,     // number: days since 30 December 1899, time as the fraction
        Error,    // a cell holding an error value
        NotText,  // a database value whose bytes are no UTF-8 text
    };
    Kind kind = Kind::Empty;
    double number = 0;
    QString text;
};

// The date a number in a date column stands for, as days since 30 December
// 1899: a Julian day number (2,000,000 to that of 31 December 2999), Unix seconds (1e8 to
// 1e11) or milliseconds (1e11 to 1e14), else the days themselves (1 to
// 2,958,465, 31 December 9999). False for any other number.
inline bool DateSerialOfNumber(double number, double& serial)
{
    constexpr double kJulianOfSerialZero = 2415018.5;
    constexpr double kUnixEpochSerial = 25569;
    constexpr double kSecondsPerDay = 86400;
    constexpr double kLastSerial = 2958465;
    // Julian days only for the years a date field is typed in (to 2999): a
    // larger number is a day serial, which 2958466 passes.
    constexpr double kLastTypedSerial = 401768;  // 31 Dec 2999
    if (number >= 2000000 && number <= kJulianOfSerialZero + kLastTypedSerial) {
        serial = number - kJulianOfSerialZero;
    } else if (number >= 1e8 && number < 1e11) {
        serial = number / kSecondsPerDay + kUnixEpochSerial;
    } else if (number >= 1e11 && number < 1e14) {
        serial = number / (kSecondsPerDay * 1000) + kUnixEpochSerial;
    } else if (number >= 1 && number <= kLastSerial) {
        serial = number;
    } else {
        return false;
    }
    return serial >= 1 && serial <= kLastSerial;
}

}  // namespace platform
