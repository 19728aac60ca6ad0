// Payments tables held open for a run of many schedule writes.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <QHash>
#include <QtGlobal>

// While one lives, an action's payments written without the account cache
// (RebuildActionPayments(action, false)) go through a handle of each
// account's table kept open for the scope, rather than one opened and
// closed for every action, which looks the file up again each time. For a
// run of many actions that no other writer of payments runs beside (an
// import's pass). One at a time; the tables are closed when it goes.
class HeldPaymentsTablesScope {
public:
    HeldPaymentsTablesScope();
    ~HeldPaymentsTablesScope();
    HeldPaymentsTablesScope(const HeldPaymentsTablesScope&) = delete;
    HeldPaymentsTablesScope& operator=(const HeldPaymentsTablesScope&) = delete;

    // The account's held table, opened for writing the first time; 0 when
    // it does not open (asked again next time).
    AFCoreDatabase::Handle Take(qint32 accountId);

private:
    QHash<qint32, AFCoreDatabase::Handle> tables_;
};
