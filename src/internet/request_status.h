// Where the user sees how a site request is doing: its status text, and the
// places that show it (the site-upload dialog's line, the request's row of
// the Internet-sync list, the sync box under the list of the item it is
// for, and the dashboard panes its new data feeds). The display keeps no
// state of its own; the slots say what is shown where.
#pragma once

#include <QString>
#include <QtGlobal>

struct SyncRecord;

// Language text 193/code; code 5 carries the count between 193/5 and 193/99
// (in the other order in a right-to-left layout).
QString GetRequestStatusText(qint32 code, qint32 count);

// Whether the slot's request is for the item the current screen shows: the
// rates pair (either order) and rate source, the finance series of kinds 2
// to 5, or the Payments screen's account.
bool IsRequestForShownItem(int slot);

// The slot's status drawn where its request is seen (what ShowRequestStatus
// runs after every change of a slot's Status).
void DisplayRequestStatus(int slot);

// The status text of a request running for the Sync row; with remember the
// slot keeps the list row that shows it. False when none runs for the row.
bool RequestSlotStatusText(const SyncRecord& sync, int row, bool remember, QString& text);

// Before the Internet-sync list is drawn: no slot is shown by a row until
// the row drawing it says so.
void MarkRequestSlotsListed();
