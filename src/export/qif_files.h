// QIF files: the header and tag lines an export writes, and the reader the
// import's line loops hand every line of a QIF file to. Reader state
// (QifSection, QifSplits, QifActionCategory) in ExportState().
//
// The reader takes the sections this program writes and the forms other
// programs write: section lines in any letter case with trailing blanks,
// "!Account" blocks read as an account section, "!Option:" and "!Clear:"
// lines passed over, record ends of one or more carets, dates with an
// apostrophe year or blank-padded parts, amounts in either decimal
// convention, and category texts naming transfers, parents or classes.
#pragma once

#include "export/transfer_codes.h"

#include "platform/runtime/text_file.h"

#include <QString>
#include <QStringList>

// What QifSectionMatch says of the current section.
inline constexpr quint8 kQifSectionNotRead = 1;
inline constexpr quint8 kQifSectionRecords = 2;
inline constexpr quint8 kQifSectionCategories = 3;  // a bank section read for the categories

// The QIF section of a table code ("!Type:Account" 201, "!Type:Bank" 203,
// "!Type:Cat" 204, "!Type:Class" 208 for the persons), the empty line for
// any other.
QString QifHeaderLine(ImportExportTableCode table);
// One line to the export's QIF file: the ANSI file when QifExportEncoding
// is 1 (or unset), the Unicode file when it is 2. False when it refused.
bool WriteQifLine(const QString& text);
// The header of TransferTableCode as one line. An export of actions writes
// none here: it starts holding its transactions for WriteQifAccounts.
bool WriteQifHeader();
// A column's line: its tag letter and its text, a line break in the text
// written as a blank.
QString QifTagLine(const QString& tag, const QString& text);

// The date form of an export: year first with four digits ("2025-01-27"),
// which no other order reads.
QString QifExportDate(double date);
// The lines of the action being exported (ScreenRecordBuffer) from its
// row's texts and tags: the category column as "L" or "S"/"$" split lines
// with "Parent:Child" paths, columns without a tag left out.
QStringList QifActionLines(const QStringList& texts, const QStringList& tags);
// The record of the action being exported (its lines and "^"), held for
// WriteQifAccounts under the action's account and day. False when the place
// it is held in refused it (TransferFailure says why).
bool WriteQifAction(const QStringList& lines);
// After the last row of an export of actions: the transactions held, each
// account's under one "!Account" block (its name and kind) and its "!Type:"
// section, in date order (rows of one day in the order they came); those of
// no named account first, under a "!Type:Bank" of their own, so that no
// account's block claims them (the section alone when the export holds
// none). True, writing nothing, for any other export. False when the file
// or the held records refused.
bool WriteQifAccounts();
// The lines of any other table's row: its tagged columns.
QStringList QifRowLines(const QStringList& texts, const QStringList& tags);

// The table code a section name stands for, 0 for a section not read.
qint32 QifSectionCode(const QString& sectionName);
quint8 QifSectionMatch();
// Handles one line of a QIF import. False when the read must end (an amount
// line with no split before it, or a commit that failed); the cause is then
// in ExportState().TransferFailure.
bool ReadQifLine(const QString& line);
// After the last line: a record that was given values but never reached its
// record end is counted and committed as if closed. False when that commit
// failed.
bool FinishQifRead();
// Appends a text (blank texts are passed over) to the Description of the
// staging payment, after "," when it holds one already.
void AppendImportMemo(const QString& text);

// The value forms the reader hands on (values keep their letter case):
// a date with "'" as "/" and its blanks dropped ("1/15'24" 1/15/24,
// "8/ 1/97" 8/1/97); text after a date ("03/25/099 POSTED") into rest;
QString QifDateText(const QString& value, QString* rest = nullptr);
// an amount holding both "." and ",", the later being the decimal point, in
// the program's general number form; any other amount as it stands;
QString QifAmountText(const QString& value);
// the category a transaction names, "Parent:Child" as written, without a
// "/class" suffix; the empty text for a transfer ("[Account]");
QString QifCategoryName(const QString& value);
// the account of a transfer ("[Account]", "[Account]/class"), else empty.
QString QifTransferAccount(const QString& value);

// The program's account types of the QIF account kinds: CCard a credit
// card, Cash cash, every other kind (Bank, Invst, Oth A, Oth L) a bank
// account. QifAccountTypeName is the kind an export writes for a type.
inline constexpr quint8 kQifCardAccountType = 1;
inline constexpr quint8 kQifBankAccountType = 2;
inline constexpr quint8 kQifCashAccountType = 3;
inline constexpr quint8 kQifChargeCardAccountType = 4;
quint8 QifAccountType(const QString& value);
QString QifAccountTypeName(quint8 accountTypeId);
