#include "money/balance_file.h"

#include "datastore/kept_values.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

namespace {

KeptValuesFile& File()
{
    // Dates picked one after another would pile up: a bound keeps it small.
    static KeptValuesFile file(QStringLiteral("Balances.kept"), 512);
    return file;
}

QByteArray KeyBytes(const FiledBalanceKey& key)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << key.payments << key.date << key.ratesSource << key.currency << key.homeCurrency;
    return bytes;
}

}  // namespace

bool TakeFiledBalance(const FiledBalanceKey& key, bool& ok, double& balance,
                      std::vector<std::pair<QString, quint64>>& tables)
{
    QByteArray value;
    if (!File().Take(KeyBytes(key), value, tables)) {
        return false;
    }
    QDataStream in(value);
    in.setVersion(QDataStream::Qt_6_0);
    in >> ok >> balance;
    return in.status() == QDataStream::Ok;
}

void FileBalance(const FiledBalanceKey& key, bool ok, double balance,
                 const std::vector<std::pair<QString, quint64>>& tables)
{
    QByteArray value;
    QDataStream out(&value, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << ok << balance;
    File().Put(KeyBytes(key), value, tables);
}

void ForgetFiledBalances()
{
    File().Forget();
}

QString BalanceFileName()
{
    return File().FileName();
}
