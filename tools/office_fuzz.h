// Office documents for the import's readers: small .xlsx and .ods files made
// part by part (the readers' fixtures), a database made through the export's
// own writer, and seeded mutations of all three (container bytes, XML parts,
// database pages) run through the readers. Shared by the bounded fuzz test
// and the officefuzz tool, which runs longer under a time budget. No crash,
// no hang, and every read that fails says why.
#pragma once

#include "export/export_state.h"
#include "export/transfer_targets.h"
#include "platform/office/database_file.h"
#include "platform/office/zip_parts.h"
#include "platform/ui/messagebox.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <tuple>
#include <utility>

namespace office_fuzz {

using Parts = QList<std::pair<QString, QByteArray>>;

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The parts as a zip archive written at path.
inline bool WriteZip(const QString& path, const Parts& parts)
{
    platform::ZipWriter zip;
    for (const auto& [name, data] : parts) {
        zip.Add(name, data);
    }
    QString failure;
    return zip.Write(path, failure);
}

// The zip entry of the part declares `declared` bytes, in its local header
// and in the central directory, whatever it expands to.
inline QByteArray WithDeclaredSize(QByteArray zip, const QByteArray& part, quint32 declared)
{
    const auto put = [&zip](qsizetype at, quint32 value) {
        for (int i = 0; i < 4; ++i) {
            zip[at + i] = char((value >> (8 * i)) & 0xFF);
        }
    };
    for (const auto& [signature, sizeAt, nameAt] :
         {std::tuple{QByteArray("PK\x03\x04"), 22, 30}, std::tuple{QByteArray("PK\x01\x02"), 24, 46}}) {
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 4)) {
            if (zip.mid(at + nameAt, part.size()) == part) {
                put(at + sizeAt, declared);
            }
        }
    }
    return zip;
}

inline QByteArray Sheet(const QByteArray& rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rows + "</sheetData></worksheet>";
}

// A workbook whose first sheet (in workbook order) is the given one; a
// second sheet that must never be read comes first in the archive.
inline Parts XlsxParts(const QByteArray& sheet, const QByteArray& strings, bool system1904 = false)
{
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    return {
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {QStringLiteral("xl/worksheets/sheet2.xml"), Sheet("<row r=\"1\"><c r=\"A1\"><v>999</v></c></row>")},
        {QStringLiteral("xl/workbook.xml"),
         "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><workbookPr date1904=\"" +
             (system1904 ? "1" : "0") +
             "\"/><sheets><sheet name=\"Data\" sheetId=\"7\" r:id=\"rId7\"/>"
             "<sheet name=\"Other\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
         "<Relationship Id=\"rId7\" Type=\"" + rel + "/worksheet\" Target=\"/xl/worksheets/data.xml\"/>"
         "<Relationship Id=\"rId8\" Type=\"" + rel + "/sharedStrings\" Target=\"strings.xml\"/>"
         "<Relationship Id=\"rId9\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/></Relationships>"},
        {QStringLiteral("xl/strings.xml"), "<sst xmlns=\"" + main + "\">" + strings + "</sst>"},
        // Style 1 a built-in date, 2 a date format of its own, 3 a number
        // format whose quoted text holds a "d".
        {QStringLiteral("xl/styles.xml"),
         "<styleSheet xmlns=\"" + main + "\"><numFmts>"
         "<numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/>"
         "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot; days&quot;\"/></numFmts>"
         "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
         "</cellXfs></styleSheet>"},
        {QStringLiteral("xl/worksheets/data.xml"), sheet},
    };
}

// Shared strings 0 "Name", 1 "caf\u00e9" in two runs with a phonetic run
// left out, 2 "  padded  ".
inline QByteArray SeedStrings()
{
    return "<si><t>Name</t></si><si><r><t>caf</t></r><r><rPr><b/></rPr><t>\xC3\xA9</t></r>"
           "<rPh><t>KAFE</t></rPh></si><si><t xml:space=\"preserve\">  padded  </t></si>";
}

