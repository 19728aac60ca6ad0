// The one draw loop of every list screen: it opens the screen's tables,
// places the cursors at the page's first records, walks them in display
// order past deleted and filtered records and hands each row to the chosen
// output; it remembers each row's record and where each cursor stopped, so
// that every later action on a row or a page finds its records again.
#pragma once

#include <QString>
#include <QtGlobal>

// The current list drawn again: newest first where the user chose that,
// else forwards with MaxRecInPage rows. The reporting form gives back the
// start mode the loop fell back to.
void RefreshListReporting(quint8& startMode, quint8 outputMode);
void RefreshList(quint8 startMode, quint8 outputMode);
// rowLimit is at most kListRowSlots.
void DrawList(quint8& startMode, quint8 outputMode, int rowLimit);
void DrawListBackward(quint8& startMode, quint8 outputMode);
bool IsListDescending();
// One row handed to the output of the mode (the row background first when
// painting in colour).
void ProduceListRow(int row, quint8 cursor, quint8 outputMode);

// The screen's tables into CursorTable (part matters on Payments: 0 the
// payments, 1 the balances, 99 both); ok False for a screen without tables
// or a failed open (that cursor's handle 0).
void OpenScreenTables(quint8 part, int mode, bool& ok);
// Closes what OpenScreenTables opened, except the tables held open for the
// Actions and Internet sync screens. The handles stay in CursorTable.
void CloseScreenTables();
// The current record of the cursor into the screen's record buffer (the
// Actions screen reads what it needs itself).
bool ReadListRecord(quint8 cursor);
// True when a cursor's record is marked deleted.
bool IsDeletedRecord(quint8 cursor);

// The rows that fit between ListTop and y; the rows per page from ListBottom
// (fewer than 2 ends the program).
quint8 CalcRowsInHeight(int y);
void SetMaxRecInPage();
// The first data row: 1 while the header row is shown.
int FirstDataRow();
int DataRowsPerPage();
// The Balances screen's total as its last line shows it: the sum of every
// account's balance, "?" when one of them is unknown. reason, when given,
// says why the total is unknown when the rows cannot: balances shown each in
// its own currency, in more than one currency, while no home currency is
// chosen ("Home currency: (none)"); else it is emptied.
QString BalancesTotalText(QString* reason = nullptr);

QString GetMissingRateText(qint32 currencyId);
void ShowMissingRateMessage(qint32 currencyId);
QString Spaces(int n);
// The screen's picture centred at the bottom of the list area.
void DrawScreenPicture();
void ShowRandomTip();
