/*
 * Answers the look-ups an export repeats row after row from data read once and kept for the run.
 * ExportLookupScope objects may nest; while one lives, a look-up fills its part of one shared
 * Memory at first use and answers from there. The last scope to end closes what is open and drops
 * the rest. Outside a scope nothing is kept, and a call makes a direct search, a fresh read or
 * returns an empty answer. Changes made to a table after it was read do not show until a new run.
 */
#include "export/export_lookups.h"

#include "datastore/datastore_state.h"
#include "datastore/held_categories.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_module_support.h"
#include "datastore/table_modules.h"
#include "datastore/table_schemas.h"
#include "lookups/screen_records.h"
#include "money/account_tables.h"
#include "platform/tablestore/number_columns.h"

#include <QHash>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>

#include <optional>
#include <vector>

namespace {

namespace db = AFCoreDatabase;
using table_modules_detail::Seek;

// Field positions within a record. They belong to different tables, so the vendor's name and the
// account's type can both be field 1.
constexpr qint32 kIdField = 0;
constexpr qint32 kVendorNameField = 1;
constexpr qint32 kPersonNameField = 4;
constexpr qint32 kAccountNameField = 10;
constexpr qint32 kAccountTypeField = 1;
constexpr qint32 kActionWhereField = 3;

using TextsById = QHash<qint32, QString>;

// An unset optional means not read yet; a set but empty one means the read found nothing. A table
// that cannot be opened is therefore not tried again for each row.
struct Memory {
    int depth = 0;
    std::optional<TextsById> vendors;
    std::optional<TextsById> persons;
    std::optional<TextsById> accounts;
    std::optional<QHash<qint32, quint8>> accountTypes;
    // Each action's place (its vendor ID) by action ID, in ID order.
    std::optional<std::vector<std::pair<qint32, qint32>>> actionPlaces;
    // Filled one ID at a time as currencies are asked for, unlike the names above, which come from
    // a whole pass.
    TextsById currencies;
    // Per account: each action's fixed payments.
    QHash<qint32, QHash<qint32, qint16>> fixedPayments;
    // Owned here and closed by the last scope. The flag below keeps a failed opening from being
    // repeated.
    db::Handle actionPersons = 0;
    bool actionPersonsTried = false;
    // Per lines table (by its key): each action's first line position.
    QHash<QString, QHash<qint32, qint32>> firstLines;
    // The other account of each transfer line (TransferLineKey).
    std::optional<QHash<QString, qint32>> transferSides;
    QHash<qint32, QString> categoryPaths;
    // The paths' parent look-ups on one handle for the run.
    std::unique_ptr<CategoriesReadScope> categories;
};

// The one instance behind all the look-ups. Nothing locks it, so scopes and look-ups must stay on
// one thread.
Memory& Mem()
{
    static Memory m;
    return m;
}

// One pass over a table: each ID's text, the first record holding it
// answering (a search by ID stops there too).
TextsById ReadTexts(int tableNumber, qint32 textField)
{
    TextsById texts;
    db::Handle h = 0;
    // A table that does not open gives an empty map, and its names are then empty for the whole
    // run.
    if (!OpenTableByNumber(tableNumber, h, db::ModeRead)) {
        return texts;
    }
    for (bool more = db::MoveFirst(h); more && !db::IsEOF(h); more = db::MoveNext(h)) {
        const qint32 id = db::GetField(h, kIdField).toInt();
        if (!texts.contains(id)) {
            texts.insert(id, db::GetField(h, textField).toString());
        }
    }
    db::CloseDatabase(h);
    return texts;
}

// Reads the table at the first call of a run; an ID that is not in it gives an empty text.
QString Remembered(std::optional<TextsById>& texts, int tableNumber, qint32 textField, qint32 id)
{
    if (!texts) {
        texts = ReadTexts(tableNumber, textField);
    }
    return texts->value(id);
}

// Each action's place by action ID, the first record of an ID answering
// for it: two numbers an action, where texts by ID took several times that.
std::vector<std::pair<qint32, qint32>> ReadActionPlaces()
{
    std::vector<std::pair<qint32, qint32>> places;
    db::Handle h = 0;
    if (!OpenTableByNumber(TransactionTableNumber(TableNumber::Actions, 0), h, db::ModeRead)) {
        return places;
    }
    places.reserve(std::size_t(std::max(db::RecordCount(h), 0)));
    constexpr qint32 kStep = 8192;
    std::vector<double> values;
    // Each row adds two numbers to values, the ID and then the place. The first step past the last
    // record comes back empty and ends the loop.
    for (qint32 from = 0; db::ReadNumberColumns(h, from, kStep, {kIdField, kActionWhereField}, values) &&
                          !values.empty();
         from += kStep) {
        for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
            places.emplace_back(qint32(values[i]), qint32(values[i + 1]));
        }
    }
    db::CloseDatabase(h);
    // The sort must be stable, because unique keeps the first of equal IDs and that has to be the
    // first in the table. (7,3), (2,5), (7,9) become (2,5), (7,3). ExportActionWhereID's binary
    // search needs this order.
    std::stable_sort(places.begin(), places.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    places.erase(std::unique(places.begin(), places.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 places.end());
    return places;
}

// The account's payments in one walk: each action's fixed payments that are
// neither confirmed nor free. Only actions that have any are kept, and the
// table's pages are let go a step at a time, so that the walk holds a step's
// worth of a table of any size.
QHash<qint32, qint16> CountFixedPayments(qint32 accountId)
{
    QHash<qint32, qint16> counts;
    // An account whose payments do not open gets an empty count, which the caller keeps, so it is
    // not opened again in this run.
    const db::Handle h = OpenPaymentsDatabase(accountId, OpenModeRead);
    if (h == 0) {
        return counts;
    }
    constexpr qint32 kStep = 1024;
    std::vector<double> values;
    std::vector<quint8> attributes;
    for (qint32 from = 0;
         db::ReadNumberColumns(h, from, kStep, {pfPaymentInfo, pfActionID}, values, &attributes) && !attributes.empty();
         from += kStep) {
        for (std::size_t i = 0; i < attributes.size(); ++i) {
            // Row i has its info at 2i and its action ID at 2i + 1: row 3 is values[6] and
            // values[7].
            const auto info = quint8(values[2 * i]);
            if ((attributes[i] & db::AttrDeleted) != 0 || IsInfoConfirmed(info) != 0 || IsFreeStatus(info) ||
                (info & InfoFixed) == 0) {
                continue;
            }
            ++counts[qint32(values[2 * i + 1])];
        }
        db::ReleaseReadPages(h);
    }
    db::CloseDatabase(h);
    return counts;
}

// The position of each action's first line, in one pass over the table in
// its order.
QHash<qint32, qint32> ReadFirstLines(db::Handle h)
{
    QHash<qint32, qint32> first;
    // The handle belongs to the caller, so its position is put back after the walk; a negative
    // index means there was none.
    const qint32 remembered = db::CurrentRecordIndex(h);
    for (bool more = db::MoveFirst(h); more && !db::IsEOF(h); more = db::MoveNext(h)) {
        double value = 0;
        db::GetNumberField(h, kIdField, value);
        const auto id = qint32(value);
        // An ID that is not a whole number is passed over: 12.5 becomes 12 and no longer equals
        // the value read.
        if (double(id) == value && !first.contains(id)) {
            first.insert(id, db::CurrentRecordIndex(h));
        }
    }
    if (remembered >= 0) {
        db::GoToRecordIndex(h, remembered);
    }
    return first;
}

constexpr qint32 kTransferCategoryId = 27;
constexpr qint32 kLineCategoryField = 3;

// A transfer line by its action, amount in cents and occurrence among the
// action's transfer lines of that amount.
QString TransferLineKey(qint32 actionId, qint64 cents, int occurrence)
{
    // The sign of the amount stays in the key: the first line of -50.00 in action 12 is
    // "12|-5000|0".
    return QStringLiteral("%1|%2|%3").arg(actionId).arg(cents).arg(occurrence);
}

// One transfer line while it waits for its other side. The cents are signed, and the account and
// description are those of its action.
struct TransferLine {
    qint32 actionId = 0;
    qint64 cents = 0;
    int occurrence = 0;
    qint32 account = 0;
    QString description;
    bool paired = false;
};

// Every transfer line of the set in use paired with its other side (see
// ExportTransferOtherAccount): one walk over the lines, one over the
// actions, then the lines of each day and size paired among themselves.
QHash<QString, qint32> ReadTransferSides()
{
    QHash<QString, qint32> sides;
    QHash<qint32, QList<qint64>> centsByAction;
    db::Handle h = 0;
    if (!OpenTableByNumber(TransactionTableNumber(TableNumber::ActionCategories, 0), h, db::ModeRead)) {
        return sides;
    }
    ActionCategoryRecord line;
    for (bool more = db::MoveFirst(h); more && !db::IsEOF(h); more = db::MoveNext(h)) {
        double category = 0;
        // The category is tested as a single field first, so that whole records are read for
        // transfer lines alone.
        if ((db::RecordAttributes(h) & db::AttrDeleted) != 0 || !db::GetNumberField(h, kLineCategoryField, category) ||
            qint32(category) != kTransferCategoryId || !ReadRecordInto(h, line) || !ChildRowCounts(line.WorkEria)) {
            continue;
        }
        // Whole cents make the two sides comparable without rounding differences: -50.004 and
        // 50.00 become -5000 and 5000.
        const qint64 cents = std::llround(line.Amount * 100);
        // A zero amount has no opposite sign by which its other side could be told.
        if (cents != 0) {
            centsByAction[line.ActionID].append(cents);
        }
    }
    db::CloseDatabase(h);
    if (centsByAction.isEmpty() ||
        !OpenTableByNumber(TransactionTableNumber(TableNumber::Actions, 0), h, db::ModeRead)) {
        return sides;
    }
    // By day and size, in table order.
    std::map<std::pair<double, qint64>, std::vector<TransferLine>> groups;
    ActionRecord action;
    for (bool more = db::MoveFirst(h); more && !db::IsEOF(h); more = db::MoveNext(h)) {
        double id = 0;
        if ((db::RecordAttributes(h) & db::AttrDeleted) != 0 || !db::GetNumberField(h, kIdField, id)) {
            continue;
        }
        const auto found = centsByAction.find(qint32(id));
        if (found == centsByAction.end() || !ReadRecordInto(h, action)) {
            continue;
        }
        // Counts equal signed amounts within the action in line order, from 0. Callers of
        // ExportTransferOtherAccount must count the same way or their keys will not match.
        QHash<qint64, int> seen;
        for (const qint64 cents : *found) {
            // The size is taken without its sign, so that both sides of a transfer fall into the
            // same group.
            groups[{action.ActionTime, cents < 0 ? -cents : cents}].push_back(
                {action.ActionID, cents, seen[cents]++, action.AccountID, action.Description});
        }
        // The first record of an ID answers for it.
        centsByAction.erase(found);
    }
    db::CloseDatabase(h);
    for (auto& [day, lines] : groups) {
        for (TransferLine& one : lines) {
            if (one.paired) {
                continue;
            }
            TransferLine* other = nullptr;
            // Looks for a free line of the opposite amount in another account. One with the same
            // description wins at once; otherwise the first free one is used. For -5000 "rent" in
            // account 1, with 5000 "gift" in account 2 and 5000 "rent" in account 3, account 3 is
            // the answer.
            for (TransferLine& candidate : lines) {
                if (candidate.paired || candidate.cents != -one.cents || candidate.account == one.account) {
                    continue;
                }
                if (candidate.description == one.description) {
                    other = &candidate;
                    break;
                }
                if (other == nullptr) {
                    other = &candidate;
                }
            }
            if (other != nullptr) {
                // Both are marked, so a line serves one pair at most. A line left over gets no
                // entry, and its look-up gives 0.
                one.paired = other->paired = true;
                sides.insert(TransferLineKey(one.actionId, one.cents, one.occurrence), other->account);
                sides.insert(TransferLineKey(other->actionId, other->cents, other->occurrence), one.account);
            }
        }
    }
    return sides;
}

}  // namespace

ExportLookupScope::ExportLookupScope()
{
    Memory& m = Mem();
    // Only the outermost scope opens the categories; inner ones just raise the count.
    if (m.depth++ == 0) {
        m.categories = std::make_unique<CategoriesReadScope>();
    }
}

ExportLookupScope::~ExportLookupScope()
{
    Memory& m = Mem();
    if (--m.depth > 0) {
        return;
    }
    // The handle is a plain value that the assignment below would lose without closing it.
    if (m.actionPersons != 0) {
        db::CloseDatabase(m.actionPersons);
    }
    // Also ends the CategoriesReadScope and leaves depth at 0, ready for the next run.
    m = Memory{};
}

bool ExportLookupsActive()
{
    return Mem().depth > 0;
}

// The map callers read and fill themselves. It is null outside a scope, and its entries are gone
// once the last scope ends, so no references into it may be kept longer.
QHash<qint32, QString>* ExportCategoryPaths()
{
    return ExportLookupsActive() ? &Mem().categoryPaths : nullptr;
}

QString ExportVendorName(qint32 vendorId)
{
    if (!ExportLookupsActive()) {
        return FindVendorName(vendorId, false);
    }
    return Remembered(Mem().vendors, TableNumber::UserVendors, kVendorNameField, vendorId);
}

QString ExportPersonName(qint32 personId)
{
    if (!ExportLookupsActive()) {
        return FindPersonName(personId, false);
    }
    return Remembered(Mem().persons, TableNumber::Persons, kPersonNameField, personId);
}

QString ExportCurrencyName(qint32 currencyId)
{
    if (!ExportLookupsActive()) {
        return GetCurrencyName(currencyId);
    }
    TextsById& names = Mem().currencies;
    auto it = names.find(currencyId);
    if (it == names.end()) {
        // The answer is kept even when it is empty, so each currency is looked up once in a run.
        it = names.insert(currencyId, GetCurrencyName(currencyId));
    }
    return *it;
}

QString ExportAccountName(qint32 accountId)
{
    if (ExportLookupsActive()) {
        return Remembered(Mem().accounts, TableNumber::Accounts, kAccountNameField, accountId);
    }
    quint8 payoff = 0;
    qint16 extra = 0;
    QString name;
    db::Handle& held = DataStore().AccountsHandle;
    // With no Accounts table open, it is opened for this one look-up and closed again; an open one
    // belongs to another holder and stays open.
    if (held == 0) {
        if (!OpenAccountsDatabase(OpenModeRead)) {
            return QString();
        }
        GetAccountCardInfo(accountId, payoff, extra, name);
        CloseAccountsDatabase();
        return name;
    }
    // The holder's cursor is put back.
    const qint32 remembered = db::CurrentRecordID(held);
    GetAccountCardInfo(accountId, payoff, extra, name);
    if (remembered != 0) {
        db::GoToRecordID(held, remembered);
    }
    return name;
}

quint8 ExportAccountType(qint32 accountId)
{
    if (!ExportLookupsActive()) {
        quint8 cardFlag = 0;
        return FindAccountType(accountId, cardFlag);
    }
    std::optional<QHash<qint32, quint8>>& types = Mem().accountTypes;
    if (!types) {
        // Set before the table is opened, so a failed opening leaves an empty map and type 0 for
        // the rest of the run.
        types.emplace();
        db::Handle h = 0;
        if (OpenTableByNumber(TableNumber::Accounts, h, db::ModeRead)) {
            for (bool more = db::MoveFirst(h); more && !db::IsEOF(h); more = db::MoveNext(h)) {
                const qint32 id = db::GetField(h, kIdField).toInt();
                if (!types->contains(id)) {
                    types->insert(id, quint8(db::GetField(h, kAccountTypeField).toUInt()));
                }
            }
            db::CloseDatabase(h);
        }
    }
    return types->value(accountId);
}

// No value means that the action was not found, which differs from a found action whose place is
// 0.
std::optional<qint32> ExportActionWhereID(qint32 actionId)
{
    if (ExportLookupsActive()) {
        auto& places = Mem().actionPlaces;
        if (!places) {
            places = ReadActionPlaces();
        }
        // INT_MIN is the smallest possible place, so the search lands on the action's own pair
        // whatever its place: for action 7 it stops at (7,3), not behind it.
        const auto it = std::lower_bound(places->begin(), places->end(), std::pair<qint32, qint32>(actionId, INT_MIN));
        return it != places->end() && it->first == actionId ? std::optional<qint32>(it->second) : std::nullopt;
    }
    const db::Handle h = DataStore().ActionsHandle;
    if (h == 0) {
        return std::nullopt;
    }
    // The open Actions table may be in use by a caller in the middle of a walk, so its record is
    // put back after the search.
    const qint32 remembered = db::CurrentRecordID(h);
    std::optional<qint32> place;
    if (Seek(h, kIdField, actionId)) {
        place = qint32(FieldNumber(h, kActionWhereField));
    }
    if (remembered != 0) {
        db::GoToRecordID(h, remembered);
    }
    return place;
}

qint16 ExportFixedPaymentsCount(const ActionRecord& action)
{
    if (!ExportLookupsActive()) {
        qint16 count = 0;
        ActionHasEditedPayments(true, action, action.AccountID, count, false);
        return count;
    }
    if (action.ActionID == 0) {
        return 0;
    }
    auto& byAccount = Mem().fixedPayments;
    auto it = byAccount.find(action.AccountID);
    if (it == byAccount.end()) {
        // The whole account is counted at the first question about it; later actions of the
        // account cost one hash look-up.
        it = byAccount.insert(action.AccountID, CountFixedPayments(action.AccountID));
    }
    return it->value(action.ActionID);
}

// No value tells the caller to search for itself; -1 says that the table was read and holds no
// line of the action.
std::optional<qint32> ExportFirstLinePosition(db::Handle lines, qint32 actionId)
{
    // Lines kept in their actions' order are found by a binary search, which
    // holds nothing for the run.
    if (!ExportLookupsActive() || db::IsSortedBy(lines, ActionLinesSortKeys)) {
        return std::nullopt;
    }
    auto& byTable = Mem().firstLines;
    // Keyed by the table and not by the handle, so another handle on the same table finds the
    // positions already read.
    const QString key = db::TableKey(lines);
    auto it = byTable.find(key);
    if (it == byTable.end()) {
        it = byTable.insert(key, ReadFirstLines(lines));
    }
    return it->value(actionId, -1);
}

qint32 ExportTransferOtherAccount(const ActionRecord& action, double lineAmount, int occurrence)
{
    const QString key = TransferLineKey(action.ActionID, std::llround(lineAmount * 100), occurrence);
    if (!ExportLookupsActive()) {
        // Outside a scope each call reads both tables again, so a caller with many lines should
        // hold a scope.
        return ReadTransferSides().value(key);
    }
    auto& sides = Mem().transferSides;
    if (!sides) {
        sides = ReadTransferSides();
    }
    return sides->value(key);
}

// The handle is shared by all callers in the run, its cursor too, and must not be closed by them.
// It is 0 outside a scope or when the table did not open.
db::Handle ExportActionPersonsHandle()
{
    Memory& m = Mem();
    if (m.depth <= 0) {
        return 0;
    }
    if (!m.actionPersonsTried) {
        m.actionPersonsTried = true;
        if (!OpenTableByNumber(TransactionTableNumber(TableNumber::ActionPersons, 0), m.actionPersons,
                               db::ModeRead)) {
            m.actionPersons = 0;
        }
    }
    return m.actionPersons;
}
