// The household's books as QIF, read here line by line: with its accounts,
// every transaction of the count lands in a section of an account the list
// names, of that account's kind, and a withdrawal shows on both sides; the
// other transactions are drawn as in the file without accounts.
#include "household_data.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct Read {
    std::map<QByteArray, QByteArray> listed;  // account -> kind
    std::map<QByteArray, QByteArray> sectionKind;
    std::map<QByteArray, int> records;
    qint64 withdrawnCents = 0;  // "[cash]" lines of the banks, as paid out
    qint64 receivedCents = 0;   // "[bank]" lines of the cash accounts
    QList<QByteArray> payees;   // in file order, withdrawals aside
};

Read ReadBooks(const QByteArray& text)
{
    Read r;
    QByteArray section;
    QByteArray name;
    QByteArray account;
    QByteArray amount;
    QByteArray payee;
    bool transfer = false;
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith('!')) {
            section = line.startsWith("!Type:") ? line.mid(6) : line;
            account = name;
            if (section != "Cat" && line.startsWith("!Type:")) {
                r.sectionKind[account] = section;
            }
        } else if (section == "!Account" && line.startsWith('N')) {
            name = line.mid(1);
        } else if (section == "!Account" && line.startsWith('T')) {
            r.listed[name] = line.mid(1);
        } else if (section == "Cat" || section == "!Account" || section.startsWith("!")) {
            continue;
        } else if (line.startsWith('T')) {
            amount = line.mid(1);
        } else if (line.startsWith('P')) {
            payee = line.mid(1);
        } else if (line.startsWith("L[")) {
            transfer = true;
        } else if (line == "^") {
            ++r.records[account];
            const qint64 cents = qRound64(amount.toDouble() * 100);
            if (transfer) {
                (section == "Bank" ? r.withdrawnCents : r.receivedCents) += section == "Bank" ? -cents : cents;
            } else {
                r.payees << payee;
            }
            amount.clear();
            payee.clear();
            transfer = false;
        }
    }
    return r;
}

TEST(HouseholdQif, TheBooksPutEveryTransactionInAListedAccountOfItsKind)
{
    const std::vector<bench::QifAccount> accounts{{QStringLiteral("Gold card"), 1},
                                                  {QStringLiteral("Current account"), 2},
                                                  {QStringLiteral("Savings account"), 2},
                                                  {QStringLiteral("Wallet"), 3}};
    constexpr int kCount = 3000;
    const QByteArray books = bench::MakeHouseholdQif(kCount, accounts);
    EXPECT_EQ(books, bench::MakeHouseholdQif(kCount, accounts));
    const Read r = ReadBooks(books);

    const std::map<QByteArray, QByteArray> kinds{{"Gold card", "CCard"}, {"Current account", "Bank"},
                                                 {"Savings account", "Bank"}, {"Wallet", "Cash"}};
    EXPECT_EQ(r.listed, kinds);
    EXPECT_EQ(r.sectionKind, kinds);
    int total = 0;
    for (const auto& [account, n] : r.records) {
        EXPECT_GT(n, 0) << account.toStdString();
        total += n;
    }
    EXPECT_EQ(total, kCount);
    // Withdrawals: each paid out of a bank is taken into cash.
    EXPECT_GT(r.withdrawnCents, 0);
    EXPECT_EQ(r.withdrawnCents, r.receivedCents);

    // Every other transaction's payee is one the file without accounts
    // draws.
    const Read plain = ReadBooks(bench::MakeHouseholdQif(kCount));
    ASSERT_EQ(plain.records.size(), 1u);
    EXPECT_EQ(plain.records.begin()->second, kCount);
    QList<QByteArray> kept = plain.payees;
    int matched = 0;
    for (const QByteArray& payee : r.payees) {
        const qsizetype at = kept.indexOf(payee);
        matched += at >= 0 ? 1 : 0;
        if (at >= 0) {
            kept.removeAt(at);
        }
    }
    EXPECT_EQ(matched, r.payees.size());
}

}  // namespace
