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
    };
    Kind kind = Kind::Empty;
    double number = 0;
    QString text;
};

}  // namespace platform
