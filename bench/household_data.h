// Synthetic household data for the benchmarks: seeded and deterministic, so
// every run and every machine works on the same records.
#pragma once

#include "datastore/table_records.h"
#include "datastore/table_schemas.h"
#include "platform/tablestore/tablestore.h"

#include <QByteArray>
#include <QString>
#include <cmath>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace bench {

// Field positions in ActionsSchema.
enum ActionsField : int {
    fActionID = 0,
    fActionTime = 1,
    fActionEndTime = 2,
    fActionWhereID = 3,
    fSync = 4,
    fGID = 5,
    fAccountTypeID = 6,
    fAccountID = 7,
    fSpecialID = 8,
    fPayTypeID = 9,
    fPayDay = 10,
    fStatStartDate = 11,
    fStatMonthCount = 12,
    fAmount = 13,
    fDiscount = 14,
    fVATPer = 15,
    fTaxYear = 16,
    fTaxMonth = 17,
    fNumPayments = 18,
    fFirstPayment = 19,
    fFirstPaymentDate = 20,
    fCurrencyID = 21,
    fActionStatusID = 22,
    fStatusTime = 23,
    fAmountFunction = 24,
    fCheckNum = 25,
    fDescription = 26,
    fInvoice = 27,
    fReceipt = 28,
    ActionsFieldCount = 29,
};

// A small, fast generator whose sequence does not depend on the standard
// library's distributions (those differ between implementations).
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    // Uniform in [0, bound).
    std::uint32_t Below(std::uint32_t bound);
    // Uniform in [0, 1).
    double Unit();
    bool Chance(double probability) { return Unit() < probability; }

private:
    std::uint64_t state_;
};

inline double Cents(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// What the household pays and is paid for. Each payee is a vendor of its data
// folder (PayeeVendorId, the ActionWhereID of its actions) filed under a
// group of HouseholdVendorGroups, and its actions land in one built-in
// category.
enum class PayeeKind { Everyday, Monthly, Instalments, Travel, Income };
struct HouseholdPayee {
    const char* name;
    double low;  // amount range in the home currency
    double high;
    int weight;  // how often, against the other payees
    PayeeKind kind;
    qint32 categoryId;
    int group;
};
std::span<const HouseholdPayee> HouseholdPayees();
std::span<const char* const> HouseholdVendorGroups();
inline qint32 PayeeVendorId(int payee)
{
    return 2001 + payee;
}
// A payee of the kind, by weight; its index in HouseholdPayees.
int PickPayee(Rng& rng, PayeeKind kind);

// The parts of an action the household generators draw alike: how it was
// paid from an account of the type (1 card, 2 bank, 3 cash), its description
// (the payee and now and then a detail) and its papers.
quint8 DrawPayType(Rng& rng, quint8 accountType);
QString DrawDescription(Rng& rng, const HouseholdPayee& payee);
struct ActionPapers {
    QString checkNum;
    QString invoice;
    QString receipt;
};
ActionPapers DrawPapers(Rng& rng, quint8 accountType, quint8 payType);

// Household actions over ten years (2015-01-01 to 2024-12-31), in random date
// order, ActionID 1001 upwards in that order. Each record carries the
// field types the table store expects (long -> qint32, byte -> quint8, ...).
std::vector<AFCoreDatabase::Record> MakeHouseholdActions(int count, std::uint64_t seed = 20240601);

// A household whose actions make payment schedules: accountCount accounts
// (AccountIDs from 3001; a fifth of them cards paid off from the first bank
// accounts, half banks, the rest cash) and, per 20 accounts, 300 standing
// orders (weekly, two-weekly, monthly and every few months, from 2015 to 2024,
// most of them running past the horizon), 150 card purchases in instalments
// and 2,000 single payments. ActionIDs from 1001, in random date order.
struct ScheduleHousehold {
    std::vector<AccountRecord> accounts;
    std::vector<ActionRecord> actions;
};
ScheduleHousehold MakeScheduleHousehold(int accountCount, std::uint64_t seed = 20261214);

// A permutation of 0..count-1, seeded.
std::vector<int> Shuffled(int count, std::uint64_t seed);

// The texts of a language table as the household's Hebrew interface has
// them: count texts over the sections of screens, messages and lists
// (ResourceID to text), Hebrew words with a Latin word or a number now and
// then; text 50/30 holds the table's order ("2": visual).
std::map<qint32, QString> MakeHebrewLanguageTexts(int count, std::uint64_t seed = 20261214);

// An account of the household as a QIF file names it: its name and the
// program's account type (1 card, 2 bank, 3 cash).
struct QifAccount {
    QString name;
    quint8 type = 2;
};

// The household's bank statement as a QIF file of count transactions (in
// date order from 2024-01-01, a few a day): date (month/day/year), amount,
// payee, a category with a sub-category (the payee's vendor group under its
// kind), a memo now and then, and about a fifth split over two categories.
// Its categories' section comes first (every "parent:sub" it uses).
//
// With accounts, the household's books as another program exports them:
// the account list with each account's kind first, then a "!Account" block
// and section per account holding its transactions (income and bills in the
// banks, everyday spending on the cards and in cash), and one in fifty of
// the count a withdrawal from a bank into cash written on both sides as a
// transfer ("[account]" in each, the two sides counting two of the count).
// The other transactions are drawn as the file without accounts draws them.
//
// With distinct names, every transaction names a payee and a sub-category of
// its own ("<payee> <n>", "<kind>:<group> <n>", a split's second part
// "... <n>b"), as a bank's years of card lines do, where the household's
// books name the few dozen it meets again and again.
enum class QifNames { Household, Distinct };
QByteArray MakeHouseholdQif(int count, std::span<const QifAccount> accounts = {}, std::uint64_t seed = 20261216,
                            QifNames names = QifNames::Household);

// count new accounts as a QIF file names them, "Account <n>", the types in
// turn card, bank, cash.
std::vector<QifAccount> MakeQifAccounts(int count);

// One QIF bank transaction of the account split over `splits` parts of
// 1.00 each, each with a memo ("E") and a new category of its own
// ("Receipt <g>:Item <i>", a hundred to a parent), as a program writes a
// receipt of many items.
QByteArray MakeQifSplitTransaction(int splits, const QString& account);

// One QIF bank transaction of the account whose memo runs over `lines` "M"
// lines.
QByteArray MakeQifLongMemo(int lines, const QString& account);

// A QIF category list of count new categories, "Group <g>:Item <i>", fifty
// items to a group, every tenth an income category.
QByteArray MakeQifCategoryList(int count);

// One delimited Actions line (date, amount, account, number of payments,
// description, category) whose category field splits the amount over
// `splits` new categories, "Part <g>:<i>=<amount>" joined by ";" as our
// exports write a split, a hundred parts to a parent.
QByteArray MakeSplitActionLine(int splits, const QString& account);

}  // namespace bench
