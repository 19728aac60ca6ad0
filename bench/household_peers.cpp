/*
 * Turns the open data folder into a plain-text journal and a CSV by walking the stored tables
 * directly. WritePeerFiles first gathers currencies, accounts, vendors and actions into maps, then
 * takes one account at a time, merging its date-sorted payments and stated balances into one
 * stream of transactions. A single Valuer prices the payments and keeps the Series tables it has
 * loaded for later accounts. The running balance of each account is built from the same figures
 * that go into the text. The CSV comes last, from WriteActionsWithAccounts, which can also be
 * called alone and reads its tables for itself.
 */
#include "household_peers.h"

#include "household_figures.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "export/text_lines.h"
#include "money/account_tables.h"
#include "money/rates.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace bench {

namespace {

namespace db = AFCoreDatabase;

// A rate or index table as (date, value) in date order, each value the
// decimal its single-precision field was written from.
class Series {
public:
    // False when the table does not open or yields no row. At relies on this: it takes
    // points_.front() without a check, so a Series that failed to read must not be asked for a
    // value.
    bool Read(const QString& name)
    {
        const db::Handle h = db::OpenDatabase(DataStore().DataFolder + QLatin1Char('/') + name, db::ModeRead);
        if (h == 0) {
            return false;
        }
        db::Record r;
        for (bool on = db::MoveFirst(h); on && db::ReadRecord(h, r); on = db::MoveNext(h)) {
            // The shortest text that reads back to the same float is parsed again as a double. A
            // field written from 1.1 widens to about 1.10000002, but goes through the text "1.1"
            // and comes out as the double nearest 1.1. If the parse fails, value keeps the widened
            // float.
            const float single = r[1].toFloat();
            char text[32];
            const auto written = std::to_chars(text, text + sizeof text, single);
            double value = single;
            std::from_chars(text, written.ptr, value);
            points_.emplace_back(r[0].toDouble(), value);
        }
        db::CloseDatabase(h);
        // At searches by halves and needs date order. The sort is stable, so of several rows with
        // one date the last in the table is the one At finds.
        std::stable_sort(points_.begin(), points_.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        return !points_.empty();
    }
    // The value in force on the date: the last on or before it (the first
    // before them all).
    double At(double date) const
    {
        // Finds the first point later than the date, then steps back one. With points at 10, 20
        // and 30, date 20 stops at 30 and gives the value of 20; date 5 stops at the first point,
        // which has none before it, and gives the value of 10.
        const auto after = std::upper_bound(points_.begin(), points_.end(), date,
                                            [](double d, const auto& p) { return d < p.first; });
        return after == points_.begin() ? points_.front().second : std::prev(after)->second;
    }

private:
    std::vector<std::pair<double, double>> points_;
};

// nearbyint follows the current rounding mode, by default ties to even: 0.125 becomes 12.5, then
// 12, and gives 0.12, while 0.375 gives 0.38.
double RoundedCents(double v)
{
    return std::nearbyint(v * 100) / 100;
}

class Valuer {
public:
    // The rate that takes an amount of `from` into `to` on the date: the
    // pair's table holds the lower currency's value in the higher.
    bool Rate(double date, qint32 from, qint32 to, double& rate)
    {
        // The same currency needs no table, so this succeeds even where no rates are stored.
        if (from == to) {
            rate = 1;
            return true;
        }
        const Series* s = Of(RatesTableName(from, to, Settings().RatesSource));
        if (s == nullptr) {
            return false;
        }
        const double r = s->At(date);
        // With 4 in the table for currencies 2 and 5, going from 2 to 5 gives 4 and going from 5
        // to 2 gives 0.25.
        rate = from < to ? r : 1.0 / r;
        return true;
    }

