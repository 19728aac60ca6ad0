// Three commands of the row menu that act on the selected row without the
// detail window: a payment's computed value restored, the finance series of
// a favourite shown, a vendor's texts turned into visual order.
#pragma once

#include <QtGlobal>

// The schedule of the selected payment's action written again from the
// action, so a payment the user changed gets its computed date and amount
// back; then the Payments screen is drawn again.
void RestoreComputedPayment();
// The Finance values screen of the shown favourites' kind, on the selected
// favourite's series for the kinds that choose one.
void ShowSelectedFavoriteSeries();
// The name and description of the vendor in that row of UserVendors
// reordered for display, then the screen drawn again.
void ReverseVendorTexts(qint32 vendorRowId);
