// XML files: the declaration, creator comment, root and element lines an
// export writes, and the small tag scanner the import's line loops (and the
// site documents' reader) hand every line to. Reader state (XmlRecordName,
// XmlElementStack and its depth) in ExportState().
//
// What is written is well formed: texts are escaped ("&", "<", ">", and line
// breaks as character references) and every element name is made valid by
// XmlElementName. The scanner decodes the predefined entities and character
// references (never an entity a file declares), takes the name of a start
// tag up to its first blank (attributes are passed over), reads "<x/>" as an
// element opened and closed with the empty value, and compares names through
// XmlElementName, so our own exports read back whatever their titles hold.
#pragma once

#include "platform/runtime/text_file.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

// Every blank of the text becomes "-".
QString DashForBlank(const QString& text);
// The element name written for a title: DashForBlank, then every character a
// name cannot hold becomes "_", and "_" goes before a name that cannot begin
// as it does (the empty name is "_"). Valid names stay as they are.
QString XmlElementName(const QString& title);
// A text as element content: "&", "<" and ">" as entities, CR and LF as
// character references.
QString XmlEscapedText(const QString& text);
// The text of element content with the five predefined entities and decimal
// or hexadecimal character references decoded; anything else stays as it is.
QString XmlDecodedText(QStringView text);

// 4 x level blanks, "<", the name made valid, ">"; a name beginning with "/"
// gives the end tag of the rest.
QString XmlOpenTag(const QString& name, quint8 level);
// 4 x level blanks and the element of the title holding the escaped text.
QString XmlElementLine(const QString& title, const QString& text, quint8 level);

// The declaration, the creator comment and the root start (the root named by
// XmlRootName through XmlElementName), written to the export's Unicode file.
bool WriteXmlHeader();
// The root end.
bool WriteXmlFooter();
// A record's tags, worked out from its titles once for a run, not per cell.
struct XmlRecordTags {
    QString start;
    QString end;
    // Per column: its element's start (level 2) and end.
    QStringList opens;
    QStringList closes;
};
XmlRecordTags MakeXmlRecordTags(const QString& recordName, const QStringList& titles);
// One record: the record element's start (level 1), a line per column titled
// by the title of the same place (level 2), and its end.
bool WriteXmlRecord(platform::TextFile& file, const XmlRecordTags& tags, const QStringList& values);
bool WriteXmlRecord(platform::TextFile& file, const QString& recordName, const QStringList& titles,
                    const QStringList& values);

// Scans one line of an XML import. False when the read must end (a closing
// tag with no element open, or a commit that failed); the cause is then in
// ExportState().TransferFailure.
bool ReadXmlLine(const QString& line);
// After the last line: a record whose start tag was read and which was given
// values but not closed is counted and committed. False when that commit
// failed.
bool FinishXmlRead();
