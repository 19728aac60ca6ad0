// Documents the site sends in reply to data requests, read from memory with
// the import's readers: the comma-separated "<?cb" document and XML texts.
//
// The "<?cb" document: lines separated by LF (a CR before it dropped, a
// last line without LF read too). A line beginning with "<?cb" may carry
// the document's token after the marker t=" up to the next double quote; a
// line beginning with "-Fields-:" holds the column map ("position:column
// id" pairs separated by ","); every other line is one record whose values
// are separated by ",", unquoted. Lines after the second may be scrambled
// as a whole (DecodeDownloadedLine). Each document starts with an empty map
// and token.
#pragma once

#include "platform/ui/list_control.h"

#include <QString>

// Each document is one import (import_group.h): a read that ends early
// stores nothing of it.
// Reads a "<?cb" document into TransferTableCode. The caller has set
// ExportFormatType 50, the table code, TransferSeparator "," and the text
// settings; dot decimals are set here. False when the read ended early (a
// document with records and no map, a reader's or commit's failure): the
// cause is in TransferFailure.
bool ImportSiteDocument(const QString& text, bool scrambled);

// Reads an XML text. The caller has set ExportFormatType 6 and XmlRecordName;
// the list maps the element titles (every column of the target table).
bool ImportSiteXML(const QString& text, const platform::ListControl& list);

// The line reader of both: each line to the reader of ExportFormatType, the
// progress label shown for a text of more than 1000 characters and stepped
// by tenths above 5000, and given back at the end.
bool ReadCbDocument(const QString& text, bool scrambled);
