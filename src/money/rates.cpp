#include "money/rates.h"

#include "datastore/home_currency.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_records.h"
#include "datastore/table_schemas.h"
#include "foundation/rounding.h"
#include "foundation/error_report.h"
#include "money/money_state.h"
#include "platform/tablestore/content_generation.h"

#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <unordered_map>

namespace db = AFCoreDatabase;

namespace {

constexpr qint32 kDateField = 0;
constexpr qint32 kRateField = 1;

double RecordDate(db::Handle handle)
{
    return FieldNumber(handle, kDateField);
}

// A value kept in single precision as the decimal it was written as (the
// shortest text that reads back to it): 0.86f gives 0.86, not 0.8600000143.
double WidenedSingle(float value)
{
    if (!std::isfinite(value)) {
        return double(value);
    }
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double widened = double(value);
    std::from_chars(text, written.ptr, widened);
    return widened;
}

// The table keeps a rate in single precision: it is read back as the
// decimal that was stored, so a product with it is the amount's own.
double RecordRate(db::Handle handle)
{
    return WidenedSingle(float(FieldNumber(handle, kRateField)));
}

// Whether the table is kept in date order (its first sort key is the date).
bool SortedByDate(db::Handle handle)
{
    // Asked for every rate looked up: read in place.
    const QString keys = db::SortKeys(handle);
    QStringView first(keys);
    if (const qsizetype comma = first.indexOf(QLatin1Char(',')); comma >= 0) {
        first = first.left(comma);
    }
    first = first.trimmed();
    return first == QLatin1String("0") || first.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0;
}

// The same choice on a table in no known order: every record is looked at.
bool PositionByScan(db::Handle handle, double date)
{
    qint32 onOrBefore = -1;
    double onOrBeforeDate = 0;
    qint32 earliest = -1;
    double earliestDate = 0;
    if (!db::MoveFirst(handle)) {
        return false;
    }
    do {
        const double d = RecordDate(handle);
        const qint32 index = db::CurrentRecordIndex(handle);
        if (d <= date && (onOrBefore < 0 || d >= onOrBeforeDate)) {
            onOrBefore = index;
            onOrBeforeDate = d;
        }
        if (earliest < 0 || d < earliestDate) {
            earliest = index;
            earliestDate = d;
        }
    } while (db::MoveNext(handle));
    return db::GoToRecordIndex(handle, onOrBefore >= 0 ? onOrBefore : earliest);
}

// 1 + percent / 100 raised to the years, as the exponential of the logarithm.
double Growth(double percent, double years)
{
    return std::exp(years * std::log(1.0 + percent / 100.0));
}

// Years between two dates, held as a Single as the program always has.
float YearsBetween(double from, double to)
{
    return float((to - from) / 365.0);
}

void ReportRefusedSort(db::Handle handle)
{
    ErrorReport(QStringLiteral("SortRatesDatabase"), 50,
                QStringLiteral("Unable to sort, code ") + QString::number(db::LastError(handle)),
                ReportRequest());
}

}  // namespace

QString Pad4(qint32 number)
{
    const QString text = QString::number(number);
    switch (text.size()) {
    case 1:
        return QStringLiteral("000") + text;
    case 2:
        return QStringLiteral("00") + text;
    case 3:
        return QStringLiteral("0") + text;
    default:
        return text;
    }
}

QString AppendPad4(const QString& text, qint32 number)
{
    return text + Pad4(number);
}

QString RatesTableName(qint32 currency1, qint32 currency2, qint32 rateSource)
{
    const qint32 lower = std::min(currency1, currency2);
    const qint32 higher = std::max(currency1, currency2);
    // A walk over payments asks for the same name payment after payment, and
    // a walk over monthly sums for the same few pairs in turn: the names of
    // the last pairs are kept, so a look-up builds no text.
    struct Name {
        qint32 lower = 0;
        qint32 higher = 0;
        qint32 source = 0;
        QString name;
    };
    static std::array<Name, 8> names;
    static std::size_t next = 0;
    for (const Name& n : names) {
        if (!n.name.isEmpty() && n.lower == lower && n.higher == higher && n.source == rateSource) {
            return n.name;
        }
    }
    Name& n = names[next];
    next = (next + 1) % names.size();
    n = {lower, higher, rateSource,
         QStringLiteral("R") + Pad4(lower) + QStringLiteral("x") + Pad4(higher) + QStringLiteral("x") +
             QString::number(rateSource)};
    return n.name;
}

