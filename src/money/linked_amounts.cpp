/*
 * Reads, values, edits and writes amount functions: texts whose sections are split by '|', their
 * terms by '*' and a term's arguments by single blanks. A section starts with a currency term that
 * sets an amount, and the index, currency and interest terms after it scale that amount. Readers
 * call SplitFirstTerm and then SplitTermArguments on one AmountFunctionScanner, whose views point
 * into the caller's text, so that text must outlive the scan. CalcAmountFunction values a text and
 * ParseAmountFunction spreads it over the detail fields, while BuildAmountFunction and the editing
 * functions produce text in the same grammar.
 */
#include "money/linked_amounts.h"

#include "datastore/home_currency.h"
#include "datastore/settings_state.h"
#include "datastore/table_damage.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "money/money_seams.h"
#include "money/rates.h"

#include <QStringView>

#include <algorithm>
#include <cmath>

namespace {

const QChar kBlank = QLatin1Char(' ');
const QChar kTermSeparator = QLatin1Char('*');
const QChar kSectionSeparator = QLatin1Char('|');

// Entries of the detail window's field table that hold an action's linkage.
enum LinkageField : int {
    fdAmount = 17,
    fdAmountCurrency = 18,
    fdInterestSeries = 92,
    fdInterestPercent = 94,
    fdIndex = 96,
    fdIndexPercent = 98,
    fdIndexBaseKind = 100,
    fdIndexBase = 101,
    fdLinkedCurrency = 103,
    fdCurrencyPercent = 105,
    fdLinkedRateSource = 107,
    fdCurrencyBaseKind = 109,
    fdCurrencyBase = 110,
    fdLinkageKind = 112,
    fdRateOrDate = 113,
    fdAmountRateSource = 115,
};

// Arguments count from 1. One that the term does not have reads as an empty view, so callers need
// not check argCount first.
QStringView Arg(const AmountFunctionScanner& s, int n)
{
    return n >= 1 && n <= s.argCount ? s.args[n] : QStringView();
}

// The leading 't' is what tells an optional source from the number that would otherwise stand in
// its place.
bool IsSourceArg(QStringView arg)
{
    return arg.startsWith(QLatin1Char('t'));
}

qint32 SourceNumber(QStringView arg)
{
    return CLngOrZero(arg.mid(1));
}

// The source an argument names, with 0 (and no argument) standing for the
// source of every conversion.
qint32 EffectiveSource(qint32 source)
{
    return source == 0 ? Settings().RatesSource : source;
}

// Takes three arguments in a row from first on: year, month, day, the order DateArgsText writes.
double DateOfArgs(const AmountFunctionScanner& s, int first)
{
    return MakeDateFromText(Arg(s, first).toString(), Arg(s, first + 1).toString(), Arg(s, first + 2).toString());
}

QString DateTextOfArgs(const AmountFunctionScanner& s, int first)
{
    QString year = Arg(s, first).toString();
    return FormatDateParts(year, Arg(s, first + 1).toString(), Arg(s, first + 2).toString(), false);
}

// A number argument as the user types numbers (the detail fields are read
// with the user's separator).
QString FieldNumberText(QStringView arg)
{
    // A missing argument leaves the field blank instead of showing a 0.
    return arg.isEmpty() ? QString() : GeneralNumberText(FunctionNumberValue(arg));
}

QString DateArgsText(double date)
{
    int year = 0;
    int month = 0;
    int day = 0;
    DateParts(date, year, month, day);
    return QString::number(year) + kBlank + QString::number(month) + kBlank + QString::number(day);
}

// The arguments of a currency term: after the currency an optional source,
// then the amount and what follows it.
struct CurrencyTerm {
    qint32 currency = 0;
    bool hasSource = false;
    qint32 source = 0;  // as written (0 when there is no source argument)
    // "c 2 100" has its amount in argument 2; in "c 2 t41 100" the source pushes it to argument 3.
    // A rate or date follows the amount, so it is found at amountArg + 1 in both forms.
    int amountArg = 2;
};

CurrencyTerm ReadCurrencyTerm(const AmountFunctionScanner& s)
{
    CurrencyTerm t;
    t.currency = CLngOrZero(Arg(s, 1));
    if (IsSourceArg(Arg(s, 2))) {
        t.hasSource = true;
        t.source = SourceNumber(Arg(s, 2));
        t.amountArg = 3;
    }
    return t;
}

// The factor of an index or currency linkage (held as a Single).
float LinkageFactor(AmountFunctionOp op, const AmountFunctionScanner& s, double date,
                    qint32 sectionCurrency, bool& known)
{
    // Set to False only when the series' table is damaged. A series that merely has no value for
    // the date leaves the amount unlinked, with a factor of 1.
    known = true;
    const qint32 item = CLngOrZero(Arg(s, 1));
    const double percent = FunctionNumberValue(Arg(s, 2));
    qint32 source = Settings().RatesSource;
    int base = 3;
    // An optional source shifts the base by one argument. Here "t0" means the same as no source:
    // the one in Settings.
    if (IsSourceArg(Arg(s, 3))) {
        source = EffectiveSource(SourceNumber(Arg(s, 3)));
        base = 4;
    }
    const bool onIndex = op == AmountFunctionOp::LR || op == AmountFunctionOp::LD;
    const QString series =
        onIndex ? IndexSeriesName(item) : RatesTableName(sectionCurrency, item, source);
    // lr and clr carry the base as a value, ld and cld as a date whose rate is looked up.
    if (op == AmountFunctionOp::LR || op == AmountFunctionOp::CLR) {
        const double baseValue = FunctionNumberValue(Arg(s, base));
        double value = 0;
        // The test of baseValue keeps a missing or zero base out of the division below.
        if (FindTableRate(date, series, value) && baseValue != 0) {
            // Only percent of the change counts: a value of 110 on a base of 100 at 50 percent
            // gives (1.1 - 1) * 50 / 100 + 1 = 1.05.
            return float((value / baseValue - 1) * percent / 100 + 1);
        }
        // A series that cannot be read is no series without values.
        known = !IsTableDamaged(series);
        return 1;
    }
    double ratio = 1;
    if (!FindRateRatio(series, DateOfArgs(s, base), date, ratio)) {
        known = !IsTableDamaged(series);
    }
    return float((ratio - 1) * percent / 100 + 1);
}

}  // namespace

