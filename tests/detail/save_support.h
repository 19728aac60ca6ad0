// Real tables of a started program for the tests of saving: a category
// tree, action lines, the monthly sums read back as a map.
#pragma once

#include "detail/detail_child_lines.h"
#include "detail/list_item_chosen.h"

#include "datastore/datastore_seams.h"
#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/dates.h"
#include "money/account_tables.h"
#include "money/payment_schedule.h"
#include "platform/tablestore/tablestore.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace save_test {

namespace db = AFCoreDatabase;

inline double D(int year, int month, int day)
{
    return DateSerial(year, month, day);
}

// Categories holds exactly these (id, father) pairs afterwards.
// The categories table holding exactly these (ID, father, sign) rows.
inline void WriteSignedCategoryTree(const std::vector<std::tuple<qint32, qint32, quint8>>& idFatherSign)
{
    if (!OpenCategoriesDatabase(OpenModeReadWrite)) {
        return;
    }
    const db::Handle h = DataStore().CategoriesHandle;
    db::DeleteAllRecords(h);
    for (const auto& [id, father, sign] : idFatherSign) {
        CategoryRecord c;
        c.CategoryID = id;
        c.CategoryFatherID = father;
        c.CategorySign = sign;
        db::AddNew(h);
        WriteRecordFrom(h, c);
        db::UpdateRecord(h);
    }
    CloseCategoriesDatabase();
}

inline void WriteCategoryTree(const std::vector<std::pair<qint32, qint32>>& idFather)
{
    std::vector<std::tuple<qint32, qint32, quint8>> rows;
    for (const auto& [id, father] : idFather) {
        rows.emplace_back(id, father, quint8(1));
    }
    WriteSignedCategoryTree(rows);
}

inline void ClearLineTables()
{
    for (int kind : {ChildTableKind::CategoryLines, ChildTableKind::PersonLines}) {
        db::Handle h = 0;
        if (OpenChildTable(kind, h)) {
            db::DeleteAllRecords(h);
            db::CloseDatabase(h);
        }
    }
}

struct Line {
    qint32 owner = 0;
    qint16 workEria = 0;
    qint32 item = 0;
    double amount = 0;
    float quantity = 1;
    bool operator==(const Line&) const = default;
};

inline void PrintTo(const Line& l, std::ostream* os)
{
    *os << "{owner " << l.owner << " eria " << l.workEria << " item " << l.item << " amount " << l.amount
        << " q " << l.quantity << "}";
}

inline void AddLine(int kind, const Line& line)
{
    db::Handle h = 0;
    if (!OpenChildTable(kind, h)) {
        return;
    }
    db::AddNew(h);
    if (kind == ChildTableKind::CategoryLines) {
        db::WriteRecord(h, {line.owner, qint16(0), line.workEria, line.item, line.amount, line.quantity,
                            qint32(0), qint32(0), qint32(0)});
    } else {
        db::WriteRecord(h, {line.owner, qint16(0), line.workEria, line.item, line.amount, qint32(0), qint32(0),
                            qint32(0)});
    }
    db::UpdateRecord(h);
    db::CloseDatabase(h);
}

inline std::vector<Line> ReadLines(int kind)
{
    std::vector<Line> out;
    db::Handle h = 0;
    if (!OpenChildTable(kind, h)) {
        return out;
    }
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        Line l;
        l.owner = db::GetField(h, 0).toInt();
        l.workEria = qint16(db::GetField(h, 2).toInt());
        l.item = db::GetField(h, 3).toInt();
        l.amount = db::GetField(h, 4).toDouble();
        l.quantity = kind == ChildTableKind::CategoryLines ? db::GetField(h, 5).toFloat() : 1.0f;
        out.push_back(l);
    }
    db::CloseDatabase(h);
    return out;
}

struct Sum {
    QString total;
    qint32 count = 0;
    bool operator==(const Sum&) const = default;
};

inline void PrintTo(const Sum& s, std::ostream* os)
{
    *os << "{" << s.total.toStdString() << ", " << s.count << "}";
}

