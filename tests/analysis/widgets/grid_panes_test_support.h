// Records the table panes' tests write: an account in its currency and an
// action of the active set.
#pragma once

#include "datastore/table_catalogue.h"
#include "datastore/table_records.h"
#include "table_test_support.h"

#include <QString>

namespace grid_panes_test {

inline void AddAccount(qint32 id, qint32 currency, const QString& name = QString())
{
    AccountRecord a;
    a.AccountID = id;
    a.AccountTypeID = 2;
    a.CurrencyID = currency;
    a.Name = name.isEmpty() ? QStringLiteral("Account %1").arg(id) : name;
    table_test::AddToTable(TableNumber::Accounts, a);
}

inline ActionRecord AddAction(qint32 id, double time, double amount, qint32 currency, qint32 account = 0,
                              const QString& description = QString())
{
    ActionRecord a;
    a.ActionID = id;
    a.ActionTime = time;
    a.Amount = amount;
    a.CurrencyID = currency;
    a.AccountID = account;
    a.Description = description.isEmpty() ? QStringLiteral("action %1").arg(id) : description;
    table_test::AddToTable(TableNumber::Actions, a);
    return a;
}

}  // namespace grid_panes_test