    // A payment's value in the account's currency; false for a form the
    // household does not write or a table that is not there.
    bool Value(const PaymentRecord& p, qint32 accountCurrency, double& value)
    {
        // The order of the tests decides which field counts: a payment that uses its own amount
        // ignores both the formula and OrigAmount, and a formula goes before OrigAmount.
        if (UsesPaymentAmount(p.PaymentInfo)) {
            value = p.PaymentAmount;
            return true;
        }
        if (!p.AmountFunction.isEmpty()) {
            return Linked(p.AmountFunction, p.PaymentTime, accountCurrency, value);
        }
        // A zero amount is zero in any currency, so it passes without a rate and a missing table
        // does not fail it.
        if (p.CurrencyID == accountCurrency || p.OrigAmount == 0) {
            value = p.OrigAmount;
            return true;
        }
        const Series* s = Of(RatesTableName(p.CurrencyID, accountCurrency, Settings().RatesSource));
        if (s == nullptr) {
            return false;
        }
        const double r = s->At(p.PaymentTime);
        // Divides by the stored value in one step instead of multiplying by the reciprocal that
        // Rate returns, which would round once more before the cent is settled. At 4, an amount of
        // 10 becomes 40.00 from the lower currency and 2.50 from the higher.
        value = RoundedCents(p.CurrencyID < accountCurrency ? p.OrigAmount * r : p.OrigAmount / r);
        return true;
    }

private:
    // "c <currency> t<source> <amount>", then "*lr <index> <percent> <base>"
    // terms, sections joined by "|": each the amount converted on the date,
    // scaled by the index's move from its base (a factor kept in single
    // precision) and rounded to the cent; the value is their sum.
    bool Linked(const QString& text, double date, qint32 target, double& value)
    {
        // The sum builds up in the caller's variable, so after a false return it may hold only the
        // sections before the failing one and must not be used.
        value = 0;
        for (const QString& section : text.split(QLatin1Char('|'))) {
            const QStringList terms = section.split(QLatin1Char('*'));
            const QStringList c = terms.front().split(QLatin1Char(' '));
            // Splitting keeps empty parts, so a doubled blank, a blank before "*" or a trailing
            // "|" changes the count of parts and the whole text is refused. Only the letter of the
            // t part is checked; Rate picks its table by the source in Settings.
            if (c.size() != 4 || c[0] != QLatin1String("c") || !c[2].startsWith(QLatin1Char('t'))) {
                return false;
            }
            const qint32 currency = c[1].toInt();
            const double amount = c[3].toDouble();
            double rate = 1;
            if (amount != 0 && !Rate(date, currency, target, rate)) {
                return false;
            }
            double v = amount * rate;
            for (qsizetype i = 1; i < terms.size(); ++i) {
                const QStringList lr = terms[i].split(QLatin1Char(' '));
                const Series* index = lr.size() == 4 && lr[0] == QLatin1String("lr")
                                          ? Of(IndexSeriesName(lr[1].toInt()))
                                          : nullptr;
                if (index == nullptr || lr[3].toDouble() == 0) {
                    return false;
                }
                // With the index at 110, a base of 100 and 50 percent, the factor is (1.1 - 1) *
                // 50 / 100 + 1 = 1.05, so 200 becomes 210. The cast to float must stay, since the
                // extra digits of a double could tip a cent. Several lr terms multiply one after
                // another with no rounding between them.
                v *= double(float((index->At(date) / lr[3].toDouble() - 1) * lr[2].toDouble() / 100 + 1));
            }
            // Rounding goes section by section, not on the total: two sections of 1.004 add up to
            // 2.00, where rounding their sum would give 2.01.
            value += RoundedCents(v);
        }
        return true;
    }

    // Loads a table on its first use and hands out the kept copy afterwards. Null means it could
    // not be read; that is not remembered, so the next call tries the file again.
    const Series* Of(const QString& name)
    {
        auto it = series_.find(name);
        if (it == series_.end()) {
            Series s;
            if (!s.Read(name)) {
                return nullptr;
            }
            it = series_.emplace(name, std::move(s)).first;
        }
        return &it->second;
    }

