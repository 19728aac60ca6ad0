/*
 * Draws household test data from a seeded generator: action records for the table store, accounts
 * with actions that form payment schedules, language texts, and QIF or delimited import text. One
 * payee table drives the actions and the household QIF file; it is sampled by weight, and each
 * payee brings its amount range, vendor group and kind. Nothing is kept between calls, as each
 * generator builds its own Rng from its seed. The order of the draws therefore is the data:
 * adding, dropping or moving one changes what is drawn after it for the same seed.
 */
#include "household_data.h"

#include <QDate>
#include <QVariant>
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace bench {

// The state moves by a fixed odd step, so it visits all 2^64 values before repeating, and any seed
// works, zero included. The shifts and multiplications scramble only the returned copy; the state
// itself stays a plain counter.
std::uint64_t Rng::Next()
{
    // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Scales the upper 32 bits to the bound without a division. With bound 20, an upper half of
// 0x80000000 gives 10, and the largest possible one gives 19. A bound of 0 gives 0, so a caller
// indexing a list must know that it is not empty.
std::uint32_t Rng::Below(std::uint32_t bound)
{
    return std::uint32_t(((Next() >> 32) * std::uint64_t(bound)) >> 32);
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The largest
// result is just under 1, so Chance(1.0) always holds and Chance(0.0) never does.
double Rng::Unit()
{
    return double(Next() >> 11) * (1.0 / 9007199254740992.0);
}

namespace {

// 2015-01-01 and the number of days to 2024-12-31, as day serials from 1899-12-30.
constexpr int kFirstDay = 42005;
// Ten years of 365 days plus three leap days. Below(kDays) is at most 3652, so the last serial
// drawn is 42005 + 3652 = 45657.
constexpr int kDays = 3653;

// What a household pays for, roughly as often as it pays for it, the
// category each lands in (built-in categories: 13 groceries, 34 fuel, ...)
// and the vendor group it is filed under.
constexpr HouseholdPayee kPayees[] = {
    {"Supermarket", 40, 650, 22, PayeeKind::Everyday, 13, 0},
    {"Corner grocery", 8, 120, 12, PayeeKind::Everyday, 13, 0},
    {"Bakery", 6, 60, 6, PayeeKind::Everyday, 13, 0},
    {"Farmers market", 20, 180, 3, PayeeKind::Everyday, 13, 0},
    {"Fuel station", 120, 420, 7, PayeeKind::Everyday, 34, 1},
    {"Pharmacy", 15, 260, 3, PayeeKind::Everyday, 10, 3},
    {"Café Lumière", 9, 48, 5, PayeeKind::Everyday, 44, 5},
    {"Restaurant", 90, 520, 4, PayeeKind::Everyday, 44, 5},
    {"Clothing store", 60, 900, 2, PayeeKind::Everyday, 8, 4},
    {"Shoes", 120, 650, 1, PayeeKind::Everyday, 8, 4},
    {"Bookshop", 35, 240, 1, PayeeKind::Everyday, 42, 4},
    {"Cinema", 40, 160, 1, PayeeKind::Everyday, 14, 5},
    {"Parking", 5, 45, 3, PayeeKind::Everyday, 51, 1},
    {"Taxi", 25, 140, 1, PayeeKind::Everyday, 55, 1},
    {"Train ticket", 8, 90, 2, PayeeKind::Everyday, 55, 1},
    {"Hardware store", 20, 700, 1, PayeeKind::Everyday, 39, 2},
    {"Doctor", 30, 450, 1, PayeeKind::Everyday, 10, 3},
    {"Dentist", 150, 2400, 1, PayeeKind::Everyday, 10, 3},
    {"Car service", 300, 3200, 1, PayeeKind::Everyday, 36, 1},
    {"Gift", 50, 600, 1, PayeeKind::Everyday, 16, 4},
    {"Donation", 18, 360, 1, PayeeKind::Everyday, 66, 5},
    {"Cash withdrawal", 100, 1000, 2, PayeeKind::Everyday, 25, 6},
    {"Electricity bill", 180, 950, 1, PayeeKind::Monthly, 6, 2},
    {"Water bill", 60, 320, 1, PayeeKind::Monthly, 46, 2},
    {"Phone and internet", 80, 260, 1, PayeeKind::Monthly, 48, 2},
    {"Rent", 3800, 6400, 1, PayeeKind::Monthly, 37, 2},
    {"Home insurance", 90, 210, 1, PayeeKind::Monthly, 63, 2},
    {"Gym membership", 150, 320, 1, PayeeKind::Monthly, 41, 5},
    {"Kindergarten", 1800, 3400, 1, PayeeKind::Monthly, 21, 2},
    {"Furniture", 1500, 14000, 1, PayeeKind::Instalments, 62, 2},
    {"Electronics", 700, 9000, 1, PayeeKind::Instalments, 69, 4},
    {"Flight tickets", 250, 1600, 1, PayeeKind::Travel, 18, 5},
    {"Hotel", 90, 420, 1, PayeeKind::Travel, 18, 5},
    {"Salary", 9000, 16000, 1, PayeeKind::Income, 3, 6},
};

// Indexed by HouseholdPayee::group, so the order here must match the last column of kPayees.
constexpr const char* kVendorGroups[] = {
    "Food", "Car and transport", "Home", "Health", "Shopping", "Leisure and travel", "Income and cash",
};

constexpr const char* kDetails[] = {
    "", "", "", "", "weekly shopping", "for the weekend", "birthday", "school", "holiday",
    "with friends", "urgent", "spring", "autumn", "refund expected", "Noa", "Daniel", "Yael",
};

struct Account {
    qint32 id;
    quint8 type;    // 1 credit card, 2 bank, 3 cash
    quint8 payDay;  // a card's billing day
};

// The order matters: MakeHouseholdActions picks cards as entries 0 and 1 and banks as entries 2
// and 3. An account put in between would send standing orders or big purchases to the wrong type.
constexpr Account kAccounts[] = {
    {1001, 1, 10}, {1002, 1, 2}, {1003, 2, 0}, {1004, 2, 0}, {1005, 3, 0},
};

// Sums the weights over all kinds, 93 for the table above. PickTemplate needs exactly this sum;
// the generators work it out once before their loops.
int TotalWeight()
{
    int total = 0;
    for (const HouseholdPayee& t : kPayees) {
        total += t.weight;
    }
    return total;
}

// Walks the table, taking each weight off the draw until it falls inside one. A draw of 25 passes
// Supermarket (22), leaving 3, which is below 12 and so picks Corner grocery. The result refers
// into kPayees itself, and MakeHouseholdActions relies on that to get the payee's index from its
// address.
const HouseholdPayee& PickTemplate(Rng& rng, int totalWeight)
{
    int w = int(rng.Below(std::uint32_t(totalWeight)));
    for (const HouseholdPayee& t : kPayees) {
        if (w < t.weight) {
            return t;
        }
        w -= t.weight;
    }
    return kPayees[0];
}

// Skewed towards the low end of the range, as real prices are.
double AmountIn(Rng& rng, double low, double high)
{
    // Squaring pulls the draw down: for Supermarket (40 to 650) a u of 0.5 gives 40 + 610 * 0.25 =
    // 192.50 rather than the middle, 345.
    const double u = rng.Unit();
    return Cents(low + (high - low) * u * u);
}

}  // namespace

std::span<const HouseholdPayee> HouseholdPayees()
{
    return kPayees;
}

std::span<const char* const> HouseholdVendorGroups()
{
    return kVendorGroups;
}

// The same weighted walk as PickTemplate, but over one kind and returning the index. Among the
// monthly payees, each of weight 1, a draw of 2 passes Electricity bill and Water bill and returns
// 24, Phone and internet. Each kind has at least one payee in the table, so the total is above
// zero.
int PickPayee(Rng& rng, PayeeKind kind)
{
    int total = 0;
    for (const HouseholdPayee& p : kPayees) {
        total += p.kind == kind ? p.weight : 0;
    }
    int w = int(rng.Below(std::uint32_t(total)));
    for (std::size_t i = 0; i < std::size(kPayees); ++i) {
        if (kPayees[i].kind != kind) {
            continue;
        }
        if (w < kPayees[i].weight) {
            return int(i);
        }
        w -= kPayees[i].weight;
    }
    return 0;
}

// The number of draws depends on the type: one for a card or a bank, none for cash. A card gets 7
// half the time and 5, 6 or 8 in a sixth of cases each; a bank gets 2 to 6 evenly.
quint8 DrawPayType(Rng& rng, quint8 accountType)
{
    if (accountType == 1) {
        constexpr quint8 cardTypes[] = {7, 7, 7, 8, 5, 6};
        return cardTypes[rng.Below(std::size(cardTypes))];
    }
    if (accountType == 2) {
        return quint8(2 + rng.Below(5));
    }
    return 1;
}

QString DrawDescription(Rng& rng, const HouseholdPayee& payee)
{
    QString description = QString::fromUtf8(payee.name);
    const char* detail = kDetails[rng.Below(std::size(kDetails))];
    if (*detail) {
        description += QStringLiteral(" - ") + QString::fromUtf8(detail);
    }
    return description;
}

// Pass the payType drawn for the same account: only a bank payment of type 3 gets a check number,
// always six digits. The invoice and receipt chances are drawn for every action, their numbers
// only on a hit.
ActionPapers DrawPapers(Rng& rng, quint8 accountType, quint8 payType)
{
    ActionPapers papers;
    if (accountType == 2 && payType == 3) {
        papers.checkNum = QString::number(100000 + rng.Below(900000));
    }
    if (rng.Chance(0.2)) {
        papers.invoice = QStringLiteral("INV-%1").arg(10000 + rng.Below(90000));
    }
    if (rng.Chance(0.1)) {
        papers.receipt = QStringLiteral("R%1").arg(1000 + rng.Below(9000));
    }
    return papers;
}

// A Fisher-Yates shuffle on its own Rng, since the result of std::shuffle may differ between
// standard libraries. A count of zero or less gives an empty vector.
std::vector<int> Shuffled(int count, std::uint64_t seed)
{
    std::vector<int> order(std::size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        order[std::size_t(i)] = i;
    }
    Rng rng(seed);
    // Position i swaps with one from 0 to i, itself included; leaving i out would make some
    // permutations impossible.
    for (int i = count - 1; i > 0; --i) {
        std::swap(order[std::size_t(i)], order[rng.Below(std::uint32_t(i + 1))]);
    }
    return order;
}

// Each record is drawn from one sequence, payee first, because the kind then decides the account,
// currency, payments and tax. A smaller count with the same seed gives the first records of a
// larger one. A count of zero or less gives no records.
std::vector<AFCoreDatabase::Record> MakeHouseholdActions(int count, std::uint64_t seed)
{
    Rng rng(seed);
    const int totalWeight = TotalWeight();
    std::vector<AFCoreDatabase::Record> out;
    out.reserve(std::size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        const HouseholdPayee& t = PickTemplate(rng, totalWeight);
        const double day = kFirstDay + rng.Below(kDays);

        // Drawn for every action, even where the kind replaces it just below.
        const Account* account = &kAccounts[rng.Below(std::size(kAccounts))];
        if (t.kind == PayeeKind::Monthly || t.kind == PayeeKind::Income) {
            account = &kAccounts[2 + rng.Below(2)];  // standing orders run from the bank
        } else if (t.kind == PayeeKind::Instalments || t.kind == PayeeKind::Travel) {
            account = &kAccounts[rng.Below(2)];  // big purchases go on a card
        }
        const quint8 payType = DrawPayType(rng, account->type);

        qint32 currency = 1;
        // Travel is always in a foreign currency and takes no chance draw; any other kind is
        // foreign in 3 of 100 cases.
        if (t.kind == PayeeKind::Travel || rng.Chance(0.03)) {
            constexpr qint32 foreign[] = {2, 2, 3, 3, 4};
            currency = foreign[rng.Below(std::size(foreign))];
        }

        double amount = AmountIn(rng, t.low, t.high);
        // The payee ranges are in the home currency, so a foreign amount is scaled down, at one
        // rate for all the currencies: 172.50 becomes 46.62.
        if (currency != 1) {
            amount = Cents(amount / 3.7);
        }
        quint8 special = 0;
        double endTime = 0;
        qint16 payments = 1;
        if (t.kind == PayeeKind::Monthly) {
            special = 2;  // repeats every month
            // One to three times 365 days after the action. The other kinds keep an end time of 0.
            endTime = day + 365 * (1 + rng.Below(3));
        } else if (t.kind == PayeeKind::Instalments) {
            special = 1;
            constexpr qint16 counts[] = {3, 6, 10, 12, 12, 18, 24, 36};
            payments = counts[rng.Below(std::size(counts))];
        }
        // Rounded to the cent, so the payments need not add up to the amount: 1000.00 in 3 gives
        // 333.33, or 999.99 in all. With a single payment it equals the amount.
        const double firstPayment = Cents(amount / payments);

        const QString description = DrawDescription(rng, t);
        const ActionPapers papers = DrawPapers(rng, account->type, payType);
        QString amountFunction;
        // The text repeats the amount just drawn, always with two decimals: 210.5 gives
        // "210.50*cd". The chance is drawn only for monthly actions in the home currency.
        if (currency == 1 && t.kind == PayeeKind::Monthly && rng.Chance(0.25)) {
            amountFunction = QStringLiteral("%1*cd").arg(amount, 0, 'f', 2);
        }
        const bool synced = rng.Chance(0.3);
        const quint8 status = quint8(rng.Below(3));
        const double discount = rng.Chance(0.08) ? double(5 * (1 + rng.Below(4))) : 0.0;
        const bool taxed = t.kind == PayeeKind::Income || rng.Chance(0.05);

        // The casts below set the type each QVariant holds, which must match the field's type in
        // the table store; a bare int in a byte or short field would not.
        AFCoreDatabase::Record r(ActionsFieldCount);
        r[fActionID] = qint32(1001 + i);
        r[fActionTime] = day;
        r[fActionEndTime] = endTime;
        // The payee's index, taken as its distance from the start of the table. It is valid only
        // while t refers into kPayees and not to a copy.
        r[fActionWhereID] = PayeeVendorId(int(&t - kPayees));
        r[fSync] = qint32(synced ? 1 : 0);
        // Unique among the synced records, and 0 exactly where fSync is 0.
        r[fGID] = qint32(synced ? 500000 + i : 0);
        r[fAccountTypeID] = account->type;
        r[fAccountID] = account->id;
        r[fSpecialID] = special;
        r[fPayTypeID] = payType;
        r[fPayDay] = account->payDay;
        r[fStatStartDate] = day;
        // Only an instalment purchase is spread, over as many months as it has payments; a monthly
        // action counts as 1 here.
        r[fStatMonthCount] = qint16(special == 1 ? payments : 1);
        r[fAmount] = amount;
        r[fDiscount] = float(discount);
        r[fVATPer] = float(t.kind == PayeeKind::Income ? 0.0 : 17.0);
        r[fTaxYear] = qint16(taxed ? 2015 + int(day - kFirstDay) / 365 : 0);
        r[fTaxMonth] = quint8(taxed ? 1 + rng.Below(12) : 0);
        r[fNumPayments] = payments;
        r[fFirstPayment] = firstPayment;
        // A card is charged 30 days after the action, the other accounts on the day itself.
        r[fFirstPaymentDate] = account->type == 1 ? day + 30 : day;
        r[fCurrencyID] = currency;
        r[fActionStatusID] = status;
        r[fStatusTime] = day + rng.Below(5);
        r[fAmountFunction] = amountFunction;
        r[fCheckNum] = papers.checkNum;
        r[fDescription] = description;
        r[fInvoice] = papers.invoice;
        r[fReceipt] = papers.receipt;
        out.push_back(std::move(r));
    }
    return out;
}

// Builds the accounts first, then the actions that refer to them by ID, then shuffles and numbers
// the actions. For 20 accounts that makes 4 cards, 10 banks, 6 cash accounts and 2,450 actions.
// accountCount must be at least 2: a single account would be a card, leaving no bank for the
// orders to pick.
ScheduleHousehold MakeScheduleHousehold(int accountCount, std::uint64_t seed)
{
    Rng rng(seed);
    ScheduleHousehold h;
    const int cards = std::max(1, accountCount / 5);
    const int banks = std::max(1, accountCount / 2);
    std::vector<qint32> cardIds, bankIds, otherIds;
    for (int i = 0; i < accountCount; ++i) {
        AccountRecord a;
        a.AccountID = 3001 + i;
        a.CurrencyID = 1;
        // Types are laid out in blocks, cards, then banks, then cash; the card's balance account
        // below is computed from this layout.
        a.AccountTypeID = i < cards ? 1 : (i < cards + banks ? 2 : 3);
        a.Name = QStringLiteral("Account %1").arg(a.AccountID);
        if (a.AccountTypeID == 1) {
            constexpr quint8 payDays[] = {2, 10, 15, 25};
            a.BalanceDay = payDays[rng.Below(std::size(payDays))];
            a.Payoff = 1;
            // The banks follow the cards, so 3001 + cards is the first bank. With 20 accounts,
            // each card is paid off from 3005, 3006 or 3007.
            a.CreditCardBalanceAccountID = 3001 + cards + qint32(rng.Below(std::uint32_t(std::min(banks, 3))));
            a.ccExtraCredit = qint16(rng.Below(4));
            cardIds.push_back(a.AccountID);
        } else if (a.AccountTypeID == 2) {
            bankIds.push_back(a.AccountID);
        } else {
            otherIds.push_back(a.AccountID);
        }
        h.accounts.push_back(a);
    }
    // The list must not be empty, as index 0 is read even then.
    auto pick = [&](const std::vector<qint32>& ids) { return ids[rng.Below(std::uint32_t(ids.size()))]; };
    // AccountIDs run from 3001 without gaps in the order of h.accounts, so the ID less 3001 is the
    // position. Sorting or removing accounts before the actions are made would break both lookups.
    auto typeOf = [&](qint32 id) { return h.accounts[std::size_t(id - 3001)].AccountTypeID; };
    auto payDayOf = [&](qint32 id) { return h.accounts[std::size_t(id - 3001)].BalanceDay; };

    // Whole twenties only, but at least one: 39 accounts get as many actions as 20, and 40 get
    // twice that.
    const int units = std::max(1, accountCount / 20);
    const int orders = 300 * units;
    const int instalments = 150 * units;
    const int singles = 2000 * units;
    const int totalWeight = TotalWeight();
    for (int i = 0; i < orders + instalments + singles; ++i) {
        ActionRecord a;
        const HouseholdPayee& t = PickTemplate(rng, totalWeight);
        a.ActionTime = kFirstDay + rng.Below(kDays) + 0.5;
        a.Description = QString::fromUtf8(t.name);
        a.CurrencyID = 1;
        // Negative for every payee, Salary included. Instalments and weekly orders draw again
        // below and replace it.
        a.Amount = -AmountIn(rng, t.low, t.high);
        if (i < orders) {
            // Out of 20, values 0 to 6 give 255 (weekly), 7 gives 254 (two-weekly), 8 to 16 give 2
            // (monthly), and 17 to 19 give 3 to 13.
            const std::uint32_t kind = rng.Below(20);
            // A third weekly, a few two-weekly, most monthly, some rarer.
            a.SpecialID = kind < 7 ? 255 : (kind < 8 ? 254 : (kind < 17 ? 2 : quint8(3 + rng.Below(11))));
            a.AccountID = rng.Chance(0.2) && !cardIds.empty() ? pick(cardIds) : pick(bankIds);
            // Seven in ten orders end at serial 53000, more than 7,000 days after the last
            // possible start, 45657; the rest end one to eight times 365 days after they start.
            a.ActionEndTime = rng.Chance(0.7) ? 53000.0 : a.ActionTime + 365 * (1 + rng.Below(8));
            // A weekly order takes a small amount of its own, otherwise a payee such as Rent would
            // be paid in full every week.
            if (a.SpecialID == 255) {
                a.Amount = -AmountIn(rng, 8, 180);
            }
        } else if (i < orders + instalments) {
            // Instalments and single payments share SpecialID 1; NumPayments tells them apart.
            a.SpecialID = 1;
            a.AccountID = pick(cardIds);
            constexpr qint16 counts[] = {3, 6, 10, 12, 12, 18, 24, 36};
            a.NumPayments = counts[rng.Below(std::size(counts))];
            a.Amount = -AmountIn(rng, 700, 14000);
            a.FirstPayment = Cents(a.Amount / a.NumPayments);
            a.FirstPaymentDate = a.ActionTime;
            if (rng.Chance(0.1)) {
                a.CurrencyID = 2;  // bought abroad: billed in a second currency
            }
        } else {
            a.SpecialID = 1;
            a.NumPayments = 1;
            // Half go to a bank, a quarter to a card and a quarter to cash. Without cash accounts
            // all of them go to banks.
            a.AccountID = rng.Chance(0.5) || otherIds.empty() ? pick(bankIds)
                          : (rng.Chance(0.5) ? pick(cardIds) : pick(otherIds));
            a.FirstPayment = a.Amount;
            // ActionTime falls on half a day; the payment date is the whole day.
            a.FirstPaymentDate = std::floor(a.ActionTime);
        }
        // Taken from the chosen account, so the type in the action cannot disagree with it. Only
        // cards pass on a billing day.
        a.AccountTypeID = typeOf(a.AccountID);
        if (a.AccountTypeID == 1) {
            a.PayDay = payDayOf(a.AccountID);
        }
        if (rng.Chance(0.05)) {
            a.Discount = float(5 * (1 + rng.Below(4)));
        }
        h.actions.push_back(a);
    }
    // Shuffled, then numbered in that order.
    const std::vector<int> order = Shuffled(int(h.actions.size()), seed + 1);
    std::vector<ActionRecord> shuffled;
    shuffled.reserve(h.actions.size());
    for (int k : order) {
        shuffled.push_back(h.actions[std::size_t(k)]);
    }
    h.actions = std::move(shuffled);
    // Numbering comes last so that position k holds ActionID 1001 + k. Numbered before the
    // shuffle, the orders, instalments and singles would each fill one range of IDs.
    for (std::size_t k = 0; k < h.actions.size(); ++k) {
        h.actions[k].ActionID = qint32(1001 + k);
    }
    return h;
}

// Draws keys until the map holds count texts. The 18 sections with 400 numbers each, plus the
// order text, allow 7,201 different keys; a larger count would never finish. A count of 1 or less
// gives the order text alone.
std::map<qint32, QString> MakeHebrewLanguageTexts(int count, std::uint64_t seed)
{
    static const char16_t* const kWords[] = {u"\u05d7\u05e9\u05d1\u05d5\u05df", u"\u05ea\u05e9\u05dc\u05d5\u05dd",
                                             u"\u05d4\u05d5\u05e6\u05d0\u05d4", u"\u05d4\u05db\u05e0\u05e1\u05d4",
                                             u"\u05d9\u05ea\u05e8\u05d4", u"\u05db\u05e8\u05d8\u05d9\u05e1"};
    static const int kSections[] = {1, 2, 3, 4, 5, 7, 9, 60, 61, 62, 70, 71, 75, 100, 165, 177, 200, 255};
    Rng rng(seed);
    std::map<qint32, QString> texts;
    texts[50030] = QStringLiteral("2");
    while (int(texts.size()) < count) {
        const qint32 section = kSections[rng.Below(std::size(kSections))];
        // The key is the section times 1000 plus the number, so 50030 is text 50/30. Section 50 is
        // not in the list, so no drawn text can take that key.
        const qint32 id = section * 1000 + qint32(rng.Below(400));
        QString text;
        const int words = 1 + int(rng.Below(6));
        for (int w = 0; w < words; ++w) {
            if (w > 0) {
                text += QLatin1Char(' ');
            }
            if (rng.Chance(0.1)) {
                text += QString::number(rng.Below(10000));
            } else if (rng.Chance(0.05)) {
                // Reached by 5 in 100 of the words that are not numbers, about 4.5 in 100 of all.
                text += QStringLiteral("Visa");
            } else {
                text += QString::fromUtf16(kWords[rng.Below(std::size(kWords))]);
            }
        }
        // emplace keeps the first text of a key drawn twice; the size then stays the same and the
        // loop draws once more.
        texts.emplace(id, text);
    }
    return texts;
}

namespace {

// The parent part of a QIF category. It also keeps income and spending apart, since no two kinds
// share a name.
const char* PayeeKindName(PayeeKind kind)
{
    switch (kind) {
    case PayeeKind::Everyday: return "Everyday";
    case PayeeKind::Monthly: return "Bills";
    case PayeeKind::Instalments: return "Purchases";
    case PayeeKind::Travel: return "Travel";
    case PayeeKind::Income: return "Income";
    }
    return "Other";
}

// Supermarket gives "Everyday:Food". Payees of the same kind and group share one category.
QByteArray QifCategory(const HouseholdPayee& payee)
{
    return QByteArray(PayeeKindName(payee.kind)) + ':' + HouseholdVendorGroups()[std::size_t(payee.group)];
}

}  // namespace

namespace {

QByteArray QifKind(quint8 type)
{
    return type == 1 ? "CCard" : type == 3 ? "Cash" : "Bank";
}

// Month first and without leading zeros, built by hand so that no locale can change it.
QByteArray QifDate(const QDate& day)
{
    return QByteArray::number(day.month()) + '/' + QByteArray::number(day.day()) + '/' + QByteArray::number(day.year());
}

// The accounts of each type (1 card, 2 bank, 3 cash), by their index.
std::array<std::vector<std::size_t>, 4> AccountsByType(std::span<const QifAccount> accounts)
{
    std::array<std::vector<std::size_t>, 4> out;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        out[std::min<std::size_t>(accounts[i].type, 3)].push_back(i);
    }
    return out;
}

}  // namespace

// Each transaction is drawn as one record, then added to the section of an account; the sections
// are joined at the end. If accounts are given, include a bank: it is what every choice of account
// can fall back on, and without one a pick may find both its lists empty. Account names go in as
// they stand, so they must hold no line break or "]".
QByteArray MakeHouseholdQif(int count, std::span<const QifAccount> accounts, std::uint64_t seed, QifNames names)
{
    const bool distinct = names == QifNames::Distinct;
    Rng rng(seed);
    // The accounts are drawn apart, so the transactions stay those of the
    // file without accounts.
    Rng place(seed + 1);
    const std::span<const HouseholdPayee> payees = HouseholdPayees();
    QByteArray categories = "!Type:Cat\n";
    std::set<QByteArray> named;
    for (const HouseholdPayee& payee : payees) {
        const QByteArray name = QifCategory(payee);
        // Several payees share a category, so the set lets each into the list once. The numbered
        // names of QifNames::Distinct are not listed; they occur only in the transactions.
        if (named.insert(name).second) {
            categories += 'N' + name + (payee.kind == PayeeKind::Income ? "\nI\n^\n" : "\nE\n^\n");
        }
    }
    const std::array<std::vector<std::size_t>, 4> ofType = AccountsByType(accounts);
    const auto pick = [&place](const std::vector<std::size_t>& from, const std::vector<std::size_t>& otherwise) {
        const std::vector<std::size_t>& v = from.empty() ? otherwise : from;
        return v[place.Below(std::uint32_t(v.size()))];
    };
    // Each account's section as it grows; without accounts, one bank section.
    std::vector<QByteArray> sections(std::max<std::size_t>(accounts.size(), 1));
    const QDate first(2024, 1, 1);
    for (int i = 0; i < count; ++i) {
        // Four transactions a day: 0 to 3 fall on the first day, 4 to 7 on the second.
        const QDate day = first.addDays(i / 4);
        // The second chance is drawn only when the first fails, so the shares are 5 percent
        // income, 9.5 percent bills and 85.5 percent everyday.
        const PayeeKind kind = rng.Chance(0.05) ? PayeeKind::Income
                               : rng.Chance(0.1) ? PayeeKind::Monthly
                                                 : PayeeKind::Everyday;
        const HouseholdPayee& payee = payees[std::size_t(PickPayee(rng, kind))];
        const double amount = Cents(payee.low + (payee.high - payee.low) * rng.Unit()) *
                              (payee.kind == PayeeKind::Income ? 1 : -1);
        const QByteArray own = distinct ? ' ' + QByteArray::number(i) : QByteArray();
        QByteArray record = 'D' + QifDate(day) + "\nT" + QByteArray::number(amount, 'f', 2) + "\nP" +
                            QByteArray(payee.name) + own + "\nL" + QifCategory(payee) + own + '\n';
        if (rng.Chance(0.3)) {
            record += "Mref " + QByteArray::number(rng.Below(100000)) + '\n';
        }
        if (rng.Chance(0.2)) {
            const HouseholdPayee& other = payees[std::size_t(PickPayee(rng, PayeeKind::Everyday))];
            // The first part is the remainder, not a rounded two thirds, so the two always add up
            // to the amount: -100.00 splits into -66.67 and -33.33.
            const double part = Cents(amount / 3);
            record += 'S' + QifCategory(payee) + own + "\n$" + QByteArray::number(amount - part, 'f', 2) + "\nS" +
                      QifCategory(other) + own + (distinct ? "b" : "") + "\n$" + QByteArray::number(part, 'f', 2) +
                      '\n';
        }
        if (accounts.empty()) {
            sections[0] += record + "^\n";
            continue;
        }
        // A withdrawal takes two places of the count, one on each side.
        if (!ofType[2].empty() && !ofType[3].empty() && i + 1 < count && place.Chance(0.02)) {
            const std::size_t bank = pick(ofType[2], ofType[2]);
            const std::size_t cash = pick(ofType[3], ofType[3]);
            // 20 to 300 in steps of 20. Both sides carry the same day and sum with opposite signs,
            // and each names the other account in brackets, which marks a transfer in QIF.
            const QByteArray sum = QByteArray::number(20 * (1 + place.Below(15)));
            sections[bank] += 'D' + QifDate(day) + "\nT-" + sum + ".00\nPCash machine\nL[" +
                              accounts[cash].name.toUtf8() + "]\n^\n";
            sections[cash] += 'D' + QifDate(day) + "\nT" + sum + ".00\nL[" + accounts[bank].name.toUtf8() + "]\n^\n";
            ++i;
            continue;
        }
        // Everyday spending goes to a card in 6 of 10 cases and otherwise to cash, or to a bank if
        // there is no such account. Income and bills go to a bank, or to a card if there is none.
        const std::size_t to = kind == PayeeKind::Everyday ? pick(place.Chance(0.6) ? ofType[1] : ofType[3], ofType[2])
                                                           : pick(ofType[2], ofType[1]);
        sections[to] += record + "^\n";
    }
    if (accounts.empty()) {
        return categories + "!Type:Bank\n" + sections[0];
    }
    // The AutoSwitch option lines enclose the account list, so its entries read as a list and not
    // as the start of each account's transactions.
    QByteArray out = "!Option:AutoSwitch\n!Account\n";
    for (const QifAccount& a : accounts) {
        out += 'N' + a.name.toUtf8() + "\nT" + QifKind(a.type) + "\n^\n";
    }
    out += "!Clear:AutoSwitch\n" + categories;
    // sections has the same order as accounts. An account that received no transactions still gets
    // its header.
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        out += "!Account\nN" + accounts[i].name.toUtf8() + "\nT" + QifKind(accounts[i].type) + "\n^\n!Type:" +
               QifKind(accounts[i].type) + '\n' + sections[i];
    }
    return out;
}

// The types repeat as 1, 2, 3, so a count of 2 or more includes the bank that MakeHouseholdQif
// needs.
std::vector<QifAccount> MakeQifAccounts(int count)
{
    std::vector<QifAccount> accounts;
    accounts.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        accounts.push_back({QStringLiteral("Account %1").arg(i + 1), quint8(1 + i % 3)});
    }
    return accounts;
}

