// Yields as the lists, the dashboard and the printouts show them.
#pragma once

#include <QString>

// The yield factor as a percentage with two decimals at most: 1.0535 gives
// "5.35%" (hundredths of a percent rounded, halves to even; the user's
// decimal separator, no grouping).
QString FormatYieldPercent(float factor);
