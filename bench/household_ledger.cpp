/*
 * Draws a made-up set of books from a seed and can write it out as tables. The rate series come
 * first; then, account by account, payments are drawn, sorted, dealt out to actions and sorted
 * again, and a bank account gets its balances before the account goes to the sink, if there is
 * one. The writer is such a sink: it stores an account's tables as soon as they are made, and the
 * series last. The data depends on the order of the draws, so a draw added, dropped or moved
 * changes what its stream yields afterwards.
 */
#include "household_ledger.h"

#include "household_data.h"

#include "datastore/table_schemas.h"
#include "money/account_tables.h"
#include "money/rates.h"

#include <QVariant>

#include <algorithm>
#include <array>
#include <cmath>

namespace bench {

namespace db = AFCoreDatabase;

namespace {

// Arrays by currency have one slot more, so an ID from 1 to 4 is its own index and slot 0 stays
// unused. A higher count needs a start value as well: a currency starting at 0 would stay at 0
// through the whole walk.
constexpr int kCurrencies = 4;
// The value of one unit of currency 1 in currencies 1 to 4 at the start.
constexpr std::array<double, kCurrencies + 1> kStartValue = {0, 1.0, 0.27, 0.25, 0.21};

// How many payees a payment drew before its action named it; still drawn, so
// that every later draw, and with it every payment, stays as it was.
constexpr std::uint32_t kFormerPayeeCount = 12;

QString Number(double v)
{
    // Fifteen significant digits keep short decimals short: 0.1 gives 0.1, where seventeen would
    // give 0.10000000000000001.
    return QString::number(v, 'g', 15);
}

// Weekday rates of every pair (lower, higher) from random walks of each
// currency against currency 1, and a monthly index.
void AddSeries(HouseholdLedger& ledger, Rng& rng)
{
    std::vector<std::array<double, kCurrencies + 1>> values;
    std::array<double, kCurrencies + 1> v = kStartValue;
    std::vector<double> days;
    for (int d = 0; d < kLedgerDays; ++d) {
        for (int c = 2; c <= kCurrencies; ++c) {
            // The walk moves on weekends too; only the storing skips them. Currency 1 is the
            // measure and stays at 1.0, the others change by at most half a percent a day.
            v[c] *= 1.0 + (rng.Unit() - 0.5) * 0.01;
        }
        // Day 42005 leaves 5, a Thursday; 42007 and 42008 leave 0 and 1 and are skipped.
        const int weekday = (kLedgerFirstDay + d) % 7;  // 0 Saturday, 1 Sunday
        if (weekday > 1) {
            days.push_back(kLedgerFirstDay + d);
            values.push_back(v);
        }
    }
    for (int low = 1; low <= kCurrencies; ++low) {
        for (int high = low + 1; high <= kCurrencies; ++high) {
            std::vector<std::pair<double, float>> records;
            records.reserve(days.size());
            for (std::size_t i = 0; i < days.size(); ++i) {
                // Both values come from the same day of the same walk, so the pairs agree with one
                // another. At the start values, pair 1 and 2 has 0.27, and pair 2 and 3 has 0.25 /
                // 0.27, about 0.926.
                records.emplace_back(days[i], float(values[i][high] / values[i][low]));
            }
            ledger.series.emplace_back(RatesTableName(low, high, kHouseholdRateSource), std::move(records));
        }
    }
    std::vector<std::pair<double, float>> index;
    double level = 100;
    for (int month = 0; month < 120; ++month) {
        // The factor lies between 0.997 and 1.007, so the index can fall in a month but tends to
        // rise, by about 0.2 percent.
        level *= 1.0 + (rng.Unit() - 0.3) * 0.01;
        index.emplace_back(kLedgerFirstDay + month * 30.44, float(level));
    }
    ledger.series.emplace_back(QStringLiteral("I0001"), std::move(index));
}

db::Record MakePayment(Rng& rng, const LedgerAccount& account, double day)
{
    // Filled by position here but read through the pf indices by the functions below, so the two
    // must agree.
    db::Record r(12);
    const bool income = rng.Chance(0.08);
    // Multiplying two draws favours small amounts: 0.5 and 0.5 give 5 + 800 * 0.25 = 205, in a
    // range of 5 to 805. The sign matters later, as MakeAction takes a positive amount for income.
    double amount = Cents((income ? 1 : -1) * (5 + 800 * rng.Unit() * rng.Unit()));
    quint8 info = rng.Chance(0.2) ? 4 : 0;
    double paymentAmount = 0;
    qint32 currency = account.currency;
    QString function;
    // One draw picks at most one special case, so they never combine; the remaining 89 percent
    // stay plain, with a paymentAmount of 0. The first three cases replace the info drawn above,
    // while the two foreign ones keep it.
    const double u = rng.Unit();
    auto otherCurrency = [&]() {
        qint32 c = 1 + qint32(rng.Below(kCurrencies));
        // Drawing the account's own currency moves on to the next, with 4 wrapping to 1, so the
        // result always differs from it. For an account in currency 1, currency 2 therefore comes
        // up twice as often as 3 or 4.
        return c == account.currency ? (c % kCurrencies) + 1 : c;
    };
    if (u < 0.02) {
        info = 160;  // left free by a rebuilt schedule
    } else if (u < 0.04) {
        info = 0x40;  // amount typed
        paymentAmount = amount;
        amount = Cents(amount * 1.1);
    } else if (u < 0.05) {
        info = 0x02 | 0x04;  // fixed and confirmed
        paymentAmount = amount;
    } else if (u < 0.08) {
        currency = otherCurrency();
        amount = Cents(amount / 3.7);
    } else if (u < 0.11) {
        currency = otherCurrency();
        amount = Cents(amount / 3.7);
        function = QStringLiteral("c %1 t0 %2").arg(currency).arg(Number(amount));
        if (rng.Chance(0.33)) {
            function += QStringLiteral("*lr 1 100 100");
        }
    }
    r[0] = day;
    // Noon, 0 to 39 days before the payment's day. With 0 it falls half a day after the payment
    // time, which has no time of day.
    r[1] = day - double(rng.Below(40)) + 0.5;
    r[2] = qint32(0);  // set with its action
    r[3] = paymentAmount;
    r[4] = info;
    r[5] = qint16(1);
    r[6] = qint16(1);
    r[7] = amount;
    r[8] = currency;
    r[9] = function;
    rng.Below(kFormerPayeeCount);
    r[10] = QString();  // its action's description
    r[11] = QString();
    return r;
}

// Rows of one day in ActionTime order, as the table keeps them.
void SortByKeys(std::vector<db::Record>& payments)
{
    // Must order as the PaymentTime,ActionTime keys the payments table is written with. A stable
    // sort leaves rows with equal keys in their drawn order, so a seed gives the same result each
    // time.
    std::stable_sort(payments.begin(), payments.end(), [](const db::Record& x, const db::Record& y) {
        const double dx = x[pfPaymentTime].toDouble();
        const double dy = y[pfPaymentTime].toDouble();
        return dx != dy ? dx < dy : x[pfActionTime].toDouble() < y[pfActionTime].toDouble();
    });
}

enum class ActionShape { Single, Instalments, StandingOrder };

// The action of the payments at `members` (in date order), which from now
// on carry its number and description; instalments come from one occurrence.
ActionRecord MakeAction(Rng& rng, LedgerAccount& a, const std::vector<std::size_t>& members,
                        ActionShape shape, qint32 actionId)
{
    // A reference into the account's rows: the loop at the end writes to this same row, so its
    // values are read before that.
    const db::Record& first = a.payments[members.front()];
    const double firstAmount = first[pfOrigAmount].toDouble();
    const qint32 currency = first[pfCurrencyID].toInt();
    PayeeKind kind = PayeeKind::Everyday;
    // The order of the tests decides: a positive first payment means income even when it is
    // foreign or starts a standing order. Later payments have no say.
    if (firstAmount > 0) {
        kind = PayeeKind::Income;
    } else if (currency != a.currency) {
        kind = PayeeKind::Travel;
    } else if (shape == ActionShape::StandingOrder) {
        kind = PayeeKind::Monthly;
    } else if (shape == ActionShape::Instalments) {
        kind = PayeeKind::Instalments;
    }
    const int payee = PickPayee(rng, kind);
    const bool synced = rng.Chance(0.3);
    const bool taxed = kind == PayeeKind::Income;

    ActionRecord r;
    r.ActionID = actionId;
    r.ActionTime = first[pfActionTime].toDouble();
    r.ActionWhereID = PayeeVendorId(payee);
    r.Sync = synced ? 1 : 0;
    r.GID = synced ? 500000 + actionId : 0;
    r.AccountTypeID = a.type;
    r.AccountID = a.id;
    r.SpecialID = shape == ActionShape::StandingOrder ? 2 : 1;  // monthly, or a number of payments
    r.PayTypeID = DrawPayType(rng, a.type);
    r.PayDay = a.payDay;
    r.StatStartDate = std::floor(r.ActionTime);
    r.StatMonthCount = qint16(shape == ActionShape::Instalments ? members.size() : 1);
    double total = 0;
    for (const std::size_t m : members) {
        total += a.payments[m][pfOrigAmount].toDouble();
    }
    // Three instalments of -100 give an Amount of -300 and a FirstPayment of -100; the other
    // shapes carry the first payment's amount in both.
    r.Amount = shape == ActionShape::Instalments ? Cents(total) : firstAmount;
    r.VATPer = taxed ? 0.0f : 17.0f;
    // Counted in 365-day steps: an action at 42405.5 is 400 days in, 400 / 365 is 1, so the year
    // is 2016.
    r.TaxYear = qint16(taxed ? 2015 + int(r.ActionTime - kLedgerFirstDay) / 365 : 0);
    r.TaxMonth = quint8(taxed ? 1 + rng.Below(12) : 0);
    r.NumPayments = qint16(shape == ActionShape::StandingOrder ? 0 : members.size());
    r.FirstPayment = firstAmount;
    r.FirstPaymentDate = first[pfPaymentTime].toDouble();
    if (shape == ActionShape::StandingOrder) {
        // Never before its start: an order of one payment would have none
        // (the start carries the time of day, the last payment none).
        r.ActionEndTime = std::max(a.payments[members.back()][pfPaymentTime].toDouble(), r.ActionTime);
    }
    r.CurrencyID = currency;
    r.ActionStatusID = quint8(rng.Below(3));
    r.StatusTime = r.ActionTime + rng.Below(5);
    r.AmountFunction = first[pfAmountFunction].toString();
    r.Description = DrawDescription(rng, HouseholdPayees()[std::size_t(payee)]);
    ActionPapers papers = DrawPapers(rng, a.type, r.PayTypeID);
    r.CheckNum = std::move(papers.checkNum);
    r.Invoice = std::move(papers.invoice);
    r.Receipt = std::move(papers.receipt);

    for (std::size_t k = 0; k < members.size(); ++k) {
        db::Record& p = a.payments[members[k]];
        p[pfActionID] = actionId;
        p[pfDescription] = r.Description;
        // Instalments share the purchase's time and count themselves, 1 of 3 to 3 of 3, by the
        // payments really found. Changing ActionTime changes a sort key, so the caller has to sort
        // the rows again.
        if (shape == ActionShape::Instalments) {
            p[pfActionTime] = r.ActionTime;
            p[pfPaymentNum] = qint16(k + 1);
            p[pfTotPaymentNum] = qint16(members.size());
        }
    }
    return r;
}

// Deals the account's payments (in date order) out to actions: most are
// single payments; an instalment purchase or a standing order takes, month
// after month, the first payment not yet taken on or after its due day.
void GroupIntoActions(LedgerAccount& a, Rng& rng, qint32& nextActionId)
{
    constexpr double kMonth = 30.44;
    const std::size_t n = a.payments.size();
    std::vector<double> times(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The binary search below needs these times ascending, so the payments must come in
        // sorted. MakeAction leaves payment times alone, which keeps this copy valid throughout.
        times[i] = a.payments[i][pfPaymentTime].toDouble();
    }
    std::vector<bool> taken(n, false);
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < n; ++i) {
        if (taken[i]) {
            continue;
        }
        // Rows before i are all taken by now, so i is the earliest payment of its action, and each
        // payment ends up in exactly one action.
        taken[i] = true;
        members.assign(1, i);
        const double u = rng.Unit();
        const ActionShape shape = u < 0.1   ? ActionShape::StandingOrder
                                  : u < 0.2 ? ActionShape::Instalments
                                            : ActionShape::Single;
        std::size_t count = 1;
        if (shape == ActionShape::StandingOrder) {
            count = 12 + rng.Below(109);  // one to ten years
        } else if (shape == ActionShape::Instalments) {
            constexpr std::size_t counts[] = {3, 6, 10, 12, 12, 18, 24, 36};
            count = counts[rng.Below(std::size(counts))];
        }
        std::size_t from = i + 1;
        for (std::size_t k = 1; k < count; ++k) {
            // Counted from the first payment, so late finds do not add up. A first payment at
            // 42010 has its second due at 42040.44, met by the first free row of day 42041 or
            // later.
            const double due = times[i] + double(k) * kMonth;
            std::size_t j = std::size_t(std::lower_bound(times.begin() + std::ptrdiff_t(from), times.end(), due) -
                                        times.begin());
            while (j < n && taken[j]) {
                ++j;
            }
            // The account has no later free payment: the action keeps the members it has, perhaps
            // fewer than the count drawn.
            if (j == n) {
                break;
            }
            taken[j] = true;
            members.push_back(j);
            from = j + 1;
        }
        a.actions.push_back(MakeAction(rng, a, members, shape, nextActionId++));
    }
}

}  // namespace