    // Of returns pointers into this map. Its nodes do not move when others are added, so they hold
    // for the Valuer's life; a container that relocates its elements would break that.
    std::map<QString, Series> series_;
};

// A name as one journal account segment: single blanks only, no ":".
QString Segment(const QString& name)
{
    // In the journal two blanks end an account name and ":" starts a sub-account, so "A:B  C" must
    // become "A-B C" to stay one segment.
    QString out = name.simplified();
    out.replace(QLatin1Char(':'), QLatin1Char('-'));
    return out.isEmpty() ? QStringLiteral("Unnamed") : out;
}

QByteArray DateText(double serial)
{
    // Serial day 0 is 30 December 1899 and the fraction is the time of day: 45292.75 gives
    // 2024/01/01. floor, unlike a plain cast, also takes a negative serial to the start of its own
    // day.
    return QDate(1899, 12, 30).addDays(qint64(std::floor(serial))).toString(QStringLiteral("yyyy/MM/dd")).toUtf8();
}

// Cents as they are; any other value to eight places, so that a value off
// the cent shows in the journal as it is.
QByteArray AmountText(double v)
{
    // The tolerance is in hundredths and absorbs binary noise from the multiplication: 12.3 is
    // written as 12.30, while 12.345 is half a cent off and is written as 12.34500000.
    const bool cents = std::abs(v * 100 - std::nearbyint(v * 100)) < 1e-6;
    return QByteArray::number(cents ? RoundedCents(v) : v, 'f', cents ? 2 : 8);
}

// The first two fields of a row in an account's balances table, held in memory so that the rows
// can be sorted by date.
struct Stated {
    double date = 0;
    double balance = 0;
};

}  // namespace

QString PeerFolderAtScale(int scale)
{
    const QString root = qEnvironmentVariable("COINHARBOR_PEER_FOLDER");
    if (root.isEmpty()) {
        return {};
    }
    const QString folder = root + QStringLiteral("/x%1").arg(scale);
    // An empty result also stands for a folder that could not be made.
    return QDir().mkpath(folder) ? folder : QString();
}

// Builds the whole text in memory and opens the file only once the actions have been read, so a
// failed read leaves a file already at the path untouched.
int WriteActionsWithAccounts(const QString& path, bool titled, bool distinctNames, int rowLimit)
{
    QHash<qint32, QString> names;
    ForEachStoredRecord<AccountRecord>(TableNumber::Accounts,
                                   [&](const AccountRecord& a) { names.insert(a.AccountID, a.Name); });
    const QString separator = QStringLiteral(",");
    QByteArray text = titled ? QByteArray("date,amount,account,payments,description\n") : QByteArray();
    int count = 0;
    bool named = true;
    const bool read = ForEachStoredRecord<ActionRecord>(TableNumber::Actions, [&](const ActionRecord& a) {
        // The visit has no way to stop the walk, so after a missing name or a full count the
        // remaining records simply fall through here. Actions without an account are left out and
        // not counted.
        if (a.AccountID == 0 || !named || (rowLimit > 0 && count >= rowLimit)) {
            return;
        }
        if (!names.contains(a.AccountID)) {
            named = false;
            return;
        }
        const QDate day = QDate(1899, 12, 30).addDays(qint64(std::floor(a.ActionTime)));
        // Month and day carry no leading zeros, as in 1/5/2024, which is what the date-format in
        // actions.csv.rules expects. An action with no payments is written as having 1.
        QStringList values{QStringLiteral("%1/%2/%3").arg(day.month()).arg(day.day()).arg(day.year()),
                           QString::number(a.Amount, 'f', 2), names.value(a.AccountID),
                           QString::number(std::max<int>(a.NumPayments, 1)), a.Description};
        if (distinctNames) {
            // count goes up only after a row is written, so the numbers start at 0 and no two rows
            // of the file share one.
            values << QStringLiteral("Payee %1").arg(count) << QStringLiteral("Household:Item %1").arg(count)
                   << QStringLiteral("Person %1").arg(count);
        }
        QStringList cells;
        for (const QString& value : values) {
            cells << DelimitedValueText(value, separator);
        }
        text += cells.join(separator).toUtf8() + '\n';
        ++count;
    });
    if (!read || !named) {
        return -1;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        return -1;
    }
    return count;
}

// On an error the result comes back early with what was gathered so far, so error has to be looked
// at before the accounts and counts are used.
PeerFiles WritePeerFiles(const QString& peerFolder)
{
    PeerFiles out;
    std::map<qint32, QString> commodities;
    ForEachStoredRecord<CurrencyRecord>(TableNumber::Currencies,
                                    [&](const CurrencyRecord& c) { commodities[c.CurrencyID] = Segment(c.CurrencyName); });
    std::vector<AccountRecord> accounts;
    ForEachStoredRecord<AccountRecord>(TableNumber::Accounts, [&](const AccountRecord& a) { accounts.push_back(a); });
    std::map<qint32, std::pair<QString, qint32>> vendors;  // name, group
    ForEachStoredRecord<VendorRecord>(TableNumber::UserVendors, [&](const VendorRecord& v) {
        vendors[v.VendorID] = {Segment(v.VendorName), v.VendorFatherID};
    });
    std::map<qint32, QByteArray> counterOf;  // by ActionID: "<group>:<payee>"
    ForEachStoredRecord<ActionRecord>(TableNumber::Actions, [&](const ActionRecord& a) {
        const auto payee = vendors.find(a.ActionWhereID);
        if (payee == vendors.end()) {
            counterOf[a.ActionID] = "Other";
            return;
        }
        // Goes up one level only: a payee "Shop" whose father is "Food" gives "Food:Shop", and one
        // whose father is not found gives "Shop" alone.
        const auto group = vendors.find(payee->second.second);
        counterOf[a.ActionID] =
            ((group != vendors.end() ? group->second.first + QLatin1Char(':') : QString()) + payee->second.first).toUtf8();
    });
    // Only these two tables are required. If vendors or actions do not read, the payments are
    // still written, with "Other" as their counter account.
    if (accounts.empty() || commodities.empty()) {
        out.error = QStringLiteral("the folder's accounts or currencies do not read");
        return out;
    }

    QFile journal(peerFolder + QStringLiteral("/household.journal"));
    if (!journal.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out.error = QStringLiteral("the journal could not be made");
        return out;
    }
    QByteArray text;
    // Shown to the cent whatever the places a linked amount was written with.
    for (const auto& [id, name] : commodities) {
        text += "commodity " + name.toUtf8() + "\n    format 1000.00 " + name.toUtf8() + "\n";
    }
    // Shared by all accounts, so that a rate or index table is loaded once and not again for each
    // account.
    Valuer valuer;
    for (const AccountRecord& a : accounts) {
        const auto commodity = commodities.find(a.CurrencyID);
        if (commodity == commodities.end()) {
            out.error = QStringLiteral("account %1 has no currency").arg(a.AccountID);
            return out;
        }
        const QString kind = a.AccountTypeID == 1   ? QStringLiteral("Liabilities:Cards:")
                             : a.AccountTypeID == 2 ? QStringLiteral("Assets:Banks:")
                                                    : QStringLiteral("Assets:Cash:");
        // A reference into the result: the balance below adds up in place, and an account without
        // any rows still appears, with 0.
        PeerAccount& peer = out.accounts[a.AccountID];
        peer.name = kind + Segment(a.Name);
        peer.commodity = commodity->second;
        const QByteArray account = peer.name.toUtf8();
        const QByteArray unit = ' ' + peer.commodity.toUtf8();

        std::vector<Stated> stated;
        const db::Handle b = OpenBalancesDatabase(a.AccountID, OpenModeRead);
        for (bool on = b != 0 && db::MoveFirst(b); on; on = db::MoveNext(b)) {
            db::Record r;
            // A row that does not read or is marked deleted is passed over and the walk goes on.
            // The mark is asked of the handle, so it must be checked before MoveNext.
            if (db::ReadRecord(b, r) && !IsRecordMarkedDeleted(b)) {
                stated.push_back({r[0].toDouble(), r[1].toDouble()});
            }
        }
        if (b != 0) {
            db::CloseDatabase(b);
        }
        std::stable_sort(stated.begin(), stated.end(), [](const Stated& x, const Stated& y) { return x.date < y.date; });

        std::vector<PaymentRecord> payments;
        const db::Handle h = OpenPaymentsDatabase(a.AccountID, OpenModeRead);
        for (bool on = h != 0 && db::MoveFirst(h); on; on = db::MoveNext(h)) {
            PaymentRecord p;
            if (ReadRecordInto(h, p) && !IsRecordMarkedDeleted(h) && !IsFreeStatus(p.PaymentInfo)) {
                payments.push_back(std::move(p));
            }
        }
        if (h != 0) {
            db::CloseDatabase(h);
        }
        std::stable_sort(payments.begin(), payments.end(),
                         [](const PaymentRecord& x, const PaymentRecord& y) { return x.PaymentTime < y.PaymentTime; });

        // A stated balance is the balance at the end of its day: it comes
        // after the payments of that day and before the next day's.
        std::size_t next = 0;
        // Writes the stated balances whose day has ended by the given time. One dated 100 waits
        // while a payment at 100.6 is written and goes out before one at 101. next is kept between
        // calls, so each balance is written once, provided the calls come in rising time order.
        const auto state = [&](double before) {
            for (; next < stated.size() && stated[next].date + 1 <= before; ++next) {
                // "=" with no amount before it assigns the balance: the reading tool works out the
                // difference itself and puts the other side on the equity account, whose line has
                // no amount.
                text += DateText(stated[next].date) + " Stated balance\n    " + account + "  = " +
                        QByteArray::number(stated[next].balance, 'f', 2) + unit + "\n    Equity:Stated balances\n\n";
                // Set, not added: whatever the payments had summed to, the journal's balance is
                // the stated one from here on.
                peer.balance = stated[next].balance;
                ++out.transactions;
            }
        };
        for (const PaymentRecord& p : payments) {
            // Comes before the payment is valued, so that even a payment of zero, which is not
            // written, lets the balances due before it out.
            state(p.PaymentTime);
            double value = 0;
            if (!valuer.Value(p, a.CurrencyID, value)) {
                out.error = QStringLiteral("a payment of account %1 could not be valued: %2")
                                .arg(a.AccountID)
                                .arg(p.AmountFunction);
                return out;
            }
            if (value == 0) {
                continue;
            }
            const QByteArray amount = AmountText(value);
            QString description = p.Description.simplified();
            // At the start of a description the journal format reads "*" and "!" as status marks,
            // "(" as the opening of a code and ";" as a comment, so "!*Rent" is written as "Rent".
            while (!description.isEmpty() && QStringLiteral("*!(;").contains(description.front())) {
                description.remove(0, 1);
            }
            const auto counter = counterOf.find(p.ActionID);
            // The two blanks after the account end its name. The second posting has no amount, so
            // the tool gives it the opposite of the first: -20.00 on the account puts 20.00 on
            // Expenses.
            text += DateText(p.PaymentTime) + ' ' + (description.isEmpty() ? QStringLiteral("Payment") : description).toUtf8() +
                    "\n    " + account + "  " + amount + unit + "\n    " + (value < 0 ? "Expenses:" : "Income:") +
                    (counter != counterOf.end() ? counter->second : QByteArray("Other")) + "\n\n";
            // Adds the number as written, not the value itself: a third counts as 0.33333333, so
            // that the balance agrees with what a reader of the journal sums.
            peer.balance += amount.toDouble();
            ++out.transactions;
            // Hands the text over once it passes 4 MiB, which keeps memory level for a large
            // household.
            if (text.size() > (1 << 22)) {
                journal.write(text);
                text.clear();
            }
        }
        // No payment follows, so infinity lets out all the stated balances still waiting, or every
        // one of them for an account without payments.
        state(std::numeric_limits<double>::infinity());
    }
    journal.write(text);
    // Pushes out what QFile still buffers, so that a failure there is reported and not lost in
    // close.
    if (!journal.flush()) {
        out.error = QStringLiteral("the journal could not be written");
        return out;
    }
    journal.close();

    out.actions = WriteActionsWithAccounts(peerFolder + QStringLiteral("/actions.csv"), true);
    QFile rules(peerFolder + QStringLiteral("/actions.csv.rules"));
    // The rules must match the file above: "skip 1" drops its title row, and the field list
    // follows its column order, with account1 taken from each row and account2 fixed. If the CSV
    // failed, the rules file is not opened. An error here still returns the accounts of the
    // finished journal.
    if (out.actions < 0 || !rules.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        rules.write("skip 1\nfields date, amount, account1, payments, description\ndate-format %-m/%-d/%Y\n"
                    "account2 Expenses:Household\n") < 0) {
        out.error = QStringLiteral("the actions' CSV could not be written");
    }
    return out;
}

}  // namespace bench