// Row 1: titles; row 2: a shared string, an inline string, a number, a
// built-in date, a boolean, an error; row 3: a date of its own format, a
// number whose format only quotes a "d", a formula's text; row 4 empty; row
// 5 below the gap; column H beyond the gap column G.
inline QByteArray SeedSheet()
{
    return Sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>Kind</t></is></c>"
                 "<c r=\"C1\" t=\"inlineStr\"><is><t>Sum</t></is></c><c r=\"D1\" t=\"inlineStr\"><is><t>On</t></is></c>"
                 "<c r=\"E1\" t=\"inlineStr\"><is><t>Ok</t></is></c><c r=\"F1\" t=\"inlineStr\"><is><t>Bad</t></is></c>"
                 "<c r=\"H1\"><v>5</v></c></row>"
                 "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\" t=\"inlineStr\"><is><t>0012</t></is></c>"
                 "<c r=\"C2\"><v>12.5</v></c><c r=\"D2\" s=\"1\"><v>45321</v></c><c r=\"E2\" t=\"b\"><v>1</v></c>"
                 "<c r=\"F2\" t=\"e\"><v>#DIV/0!</v></c></row>"
                 "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>2</v></c><c r=\"B3\" s=\"2\"><v>45322.5</v></c>"
                 "<c r=\"C3\" s=\"3\"><v>-3</v></c><c r=\"D3\" t=\"str\"><f>A1</f><v>Name</v></c></row>"
                 "<row r=\"5\"><c r=\"A5\"><v>7</v></c></row>");
}

inline QByteArray OdsContent(const QByteArray& rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\">"
           "<office:body><office:spreadsheet><table:table table:name=\"Data\">"
           "<table:table-column table:number-columns-repeated=\"3\"/>" +
           rows +
           "</table:table><table:table table:name=\"Other\"><table:table-row><table:table-cell "
           "office:value-type=\"float\" office:value=\"999\"><text:p>999</text:p></table:table-cell>"
           "</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>";
}

inline Parts OdsParts(const QByteArray& content)
{
    return {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
            {QStringLiteral("content.xml"), content}};
}

// The same rows as SeedSheet, in the ways an .ods writes them: repeated
// cells and rows, spaces as <text:s>, a note left out.
inline QByteArray SeedOdsRows()
{
    return "<table:table-row>"
           "<table:table-cell office:value-type=\"string\"><text:p>Name</text:p></table:table-cell>"
           "<table:table-cell office:value-type=\"string\"><text:p>Kind</text:p>"
           "<office:annotation><text:p>a note</text:p></office:annotation></table:table-cell>"
           "<table:table-cell office:value-type=\"string\"><text:p>Sum</text:p></table:table-cell>"
           "<table:table-cell office:value-type=\"string\"><text:p>On</text:p></table:table-cell>"
           "<table:table-cell office:value-type=\"string\"><text:p>Ok</text:p></table:table-cell>"
           "<table:table-cell office:value-type=\"string\"><text:p>Bad</text:p></table:table-cell>"
           "<table:table-cell/>"
           "<table:table-cell office:value-type=\"float\" office:value=\"5\"><text:p>5</text:p></table:table-cell>"
           "</table:table-row><table:table-row>"
           "<table:table-cell office:value-type=\"string\"><text:p>caf\xC3\xA9</text:p></table:table-cell>"
           "<table:table-cell office:value-type=\"string\"><text:p>0012</text:p></table:table-cell>"
           "<table:table-cell office:value-type=\"float\" office:value=\"12.5\"><text:p>12,50</text:p></table:table-cell>"
           "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-01-30\"><text:p>x</text:p></table:table-cell>"
           "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"><text:p>TRUE</text:p></table:table-cell>"
           "<table:table-cell office:value-type=\"string\" calcext:value-type=\"error\"><text:p>#DIV/0!</text:p></table:table-cell>"
           "</table:table-row><table:table-row>"
           "<table:table-cell office:value-type=\"string\"><text:p><text:s text:c=\"2\"/>padded<text:s text:c=\"2\"/></text:p></table:table-cell>"
           "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-01-31T12:00:00\"><text:p>x</text:p></table:table-cell>"
           "<table:table-cell office:value-type=\"float\" office:value=\"-3\"><text:p>-3</text:p></table:table-cell>"
           "<table:table-cell office:value-type=\"string\"><text:p>Name</text:p></table:table-cell>"
           "</table:table-row>"
           "<table:table-row table:number-rows-repeated=\"1\"><table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>"
           "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"7\"><text:p>7</text:p></table:table-cell></table:table-row>"
           "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell table:number-columns-repeated=\"16000\"/></table:table-row>";
}