QString IndexSeriesName(qint32 indexId)
{
    return AppendPad4(QStringLiteral("I"), indexId);
}

QString InterestSeriesName(qint32 seriesId)
{
    return AppendPad4(QStringLiteral("H"), seriesId);
}

QString StockSeriesName(qint32 itemId)
{
    return AppendPad4(QStringLiteral("S"), itemId);
}

QString GoodsSeriesName(qint32 itemId)
{
    return AppendPad4(QStringLiteral("G"), itemId);
}

bool PositionOnRateAt(db::Handle handle, double date)
{
    if (db::RecordCount(handle) <= 0) {
        return false;
    }
    if (!SortedByDate(handle)) {
        return PositionByScan(handle, date);
    }
    // On a miss the store leaves the cursor on the first later record; on a
    // hit on the first record of that date, and the last of them is wanted.
    if (db::FindFirst(handle, kDateField, date)) {
        while (db::MoveNext(handle) && RecordDate(handle) <= date) {
        }
    }
    if (!db::MovePrevious(handle)) {
        return db::MoveFirst(handle);
    }
    return true;
}

bool SortRateTable(db::Handle handle)
{
    db::MoveFirst(handle);
    if (db::RecordCount(handle) <= 0) {
        return true;
    }
    return db::SortTable(handle, RatesSortKeys);
}

void CreateRatesDatabase(const QString& fileName)
{
    QString name = fileName;
    CreatePDBFile(name, RatesSchema, true);
}

bool OpenRatesDatabase(qint32 currency1, qint32 currency2, qint32 rateSource, int mode)
{
    CloseRatesDatabase();
    return OpenPDBFile(RatesTableName(currency1, currency2, rateSource), Money().RatesTableHandle,
                       mode, 0);
}

void CloseRatesDatabase()
{
    db::Handle& handle = Money().RatesTableHandle;
    if (handle != 0) {
        db::CloseDatabase(handle);
        handle = 0;
    }
}

void SortRatesDatabase()
{
    const db::Handle handle = Money().RatesTableHandle;
    if (handle != 0 && !SortRateTable(handle)) {
        ReportRefusedSort(handle);
    }
}

namespace {

bool KeepingRateTables()
{
    const MoneyState& m = Money();
    return m.RatePoolDepth > 0 || m.CacheSlotCount > 0;
}

// The rates a run of look-ups found, by table and date: the payments of a
// balance ask the same few tables for the same days again and again, and
// each search costs more than the rest of a payment's value. True while no
// table changed (the content generation) and the tables are kept; only
// tables that opened with records are kept here. A table that is not there
// (or holds no record) is looked for once in that time, not once a row.
struct RateMemo {
    quint64 generation = 0;
    QString lastName;
    struct Table {
        QString key;  // as the store names it, for the reads noted
        std::unordered_map<double, double> rates;
        bool missing = false;
    };
    std::unordered_map<QString, Table> tables;
    Table* last = nullptr;
};

RateMemo& Memo()
{
    static RateMemo memo;
    return memo;
}

void ForgetConversionsFound();

}  // namespace

void ForgetRateMemo()
{
    ForgetConversionsFound();
    RateMemo& memo = Memo();
    memo.tables.clear();
    memo.last = nullptr;
    memo.lastName.clear();
}

namespace {

// The table's memo, or null when look-ups are not kept.
RateMemo::Table* MemoOf(const QString& fileName)
{
    if (!KeepingRateTables()) {
        return nullptr;
    }
    RateMemo& memo = Memo();
    if (const quint64 now = db::ContentGeneration(); memo.generation != now) {
        ForgetRateMemo();
        memo.generation = now;
    }
    if (memo.last == nullptr || memo.lastName != fileName) {
        memo.last = &memo.tables[fileName];
        memo.lastName = fileName;
    }
    return memo.last;
}

// The look-ups open a file under a handle of their own, so that a table that
// a screen holds open under RatesTableHandle stays open. The table is sorted;
// 0 when the file does not open or holds no record. owned is True when the
// caller closes it again; during a run it stays with the kept tables.
db::Handle LookUpTable(const QString& fileName, bool& owned,
                       const std::function<void(db::Handle)>& onRefusedSort)
{
    owned = false;
    auto& kept = Money().KeptRateTables;
    if (const auto it = kept.find(fileName); it != kept.end()) {
        return it->second;
    }
    db::Handle handle = 0;
    if (!OpenPDBFile(fileName, handle, OpenModeReadWrite, 0)) {
        return 0;
    }
    if (db::RecordCount(handle) <= 0) {
        db::CloseDatabase(handle);
        return 0;
    }
    if (!SortRateTable(handle)) {
        onRefusedSort(handle);
    }
    if (KeepingRateTables()) {
        kept.emplace(fileName, handle);
    } else {
        owned = true;
    }
    return handle;
}

}  // namespace

