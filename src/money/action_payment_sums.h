// Each action's open payments summed as SumActionPayments sums one action,
// for a run over many actions: each account's payments table is read once,
// when the first of its actions is asked for. An account's sums are kept
// while the tables they were read from (the payments, the rates, the
// accounts), the data folder and the currency settings stay as they were,
// and read again otherwise.
#pragma once

#include "datastore/table_records.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

struct ActionPaymentSum {
    // In Settings().SecondAmountCurrencyID.
    double Total = 0;
    // The payment rows added, the one that could not be valued included.
    qint32 Count = 0;
    // False when a payment could not be valued; the sum stops there.
    bool Known = true;
};

class ActionPaymentSums {
public:
    // The sums of the action's payments in its account's table. Reading an
    // account sets Money().AccountCurrencyID, as SumActionPayments does.
    ActionPaymentSum Of(const ActionRecord& action);
    // Asks the memory for the action's sums ahead of Of, for a caller with
    // other work to do first: at ten times the actions they are rarely in
    // the cache.
    void Prefetch(const ActionRecord& action) const;
    // How many accounts' tables were read, for the benchmarks.
    qint32 AccountsRead() const { return accountsRead_; }

private:
    // Action id to its sums in one array of cells that hold the sums too
    // (open addressing, linear probing): a run asks for every action, and a
    // hash's separate nodes cost a cache miss or two each once the actions
    // outgrow the cache.
    class SumsById {
    public:
        const ActionPaymentSum* Find(qint32 id) const;
        // The id's sums, added empty when it has none.
        ActionPaymentSum& operator[](qint32 id);
        void Prefetch(qint32 id) const;
        void Clear();

    private:
        struct Cell {
            qint32 id = 0;
            bool used = false;
            ActionPaymentSum sum;
        };
        std::size_t Home(qint32 id) const { return std::size_t(quint32(id) * 0x9E3779B1u) & (cells_.size() - 1); }
        void Grow();

        // A power of two in size, at most half full; or empty.
        std::vector<Cell> cells_;
        std::size_t size_ = 0;
    };
    struct Account {
        SumsById sums;
        std::vector<std::pair<QString, quint64>> tables;
        quint64 checkedAt = 0;
    };
    // What every account's sums stand on besides their tables.
    struct Basis {
        QString dataFolder;
        qint32 second = 0;
        qint32 ratesSource = 0;
        qint32 home = 0;
        bool operator==(const Basis&) const = default;
    };
    bool StillTrue(Account& account) const;
    void ReadAccount(qint32 accountId, Account& account);

    Basis basis_{};
    std::map<qint32, Account> accounts_;
    qint32 accountsRead_ = 0;
};

// The sums the dashboard's fills and the action totals share between runs.
ActionPaymentSums& KeptActionPaymentSums();
// Drops them (the first fill after a start).
void ForgetKeptActionPaymentSums();
