// Delimited and fixed-width text: the two line loops of an import, the
// readers of the two layouts, and the forms in which an export writes them
// and the e-mail rows.
#pragma once

#include "platform/runtime/text_file.h"
#include "platform/ui/list_control.h"

#include <QString>
#include <QStringList>

// The width of every value of a fixed-width export.
inline constexpr int kFixedWidthExportColumn = 20;

// Read the whole import file (ExportState().AnsiTextFile or UnicodeTextFile)
// line by line, the list becoming the StagingList, each line handed to the
// reader of ExportFormatType. A line that cannot be read or handled ends the
// loop with a message box ("fin"; "fin Unicode " with the stage, 1 reading or
// 5 handling, "," and the lines read) whose second line names the line and
// the cause; the result is then False so the run can undo the import, and
// EndTableImport does not run.
bool ReadAnsiLines(const platform::ListControl& list);
bool ReadUnicodeLines(const platform::ListControl& list);

// One line as one record of the pipeline; an empty line is none. False when
// the record's commit raised an error.
//
// Delimited: values split at TransferSeparator, kept as they are (blanks
// too); an empty separator makes the line one value. A value that begins
// with a double quote closed by one before the separator or the line end is
// read without them, doubled quotes halved.
bool ReadDelimitedLine(const QString& line);
// Fixed width: the widths of FixedWidthColumns (one not a whole number, or
// negative, counts 0), values trimmed of blanks; columns that begin past the
// end of the line are not assigned.
bool ReadFixedWidthLine(const QString& line);

// An import file's text as far as its ASCII marks go: UTF-16 by its
// byte-order mark, else each byte one character; at most limit bytes read
// (-1: all). Empty when the file does not open.
QString ImportFileAsciiText(const QString& path, qint64 limit = -1);
// The field separator of a delimited file by its first (title) line: the
// given one when the line holds it, else the most frequent of comma,
// semicolon, tab and "|" outside double quotes, else the given one.
QString SeparatorOfFirstLine(const QString& line, const QString& given);

// Shows the line in a message box when the setting DebugText is "10", but
// not during the read that only gathers the file's dates.
void ShowDebugLine(const QString& line);

// The text on one line: CR LF, CR and LF each become a blank.
QString OneLineText(QString value);
// A value as a delimited or e-mail row holds it: line breaks become blanks,
// and a value holding the separator or beginning with a double quote is put
// in double quotes, its own doubled.
QString DelimitedValueText(const QString& value, const QString& separator);
// A value in its fixed-width form: line breaks as blanks, cut or padded with
// blanks to 20 characters, never between the two halves of a surrogate pair.
QString FixedWidthValueText(const QString& value);

// The three writing forms of one row: delimited and fixed-width lines into
// the file (false when it refused a write), e-mail rows appended to
// EmailExportText with CR LF.
bool WriteDelimitedRow(platform::TextFile& file, const QStringList& values);
bool WriteFixedWidthRow(platform::TextFile& file, const QStringList& values);
void AppendEmailRow(const QStringList& values);
