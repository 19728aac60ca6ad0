// The currency line: the band just above the bottom bar that says in which
// currency the screen's amounts are shown (or, on the exchange rates, which
// rate source), which action data set is in use on Actions, and the
// synchronisation state of an item the internet sync can keep current.
// Each part is also a press target.
#pragma once

#include <QString>
#include <QtGlobal>

class OVCanvas;

struct CurrencyLineRecord {
    int CurrencyLineY = 0;
    // The id, group, name and name width last painted; the name is looked up
    // again only when the id or the group change. Group 0: nothing cached.
    qint32 CachedId = 0;
    quint8 CachedGroup = 0;
    QString CachedName;
    int CachedNameWidth = 0;
    // The x range of the currency part.
    int CurrencyHitLeft = 0;
    int CurrencyHitRight = 0;
    int DataSetLabelWidth = 0;
    // The x of the sync status text and of its box (-1 none drawn).
    int SyncTextX = -1;
    int SyncBoxX = -1;
    // Name look-ups done (tests see the cache work).
    int NameLookups = 0;
};

CurrencyLineRecord& CurrencyLine();
void ResetCurrencyLine();
// Forgets the cached name, width and hit range (a language, font or size
// change), so the next drawing looks the name up again.
void ForgetCurrencyLine();

// 58 a currency of section 58, 46 a rate source, 0 no currency part.
quint8 GetCurrencyLineGroup();
qint32 GetLineCurrencyID();
bool IsSyncableView();
void DrawCurrencyLine(int y, bool withSync);
void DrawSyncIndicator(int y, qint32 state);
void DrawDataSetLabel(int y);
void DrawCurrencyIcon(OVCanvas& canvas, int x, int y);
void ClearCurrencyLine(int y);

// A press in the band at x: the data-set label (Actions), the currency
// part (when the line names one) or the sync box of a syncable view.
void CurrencyLinePress(int x);

// 1 in a Hebrew interface, else 0: added to the y of the band's texts.
int CurrencyLineTextYOffset();
