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

QByteArray KeyBytes(const FiledBalanceKey& key)
{
    return KeptBytes(key.payments, key.date, key.ratesSource, key.currency, key.homeCurrency);
}

}  // namespace

bool TakeFiledBalance(const FiledBalanceKey& key, bool& ok, double& balance,
                      std::vector<std::pair<QString, quint64>>& tables)
{
    QByteArray value;
    return File().Take(KeyBytes(key), value, tables) && ReadKeptBytes(value, ok, balance);
}

void FileBalance(const FiledBalanceKey& key, bool ok, double balance,
                 const std::vector<std::pair<QString, quint64>>& tables)
{
    File().Put(KeyBytes(key), KeptBytes(ok, balance), tables);
}

void ForgetFiledBalances()
{
    File().Forget();
}

QString BalanceFileName()
{
    return File().FileName();
}
