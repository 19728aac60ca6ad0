#include "money/balance_file.h"

#include "datastore/kept_values.h"

#include <QByteArray>

namespace {

KeptValuesFile& File()
{
    // Dates picked one after another would pile up: a bound keeps it small.
    static KeptValuesFile file(QStringLiteral("Balances.kept"), 512);
    return file;
}

KeptValuesFile& SeriesFile()
{
    // Fewer and larger than the single balances: one per account and set of
    // dates (the forecast's, the balance chart pane's).
    static KeptValuesFile file(QStringLiteral("BalanceSeries.kept"), 256);
    return file;
}

// The rule the filed balances were valued by: a balance filed before every
// converted amount and billing section was rounded once (no rule in its
// key) may hold a part of a cent, so it is never taken, and the bound
// lets it go.
constexpr qint32 kValuationRule = 2;

QByteArray KeyBytes(const FiledBalanceKey& key)
{
    return KeptBytes(key.payments, key.date, key.ratesSource, key.currency, key.homeCurrency, kValuationRule);
}

QByteArray KeyBytes(const FiledBalancesKey& key)
{
    return KeptBytes(key.payments, key.dates, key.ratesSource, key.currency, key.homeCurrency, kValuationRule);
}

}  // namespace

bool TakeFiledBalance(const FiledBalanceKey& key, bool& ok, double& balance,
                      std::vector<std::pair<QString, quint64>>& tables)
{
    QByteArray value;
    return File().Take(KeyBytes(key), value, tables) && ReadKeptBytes(value, ok, balance);
}

bool TakeFiledBalances(const FiledBalancesKey& key, QList<bool>& found, QList<double>& balances,
                       std::vector<std::pair<QString, quint64>>& tables)
{
    QByteArray value;
    return SeriesFile().Take(KeyBytes(key), value, tables) &&
           ReadKeptBytes(value, found, balances) && found.size() == key.dates.size() &&
           balances.size() == key.dates.size();
}

void FileBalances(const FiledBalancesKey& key, const QList<bool>& found, const QList<double>& balances,
                  const std::vector<std::pair<QString, quint64>>& tables)
{
    SeriesFile().Put(KeyBytes(key), KeptBytes(found, balances), tables);
}

void FileBalance(const FiledBalanceKey& key, bool ok, double balance,
                 const std::vector<std::pair<QString, quint64>>& tables)
{
    File().Put(KeyBytes(key), KeptBytes(ok, balance), tables);
}

void ForgetFiledBalances()
{
    File().Forget();
    SeriesFile().Forget();
}

QString BalanceFileName()
{
    return File().FileName();
}

QString BalanceSeriesFileName()
{
    return SeriesFile().FileName();
}
