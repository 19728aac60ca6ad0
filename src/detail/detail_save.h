// OK in the detail window: the record validated, copied into the screen's
// record buffer and written, and everything that hangs on it brought along
// in one commit group: an action's lines, monthly sums and payments, a
// category's budget lines, the pickers, the new account's tables. Then the
// list under the window is drawn again with the saved record.
#pragma once

#include "datastore/table_records.h"
#include "detail/action_line_sums.h"
#include "platform/tablestore/tablestore.h"

#include <QtGlobal>

// When in a save a stage runs.
namespace SaveStage {
inline constexpr quint8 BeforeEditWrite = 4;
inline constexpr quint8 AfterEditWrite = 5;
inline constexpr quint8 BeforeNewWrite = 6;
inline constexpr quint8 AfterNewWrite = 7;
inline constexpr quint8 BeforeDelete = 8;
inline constexpr quint8 AfterDelete = 9;
}  // namespace SaveStage

namespace RecordChangeKind {
inline constexpr int Edited = 1;
inline constexpr int Added = 2;
inline constexpr int Deleted = 3;
}  // namespace RecordChangeKind

inline constexpr qint32 kTransferCategory = 27;

void AFButtonDetailedOK_Click();
// Tells the user the record was not saved; nothing of it was written and
// the window, when open, keeps its values.
void SaveRefused();
void RunSaveStage(quint8 stage);
// StatisticsChanged: whether the fields move the stored action's months.
void CheckStatisticsChanged();
// The action's category lines settled with the monthly sums, then its
// person lines (never with sums); owner is the key its lines carry now.
void UpdateActionChildRows(int mode, const ActionRecord& action, qint32 owner);

// The tables UpdateActionChildRows opens for each action, held open by a
// caller that settles many actions in a row (an import): Categories for
// reading (its fathers looked up in memory while held), the category and
// person lines of the set in use, and the categories' monthly sums. A
// handle is 0 where its table did not open; the object closes the others.
class HeldActionChildTables {
public:
    HeldActionChildTables();
    ~HeldActionChildTables();
    HeldActionChildTables(const HeldActionChildTables&) = delete;
    HeldActionChildTables& operator=(const HeldActionChildTables&) = delete;

    AFCoreDatabase::Handle CategoryLines() const { return categoryLines_; }
    AFCoreDatabase::Handle PersonLines() const { return personLines_; }
    // UpdateActionChildRows on the held tables.
    void Update(int mode, const ActionRecord& action, qint32 owner) const;

private:
    AFCoreDatabase::Handle categories_ = 0;
    AFCoreDatabase::Handle categoryLines_ = 0;
    AFCoreDatabase::Handle categorySums_ = 0;
    AFCoreDatabase::Handle personLines_ = 0;
    CategoryFathersScope fathers_;
};
// mode 255 commits the category's budget lines, 3 deletes every one.
void CommitBudgetRows(int mode);
void AfterRecordChange(int kind);
void RefreshPanesAfterChange(int kind, quint8 cursor, qint32 recordScreenType);
// The balance buffer into the balances table of field 180's account: one
// balance per account and day. oldDate (0 none) is where the edited balance
// stood; it moves to the buffer's date.
void SaveBalanceRecord(double oldDate);
bool AddActionCategoryLine(qint32 categoryId, double amount, float quantity);
// The stored action's unconfirmed payments freed (deletion), and the
// schedule of the stored action taken back and that of the changed one
// written in one step (the tables end as after a take-back and a rebuild).
void FreeActionPayments(const ActionRecord& action);
void ResavePayments(const ActionRecord& before, const ActionRecord& after);
// A newest-first list after an addition on its page: the anchor one record
// on, and the page drawn backwards from it.
void AdvancePageAnchorAfterAdd();
qint32 CountRecords(AFCoreDatabase::Handle handle);
void ResetDetailPageScroll();