namespace {

QByteArray QifBankAccountBlock(const QString& account)
{
    return "!Account\nN" + account.toUtf8() + "\nTBank\n^\n!Type:Bank\n";
}

}  // namespace

// The total equals the number of parts, each being -1.00, so the split balances. Part 250 is filed
// as "Receipt 2:Item 250", its number making each category new.
QByteArray MakeQifSplitTransaction(int splits, const QString& account)
{
    QByteArray text = QifBankAccountBlock(account) + "D1/15/2025\nT-" + QByteArray::number(splits) + ".00\nPWholesale\n";
    for (int i = 0; i < splits; ++i) {
        text += "SReceipt " + QByteArray::number(i / 100) + ":Item " + QByteArray::number(i) + "\n$-1.00\nEItem " +
                QByteArray::number(i) + '\n';
    }
    return text + "^\n";
}

QByteArray MakeQifLongMemo(int lines, const QString& account)
{
    QByteArray text = QifBankAccountBlock(account) + "D1/15/2025\nT-10.00\nPStationer\nLEveryday:Shopping\n";
    for (int i = 0; i < lines; ++i) {
        text += "MLine " + QByteArray::number(i) + '\n';
    }
    return text + "^\n";
}

// Item 120 becomes "Group 2:Item 120" and, as a multiple of ten, an income category.
QByteArray MakeQifCategoryList(int count)
{
    QByteArray text = "!Type:Cat\n";
    for (int i = 0; i < count; ++i) {
        text += "NGroup " + QByteArray::number(i / 50) + ":Item " + QByteArray::number(i) +
                (i % 10 == 0 ? "\nI\n^\n" : "\nE\n^\n");
    }
    return text;
}

QByteArray MakeSplitActionLine(int splits, const QString& account)
{
    QByteArray parts;
    for (int i = 0; i < splits; ++i) {
        // The QByteArray around "Part " is needed: the separator is a plain char pointer, and two
        // of those cannot be joined with +.
        parts += (i == 0 ? "" : ";") + QByteArray("Part ") + QByteArray::number(i / 100) + ':' + QByteArray::number(i) +
                 "=-1.00";
    }
    // Two splits give -2.00 and the quoted field "Part 0:0=-1.00;Part 0:1=-1.00". The account name
    // is not quoted, so it must hold no comma.
    return "1/15/2025,-" + QByteArray::number(splits) + ".00," + account.toUtf8() + ",1,Many splits,\"" + parts +
           "\"\n";
}

}  // namespace bench
