#include "household_ledger.h"

#include "household_data.h"

#include "datastore/table_schemas.h"

#include <QVariant>

#include <algorithm>
#include <array>
#include <cmath>

namespace bench {

namespace db = AFCoreDatabase;

namespace {

constexpr int kCurrencies = 4;
// The value of one unit of currency 1 in currencies 1 to 4 at the start.
constexpr std::array<double, kCurrencies + 1> kStartValue = {0, 1.0, 0.27, 0.25, 0.21};

const char* const kPayees[] = {
    "Supermarket", "Fuel station", "Pharmacy", "Restaurant", "Electricity bill", "Rent",
    "Phone and internet", "Salary", "Bookshop", "Kindergarten", "Furniture", "Hotel",
};

double Cents(double v)
{
    return std::round(v * 100.0) / 100.0;
}

QString Number(double v)
{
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
            v[c] *= 1.0 + (rng.Unit() - 0.5) * 0.01;
        }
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
                records.emplace_back(days[i], float(values[i][high] / values[i][low]));
            }
            const QString name = QStringLiteral("R%1x%2x0")
                                     .arg(low, 4, 10, QLatin1Char('0'))
                                     .arg(high, 4, 10, QLatin1Char('0'));
            ledger.series.emplace_back(name, std::move(records));
        }
    }
    std::vector<std::pair<double, float>> index;
    double level = 100;
    for (int month = 0; month < 120; ++month) {
        level *= 1.0 + (rng.Unit() - 0.3) * 0.01;
        index.emplace_back(kLedgerFirstDay + month * 30.44, float(level));
    }
    ledger.series.emplace_back(QStringLiteral("I0001"), std::move(index));
}

db::Record MakePayment(Rng& rng, const LedgerAccount& account, double day, qint32 actionId)
{
    db::Record r(12);
    const bool income = rng.Chance(0.08);
    double amount = Cents((income ? 1 : -1) * (5 + 800 * rng.Unit() * rng.Unit()));
    quint8 info = rng.Chance(0.2) ? 4 : 0;
    double paymentAmount = 0;
    qint32 currency = account.currency;
    QString function;
    const double u = rng.Unit();
    auto otherCurrency = [&]() {
        qint32 c = 1 + qint32(rng.Below(kCurrencies));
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
    r[1] = day - double(rng.Below(40)) + 0.5;
    r[2] = actionId;
    r[3] = paymentAmount;
    r[4] = info;
    r[5] = qint16(1);
    r[6] = qint16(1);
    r[7] = amount;
    r[8] = currency;
    r[9] = function;
    r[10] = QString::fromUtf8(kPayees[rng.Below(std::size(kPayees))]);
    r[11] = QString();
    return r;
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
        a.currency = i % 7 == 6 ? 2 + (i / 7) % 3 : 1;  // a few accounts abroad
        ledger.accounts.push_back(std::move(a));
        weights.push_back(0.5 + rng.Unit());
        weightSum += weights.back();
    }

    qint32 actionId = 1001;
    for (std::size_t i = 0; i < ledger.accounts.size(); ++i) {
        LedgerAccount& a = ledger.accounts[i];
        const int rows = int(std::lround(totalPayments * weights[i] / weightSum));
        std::vector<double> days(std::size_t(std::max(rows, 0)));
        for (double& d : days) {
            d = kLedgerFirstDay + rng.Below(kLedgerDays);
        }
        std::sort(days.begin(), days.end());
        a.payments.reserve(days.size());
        a.deleted.reserve(days.size());
        for (const double day : days) {
            a.payments.push_back(MakePayment(rng, a, day, actionId++));
            a.deleted.push_back(rng.Chance(0.005));
        }
        // Rows of one day in ActionTime order, as the table keeps them.
        std::stable_sort(a.payments.begin(), a.payments.end(), [](const db::Record& x, const db::Record& y) {
            const double dx = x[0].toDouble();
            const double dy = y[0].toDouble();
            return dx != dy ? dx < dy : x[1].toDouble() < y[1].toDouble();
        });
        ledger.paymentRows += qint64(a.payments.size());
        if (a.type == 2) {
            for (int year = 1; year < 10; ++year) {
                db::Record b(3);
                b[0] = double(kLedgerFirstDay + int(year * 365.25));
                b[1] = Cents(5000 + 20000 * rng.Unit());
                b[2] = quint8(0x02);
                a.balances.push_back(std::move(b));
            }
        }
        if (sink) {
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
    const db::Handle h = db::CreateDatabase(path, db::TypeDATA, db::CreatorSave);
    if (h == 0 || !db::CreateTable(h, name, schema)) {
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; ok && i < records.size(); ++i) {
        ok = db::AddNew(h) && db::WriteRecord(h, records[i]) && db::UpdateRecord(h);
        if (ok && deleted && (*deleted)[i]) {
            ok = db::SetRecordAttributes(h, db::AttrDeleted);
        }
    }
    if (ok && !records.empty()) {
        ok = db::SortTable(h, sortKeys);
    }
    db::CloseDatabase(h);
    return ok;
}

}  // namespace

HouseholdLedger WriteHouseholdLedger(int accountCount, int totalPayments, const QString& folder,
                                     bool& ok, std::uint64_t seed)
{
    ok = true;
    HouseholdLedger ledger =
        MakeHouseholdLedger(accountCount, totalPayments, seed, [&](const LedgerAccount& a) {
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
