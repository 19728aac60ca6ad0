// Grouping characters of number texts as the safe converters read them
// (numbers.h; the definition is beside theirs in numbers.cpp).
#pragma once

#include <QString>

// Whether every grouping character of the text, as SafeCDbl (fromDot:
// SafeCDblFromDot) reads it, stands between groups of three digits:
// "1,5" where the decimal character is "." groups nothing, and is a
// decimal comma read as 15 rather than a number written in thousands.
bool GroupedInThousands(const QString& text, bool fromDot);