// (month, category) -> sum; zero records are left out unless keepZero.
using Sums = std::map<std::pair<double, qint32>, Sum>;

inline Sums ReadSums(bool keepZero = false)
{
    Sums out;
    if (!OpenMSumDatabase(1)) {
        return out;
    }
    const db::Handle h = DataStore().MonthlySumsHandle;
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        MSumRecord r;
        ReadRecordInto(h, r);
        const bool zero = r.TotalActions == 0;
        if (zero && !keepZero) {
            continue;
        }
        out[{r.Date, r.ID}] = Sum{r.TotalAmountFunction, r.TotalActions};
    }
    CloseMSumDatabase();
    return out;
}

inline void ClearSums()
{
    if (OpenMSumDatabase(1)) {
        db::DeleteAllRecords(DataStore().MonthlySumsHandle);
        CloseMSumDatabase();
    }
}

// Every record of a table, in its order.
template <typename R>
std::vector<R> ReadRecords(int tableNumber)
{
    std::vector<R> out;
    db::Handle h = 0;
    if (!OpenTableByNumber(tableNumber, h, OpenModeRead)) {
        return out;
    }
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        R r;
        ReadRecordInto(h, r);
        out.push_back(r);
    }
    db::CloseDatabase(h);
    return out;
}

// Every action of a transaction set (TableNumber::Actions or NActions).
inline std::vector<ActionRecord> ReadActions(int tableNumber = TableNumber::Actions)
{
    return ReadRecords<ActionRecord>(tableNumber);
}

// A payment as readers see it: action, date, occurrence, amount, info,
// currency, linked amount.
using PaymentView = std::tuple<qint32, double, double, double, int, qint32, std::string>;

inline PaymentView ViewOf(const PaymentRecord& p)
{
    return {p.ActionID, p.PaymentTime, p.ActionTime, p.OrigAmount, int(p.PaymentInfo), p.CurrencyID,
            p.AmountFunction.toStdString()};
}

// The account's payments that a reader lists (free and deleted ones left
// out), in a fixed order.
inline std::vector<PaymentView> ReadPaymentViews(qint32 account)
{
    std::vector<PaymentView> out;
    const db::Handle h = OpenPaymentsDatabase(account, OpenModeRead);
    if (h == 0) {
        return out;
    }
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        PaymentRecord p;
        ReadRecordInto(h, p);
        if (IsFreeStatus(p.PaymentInfo) || (db::RecordAttributes(h) & db::AttrDeleted) != 0) {
            continue;
        }
        out.push_back(ViewOf(p));
    }
    db::CloseDatabase(h);
    std::sort(out.begin(), out.end());
    return out;
}

// An account of the main currency: a card (type 1) paid off from payer, a
// bank (2) or cash (3), billed on the 10th.
inline AccountRecord TestAccount(qint32 id, quint8 type, qint32 payer)
{
    AccountRecord a;
    a.AccountID = id;
    a.AccountTypeID = type;
    a.CurrencyID = 1;
    a.CreditCardBalanceAccountID = payer;
    a.Payoff = payer != 0 ? 1 : 0;
    a.BalanceDay = 10;
    a.Name = QStringLiteral("Account %1").arg(id);
    return a;
}

// The accounts table holding exactly these accounts, each with its tables;
// false when Accounts does not open.
inline bool WriteAccounts(const std::vector<AccountRecord>& accounts)
{
    if (!OpenAccountsDatabase(OpenModeReadWrite)) {
        return false;
    }
    const db::Handle h = DataStore().AccountsHandle;
    db::DeleteAllRecords(h);
    for (const AccountRecord& a : accounts) {
        db::AddNew(h);
        WriteRecordFrom(h, a);
        db::UpdateRecord(h);
    }
    CloseAccountsDatabase();
    for (const AccountRecord& a : accounts) {
        DataStoreServices().CreateAccountTables(a.AccountID);
    }
    return true;
}

// The accounts table holding only a card paid off from the bank, the bank
// and cash.
inline bool WriteCardBankAndCash(qint32 card, qint32 bank, qint32 cash)
{
    return WriteAccounts({TestAccount(card, 1, bank), TestAccount(bank, 2, 0), TestAccount(cash, 3, 0)});
}

