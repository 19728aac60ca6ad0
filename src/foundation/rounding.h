// The program's one rounding rule: to the nearest whole number, a half to the
// even neighbour (2.5 gives 2, 3.5 gives 4, -2.5 gives -2). qRound and
// std::round take halves away from zero and must not be used for stored or
// shown values.
#pragma once

double RoundHalfEven(double x);

// The same as a whole number, for pixel places.
inline int RoundHalfEvenToInt(double x)
{
    return int(RoundHalfEven(x));
}

// x rounded to the given number of decimals (0 or more) by the same rule,
// applied to x scaled by the power of ten.
double RoundHalfEvenTo(double x, int decimals);
