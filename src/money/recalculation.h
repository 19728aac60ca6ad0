// The two repairs that rebuild derived data from the actions: every payment
// schedule (of one account or of all) and the monthly sums by category.
#pragma once

#include <QList>
#include <QString>

#include <vector>

// Asks whether the payments are to be recalculated (pending action "RAP";
// the first button runs RecalculateAllPayments).
void AskRecalculateAllPayments();
// Deletes the payments tables of Money().RecalcAccountID (-1: every account)
// and generates every schedule of those accounts again from Actions; the
// bank lines (status 6 and 7) are kept, and no schedule writes a payment for
// an occurrence a kept line stands for (a card's occurrence is still posted
// to the paying account). For one
// account, the cards it pays off keep their charges in it: their schedules
// are taken back before its table goes, what remains posted from them (their
// confirmed payments) is posted again, and their schedules are generated
// again.
void RecalculateAllPayments();
// The accounts whose payments the rebuild of the lost ones writes whole: those
// and, one after another, the cards paid off from any of them (the charges
// a card posted stand in its paying account's table), in account order.
std::vector<qint32> AccountsRebuiltWith(const QList<qint32>& lost);
// Calculates again the payments of the accounts whose payments tables were
// lost (damaged, foreign or missing files, deleted unread here: a backup
// holds them). The recalculation of every account runs in a commit group
// that is dropped; what it gives the tables of AccountsRebuiltWith, and the
// billing records of those cards in an account outside them that pays them,
// is written in one commit group and checked before it ends. The other rows
// and tables stay as they are. False when abandoned: nothing written.
bool RebuildLostPayments(const QList<qint32>& lost);
// Empties CategoriesMSum and adds every action of the transaction set in use
// into it again. Nothing is emptied when the rebuild cannot run; PersonsMSum,
// which nothing rebuilds, is left alone.
void RebuildMonthlySums();

// The progress of a run over n records in the wait label: after each record,
// the percentage once the handled part has grown by a tenth since the last
// caption.
class ProgressLabel {
public:
    explicit ProgressLabel(qint32 recordCount) : count_(recordCount) {}
    void RecordDone();

private:
    qint32 count_ = 0;
    qint32 done_ = 0;
    qint32 tenths_ = 0;
};