// A database of two tables made by the export's writer.
inline bool WriteSeedDatabase(const QString& path)
{
    QFile::remove(path);
    platform::OfficeFailure failure;
    std::unique_ptr<platform::DatabaseFile> db = platform::DatabaseFile::Create(path, failure);
    QString cause;
    return db && db->CreateTable(QStringLiteral("Accounts"), {QStringLiteral("Name"), QStringLiteral("Sum")}, cause) &&
           db->InsertRow({QStringLiteral("Visa"), QStringLiteral("12.5")}, cause) &&
           db->InsertRow({QStringLiteral("it's; \"x\""), QString()}, cause) &&
           db->CreateTable(QStringLiteral("Vendors"), {QStringLiteral("Vendor")}, cause) &&
           db->InsertRow({QStringLiteral("Shop")}, cause) && db->Commit(failure);
}

enum class SeedKind { Xlsx, Ods, Database };

struct Seed {
    SeedKind kind;
    QByteArray bytes;  // the whole file
    Parts parts;       // the zip parts, empty for a database
};

inline QList<Seed> Seeds(const QString& folder)
{
    QList<Seed> seeds;
    const Parts xlsx = XlsxParts(SeedSheet(), SeedStrings());
    const Parts ods = OdsParts(OdsContent(SeedOdsRows()));
    const QString path = folder + QStringLiteral("/seed");
    if (WriteZip(path, xlsx)) {
        seeds.append({SeedKind::Xlsx, ReadAll(path), xlsx});
    }
    if (WriteZip(path, ods)) {
        seeds.append({SeedKind::Ods, ReadAll(path), ods});
    }
    if (WriteSeedDatabase(path)) {
        seeds.append({SeedKind::Database, ReadAll(path), {}});
    }
    QFile::remove(path);
    return seeds;
}

inline QByteArray MutateBytes(QByteArray bytes, QRandomGenerator& random, int changes)
{
    for (int i = 0; i < changes && !bytes.isEmpty(); ++i) {
        const qsizetype at = qsizetype(random.bounded(quint32(bytes.size())));
        switch (random.bounded(4)) {
        case 0: bytes[at] = char(bytes[at] ^ char(1 << random.bounded(8))); break;
        case 1: bytes.truncate(at); break;
        case 2: bytes.remove(at, qsizetype(random.bounded(16))); break;
        default: bytes.insert(at, QByteArray(1 + qsizetype(random.bounded(8)), char(random.bounded(256)))); break;
        }
    }
    return bytes;
}

// Changes an XML part the way a hostile document would: damaged bytes,
// nesting past the limit, a document type, references and repeats beyond
// the largest sheet, strings that do not exist.
inline QByteArray MutateXml(QByteArray xml, QRandomGenerator& random)
{
    static const QList<std::pair<QByteArray, QByteArray>> swaps = {
        {"r=\"A1\"", "r=\"XFE1\""},
        {"r=\"A5\"", "r=\"A1048577\""},
        {"r=\"5\"", "r=\"99999999999\""},
        {"<v>1</v>", "<v>4000000000</v>"},
        {"<v>2</v>", "<v>-1</v>"},
        {"<v>12.5</v>", "<v>inf</v>"},
        {"table:number-columns-repeated=\"1024\"", "table:number-columns-repeated=\"9999999999\""},
        {"table:number-rows-repeated=\"1\"", "table:number-rows-repeated=\"2000000\""},
        {"<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"7\">",
         "<table:table-row table:number-rows-repeated=\"1048576\"><table:table-cell "
         "table:number-columns-repeated=\"16384\" office:value-type=\"float\" office:value=\"7\">"},
        {"office:date-value=\"2024-01-30\"", "office:date-value=\"soon\""},
    };
    switch (random.bounded(4)) {
    case 0: {
        const auto& [from, to] = swaps[qsizetype(random.bounded(quint32(swaps.size())))];
        xml.replace(from, to);
        return xml;
    }
    case 1: {
        const qsizetype at = xml.indexOf('>') + 1;
        const int depth = 40 + int(random.bounded(100));
        return xml.left(at) + QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth) + xml.mid(at);
    }
    case 2: {
        // After the declaration, where a document type may stand.
        const qsizetype at = xml.startsWith("<?xml") ? xml.indexOf("?>") + 2 : 0;
        return xml.left(at) + "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>" +
               xml.mid(at);
    }
    default:
        return MutateBytes(xml, random, 1 + int(random.bounded(3)));
    }
}

