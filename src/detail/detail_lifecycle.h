// Closing the detail window: Cancel with the roll-back of the record's
// child lines and the way back to the screen it came from, and the hiding
// of the window that gives the bottom bar back.
#pragma once

#include <QtGlobal>

void CancelDetailedWindow();
void HideDetailWindow();

// Opening the window for the record in the screen's record buffer.
void OpenDetailWindow();
// Opening the window for a new record of the shown screen; nothing when a
// precondition refuses (its message shown).
void OpenNewRecordWindow();
// Why no new record can be entered now (0: it can): with show, the window
// is cancelled and the reason's message shown.
int CheckNewRecordAllowed(bool show);
// The first credit-card account that charges cards itself, 0 none.
qint32 FirstChargingCardAccount();
// The field clicked on the page, as the user's press at its top left.
void ClickDetailField(int index, int page);

// Edit of the selected record: on Payments a payment of a repeating action
// first asks whether to split the action there ("SA").
void OpenEditWindow();
// Whether the action of the payment in the payment buffer repeats.
bool IsRecurringPaymentAction();

// The Edit command of the row menu: the selected record read again and
// opened; nothing when it is gone.
void EditSelectedRecord();
// The selected record into the screen's buffer and the window's record ID
// and cursor; false when it could not be read.
bool LoadSelectedRecordForEdit();

// DetailedCanvas sized and centred on the drawing area (under the top
// button bar when it is shown and the window fits below it).
void PlaceDetailCanvas(int width, int height, bool keyboard);