RateTablePool::RateTablePool()
{
    ++Money().RatePoolDepth;
}

RateTablePool::~RateTablePool()
{
    MoneyState& m = Money();
    if (--m.RatePoolDepth <= 0) {
        m.RatePoolDepth = 0;
        if (m.CacheSlotCount == 0) {
            CloseKeptRateTables();
        }
    }
}

void CloseKeptRateTables()
{
    ForgetRateMemo();
    auto& kept = Money().KeptRateTables;
    for (const auto& [name, handle] : kept) {
        db::CloseDatabase(handle);
    }
    kept.clear();
}

bool FindTableRate(double date, const QString& fileName, double& rate)
{
    rate = 1;
    RateMemo::Table* memo = MemoOf(fileName);
    const quint64 generation = db::ContentGeneration();
    if (memo != nullptr && !memo->key.isEmpty()) {
        if (const auto it = memo->rates.find(date); it != memo->rates.end()) {
            // What a look-up would have read.
            db::NoteKeptRead(memo->key);
            rate = it->second;
            return true;
        }
    }
    // (Those that note what they read look again: a table made later
    // changes what they read.)
    if (memo != nullptr && memo->missing && !db::TableReadsActive()) {
        return false;
    }
    bool owned = false;
    const db::Handle handle = LookUpTable(fileName, owned, ReportRefusedSort);
    if (handle == 0) {
        if (memo != nullptr && db::ContentGeneration() == generation) {
            memo->missing = true;
        }
        return false;
    }
    PositionOnRateAt(handle, date);
    rate = RecordRate(handle);
    if (owned) {
        db::CloseDatabase(handle);
    } else if (memo != nullptr && !std::isnan(date) && db::ContentGeneration() == generation) {
        // (Opening and sorting the table may have moved the generation on:
        // the memo is then forgotten at the next look-up.)
        memo->key = db::TableKey(handle);
        memo->rates.emplace(date, rate);
    }
    return true;
}

bool FindRate(double date, qint32 currency1, qint32 currency2, qint32 rateSource, double& rate)
{
    currency1 = ResolveHomeCurrency(currency1);
    currency2 = ResolveHomeCurrency(currency2);
    if (currency1 == currency2) {
        rate = 1;
        return true;
    }
    const bool found = FindTableRate(date, RatesTableName(currency1, currency2, rateSource), rate);
    if (currency2 < currency1 && rate != 0) {
        rate = 1.0 / rate;
    }
    return found;
}

bool FindRateRatio(const QString& fileName, double date1, double date2, double& ratio)
{
    double first = 0;
    double second = 0;
    const bool foundFirst = FindTableRate(date1, fileName, first);
    const bool foundSecond = FindTableRate(date2, fileName, second);
    if (foundFirst && foundSecond && first != 0) {
        ratio = second / first;
        return true;
    }
    ratio = 1;
    return false;
}

double FindIntervalRate(double fromDate, double toDate, qint32 interestSeriesId)
{
    bool owned = false;
    const db::Handle handle =
        LookUpTable(InterestSeriesName(interestSeriesId), owned, [](db::Handle) {
            ErrorReport(QStringLiteral("FindIntervalRate"), 50, QStringLiteral("Unable to sort"),
                        ReportRequest());
        });
    if (handle == 0) {
        return 1;
    }
    PositionOnRateAt(handle, fromDate);
    double rate = RecordRate(handle);
    double start = std::max(fromDate, RecordDate(handle));
    double factor = 1;
    while (db::MoveNext(handle)) {
        const double recordDate = RecordDate(handle);
        if (recordDate >= toDate) {
            break;
        }
        const float years = YearsBetween(start, recordDate);
        if (rate > -100 && years > 0) {
            factor *= Growth(rate, years);
        }
        start = recordDate;
        rate = RecordRate(handle);
    }
    if (start < toDate && rate > -100) {
        factor *= Growth(rate, YearsBetween(start, toDate));
    }
    if (owned) {
        db::CloseDatabase(handle);
    }
    return factor;
}

