// Account balances kept on disk in the data folder (balance_cache.h keeps
// them in memory): the first Balances page after a start, or after the
// memory was let go, takes them instead of valuing every payment of every
// account again. Each is taken back only while every table it was computed
// from is as it was then (datastore/kept_values.h).
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

// What a balance is for: the account's payments table (its file name in the
// data folder), the date, and what values its payments.
struct FiledBalanceKey {
    QString payments;
    double date = 0;
    qint32 ratesSource = 0;
    qint32 currency = 0;
    qint32 homeCurrency = 0;
};

// The filed balance (ok and balance) for the key, when every table it was
// computed from is as it was then; tables receives those tables, each with
// its TableGeneration now. False when there is none or it no longer holds.
bool TakeFiledBalance(const FiledBalanceKey& key, bool& ok, double& balance,
                      std::vector<std::pair<QString, quint64>>& tables);
// Files a balance computed from the tables given (TableReads::Generations,
// taken after the computation).
void FileBalance(const FiledBalanceKey& key, bool ok, double balance,
                 const std::vector<std::pair<QString, quint64>>& tables);
// The balances of one account at several dates, filed as one value (a
// forecast's or a chart's dates): what they are for, as FiledBalanceKey
// with the dates in their order.
struct FiledBalancesKey {
    QString payments;
    QList<double> dates;
    qint32 ratesSource = 0;
    qint32 currency = 0;
    qint32 homeCurrency = 0;
};
// found and balances receive one entry per date.
bool TakeFiledBalances(const FiledBalancesKey& key, QList<bool>& found, QList<double>& balances,
                       std::vector<std::pair<QString, quint64>>& tables);
void FileBalances(const FiledBalancesKey& key, const QList<bool>& found, const QList<double>& balances,
                  const std::vector<std::pair<QString, quint64>>& tables);
// Lets go of what was read from the files: the next look-up reads it again.
void ForgetFiledBalances();
// The files' names in the data folder: the single balances', the series'.
QString BalanceFileName();
QString BalanceSeriesFileName();