// A mutation of a seed: the container's or database's bytes, or (for a zip)
// one XML part changed and the archive made again.
inline QByteArray Mutate(const Seed& seed, const QString& folder, QRandomGenerator& random)
{
    if (seed.kind == SeedKind::Database || random.bounded(3) == 0) {
        return MutateBytes(seed.bytes, random, 1 + int(random.bounded(4)));
    }
    Parts parts = seed.parts;
    auto& part = parts[qsizetype(random.bounded(quint32(parts.size())))];
    part.second = MutateXml(part.second, random);
    const QString path = folder + QStringLiteral("/mutated");
    const QByteArray bytes = WriteZip(path, parts) ? ReadAll(path) : seed.bytes;
    QFile::remove(path);
    return bytes;
}

// Reads the bytes as the import does (spreadsheet, or every table of a
// database); the empty text when it behaved, else what went wrong.
inline QString RunOne(SeedKind kind, const QByteArray& bytes, const QString& folder)
{
    QStringList messages;
    const platform::MsgBoxHandler previous =
        platform::SetMsgBoxHandler([&messages](const platform::MsgBoxRequest& r) {
            messages << r.text;
            return int(platform::IdOk);
        });
    ExportStateRecord& s = ExportState();
    s.ExportFilePath = folder + (kind == SeedKind::Database ? QStringLiteral("/case.sqlite") : QStringLiteral("/case.xlsx"));
    s.ExcelImportRange.clear();
    s.TransferFailure.clear();
    QString problem;
    platform::ListControl mapping;
    for (int i = 0; i < 8; ++i) {
        mapping.addItem(QString::number(i), 10 + i);
    }
    if (!WriteAll(s.ExportFilePath, bytes)) {
        problem = QStringLiteral("the case could not be written");
    } else if (kind != SeedKind::Database) {
        s.ExportFormatType = ImportExportFileType::Spreadsheet;
        quint8 stage = 0;
        if (!OpenImportSource(1, 2, stage)) {
            if (s.TransferFailure.isEmpty()) {
                problem = QStringLiteral("the opening failed without a cause");
            }
        } else {
            messages.clear();
            const bool ok = ReadExcelRange(mapping);
            if (ok != messages.isEmpty() || (!ok && messages.first().isEmpty())) {
                problem = QStringLiteral("a read ended without one message: ") + messages.join(u'|');
            }
        }
        CloseTransferTarget(1, 2);
    } else {
        s.ExportFormatType = ImportExportFileType::DesktopDatabase;
        platform::ListControl tables;
        qint32 count = 0;
        if (!ListAccessTables(tables, count)) {
            if (s.TransferFailure.isEmpty()) {
                problem = QStringLiteral("the listing failed without a cause");
            }
        } else {
            for (int i = 0; i < tables.count() && problem.isEmpty(); ++i) {
                s.AccessSourceTable = tables.text(i);
                quint8 stage = 0;
                if (!OpenImportSource(1, 2, stage)) {
                    if (s.TransferFailure.isEmpty()) {
                        problem = QStringLiteral("the opening failed without a cause");
                    }
                } else {
                    messages.clear();
                    const bool ok = ReadAccessTable(mapping);
                    if (ok != messages.isEmpty()) {
                        problem = QStringLiteral("a table read ended without one message: ") + messages.join(u'|');
                    }
                }
                CloseTransferTarget(1, 2);
            }
        }
    }
    QFile::remove(s.ExportFilePath);
    RecordedImportCalls().clear();
    platform::SetMsgBoxHandler(previous);
    return problem;
}

}  // namespace office_fuzz