void OpenConversionRates(qint32 fromCurrency, qint32 toCurrency)
{
    // An earlier conversion's table is closed first, so that opening one
    // conversion after another never leaves a table open behind it.
    ConversionRatesState& c = Money().Conversion;
    if (c.tableHandle != 0) {
        db::CloseDatabase(c.tableHandle);
        c.tableHandle = 0;
    }
    c.tableFound = false;
    fromCurrency = ResolveHomeCurrency(fromCurrency);
    toCurrency = ResolveHomeCurrency(toCurrency);
    if (fromCurrency == toCurrency || fromCurrency < 0 || toCurrency < 0) {
        c.active = false;
        return;
    }
    c.active = true;
    c.fromCurrency = fromCurrency;
    c.toCurrency = toCurrency;
    c.tableName = RatesTableName(fromCurrency, toCurrency, Settings().RatesSource);
    c.multiply = fromCurrency < toCurrency;
    if (OpenPDBFile(c.tableName, c.tableHandle, OpenModeRead, 0)) {
        if (db::RecordCount(c.tableHandle) > 0) {
            c.tableFound = true;
        } else {
            db::CloseDatabase(c.tableHandle);
            c.tableHandle = 0;
        }
    }
}

namespace {

// The records ConvertAtDate found, by table and date: payments ask for the
// same days again and again, and accounts of one currency ask one table.
// They hold while the store's content generation stays.
struct ConversionsFound {
    quint64 generation = 0;
    db::Handle handle = 0;  // never numbered again
    QString tableKey;
    struct Found {
        double rateDate = 0;
        double rate = 0;
    };
    using Dates = std::unordered_map<double, Found>;
    std::unordered_map<QString, Dates> byTable;
    Dates* dates = nullptr;
};
ConversionsFound g_conversionsFound;

void ForgetConversionsFound()
{
    g_conversionsFound = ConversionsFound{};
}

}  // namespace

double RoundedToCent(double converted)
{
    return RoundHalfEvenTo(converted, 2);
}

namespace {

// A rate as the decimal mantissa x 10^exponent its shortest text gives.
struct DecimalRate {
    double rate = 0;
    __int128 mantissa = 0;
    int exponent = 0;
    bool exact = false;
};

DecimalRate DecimalOf(double rate)
{
    // Payments of one table ask for the same few rates over and over.
    thread_local DecimalRate last;
    if (last.exact && last.rate == rate) {
        return last;
    }
    DecimalRate d;
    d.rate = rate;
    char text[40];
    const auto written = std::to_chars(text, text + sizeof text, rate);
    if (written.ec != std::errc()) {
        return d;
    }
    int digits = 0;
    bool afterPoint = false;
    for (const char* c = text; c != written.ptr; ++c) {
        if (*c >= '0' && *c <= '9') {
            d.mantissa = d.mantissa * 10 + (*c - '0');
            d.exponent -= afterPoint ? 1 : 0;
            ++digits;
        } else if (*c == '.') {
            afterPoint = true;
        } else if (*c == 'e') {
            int e = 0;
            std::from_chars(c + 1 + (c[1] == '+' ? 1 : 0), written.ptr, e);
            d.exponent += e;
            break;
        } else if (*c == '-') {
            return d;  // rates are not negative; such a value is left to doubles
        }
    }
    // At most 15 digits of cents, 12 of rate and 10 of scale: the products
    // stay below 10^37, within 128 bits. A table's rate (a single) has 9.
    d.exact = digits <= 12 && d.exponent >= -10 && d.exponent <= 10;
    if (d.exact) {
        last = d;
    }
    return d;
}

__int128 PowerOfTen(int n)
{
    __int128 p = 1;
    while (n-- > 0) {
        p *= 10;
    }
    return p;
}

// n / d to the nearest whole number, halves to even (d > 0).
__int128 DividedHalfEven(__int128 n, __int128 d)
{
    __int128 q = n / d;
    const __int128 r = n % d;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    if (twice > d || (twice == d && q % 2 != 0)) {
        q += n < 0 ? -1 : 1;
    }
    return q;
}

}  // namespace