// The whole code must match, in lower case. Anything else, an empty code included, becomes Other,
// which the callers pass over without failing.
AmountFunctionOp AmountFunctionOpOf(QStringView code)
{
    if (code == QLatin1String("c")) {
        return AmountFunctionOp::C;
    }
    if (code == QLatin1String("cd")) {
        return AmountFunctionOp::CD;
    }
    if (code == QLatin1String("ct")) {
        return AmountFunctionOp::CT;
    }
    if (code == QLatin1String("cr")) {
        return AmountFunctionOp::CR;
    }
    if (code == QLatin1String("lr")) {
        return AmountFunctionOp::LR;
    }
    if (code == QLatin1String("ld")) {
        return AmountFunctionOp::LD;
    }
    if (code == QLatin1String("clr")) {
        return AmountFunctionOp::CLR;
    }
    if (code == QLatin1String("cld")) {
        return AmountFunctionOp::CLD;
    }
    if (code == QLatin1String("r")) {
        return AmountFunctionOp::R;
    }
    return AmountFunctionOp::Other;
}

// These four set the section's amount; the remaining known codes scale an amount already set.
bool IsCurrencyTerm(AmountFunctionOp op)
{
    return op == AmountFunctionOp::C || op == AmountFunctionOp::CD || op == AmountFunctionOp::CT ||
           op == AmountFunctionOp::CR;
}

// Moves one term from rest into term. From "c 2 100*lr 5 50 120" it takes "c 2 100" and leaves "lr
// 5 50 120" with moreTerms True. The star itself is dropped, so code that puts the text together
// again must add it back.
void SplitFirstTerm(AmountFunctionScanner& scanner)
{
    const qsizetype star = scanner.rest.indexOf(kTermSeparator);
    if (star < 0) {
        scanner.term = scanner.rest;
        scanner.rest = QStringView();
        scanner.moreTerms = false;
    } else {
        scanner.term = scanner.rest.left(star);
        scanner.rest = scanner.rest.mid(star + 1);
        scanner.moreTerms = true;
    }
}

