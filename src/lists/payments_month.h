// The Payments screen one month at a time: the page of a month is found by
// walking the month's pages with the draw loop itself, so the page finder,
// the draw and the previous-page command count the same rows; after each
// day's last payment the list owes a computed balance row, carried to the
// next page when the page is full.
#pragma once

#include <QtGlobal>

// No date: the start of the search for months with records.
inline constexpr double kNoPaymentsDate = 17899;

// mode 1: page PageOfMonth of the shown month (9999 the last); 2: the page
// holding the first record dated on or after date; 3: the last page of the
// latest earlier month with records (the month stays when there is none).
// A shown month without records on or after its start goes to the latest
// month that has records.
void ShowPaymentsMonth(int mode, double date);
// Before the month view has shown a month, the month the start set (this
// month) is the one shown: the title names it and the month choices go to
// that year.
void TakeStartMonthIfNoneShown();

// After a row of the draw: a stored balance row restarts the running
// balance; a computed balance row is drawn after a day's last payment, or
// left pending for the next page when this one is full (the list then does
// not count as ended).
void CheckBalanceRowDue(bool& listEnded, int& row, quint8 nextCursor, quint8 outputMode);
// The computed balance row of day on row, handed to the output; row grows.
void DrawBalanceRow(int& row, double day, quint8 outputMode);
// The pending balance row at the top of a page.
void ProducePendingBalanceRow(int& row, quint8 outputMode);
// True when the draw must stop because what comes next lies in another
// month than the shown one.
bool PaymentsMonthEndsBefore(bool listEnded, quint8 nextCursor);
// On the open Payments tables: the date of the latest visible record
// before the date (kNoPaymentsDate when there is none).
double LatestVisiblePaymentsDate(double before);
// While painting a stored balance row with no running balance on the page
// yet: the balance the rows above it would have carried, so its difference
// does not depend on where the page starts. The draw's cursors stay where
// they are.
void StartRunningBalanceAtStoredBalance(double date);
// Around each draw of a Payments page for output, before it moves to its
// anchors and once it is drawn: a page drawn again from its own anchors
// starts with the balance row and running balance it started with before.
void BeginPaymentsPageDraw(quint8 startMode, quint8 outputMode);
void EndPaymentsPageDraw(quint8 outputMode);
