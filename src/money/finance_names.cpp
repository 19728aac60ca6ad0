/*
 * Turns the numeric ids of financial data into display names, by a fixed table for each kind of
 * data. FinanceDataName picks the table by kind and NameIn does the lookup, giving an empty string
 * for an id it does not hold. GetRateSourceName builds on them: it settles which source an id of 0
 * stands for, finds its built-in name, then lets the language table's text replace that name.
 */
#include "datastore/datastore_seams.h"
#include "datastore/settings_state.h"
#include "money/rates.h"

#include <limits>
#include <map>

namespace {

// Kind 8: the sources of exchange rates.
const std::map<qint32, const char*> kRateSources = {
    {1, "Interbank"},
    {2, "European Central Bank"},
    {3, "Bank of Canada"},
    {41, "Bank of Israel"},
    {361, "Bank of China"},
};

// Kind 2: stock and price indices.
const std::map<qint32, const char*> kIndices = {
    {1, "Israeli Prices"},        {2, "Israeli Building"},
    {3, "TelAviv 100"},           {4, "TelTech"},
    {5, "TelAviv25"},             {6, "Israeli Building 2004"},
    {7, "TelAviv 75"},            {8, "Yeter 30"},
    {9, "Israeli Prices 2006"},   {11, "DOW"},
    {12, "NASDAQ"},               {13, "S&P 500"},
    {14, "Consumer Price"},       {21, "S&P TSX Composite"},
    {22, "Consumer Price"},       {23, "Consumer Price 2002"},
    {31, "KOSPI"},                {32, "KOSPI 200"},
    {81, "DJ Finland"},           {91, "Hang Seng"},
    {101, "Taiwan Weighted"},     {111, "AEX General"},
    {121, "CAC 40"},              {122, "Consumer Prices"},
    {131, "Madrid General"},      {132, "Consumer Prices"},
    {141, "MIBTel"},              {151, "Swiss Market"},
    {161, "ATX"},                 {171, "FTSE 100"},
    {172, "Consumer Prices"},     {181, "KFX"},
    {191, "Stockholm General"},   {201, "OSE All Share"},
    {211, "DAX"},                 {212, "Consumer Price"},
    {221, "IPC"},                 {231, "Bovespa"},
    {241, "KLSE Composite"},      {251, "All Ordinaries"},
    {261, "Jakarta Composite"},   {271, "PHS Composite"},
    {281, "NZSE 40"},             {291, "Straits Times"},
    {301, "SET"},                 {311, "Nikkei 225"},
    {321, "BSE 30"},              {322, "Consumer Price"},
    {323, "Consumer Price 2001"}, {331, "CMA"},
    {351, "Consumer Price"},      {361, "Shanghai Composite"},
    {381, "ISE National-100"},    {391, "Moscow Times"},
    {431, "BEL-20"},              {432, "Consumer Price"},
    {441, "MerVal"},              {451, "IPSA"},
    {461, "Lima General"},        {471, "Karachi 100"},
    {481, "PX50"},                {491, "General Share"},
    {501, "BVL30"},               {502, "Consumer Price"},
    {511, "All Share"},           {601, "DJ Venezuela"},
};

// Kind 3: interest rates.
const std::map<qint32, const char*> kInterestRates = {
    {2, "Israeli Prime"},
    {3, "Israel Bank Interest"},
    {4, "Israel Mortgage Avg"},
    {5, "Hashav klali"},
    {6, "Judgment linked"},
    {7, "Judgment"},
    {8, "Judgment $"},
    {9, "Judgment delay"},
    {11, "WSJ Prime Rate"},
    {12, "Federal Discount Rate"},
    {13, "Effective Fed Funds Rate"},
    {14, "11th District Cost of Funds"},
    {15, "1Year T. Constant Maturity"},
    {16, "91D T-bill auction avg disc r"},
    {17, "182D T-bill auction avg disc r"},
    {18, "2Year T. Constant Maturity"},
    {19, "5Year T. Constant Maturity"},
    {351, "Discount Rate"},
    {981, "Corvane Baz"},
    {982, "Leumi Ozma"},
    {991, "10Year T. Constant Maturity"},
    {992, "Monthly T. Avg (1 year)"},
    {993, "Target Fed Funds Rate"},
};

// An unknown id gives a null QString and no error, so callers test the result with isEmpty(). The
// table texts are read as UTF-8.
QString NameIn(const std::map<qint32, const char*>& names, qint32 id)
{
    const auto it = names.find(id);
    return it == names.end() ? QString() : QString::fromUtf8(it->second);
}

}  // namespace

// The kinds 2, 3 and 8 are separate number spaces: id 2 is "Israeli Building" as kind 2, "Israeli
// Prime" as kind 3 and "European Central Bank" as kind 8. Any other kind gives an empty name.
QString FinanceDataName(quint8 kind, qint32 id)
{
    switch (kind) {
    case 2:
        return NameIn(kIndices, id);
    case 3:
        return NameIn(kInterestRates, id);
    case 8:
        return NameIn(kRateSources, id);
    default:
        return QString();
    }
}

// Returns the source that name belongs to, which is rateSource itself unless that is 0. A nonzero
// source with no entry in the table is still returned unchanged, with name empty unless the
// language table has a text for it.
qint32 GetRateSourceName(QString& name, qint32 rateSource)
{
    qint32 source = rateSource;
    if (source != 0) {
        name = FinanceDataName(8, source);
    } else {
        // A country's own source is numbered CountryID * 10 + 1, so CountryID 4 gives 41, "Bank of
        // Israel". The product is taken in 64 bits so that a large CountryID cannot overflow
        // before the range check, which turns a result outside 1 to the qint32 maximum into 0.
        const qint64 candidate = qint64(Settings().CountryID) * 10 + 1;
        const qint32 countryDefault =
            candidate > 0 && candidate <= std::numeric_limits<qint32>::max() ? qint32(candidate) : 0;
        name = countryDefault != 0 ? FinanceDataName(8, countryDefault) : QString();
        if (!name.isEmpty()) {
            source = countryDefault;
        } else {
            // Reached when the country has no source of its own: CountryID 1 gives 11, which
            // kRateSources lacks, so source 1 is used.
            source = 1;
            name = QStringLiteral("Interbank");
        }
    }
    // The language table's name of the source, when it has one.
    QString translated;
    qint32 errorCode = 0;
    // The text id follows the settled source, not the rateSource passed in, so a 0 that became 41
    // asks for text 48041. An empty translation leaves the built-in name standing.
    if (DataStoreServices().FindLanguageText(48000 + source, translated, errorCode) &&
        !translated.isEmpty()) {
        name = translated;
    }
    return source;
}
