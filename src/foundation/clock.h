// The program's clock: every "now" and "today" comes from here, so tests can
// set the time.
#pragma once

#include <QDate>
#include <QDateTime>

QDateTime Now();
QDate Today();
// Now as a date value: days since 1899-12-30 with the time as the fraction.
double NowSerial();
// Today at midnight as a date value.
double TodaySerial();

// Tests: the clock stands at this local time until cleared.
void SetClockForTest(const QDateTime& now);
void ClearClockForTest();
