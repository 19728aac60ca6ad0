// Rebuilding a table in a new layout with its records kept, and rewriting the
// texts of one column through a character conversion.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <QString>

#include <functional>

// Rebuilds the open table (handle, opened for reading and writing) with the
// schema, keeping every field whose name and type the schema still has. The
// new file is built beside the old one under fileName + "Tmp" and takes the
// old one's place in one step; on return handle is the rebuilt table, open
// for reading and writing, under the same fileName. tableNumber chooses the
// defaults of fields the old layout lacks (0 for none).
void RecreatePDBFile(QString& fileName, const QString& schema, AFCoreDatabase::Handle& handle,
                     int tableNumber);
// The same, with "Updating " and the file name on the status line meanwhile.
void RecreateDatabaseWithMsg(QString& fileName, const QString& schema,
                             AFCoreDatabase::Handle& handle, int tableNumber);
// Adds every record of source to target, fields matched by name and type;
// fields without a partner get the table's defaults.
void CopyTableRecords(AFCoreDatabase::Handle source, AFCoreDatabase::Handle target,
                      int tableNumber);

// Finishes or undoes a rebuild that the end of the program cut short: a
// "<name>Tmp" file beside "<name>" is an unfinished copy and is removed; a
// "<name>Tmp" file without "<name>" is a finished copy whose move into place
// did not happen, and is moved now.
void RecoverInterruptedRebuilds(const QString& folder);

// Rewrite a text column from the current record to the end of the table:
// mode 1 Unicode to Windows Hebrew letters, 2 back; visual 1 then reorders
// right-to-left runs for display.
void ConvertHebrewField(AFCoreDatabase::Handle handle, qint32 fieldIndex, int mode, int visual);
// Mode 1 shapes Arabic letters; visual 1 then reorders for display.
void ConvertArabicField(AFCoreDatabase::Handle handle, qint32 fieldIndex, int mode, int visual);
// Mode 1 Unicode to Windows Cyrillic letters, 2 back.
void ConvertRussianField(AFCoreDatabase::Handle handle, qint32 fieldIndex, int mode);
// The same conversions of one text. A text that begins with U+00B1 (a
// scrambled login) is never reordered: it would no longer decode.
QString ConvertHebrewText(const QString& text, int mode, int visual);
QString ConvertArabicText(const QString& text, int mode, int visual);
QString ConvertRussianText(const QString& text, int mode);
// Every text field of every record from the current one to the end, each
// record once however the conversion moves it in the sort order.
void ConvertTextFields(AFCoreDatabase::Handle handle, const std::function<QString(const QString&)>& convert);
