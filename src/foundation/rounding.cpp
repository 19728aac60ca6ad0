#include "foundation/rounding.h"

#include <cmath>

double RoundHalfEven(double x)
{
    if (!std::isfinite(x)) {
        return x;
    }
    // Both subtractions are exact, so a half is recognised exactly and the
    // result does not depend on the floating-point rounding mode.
    const double whole = std::trunc(x);
    const double fraction = x - whole;
    const double away = x < 0 ? whole - 1 : whole + 1;
    const double magnitude = std::fabs(fraction);
    double result = whole;
    if (magnitude > 0.5) {
        result = away;
    } else if (magnitude == 0.5 && std::fmod(whole, 2.0) != 0) {
        result = away;
    }
    return result + 0.0;  // never a negative zero
}

double RoundHalfEvenTo(double x, int decimals)
{
    const double scale = std::pow(10.0, decimals < 0 ? 0 : decimals);
    return RoundHalfEven(x * scale) / scale;
}