HouseholdLedger MakeHouseholdLedger(int accountCount, int totalPayments, std::uint64_t seed,
                                    const std::function<bool(const LedgerAccount&)>& sink)
{
    Rng rng(seed);
    HouseholdLedger ledger;
    AddSeries(ledger, rng);

    std::vector<double> weights;
    double weightSum = 0;
    for (int i = 0; i < accountCount; ++i) {
        LedgerAccount a;
        a.id = 2001 + i;
        a.type = quint8(i % 3 == 0 ? 1 : i % 3 == 1 ? 2 : 3);
        // Accounts 6, 13 and 20, counted from 0, get currencies 2, 3 and 4, and then the cycle
        // repeats.
        a.currency = i % 7 == 6 ? 2 + (i / 7) % 3 : 1;  // a few accounts abroad
        if (a.type == 1) {
            constexpr quint8 payDays[] = {2, 10, 15, 25};
            a.payDay = payDays[i % 4];
        }
        ledger.accounts.push_back(std::move(a));
        weights.push_back(0.5 + rng.Unit());
        weightSum += weights.back();
    }

    // Actions draw from a stream of their own, so the payments' draws stay
    // as they were before payments had actions.
    Rng actionRng(seed ^ 0x5DEECE66Dull);
    qint32 nextActionId = 1001;
    for (std::size_t i = 0; i < ledger.accounts.size(); ++i) {
        LedgerAccount& a = ledger.accounts[i];
        // Weights run from 0.5 to 1.5, so one account can have up to about three times the rows of
        // another. Each share is rounded by itself, so the sum may miss totalPayments slightly.
        const int rows = int(std::lround(totalPayments * weights[i] / weightSum));
        std::vector<double> days(std::size_t(std::max(rows, 0)));
        for (double& d : days) {
            d = kLedgerFirstDay + rng.Below(kLedgerDays);
        }
        std::sort(days.begin(), days.end());
        a.payments.reserve(days.size());
        a.deleted.reserve(days.size());
        for (const double day : days) {
            a.payments.push_back(MakePayment(rng, a, day));
            // Drawn without regard to the payment and tied to the position: the sorting below
            // moves rows but not these flags.
            a.deleted.push_back(rng.Chance(0.005));
        }
        SortByKeys(a.payments);
        GroupIntoActions(a, actionRng, nextActionId);
        SortByKeys(a.payments);  // instalments moved to their purchase's time
        ledger.paymentRows += qint64(a.payments.size());
        if (a.type == 2) {
            for (int year = 1; year < 10; ++year) {
                db::Record b(3);
                // Nine balances at about the turns of the year within the ten years; year 1 gives
                // 42005 + 365 = 42370, 2016-01-01.
                b[0] = double(kLedgerFirstDay + int(year * 365.25));
                b[1] = Cents(5000 + 20000 * rng.Unit());
                b[2] = quint8(0x02);
                a.balances.push_back(std::move(b));
            }
        }
        if (sink) {
            // A refusal ends the run: this account keeps its rows, and the later ones come back
            // with neither payments nor actions. After a success only payments and flags are
            // dropped; balances and actions stay.
            if (!sink(a)) {
                break;
            }
            a.payments = {};
            a.deleted = {};
        }
    }
    return ledger;
}