double ConvertAtTableRate(double amount, double tableRate, bool fromLowerCurrency)
{
    if (!fromLowerCurrency && tableRate == 0) {
        return 0;
    }
    const double centsValue = amount * 100;
    const double cents = std::nearbyint(centsValue);
    const DecimalRate d = DecimalOf(tableRate);
    // Whole cents (every stored amount): exact decimal arithmetic.
    if (d.exact && d.mantissa != 0 && std::abs(centsValue - cents) < 1e-6 && std::abs(cents) < 1e15) {
        const __int128 c = __int128(qint64(cents));
        __int128 numerator = 0;
        __int128 denominator = 1;
        if (fromLowerCurrency) {
            numerator = c * d.mantissa;
            if (d.exponent >= 0) {
                numerator *= PowerOfTen(d.exponent);
            } else {
                denominator = PowerOfTen(-d.exponent);
            }
        } else {
            numerator = c;
            denominator = d.mantissa;
            if (d.exponent >= 0) {
                denominator *= PowerOfTen(d.exponent);
            } else {
                numerator *= PowerOfTen(-d.exponent);
            }
        }
        // Past 2^53 cents a double no longer holds every cent.
        if (const __int128 converted = DividedHalfEven(numerator, denominator);
            converted < (__int128(1) << 53) && converted > -(__int128(1) << 53)) {
            return double(converted) / 100;
        }
    }
    return RoundedToCent(fromLowerCurrency ? amount * tableRate : amount / tableRate);
}

bool ConvertCurrencyAmount(double date, double amount, qint32 from, qint32 to, qint32 rateSource,
                           double& converted)
{
    from = ResolveHomeCurrency(from);
    to = ResolveHomeCurrency(to);
    converted = 0;
    if (from == to) {
        converted = amount;
        return true;
    }
    double rate = 0;
    if (!FindTableRate(date, RatesTableName(from, to, rateSource), rate)) {
        return false;
    }
    converted = ConvertAtTableRate(amount, rate, from < to);
    return true;
}

double ConvertAtDate(double date, double amount, double& rateUsed, double& rateDate)
{
    const ConversionRatesState& c = Money().Conversion;
    if (c.tableHandle == 0) {
        return 1.0;
    }
    ConversionsFound& found = g_conversionsFound;
    const quint64 generation = db::ContentGeneration();
    if (found.generation != generation) {
        found.byTable.clear();
        found.generation = generation;
        found.handle = 0;
    }
    if (found.handle != c.tableHandle) {
        found.handle = c.tableHandle;
        found.tableKey = db::TableKey(c.tableHandle);
        found.dates = &found.byTable[found.tableKey];
    }
    ConversionsFound::Found record;
    if (const auto it = found.dates->find(date); it != found.dates->end()) {
        // What the look-up would have read.
        db::NoteKeptRead(found.tableKey);
        record = it->second;
    } else {
        PositionOnRateAt(c.tableHandle, date);
        record = {RecordDate(c.tableHandle), RecordRate(c.tableHandle)};
        if (!std::isnan(date)) {
            found.dates->emplace(date, record);
        }
    }
    rateDate = record.rateDate;
    const double rate = record.rate;
    rateUsed = c.multiply ? rate : (rate == 0 ? 0 : 1.0 / rate);
    return ConvertAtTableRate(amount, rate, c.multiply);
}

double ConvertAtExactDate(double date, double amount)
{
    const ConversionRatesState& c = Money().Conversion;
    if (c.tableHandle == 0) {
        return amount;
    }
    // The record of that very day when there is one, else the rate then in
    // force, as every other look-up takes it.
    PositionOnRateAt(c.tableHandle, date);
    return ConvertAtTableRate(amount, RecordRate(c.tableHandle), !c.multiply);
}

void CloseConversionRates()
{
    ConversionRatesState& c = Money().Conversion;
    if (c.tableHandle != 0) {
        db::CloseDatabase(c.tableHandle);
        c.tableHandle = 0;
    }
    c.active = false;
    c.tableFound = false;
}
