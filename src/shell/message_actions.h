// The answers of the message panel's questions: the first button, the second
// button or the close box, each run later for the pending action the asker
// left, after the panel has been ended.
#pragma once

#include "foundation/dates.h"

#include <QtGlobal>

// Values the answers keep for the internet-sync scheduler.
struct MessageAnswerValues {
    // When the "@" question was last answered yes, and no (the no is also
    // stored, as a whole day, in setting 98, which the start-up takes up).
    // 1950-01-01 before any answer.
    double SyncConfirmedTime = NoBalanceDate;
    double SyncDeclinedTime = NoBalanceDate;
};
MessageAnswerValues& MessageAnswers();
void ResetMessageAnswers();

// The category sort question, as setting 40 says: 1 re-sorts at once, 2
// leaves the order, any other value asks ("S") with the don't-ask box. The
// answer given with the box ticked becomes the setting.
void AskSortCategoriesByName();

// The first button (or the About panel's close box).
void DoMsgFirstButton();
// The second button (code 2) or a question's close box (code 1).
void DoMsgSecondButton(quint8 code);

// Deletes every action of the account with its category and person lines;
// the schedules are taken back first (a card's postings leave the account
// that pays it), each deleted action is logged for the sync peers, and the
// account's payments and balances tables are deleted. ok False when Actions
// cannot be opened for writing.
void DeleteActionsOfAccount(qint32 accountId, bool& ok);

// Marks the paging tip (usage tip 5) seen, so the user who pages with the
// keys is not shown it later.
void MarkPagingTipSeen();