namespace {

bool WriteTable(const QString& folder, const QString& name, const QString& schema,
                const std::vector<db::Record>& records, const std::vector<bool>* deleted,
                const QString& sortKeys)
{
    const QString path = folder + QLatin1Char('/') + name;
    bool removed = false;
    db::DeleteDatabase(path, removed);
    // One group: the new table is written once, when it is complete.
    db::BeginCommitGroup();
    const db::Handle h = db::CreateDatabase(path, db::TypeDATA, db::CreatorSave);
    if (h == 0 || !db::CreateTable(h, name, schema)) {
        // The group begun above has to be ended on this way out too.
        db::CloseDatabase(h);
        db::EndCommitGroup();
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; ok && i < records.size(); ++i) {
        ok = db::AddNew(h) && db::WriteRecord(h, records[i]) && db::UpdateRecord(h);
        // The flags, when given, must be at least as many as the records, since they are read by
        // the same index.
        if (ok && deleted && (*deleted)[i]) {
            ok = db::SetRecordAttributes(h, db::AttrDeleted);
        }
    }
    if (ok && !records.empty()) {
        ok = db::SortTable(h, sortKeys);
    }
    db::CloseDatabase(h);
    // EndCommitGroup stands first so that it runs even when ok is already false; the other way
    // round, a failed write would leave the group open.
    return db::EndCommitGroup() && ok;
}

}  // namespace

HouseholdLedger WriteHouseholdLedger(int accountCount, int totalPayments, const QString& folder,
                                     bool& ok, std::uint64_t seed)
{
    ok = true;
    HouseholdLedger ledger =
        MakeHouseholdLedger(accountCount, totalPayments, seed, [&](const LedgerAccount& a) {
            // Accounts other than banks get a balances table too, with no records. A failure skips
            // the rest: returning false stops the accounts, and the loop below then writes no
            // series.
            ok = WriteTable(folder, QStringLiteral("P%1").arg(a.id), PaymentsSchema, a.payments,
                            &a.deleted, QStringLiteral("PaymentTime,ActionTime")) &&
                 WriteTable(folder, QStringLiteral("B%1").arg(a.id), BalancesSchema, a.balances,
                            nullptr, QStringLiteral("Date"));
            return ok;
        });
    for (const auto& [name, values] : ledger.series) {
        if (!ok) {
            break;
        }
        std::vector<db::Record> records;
        records.reserve(values.size());
        for (const auto& [date, rate] : values) {
            records.push_back(db::Record{date, rate});
        }
        ok = WriteTable(folder, name, RatesSchema, records, nullptr, QStringLiteral("0"));
    }
    return ledger;
}

}  // namespace bench
