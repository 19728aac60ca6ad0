// The user's stored texts (and the language table) rewritten into the form
// the language and display need: Hebrew and Cyrillic letters as Unicode or
// as 8-bit code-page letters, Arabic and Persian shaped, right-to-left texts
// reordered. Above the money engine, whose payments tables it converts.
//
// A run converts each table whole or not at all (one commit group), and
// records the tables it finished in a run table of the data folder within
// the same group; a run cut short is finished at the next start on the
// tables it had not done, so no text is ever converted twice.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <QString>

#include <functional>

// EncodingChangeType.
namespace EncodingChange {
inline constexpr int ToCodePage = 1;  // Arabic and Persian: shaped
inline constexpr int ToUnicode = 2;
inline constexpr int ReorderOnly = 99;
}  // namespace EncodingChange

// EncodingTableSet.
namespace EncodingTableSet {
inline constexpr int All = 99;
inline constexpr int Accounts = 11;
inline constexpr int Payments = 9;
inline constexpr int Transactions = 8;
inline constexpr int UserCategories = 13;
inline constexpr int Persons = 12;
inline constexpr int UserVendors = 16;
}  // namespace EncodingTableSet

// The run table of the data folder (docs/formats.md).
inline const QString EncodingRunTableName = QStringLiteral("EncodingRun");

// The walkers: every text field from the table's current record to its end.
void ChangeHebrewFileEncoding(AFCoreDatabase::Handle handle, int change, int reverse);
void ChangeRussianFileEncoding(AFCoreDatabase::Handle handle, int change);
void ChangeArabicEncoding(AFCoreDatabase::Handle handle, int change, int reverse);
void ChangePersonalFieldsEncoding(int tableNumber, int change, int reverse);

// Converts a set of tables with the converter of LanguageName (none for a
// language without one: the walk only shows its progress).
void ChangeFilesEncoding(int tableSet, int change, int reverse, bool withLanguageTable);
// Brings the stored texts to the form the language's setting or font wants;
// changed tells whether anything was converted.
void CheckEncodingChange(bool force, bool& changed);
// Finishes a run the end of the program cut short; true when there was one.
bool CompleteInterruptedEncodingChange();

// Puts ChangeFilesEncoding behind the text direction's seam (and drops the
// test hook).
void InstallTextConversion();
// Tests only: called after each table a run finished, with its step name,
// so a test can end the program there.
void SetEncodingStepHookForTest(std::function<void(const QString& step)> hook);
