// Linked amounts: an amount held as a short text (AmountFunction) that has a
// value only at a date, in a currency.
//
// The text is sections joined by "|", whose values are summed. A section is
// terms joined by "*": a currency term first (c, cd, ct, cr), which gives the
// section its value, then terms that scale it (lr, ld, clr, cld, r). A term is
// an operation code and up to six arguments, each after one blank.
//
// Numbers are written with "." whatever the user's decimal separator, and
// read with either "." or ",", so that a data folder reads the same on every
// machine.
#pragma once

#include <QString>

#include <array>

enum class AmountFunctionOp {
    Other,  // ignored
    C,      // currency, [t source], amount: converted at the evaluation date
    CD,     // ... amount, year, month, day: at the action's date
    CT,     // ... amount, year, month, day: at a date the user chose
    CR,     // ... amount, rate: at a fixed rate
    LR,     // index, percent, base value
    LD,     // index, percent, year, month, day
    CLR,    // currency, percent, [t source], base rate
    CLD,    // currency, percent, [t source], year, month, day
    R,      // series, annual percent, year, month, day
};

AmountFunctionOp AmountFunctionOpOf(QStringView code);
bool IsCurrencyTerm(AmountFunctionOp op);

// The shared scanner: the rest of the current section, the current term, its
// code and arguments (1 to 6; index 0 is not used). Every part is a view into
// the text being scanned, which must outlive the scanner.
struct AmountFunctionScanner {
    QStringView rest;
    QStringView term;
    bool moreTerms = false;
    QStringView code;
    std::array<QStringView, 7> args;
    int argCount = 0;
};
// Takes the text before the first "*" of rest as the term.
void SplitFirstTerm(AmountFunctionScanner& scanner);
// Cuts the term into its code and up to six arguments; the sixth ends at its
// first blank.
void SplitTermArguments(AmountFunctionScanner& scanner);

// The value of the text at the date in the target currency: the sum of its
// sections' values, each rounded to the cent once (a plain "c" section
// converted by ConvertCurrencyAmount). True when a needed exchange rate is
// missing; the value is then 0.
bool CalcAmountFunction(const QString& text, double date, qint32 targetCurrency, double& value);
// Fills the linkage fields of the detail window from an action's text.
void ParseAmountFunction(const QString& text);
// The text with the amount of its first currency term replaced.
QString ReplaceFunctionAmount(const QString& text, double amount);
// Adds the amount to the plain section of that currency ("c " & currency &
// " " & amount), or appends such a section. A section that comes to zero in
// cents drops out (a text left without one holds that currency's 0).
void AddAmountToFunction(QString& text, double amount, qint32 currency);
// The plain section of that currency holding the amount, as
// AddAmountToFunction writes it.
QString CurrencySectionText(qint32 currency, double amount);

// What the detail editor sets for an action, written as the text by
// BuildAmountFunction with every argument present.
struct AmountFunctionParts {
    int linkageKind = 0;  // 0 c, 1 cd, 2 ct, 3 cr
    qint32 currency = 0;
    qint32 rateSource = 0;
    double amount = 0;
    double fixedRate = 0;  // cr
    double rateDate = 0;   // cd: the action's date; ct: the chosen date

    int indexBaseKind = 0;  // 0 no index linkage, 1 base date (ld), 2 base value (lr)
    qint32 index = 0;
    double indexPercent = 0;
    double indexBaseValue = 0;
    double indexBaseDate = 0;

    int currencyBaseKind = 0;  // 0 no currency linkage, 1 base date (cld), 2 base rate (clr)
    qint32 linkedCurrency = 0;
    double currencyPercent = 0;
    qint32 linkedRateSource = 0;
    double baseRate = 0;
    double currencyBaseDate = 0;

    bool interest = false;  // r
    qint32 interestSeries = 0;
    double interestPercent = 0;
    double interestStartDate = 0;  // the action's date
};
QString BuildAmountFunction(const AmountFunctionParts& parts);

// A number as linked-amount texts hold it: plain decimal text with ".", no
// grouping, up to 15 significant digits.
QString FunctionNumberText(double x);
// A number of a linked-amount text, written with "." or ","; 0 when it does
// not convert.
double FunctionNumberValue(QStringView text);
float FunctionSingleValue(QStringView text);