void SplitTermArguments(AmountFunctionScanner& scanner)
{
    // The scanner is reused for each term of a section, so the arguments of the term before must
    // not linger.
    scanner.args.fill(QStringView());
    scanner.argCount = 0;
    const qsizetype blank = scanner.term.indexOf(kBlank);
    if (blank < 0) {
        scanner.code = scanner.term;
        return;
    }
    scanner.code = scanner.term.left(blank);
    QStringView remainder = scanner.term.mid(blank + 1);
    // Six arguments are the longest form in use, as in "cd 2 t41 100 2024 3 5"; anything after the
    // sixth is dropped. Two blanks in a row make an empty argument and shift the ones after it.
    while (scanner.argCount < 6) {
        const qsizetype next = remainder.indexOf(kBlank);
        ++scanner.argCount;
        if (next < 0) {
            scanner.args[scanner.argCount] = remainder;
            break;
        }
        scanner.args[scanner.argCount] = remainder.left(next);
        remainder = remainder.mid(next + 1);
    }
}

// Returns True when the text could not be valued, because of a missing rate or a damaged table;
// value is then 0 and the sections already summed are discarded. False means that value holds the
// sum of the sections in targetCurrency.
bool CalcAmountFunction(const QString& text, double date, qint32 targetCurrency, double& value)
{
    value = 0;
    const QStringView whole = text;
    // The test is <= so that an empty text still makes one pass, worth 0. After the last section
    // from becomes size + 1, which ends the loop.
    for (qsizetype from = 0; from <= whole.size();) {
        qsizetype bar = whole.indexOf(kSectionSeparator, from);
        if (bar < 0) {
            bar = whole.size();
        }
        AmountFunctionScanner s;
        s.rest = whole.sliced(from, bar - from);
        from = bar + 1;
        double v = 0;
        // Kept across the section's terms because clr and cld need it to choose their rates table
        // and direction, so the currency term has to come before them.
        qint32 sectionCurrency = 0;
        do {
            SplitFirstTerm(s);
            SplitTermArguments(s);
            const AmountFunctionOp op = AmountFunctionOpOf(s.code);
            if (IsCurrencyTerm(op)) {
                const CurrencyTerm t = ReadCurrencyTerm(s);
                sectionCurrency = t.currency;
                const double amount = FunctionNumberValue(Arg(s, t.amountArg));
                // A zero amount or one already in the target currency is settled before any rate
                // is looked up, so a missing rate cannot fail it. In the target currency the fixed
                // rate of a cr term is not applied either.
                if (amount == 0) {
                    v = 0;
                } else if (SameCurrency(t.currency, targetCurrency)) {
                    v = amount;
                } else if (op == AmountFunctionOp::CR) {
                    v = amount * FunctionSingleValue(Arg(s, t.amountArg + 1));
                } else {
                    // A c term is converted at the date asked for, cd and ct at the date they
                    // carry.
                    const double rateDate =
                        op == AmountFunctionOp::C ? date : DateOfArgs(s, t.amountArg + 1);
                    const qint32 source = EffectiveSource(t.source);
                    double rate = 0;
                    // A plain section is converted as a payment is; one
                    // scaled further is rounded once, at the section's end.
                    const bool found =
                        s.moreTerms ? FindRate(rateDate, t.currency, targetCurrency, source, rate)
                                    : ConvertCurrencyAmount(rateDate, amount, t.currency, targetCurrency,
                                                            source, v);
                    if (!found) {
                        value = 0;
                        return true;
                    }
                    if (s.moreTerms) {
                        v = amount * rate;
                    }
                }
            } else if (op == AmountFunctionOp::LR || op == AmountFunctionOp::LD ||
                       op == AmountFunctionOp::CLR || op == AmountFunctionOp::CLD) {
                bool known = true;
                const float f = LinkageFactor(op, s, date, sectionCurrency, known);
                if (!known) {
                    value = 0;
                    return true;
                }
                const bool onCurrency = op == AmountFunctionOp::CLR || op == AmountFunctionOp::CLD;
                // The factor multiplies or divides according to which currency number is larger.
                // With section currency 1 linked to currency 2, a factor of 1.25 turns 100 into
                // 80; with the numbers the other way round it gives 125. A factor of 0 leaves the
                // amount as it is, since it cannot be divided by.
                if (onCurrency && sectionCurrency < CLngOrZero(Arg(s, 1))) {
                    if (f != 0) {
                        v = v / f;
                    }
                } else {
                    v = v * f;
                }
            } else if (op == AmountFunctionOp::R) {
                const qint32 series = CLngOrZero(Arg(s, 1));
                const double percent = FunctionNumberValue(Arg(s, 2));
                const double start = DateOfArgs(s, 3);
                // Dates count in days and a year is taken as 365 of them, leap years included.
                const float years = float((date - start) / 365.0);
                // Yearly compounding, (1 + percent / 100) to the power of years: 5 percent over
                // 730 days gives a factor of 1.1025. A percent of -100 or less would have no
                // logarithm, and a date on or before the start adds no interest.
                if (percent > -100 && years > 0) {
                    v = v * float(std::exp(years * std::log(1 + percent / 100)));
                }
                // The series' own interest comes on top of the fixed percent. Series 0 and 1 have
                // no table read for them.
                if (date > start && series > 1) {
                    v = v * FindIntervalRate(start, date, series);
                    // FindIntervalRate gives back a factor and no sign of failure, so damage is
                    // asked about separately and voids the whole result.
                    if (IsTableDamaged(InterestSeriesName(series))) {
                        value = 0;
                        return true;
                    }
                }
            }
        } while (s.moreTerms);
        // Each section is an amount of its own, in whole cents like every
        // payment: a billing record of two currencies is the sum of its
        // sections' values, never a half cent.
        value += RoundedToCent(v);
    }
    return false;
}