// An action of one payment on the date in the main currency, of an account
// of the type.
inline ActionRecord OneTimeAction(qint32 account, quint8 accountType, double date, double amount,
                                  const QString& text)
{
    ActionRecord a;
    a.AccountID = account;
    a.AccountTypeID = accountType;
    a.SpecialID = 1;  // instalments from the first payment date
    a.ActionTime = date;
    a.ActionEndTime = date;
    a.FirstPaymentDate = date;
    a.StatStartDate = DateSerial(YearOf(date), MonthOf(date), 1);
    a.StatMonthCount = 1;
    a.Amount = amount;
    a.FirstPayment = amount;
    a.NumPayments = 1;
    a.CurrencyID = 1;
    a.Description = text;
    return a;
}

// The same amount every month from start to end.
inline ActionRecord MonthlyAction(qint32 account, quint8 accountType, double start, double end, double amount,
                                  const QString& text)
{
    ActionRecord a = OneTimeAction(account, accountType, start, amount, text);
    a.SpecialID = 2;
    a.ActionEndTime = end;
    return a;
}

// Every account of the accounts table, by ID.
inline std::vector<qint32> AccountIds()
{
    std::vector<qint32> out;
    // A handle of its own: the program's may be open.
    db::Handle h = 0;
    if (!OpenTableByNumber(TableNumber::Accounts, h, OpenModeRead)) {
        return out;
    }
    for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
        out.push_back(db::GetField(h, 0).toInt());
    }
    db::CloseDatabase(h);
    std::sort(out.begin(), out.end());
    return out;
}

// A line of a bank statement: a payment of no action, in the account's
// currency.
constexpr quint8 kBankLineInfo = 6 * 16;

inline qint32 AddBankLine(qint32 account, double date, double amount, const QString& text, qint32 currency = 1)
{
    PaymentRecord p;
    p.PaymentTime = date;
    p.ActionTime = date;
    p.PaymentAmount = amount;
    p.OrigAmount = amount;
    p.PaymentInfo = kBankLineInfo;
    p.CurrencyID = currency;
    p.Description = text;
    const db::Handle h = OpenPaymentsDatabase(account, OpenModeReadWrite);
    if (h == 0) {
        return 0;
    }
    db::AddNew(h);
    WriteRecordFrom(h, p);
    db::UpdateRecord(h);
    const qint32 id = db::CurrentRecordID(h);
    // As an import stores it: a card's line is charged to the paying account.
    PostUnlinkedCardLine(account, p, +1, h);
    db::CloseDatabase(h);
    return id;
}

// Every action of a set has an ID of its own, every line of the set an
// action of that set, and no line is left hidden or a work copy.
inline void ExpectSetWhole(int actionsTable, int categoryLines, int personLines)
{
    std::set<qint32> ids;
    for (const ActionRecord& a : ReadActions(actionsTable)) {
        EXPECT_NE(a.ActionID, 0) << "an action without an ID in table " << actionsTable;
        EXPECT_TRUE(ids.insert(a.ActionID).second) << "ActionID " << a.ActionID << " twice";
    }
    for (int table : {categoryLines, personLines}) {
        db::Handle h = 0;
        ASSERT_TRUE(OpenTableByNumber(table, h, OpenModeRead));
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            const qint32 owner = db::GetField(h, 0).toInt();
            EXPECT_EQ(db::GetField(h, 2).toInt(), WorkEria::Committed) << "a line of " << owner << " left unsettled";
            EXPECT_EQ(ids.count(owner), 1u) << "a line of table " << table << " without its action " << owner;
        }
        db::CloseDatabase(h);
    }
}

// A row of a popup list chosen as a press on it chooses it.
inline void ChoosePopupRow(qint32 code, qint32 id)
{
    FrmMain& window = *MainWindow();
    platform::ListControl& list = window.PopupList(0);
    list.clear();
    list.addItem(QStringLiteral("row"), id);
    list.setSelected(0, true);
    window.PopupListCode = code;
    ListItemChosen(0);
}

}  // namespace save_test

