// The look-ups by ID that an export's rows make, answered from memory while
// an export run lasts: each table they read is read once, on first use, into
// what the answers need alone (the first record holding an ID answers for it,
// as a search finds it), and everything is let go when the run ends. The run changes no table, so
// what was read stays true for it. Outside a run each answers as the direct
// look-up it stands for, reading the table every time.
#pragma once

#include "datastore/table_records.h"
#include "platform/tablestore/tablestore.h"

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <optional>

// Turns the memory on for its lifetime (an export run); nested scopes share
// the outermost one's maps.
class ExportLookupScope {
public:
    ExportLookupScope();
    ~ExportLookupScope();
    ExportLookupScope(const ExportLookupScope&) = delete;
    ExportLookupScope& operator=(const ExportLookupScope&) = delete;
};

bool ExportLookupsActive();

// FindVendorName(vendorId, false).
QString ExportVendorName(qint32 vendorId);
// FindPersonName(personId, false).
QString ExportPersonName(qint32 personId);
// GetCurrencyName(currencyId).
QString ExportCurrencyName(qint32 currencyId);
// The account's name in Accounts (empty when there is none).
QString ExportAccountName(qint32 accountId);
// The account's type (FindAccountType's answer, 0 when there is none).
quint8 ExportAccountType(qint32 accountId);
// The action's place (ActionWhereID); none when the action is not there.
// Outside a run, read through the open Actions table (its position kept),
// none when none is open.
std::optional<qint32> ExportActionWhereID(qint32 actionId);
// The count of ActionHasEditedPayments(true, action, action.AccountID, ...):
// the action's fixed payments that are neither confirmed nor free.
qint16 ExportFixedPaymentsCount(const ActionRecord& action);
// The position of the first record of the lines table whose action ID
// (field 0) is actionId, as FindFirst on that field finds it; -1 when none
// is. In a run a table not kept in its actions' order is read once into
// memory; for one in that order, and outside a run, there is no answer (the
// caller searches, by halves in an ordered table).
std::optional<qint32> ExportFirstLinePosition(AFCoreDatabase::Handle lines, qint32 actionId);
// The account of the other side of a transfer line: the action's line of
// the transfer category with this amount (the occurrence-th such line of
// the action, from 0) is paired with a transfer line of the negated amount
// on the same day in another account's action, each line with one, those
// with the action's description first, then in table order. 0 when it has
// none (a transfer kept on one side). In a run the pairs of the whole set
// in use are made once; outside a run they are made for each call.
qint32 ExportTransferOtherAccount(const ActionRecord& action, double lineAmount, int occurrence);
// The run's category paths by category ID, which CategoryPathText fills and
// reads (no category changes in an export); null outside a run.
QHash<qint32, QString>* ExportCategoryPaths();
// A read handle on ActionPersons (the normal set) that the run keeps open;
// 0 outside a run or when it does not open.
AFCoreDatabase::Handle ExportActionPersonsHandle();