// Takes the text as a single section, as BuildAmountFunction writes it: '|' is not split here.
// Only the fields of terms found in the text are set; the others keep what they held, so a caller
// filling a used window has to clear them first.
void ParseAmountFunction(const QString& text)
{
    MoneySeams& fields = MoneyServices();
    AmountFunctionScanner s;
    s.rest = text;
    do {
        SplitFirstTerm(s);
        SplitTermArguments(s);
        const AmountFunctionOp op = AmountFunctionOpOf(s.code);
        switch (op) {
        case AmountFunctionOp::C:
        case AmountFunctionOp::CD:
        case AmountFunctionOp::CT:
        case AmountFunctionOp::CR: {
            const CurrencyTerm t = ReadCurrencyTerm(s);
            // The codes are the positions in kCurrencyCodes of BuildAmountFunction, so the two
            // must change together.
            const int kind = op == AmountFunctionOp::C    ? 0
                             : op == AmountFunctionOp::CD ? 1
                             : op == AmountFunctionOp::CT ? 2
                                                          : 3;
            fields.SetDetailFieldCode(fdLinkageKind, kind);
            fields.SetDetailFieldCode(fdAmountCurrency, t.currency);
            QString sourceName;
            GetRateSourceName(sourceName, t.source);
            // The code stays as written, so a source of 0 is kept as 0 while the text beside it
            // names the source it currently stands for.
            fields.SetDetailFieldCode(fdAmountRateSource, t.source);
            fields.SetDetailFieldText(fdAmountRateSource, sourceName);
            fields.SetDetailFieldText(fdAmount, FieldNumberText(Arg(s, t.amountArg)));
            if (op == AmountFunctionOp::CR) {
                fields.SetDetailFieldText(fdRateOrDate, FieldNumberText(Arg(s, t.amountArg + 1)));
            } else if (op == AmountFunctionOp::CT) {
                fields.SetDetailFieldText(fdRateOrDate, DateTextOfArgs(s, t.amountArg + 1));
            }
            break;
        }
        case AmountFunctionOp::LR:
        case AmountFunctionOp::LD:
            fields.SetDetailFieldCode(fdIndex, CLngOrZero(Arg(s, 1)));
            fields.SetDetailFieldText(fdIndexPercent, FieldNumberText(Arg(s, 2)));
            if (op == AmountFunctionOp::LR) {
                // Base kind 2 is a base value and 1 a base date, for indices and linked currencies
                // alike; BuildAmountFunction tests the same numbers.
                fields.SetDetailFieldCode(fdIndexBaseKind, 2);
                fields.SetDetailFieldText(fdIndexBase, FieldNumberText(Arg(s, 3)));
            } else {
                fields.SetDetailFieldCode(fdIndexBaseKind, 1);
                fields.SetDetailFieldText(fdIndexBase, DateTextOfArgs(s, 3));
            }
            break;
        case AmountFunctionOp::CLR:
        case AmountFunctionOp::CLD: {
            fields.SetDetailFieldCode(fdLinkedCurrency, CLngOrZero(Arg(s, 1)));
            fields.SetDetailFieldText(fdCurrencyPercent, FieldNumberText(Arg(s, 2)));
            int base = 3;
            qint32 source = Settings().RatesSource;
            if (IsSourceArg(Arg(s, 3))) {
                source = SourceNumber(Arg(s, 3));
                base = 4;
            }
            QString sourceName;
            GetRateSourceName(sourceName, source);
            fields.SetDetailFieldCode(fdLinkedRateSource, source);
            fields.SetDetailFieldText(fdLinkedRateSource, sourceName);
            if (op == AmountFunctionOp::CLR) {
                fields.SetDetailFieldCode(fdCurrencyBaseKind, 2);
                fields.SetDetailFieldText(fdCurrencyBase, FieldNumberText(Arg(s, base)));
            } else {
                fields.SetDetailFieldCode(fdCurrencyBaseKind, 1);
                fields.SetDetailFieldText(fdCurrencyBase, DateTextOfArgs(s, base));
            }
            break;
        }
        case AmountFunctionOp::R:
            fields.SetDetailFieldCode(fdInterestSeries, CLngOrZero(Arg(s, 1)));
            fields.SetDetailFieldText(fdInterestPercent, FieldNumberText(Arg(s, 2)));
            break;
        case AmountFunctionOp::Other:
            break;
        }
    } while (s.moreTerms);
}

