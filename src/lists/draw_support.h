// What goes around one run of the draw loop: the tables the filters and row
// painters read besides the screen's own, each row's date, amount and group
// key, the view state of a screen shown afresh, the list columns under a
// point, and the parts of the main canvas painted white before a redraw.
#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>

void OpenListAuxTables(quint8 outputMode, bool& ok);
void CloseListAuxTables(quint8 outputMode);
void StoreRowGroupKey();
void StoreRowValues(quint8 cursor, int row);
void ResetViewState();
// The Payments view's remembered balance forgotten after a save; with the
// running state, the running balance is owed again from the first row.
void ForgetKnownBalance(bool withRunningState);
void SetPaymentsCurrency();
// One cursor, or two on the Payments screen (payments and balances).
void SetListCursorCount();

bool HasUserColumns();
// The set of saved column separators: the screen type, 16 on the report by
// categories.
qint32 GetColumnSetIndex();
bool ColumnListContains(qint32 id);
bool ColumnListNeedsPersonalFields();
bool IsBeforeColumnBound(int column, int x);
// The first column that starts after x in reading order; ColumnCount when
// none does.
quint8 ColumnAtX(int x);

// The currency the shown screen values its amounts in.
qint32 ScreenDisplayCurrency();
// An amount of the draw could not be converted into the currency.
void NoteMissingRate(qint32 currency);
// The currency the missing-rate notice names: the screen's, or, while the
// screen shows amounts each in its own currency, the one a rate was missing
// for (the home currency when none was noted).
qint32 MissingRateCurrency();
// The text cut to the width with ".." appended when it does not fit.
QString ShortenWithDots(const QString& text, int width);

// Parts of MainCanvas painted white; nothing while there is no main window.
void ClearTitleArea();
void ClearListRowsArea();
// The list's progress: a black bar at the top left of MainCanvas (y 20,
// 30 pixels high), the fraction of ListWidth wide; nothing while there is
// no main window.
void DrawListProgressRect(double fraction);
// The picture of a list screen (screen types 1 to 6, 8 and 9) from the
// program folder; none for other screens or a missing file.
QImage LoadScreenPicture(qint32 screenType);
