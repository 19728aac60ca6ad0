// The choices made in the popup lists of the title line's selectors and of
// the currency line, carried out for the screen shown: the list-view value
// set, the list hidden (or refilled when a category or a fund group leads
// one level on), and the screen, chart or title line drawn again. The
// popup-selection dispatcher calls them through the detail editor's seams.
#pragma once

#include <QtGlobal>

// A row with item data id chosen in the list of title-line selector n (1 to
// 8), shown in popup list listIndex.
void TitleSelectorChosen(int n, int listIndex, qint32 id);
// A row chosen in the display-currency list (3000) or the rate-source list
// (3001); -100 is the "more" row of either. The dispatcher hid the list.
void CurrencyLineChosen(qint32 code, int listIndex, qint32 id);
// The currency line and the screen drawn again after a choice in one of the
// currency line's lists (code 3000 to 3002).
void RedrawAfterCurrencyLine(qint32 code);
// The Payments screen of the account the selected row shows.
void ShowSelectedAccountPayments();