// Puts a new amount into the first section's leading currency term and keeps the rest: with 250,
// "c 2 t41 100*lr 5 50 120|c 3 7" becomes "c 2 t41 250*lr 5 50 120|c 3 7". When the first term is
// not a currency term the amount is not used.
QString ReplaceFunctionAmount(const QString& text, double amount)
{
    if (text.isEmpty()) {
        return QString();
    }
    // Only the first section is scanned; any further ones stay as they are.
    const qsizetype bar = text.indexOf(kSectionSeparator);
    AmountFunctionScanner s;
    s.rest = bar < 0 ? QStringView(text) : QStringView(text).left(bar);
    // Starts at the bar itself, so it can be appended at the end without adding a separator.
    const QStringView otherSections = bar < 0 ? QStringView() : QStringView(text).mid(bar);
    SplitFirstTerm(s);
    SplitTermArguments(s);
    const QString amountText = FunctionNumberText(amount);
    if (IsCurrencyTerm(AmountFunctionOpOf(s.code))) {
        const int amountArg = ReadCurrencyTerm(s).amountArg;
        // The argument is only a view of amountText, which therefore has to live until the result
        // is put together.
        s.args[amountArg] = amountText;
        // A term that lacked its amount gains one: "c 2" becomes "c 2 250".
        s.argCount = std::max(s.argCount, amountArg);
    }
    QString result = s.code.toString() + kBlank;
    for (int i = 1; i <= s.argCount; ++i) {
        if (i > 1) {
            result += kBlank;
        }
        result += s.args[i];
    }
    if (s.moreTerms) {
        result += kTermSeparator;
        result += s.rest;
    }
    result += otherSections;
    return result;
}

// AddAmountToFunction finds a section by this exact "c", currency, blank beginning, and
// ReadBillingAmounts accepts just these three parts, so no source may be written here.
QString CurrencySectionText(qint32 currency, double amount)
{
    return QStringLiteral("c ") + QString::number(currency) + kBlank + FunctionNumberText(amount);
}

// Adds to the currency's section, appends a new one, or removes it when nothing is left. Sections
// are expected in the form of CurrencySectionText, because all that follows the marker is read as
// the amount held.
void AddAmountToFunction(QString& text, double amount, qint32 currency)
{
    // The closing blank ends the number, so that "c 1 " does not match a section starting "c 15 ".
    const QString marker = QStringLiteral("c ") + QString::number(currency) + kBlank;
    // Amounts are money, but a spread adds them in binary fractions (thirds
    // of a sum), so a part taken back out may leave a trace such as -2E-13.
    // A part that comes to nothing in cents is dropped: a trace in another
    // currency would otherwise ask for a rate it does not need.
    const auto zeroInCents = [](double sum) { return std::abs(sum) < 0.005; };
    const auto section = [&](double sum) { return CurrencySectionText(currency, zeroInCents(sum) ? 0.0 : sum); };
    // The currency's section, found in place: every month sum and billing
    // record of an import passes through here, too often to cut the text up.
    // A marker counts only at the start of a section, so that the currency 5
    // is not found inside the section of currency 15.
    qsizetype start = -1;
    qsizetype end = -1;
    for (qsizetype from = 0; !text.isEmpty();) {
        const qsizetype bar = text.indexOf(kSectionSeparator, from);
        const qsizetype to = bar < 0 ? text.size() : bar;
        if (QStringView(text).sliced(from, to - from).startsWith(marker)) {
            start = from;
            end = to;
            break;
        }
        if (bar < 0) {
            break;
        }
        from = bar + 1;
    }
    // Meaningful only when a section was found; otherwise start is -1 and the held amount is taken
    // as 0.
    const qsizetype valueAt = start + marker.size();
    const double held = start >= 0 ? FunctionNumberValue(QStringView(text).sliced(valueAt, end - valueAt)) : 0.0;
    const double sum = held + amount;
    if (!zeroInCents(sum)) {
        if (start >= 0) {
            text.replace(start, end - start, section(sum));
        } else if (text.isEmpty()) {
            text = section(sum);
        } else {
            text += kSectionSeparator + section(sum);
        }
    } else if (start >= 0) {
        // Nothing left: the total is 0 in this currency.
        if (start == 0 && end == text.size()) {
            // The only section is kept with an amount of 0, so the text still names its currency
            // and does not become empty.
            text = section(0.0);
        } else if (end < text.size()) {
            // One separator must go with the section. Taking currency 1 out of "c 1 5|c 2 7"
            // removes the bar after it and leaves "c 2 7"; the last section has no bar after it,
            // so the other branch removes the one before.
            text.remove(start, end - start + 1);
        } else {
            text.remove(start - 1, end - start + 1);
        }
    } else if (text.isEmpty()) {
        text = section(0.0);
    }
}

