/*
 * Scales a factor's excess over 1 to hundredths of a percent, rounds, then divides back.
 */
#include "analysis/yield_texts.h"

#include "foundation/numbers.h"
#include "foundation/rounding.h"

QString FormatYieldPercent(float factor)
{
    return GeneralNumberText(RoundHalfEven((double(factor) - 1) * 10000) / 100) + QLatin1Char('%');
}
