// The dates the list screens are tied to: the Payments month, the Balances
// date, the two periods (the charts' twelve months and the analysis
// period) and a date a dated list jumps to. A date is chosen from the
// thirteen months around the current one or from the calendar, as the
// user's date-selection style says. The choices of the popup lists are
// plain functions: the popup-selection dispatcher calls them.
#pragma once

#include <QtGlobal>

// Calendar purposes.
namespace DatePickerPurpose {
inline constexpr quint8 DetailField = 1;
inline constexpr quint8 PeriodStart = 3;
inline constexpr quint8 PeriodEnd = 5;
inline constexpr quint8 BalancesDate = 7;
}  // namespace DatePickerPurpose

// Popup codes of the month lists.
inline constexpr qint32 kPaymentsMonthListCode = 5001;
inline constexpr qint32 kPeriodMonthListCode = 5002;

// The forecast and the bar charts, which use the twelve-month period.
bool IsTwelveMonthPeriodScreen();

// Title items 6 and 8: applyPicked True applies the calendar's date.
void ChooseStartDate(bool applyPicked);
void ChooseEndDate(bool applyPicked);
void ShowDatePicker(quint8 purpose, double date);
void AFDatePicker1_DateClick(double date);

// The thirteen months around the date's month in LS(0) (item data -6 to
// 6, the middle selected), shown under the title line at x.
void FillNearbyMonthsList(double date);
void ShowNearbyMonthsList(int x, double date);
// Choices in the month lists (the chosen row's index) and in the
// month-of-year list (the month, 1 to 12).
void GoToNearbyMonth(int selectedIndex);
void SetPeriodFromMonthList(int selectedIndex);
void GoToMonthOfYear(int month);
// The filter popup's year and today: the Balances screen at the first of
// its date's month in the year (at today), a list shown newest first at the
// last record before the next year (before tomorrow), any other at the
// year's first day (at today).
void GoToChosenYear(int year);
void GoToToday();

// Both periods made consistent and saved (settings 5 to 8) in one opening
// of the settings table; in memory only when it does not open.
void ValidatePeriod(bool startChanged);

// The current list positioned at a date and drawn.
void GoToDate(double date, bool redraw);
// For lists shown newest first: date is the first day after the period
// wanted.
void GoToDateDescending(double date);
// kind 1 the transaction table, 2 the account's payments, 3 its balances,
// 4 the open rate or index table: the cursor on the first record dated on
// or after the date that is not deleted. False on a table not open.
bool SeekTableDate(int kind, double date);

// The Payments view of the chosen account: the month shown before when it
// is the same account, else today's.
void ShowAccountPayments();

// A detail date field's month list: field kind 26 the first day of each of
// the thirteen months, any other kind the last; item data the day number.
void FillMonthDateList(double date, int fieldKind);