// Writes one section, currency term first, because the terms after it scale the amount it sets.
// For instance currency 2, source 41, amount 100 and index 5 at 50 percent on a base value of 120
// give "c 2 t41 100*lr 5 50 120".
QString BuildAmountFunction(const AmountFunctionParts& p)
{
    static const char* const kCurrencyCodes[] = {"c", "cd", "ct", "cr"};
    // A kind outside 0 to 3 is written as a plain c term, which also keeps the array index in
    // range.
    const int kind = p.linkageKind >= 0 && p.linkageKind <= 3 ? p.linkageKind : 0;
    // The source is written even when it is 0, as "t0", so the amount is argument 3 in every text
    // built here.
    QString text = QString::fromLatin1(kCurrencyCodes[kind]) + kBlank + QString::number(p.currency) +
                   QStringLiteral(" t") + QString::number(p.rateSource) + kBlank +
                   FunctionNumberText(p.amount);
    if (kind == 1 || kind == 2) {
        text += kBlank + DateArgsText(p.rateDate);
    } else if (kind == 3) {
        text += kBlank + FunctionNumberText(p.fixedRate);
    }
    if (p.indexBaseKind == 2) {
        text += QStringLiteral("*lr ") + QString::number(p.index) + kBlank +
                FunctionNumberText(p.indexPercent) + kBlank + FunctionNumberText(p.indexBaseValue);
    } else if (p.indexBaseKind == 1) {
        text += QStringLiteral("*ld ") + QString::number(p.index) + kBlank +
                FunctionNumberText(p.indexPercent) + kBlank + DateArgsText(p.indexBaseDate);
    }
    if (p.currencyBaseKind == 2 || p.currencyBaseKind == 1) {
        text += (p.currencyBaseKind == 2 ? QStringLiteral("*clr ") : QStringLiteral("*cld ")) +
                QString::number(p.linkedCurrency) + kBlank + FunctionNumberText(p.currencyPercent) +
                QStringLiteral(" t") + QString::number(p.linkedRateSource) + kBlank +
                (p.currencyBaseKind == 2 ? FunctionNumberText(p.baseRate)
                                         : DateArgsText(p.currencyBaseDate));
    }
    if (p.interest) {
        text += QStringLiteral("*r ") + QString::number(p.interestSeries) + kBlank +
                FunctionNumberText(p.interestPercent) + kBlank + DateArgsText(p.interestStartDate);
    }
    return text;
}

QString FunctionNumberText(double x)
{
    // Adding 0.0 turns a negative zero into a plain one, so "-0" is not written. Fifteen digits
    // hide binary traces: 0.1 + 0.2 comes out as "0.3". The result holds no blank, '*' or '|', so
    // it cannot upset the splitting.
    QString text = QString::number(x + 0.0, 'g', 15);
    text.replace(QLatin1Char('e'), QLatin1Char('E'));
    return text;
}

double FunctionNumberValue(QStringView text)
{
    return SafeCDblDotOrComma(text);
}

// Serves the fixed rate of a cr term, which is therefore applied in Single precision while the
// amounts stay Double.
float FunctionSingleValue(QStringView text)
{
    return SafeCSngDotOrComma(text);
}
