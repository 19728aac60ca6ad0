#include "platform/office/spreadsheet_file.h"

#include "platform/office/xml_part.h"
#include "platform/office/zip_parts.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace platform {

// --- the writer ---

SpreadsheetWriter::~SpreadsheetWriter()
{
    if (workbook_) {
        lxw_workbook_free(workbook_);
    }
}

std::unique_ptr<SpreadsheetWriter> SpreadsheetWriter::Create(const QString& path, OfficeFailure& failure)
{
    if (InjectedOfficeFailure(OfficeKind::Spreadsheet, OfficeStage::Document, failure)) {
        return nullptr;
    }
    // Each row goes to a file beside the target once the next one starts, so
    // the memory held stays the same whatever the row count; on that disk
    // rather than in a temporary folder that may be memory itself.
    std::unique_ptr<SpreadsheetWriter> writer(new SpreadsheetWriter(nullptr));
    writer->tmpdir_ = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = writer->tmpdir_.data();
    writer->workbook_ = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!writer->workbook_) {
        failure = {OfficeStage::Document, QStringLiteral("the workbook cannot be made")};
        return nullptr;
    }
    return writer;
}

bool SpreadsheetWriter::AddWorksheet(OfficeFailure& failure)
{
    if (InjectedOfficeFailure(OfficeKind::Spreadsheet, OfficeStage::Sheet, failure)) {
        return false;
    }
    sheet_ = workbook_ ? workbook_add_worksheet(workbook_, nullptr) : nullptr;
    if (!sheet_) {
        failure = {OfficeStage::Sheet, QStringLiteral("the worksheet cannot be made")};
        return false;
    }
    return true;
}

bool SpreadsheetWriter::WriteNumber(int row, int column, double value)
{
    if (!sheet_ || row < 1 || row > kMaxSheetRows || column < 1 || column > kMaxSheetColumns) {
        return false;
    }
    return worksheet_write_number(sheet_, lxw_row_t(row - 1), lxw_col_t(column - 1), value, nullptr) ==
           LXW_NO_ERROR;
}

bool SpreadsheetWriter::WriteText(int row, int column, const QString& text)
{
    if (!sheet_ || row < 1 || row > kMaxSheetRows || column < 1 || column > kMaxSheetColumns) {
        return false;
    }
    const QByteArray utf8 = text.toUtf8();
    return worksheet_write_string(sheet_, lxw_row_t(row - 1), lxw_col_t(column - 1), utf8.constData(), nullptr) ==
           LXW_NO_ERROR;
}

bool SpreadsheetWriter::WriteDate(int row, int column, double date)
{
    if (!sheet_ || row < 1 || row > kMaxSheetRows || column < 1 || column > kMaxSheetColumns || !std::isfinite(date)) {
        return false;
    }
    if (!dateFormat_) {
        // Built-in format 14: the short date of the reader's settings.
        dateFormat_ = workbook_add_format(workbook_);
        if (!dateFormat_) {
            return false;
        }
        format_set_num_format_index(dateFormat_, 14);
    }
    return worksheet_write_number(sheet_, lxw_row_t(row - 1), lxw_col_t(column - 1), date, dateFormat_) ==
           LXW_NO_ERROR;
}

bool SpreadsheetWriter::Save(OfficeFailure& failure)
{
    if (InjectedOfficeFailure(OfficeKind::Spreadsheet, OfficeStage::Save, failure)) {
        return false;
    }
    if (!workbook_) {
        failure = {OfficeStage::Save, QStringLiteral("the workbook is closed")};
        return false;
    }
    const lxw_error error = workbook_close(workbook_);
    workbook_ = nullptr;
    if (error != LXW_NO_ERROR) {
        failure = {OfficeStage::Save, QString::fromUtf8(lxw_strerror(error))};
        return false;
    }
    return true;
}

// --- the cells ---

void SheetData::Set(int row, int column, const OfficeValue& value)
{
    if (value.kind == OfficeValue::Kind::Empty) {
        return;
    }
    const quint64 key = Key(row, column);
    if (!cells_.contains(key)) {
        rowColumns_[row].push_back(column);
        columnRows_[column].push_back(row);
        sorted_ = false;
    }
    cells_.insert(key, value);
}

OfficeValue SheetData::At(int row, int column) const
{
    return cells_.value(Key(row, column));
}

void SheetData::Sort() const
{
    if (sorted_) {
        return;
    }
    for (auto& v : rowColumns_) {
        std::sort(v.begin(), v.end());
    }
    for (auto& v : columnRows_) {
        std::sort(v.begin(), v.end());
    }
    sorted_ = true;
}

bool SheetData::AnyInRow(int row, int from, int to) const
{
    const auto it = rowColumns_.constFind(row);
    if (it == rowColumns_.constEnd()) {
        return false;
    }
    const auto at = std::lower_bound(it->begin(), it->end(), from);
    return at != it->end() && *at <= to;
}

bool SheetData::AnyInColumn(int column, int from, int to) const
{
    const auto it = columnRows_.constFind(column);
    if (it == columnRows_.constEnd()) {
        return false;
    }
    const auto at = std::lower_bound(it->begin(), it->end(), from);
    return at != it->end() && *at <= to;
}

SheetRect SheetData::CurrentRegion() const
{
    Sort();
    SheetRect r;
    // Grows down and right while a cell touches the rectangle, corners
    // included; A1 is the top left, so nothing lies above or before it.
    bool grew = true;
    while (grew) {
        grew = false;
        if (r.bottom < kMaxSheetRows && AnyInRow(r.bottom + 1, r.left, std::min(r.right + 1, kMaxSheetColumns))) {
            ++r.bottom;
            grew = true;
        }
        if (r.right < kMaxSheetColumns && AnyInColumn(r.right + 1, r.top, std::min(r.bottom + 1, kMaxSheetRows))) {
            ++r.right;
            grew = true;
        }
    }
    return r;
}

bool ParseCellReference(QStringView text, int& row, int& column)
{
    qsizetype i = 0;
    qint64 c = 0;
    while (i < text.size() && ((text[i] >= u'A' && text[i] <= u'Z') || (text[i] >= u'a' && text[i] <= u'z'))) {
        c = c * 26 + (text[i].toUpper().unicode() - u'A' + 1);
        if (c > kMaxSheetColumns) {
            return false;
        }
        ++i;
    }
    if (i == 0 || i == text.size()) {
        return false;
    }
    qint64 r = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') {
            return false;
        }
        r = r * 10 + (text[i].unicode() - u'0');
        if (r > kMaxSheetRows) {
            return false;
        }
    }
    if (r < 1) {
        return false;
    }
    row = int(r);
    column = int(c);
    return true;
}

namespace {

const QString kLegacyWorkbook = QStringLiteral(
    "the file is a workbook of the old binary kind (.xls), which cannot be read; save it as .xlsx or .ods");

// A serial date of the 1900 system (with its day that never was, 29
// February 1900) or of the 1904 system, as days since 30 December 1899.
double SheetSerialToDate(double serial, bool system1904)
{
    if (system1904) {
        return serial + 1462;
    }
    return serial < 60 ? serial + 1 : serial;
}

double DateTimeToSerial(const QDateTime& at)
{
    const qint64 days = QDate(1899, 12, 30).daysTo(at.date());
    return double(days) + at.time().msecsSinceStartOfDay() / 86400000.0;
}

bool ParseFiniteNumber(QStringView text, double& value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

// Number formats 14 to 22, 27 to 36, 45 to 47 and 50 to 58 are the
// built-in dates and times.
bool IsBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// A format code that shows a date or time: a day, month, year, hour or
// second outside quoted text, brackets and escaped characters.
bool IsDateFormatCode(const QString& code)
{
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (quoted) {
            quoted = ch != u'"';
        } else if (bracket) {
            bracket = ch != u']';
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u'[') {
            bracket = true;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;
        } else if (QStringLiteral("dmyhsDMYHS").contains(ch)) {
            return true;
        }
    }
    return false;
}

// The text of the element the reader stands on, its descendants' text
// included except inside the elements named skip (phonetic runs).
bool CollectText(XmlPart& part, QString& text, QLatin1StringView skip = {})
{
    const int depth = part.Depth();
    int skipping = 0;
    while (part.Next()) {
        QXmlStreamReader& x = part.Reader();
        if (x.isStartElement()) {
            if (skipping || (!skip.isEmpty() && x.name() == skip)) {
                ++skipping;
            }
        } else if (x.isEndElement()) {
            if (part.Depth() < depth) {
                return true;
            }
            if (skipping) {
                --skipping;
            }
        } else if (x.isCharacters() && !skipping) {
            text += x.text();
        }
    }
    return !part.Failed();
}

struct Relationships {
    QMap<QString, QString> targetById;
    QMap<QString, QString> targetByTypeEnd;
};

// A relationship target from the folder of the part that names it.
QString ResolveTarget(const QString& folder, const QString& target)
{
    if (target.startsWith(u'/')) {
        return target.mid(1);
    }
    return folder + target;
}

bool ReadRelationships(ZipReader& zip, const QString& name, const QString& folder, Relationships& rels,
                       QString& failure)
{
    if (!zip.Has(name)) {
        return true;
    }
    QByteArray data;
    if (!zip.Read(name, data, failure)) {
        return false;
    }
    XmlPart part(data, name);
    while (part.Next()) {
        QXmlStreamReader& x = part.Reader();
        if (x.isStartElement() && x.name() == u"Relationship") {
            const QString target = ResolveTarget(folder, x.attributes().value(QLatin1StringView("Target")).toString());
            rels.targetById.insert(x.attributes().value(QLatin1StringView("Id")).toString(), target);
            const QString type = x.attributes().value(QLatin1StringView("Type")).toString();
            rels.targetByTypeEnd.insert(type.section(u'/', -1), target);
        }
    }
    return part.Finish(failure);
}

struct XlsxBook {
    QStringList sharedStrings;
    std::vector<bool> dateStyles;
    bool system1904 = false;
};

bool ReadSharedStrings(ZipReader& zip, const QString& name, XlsxBook& book, QString& failure)
{
    if (name.isEmpty() || !zip.Has(name)) {
        return true;
    }
    QByteArray data;
    if (!zip.Read(name, data, failure)) {
        return false;
    }
    XmlPart part(data, name);
    while (part.Next()) {
        QXmlStreamReader& x = part.Reader();
        if (x.isStartElement() && x.name() == u"si") {
            QString text;
            // Only the <t> texts count; phonetic runs are left out.
            const int depth = part.Depth();
            int skipping = 0;
            bool inText = false;
            while (part.Next()) {
                if (x.isStartElement()) {
                    if (skipping || x.name() == u"rPh") {
                        ++skipping;
                    }
                    inText = !skipping && x.name() == u"t";
                } else if (x.isEndElement()) {
                    if (part.Depth() < depth) {
                        break;
                    }
                    if (skipping) {
                        --skipping;
                    }
                    inText = false;
                } else if (x.isCharacters() && inText) {
                    text += x.text();
                }
            }
            if (book.sharedStrings.size() >= kMaxSheetCells) {
                failure = QStringLiteral("%1 holds too many strings").arg(name);
                return false;
            }
            book.sharedStrings.append(text);
        }
    }
    return part.Finish(failure);
}

bool ReadStyles(ZipReader& zip, const QString& name, XlsxBook& book, QString& failure)
{
    if (name.isEmpty() || !zip.Has(name)) {
        return true;
    }
    QByteArray data;
    if (!zip.Read(name, data, failure)) {
        return false;
    }
    XmlPart part(data, name);
    QHash<int, bool> customDate;
    bool inCellFormats = false;
    while (part.Next()) {
        QXmlStreamReader& x = part.Reader();
        if (x.isStartElement()) {
            if (x.name() == u"numFmt") {
                customDate.insert(x.attributes().value(QLatin1StringView("numFmtId")).toInt(),
                                  IsDateFormatCode(x.attributes().value(QLatin1StringView("formatCode")).toString()));
            } else if (x.name() == u"cellXfs") {
                inCellFormats = true;
            } else if (inCellFormats && x.name() == u"xf") {
                if (qint64(book.dateStyles.size()) >= kMaxSheetCells) {
                    failure = QStringLiteral("%1 holds too many cell formats").arg(name);
                    return false;
                }
                const int id = x.attributes().value(QLatin1StringView("numFmtId")).toInt();
                book.dateStyles.push_back(customDate.contains(id) ? customDate.value(id) : IsBuiltInDateFormat(id));
            }
        } else if (x.isEndElement() && x.name() == u"cellXfs") {
            inCellFormats = false;
        }
    }
    return part.Finish(failure);
}

QString ReferenceFailure(const QString& part, QStringView reference)
{
    return QStringLiteral("%1: the cell reference \"%2\" lies beyond the largest sheet")
        .arg(part, reference.left(40).toString());
}

bool ReadXlsxSheet(ZipReader& zip, const QString& name, const XlsxBook& book, SheetData& sheet, QString& failure)
{
    QByteArray data;
    if (!zip.Read(name, data, failure)) {
        return false;
    }
    XmlPart part(data, name);
    int row = 0;
    int column = 0;
    while (part.Next()) {
        QXmlStreamReader& x = part.Reader();
        if (!x.isStartElement()) {
            continue;
        }
        if (x.name() == u"row") {
            const QStringView r = x.attributes().value(QLatin1StringView("r"));
            if (r.isEmpty()) {
                ++row;
            } else {
                bool ok = false;
                const qint64 n = r.toLongLong(&ok);
                if (!ok || n < 1 || n > kMaxSheetRows) {
                    failure = QStringLiteral("%1: the row number \"%2\" lies beyond the largest sheet")
                                  .arg(name, r.left(40).toString());
                    return false;
                }
                row = int(n);
            }
            column = 0;
            continue;
        }
        if (x.name() != u"c") {
            continue;
        }
        const QStringView reference = x.attributes().value(QLatin1StringView("r"));
        if (reference.isEmpty()) {
            ++column;
            if (row < 1 || row > kMaxSheetRows || column > kMaxSheetColumns) {
                failure = ReferenceFailure(name, QStringLiteral("R%1C%2").arg(row).arg(column));
                return false;
            }
        } else if (!ParseCellReference(reference, row, column)) {
            failure = ReferenceFailure(name, reference);
            return false;
        }
        const QString type = x.attributes().value(QLatin1StringView("t")).toString();
        const QStringView styleText = x.attributes().value(QLatin1StringView("s"));
        const int style = styleText.isEmpty() ? 0 : styleText.toInt();
        const QString where = QStringLiteral("%1, cell %2").arg(name, reference.left(40).toString());
        // The cell's parts: <v> its value, <is> an inline string, <f> a
        // formula (its value is in <v>).
        QString value;
        bool hasValue = false;
        const int depth = part.Depth();
        while (part.Next()) {
            if (x.isEndElement() && part.Depth() < depth) {
                break;
            }
            if (x.isStartElement() && x.name() == u"v") {
                hasValue = true;
                if (!CollectText(part, value)) {
                    break;
                }
            } else if (x.isStartElement() && x.name() == u"is") {
                hasValue = true;
                if (!CollectText(part, value, QLatin1StringView("rPh"))) {
                    break;
                }
            }
        }
        if (part.Failed()) {
            break;
        }
        if (!hasValue) {
            continue;
        }
        OfficeValue cell;
        if (type == u"s") {
            bool ok = false;
            const qint64 index = QStringView(value).trimmed().toLongLong(&ok);
            if (!ok || index < 0 || index >= book.sharedStrings.size()) {
                failure = QStringLiteral("%1: the shared string %2 does not exist").arg(where, value.left(40));
                return false;
            }
            cell.kind = OfficeValue::Kind::Text;
            cell.text = book.sharedStrings.at(qsizetype(index));
        } else if (type == u"inlineStr" || type == u"str") {
            cell.kind = OfficeValue::Kind::Text;
            cell.text = value;
        } else if (type == u"b") {
            cell.kind = OfficeValue::Kind::Boolean;
            cell.number = value.trimmed() == u"1" ? 1 : 0;
        } else if (type == u"e") {
            cell.kind = OfficeValue::Kind::Error;
        } else if (type == u"d") {
            const QDateTime at = QDateTime::fromString(value.trimmed(), Qt::ISODate);
            if (!at.isValid()) {
                failure = QStringLiteral("%1: \"%2\" is not a date").arg(where, value.left(40));
                return false;
            }
            cell.kind = OfficeValue::Kind::Date;
            cell.number = DateTimeToSerial(at);
        } else {
            if (value.trimmed().isEmpty()) {
                continue;
            }
            if (!ParseFiniteNumber(value, cell.number)) {
                failure = QStringLiteral("%1: \"%2\" is not a number").arg(where, value.left(40));
                return false;
            }
            const bool date = style >= 0 && size_t(style) < book.dateStyles.size() && book.dateStyles[size_t(style)];
            cell.kind = date ? OfficeValue::Kind::Date : OfficeValue::Kind::Number;
            if (date) {
                cell.number = SheetSerialToDate(cell.number, book.system1904);
            }
        }
        if (sheet.CellCount() >= kMaxSheetCells) {
            failure = QStringLiteral("%1 holds more cells than can be read").arg(name);
            return false;
        }
        sheet.Set(row, column, cell);
    }
    return part.Finish(failure);
}

bool ReadXlsx(ZipReader& zip, SheetData& sheet, QString& failure)
{
    const QString workbookName = QStringLiteral("xl/workbook.xml");
    Relationships rels;
    if (!ReadRelationships(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), QStringLiteral("xl/"), rels, failure)) {
        return false;
    }
    QByteArray data;
    if (!zip.Read(workbookName, data, failure)) {
        return false;
    }
    XlsxBook book;
    QString firstSheetId;
    XmlPart part(data, workbookName);
    while (part.Next()) {
        QXmlStreamReader& x = part.Reader();
        if (!x.isStartElement()) {
            continue;
        }
        if (x.name() == u"workbookPr") {
            const QStringView d = x.attributes().value(QLatin1StringView("date1904"));
            book.system1904 = d == u"1" || d == u"true";
        } else if (x.name() == u"sheet" && firstSheetId.isNull()) {
            for (const QXmlStreamAttribute& a : x.attributes()) {
                if (a.name() == u"id") {
                    firstSheetId = a.value().toString();
                }
            }
            if (firstSheetId.isNull()) {
                firstSheetId = QStringLiteral("");
            }
        }
    }
    if (!part.Finish(failure)) {
        return false;
    }
    QString sheetName = rels.targetById.value(firstSheetId);
    if (firstSheetId.isNull()) {
        failure = QStringLiteral("%1 names no worksheet").arg(workbookName);
        return false;
    }
    if (sheetName.isEmpty()) {
        sheetName = QStringLiteral("xl/worksheets/sheet1.xml");
    }
    const QString strings = rels.targetByTypeEnd.value(QStringLiteral("sharedStrings"), QStringLiteral("xl/sharedStrings.xml"));
    const QString styles = rels.targetByTypeEnd.value(QStringLiteral("styles"), QStringLiteral("xl/styles.xml"));
    return ReadSharedStrings(zip, strings, book, failure) && ReadStyles(zip, styles, book, failure) &&
           ReadXlsxSheet(zip, sheetName, book, sheet, failure);
}

qint64 RepeatCount(QStringView text)
{
    if (text.isEmpty()) {
        return 1;
    }
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok && n > 0 ? n : 1;
}

struct OdsCell {
    qint64 column;
    qint64 repeat;
    OfficeValue value;
};

// The text of a cell's paragraphs: spaces, tabs and line breaks as
// written, paragraphs joined by line ends, annotations left out.
bool OdsCellText(XmlPart& part, QString& text)
{
    QXmlStreamReader& x = part.Reader();
    const int depth = part.Depth();
    int skipping = 0;
    int paragraphs = 0;
    while (part.Next()) {
        if (x.isStartElement()) {
            if (skipping || x.name() == u"annotation") {
                ++skipping;
            } else if (x.name() == u"p") {
                if (paragraphs++ > 0) {
                    text += u'\n';
                }
            } else if (x.name() == u"s") {
                const qint64 n = std::min<qint64>(RepeatCount(x.attributes().value(QLatin1StringView("text:c"))), 1000);
                text += QString(qsizetype(n), u' ');
            } else if (x.name() == u"tab") {
                text += u'\t';
            } else if (x.name() == u"line-break") {
                text += u'\n';
            }
        } else if (x.isEndElement()) {
            if (part.Depth() < depth) {
                return true;
            }
            if (skipping) {
                --skipping;
            }
        } else if (x.isCharacters() && !skipping) {
            text += x.text();
        }
    }
    return !part.Failed();
}

bool ReadOds(ZipReader& zip, SheetData& sheet, QString& failure)
{
    const QString name = QStringLiteral("content.xml");
    QByteArray data;
    if (!zip.Read(name, data, failure)) {
        return false;
    }
    XmlPart part(data, name);
    QXmlStreamReader& x = part.Reader();
    int tableDepth = 0;  // depth of the first table while inside it
    qint64 row = 1;
    qint64 column = 1;
    std::vector<OdsCell> cells;
    qint64 rowRepeat = 1;
    while (part.Next()) {
        if (x.isEndElement()) {
            if (tableDepth && part.Depth() < tableDepth) {
                break;  // the first table is read
            }
            if (tableDepth && x.name() == u"table-row") {
                if (!cells.empty()) {
                    qint64 perRow = 0;
                    for (const OdsCell& c : cells) {
                        perRow += c.repeat;
                    }
                    if (row + rowRepeat - 1 > kMaxSheetRows) {
                        failure = QStringLiteral("%1: row %2 lies beyond the largest sheet").arg(name).arg(row + rowRepeat - 1);
                        return false;
                    }
                    if (sheet.CellCount() + perRow * rowRepeat > kMaxSheetCells) {
                        failure = QStringLiteral("%1 holds more cells than can be read").arg(name);
                        return false;
                    }
                    for (qint64 r = row; r < row + rowRepeat; ++r) {
                        for (const OdsCell& c : cells) {
                            for (qint64 k = 0; k < c.repeat; ++k) {
                                sheet.Set(int(r), int(c.column + k), c.value);
                            }
                        }
                    }
                }
                row = std::min<qint64>(row + rowRepeat, qint64(kMaxSheetRows) + 1);
                cells.clear();
            }
            continue;
        }
        if (!x.isStartElement()) {
            continue;
        }
        if (x.name() == u"table" && x.namespaceUri().endsWith(u":table:1.0")) {
            if (!tableDepth) {
                tableDepth = part.Depth();
            }
            continue;
        }
        if (!tableDepth) {
            continue;
        }
        if (x.name() == u"table-row") {
            rowRepeat = RepeatCount(x.attributes().value(QLatin1StringView("table:number-rows-repeated")));
            column = 1;
            cells.clear();
            continue;
        }
        if (x.name() != u"table-cell" && x.name() != u"covered-table-cell") {
            continue;
        }
        const QXmlStreamAttributes a = x.attributes();
        const qint64 repeat = RepeatCount(a.value(QLatin1StringView("table:number-columns-repeated")));
        const QString type = a.value(QLatin1StringView("office:value-type")).toString();
        const bool error = a.value(QLatin1StringView("calcext:value-type")) == u"error";
        const QString number = a.value(QLatin1StringView("office:value")).toString();
        const QString date = a.value(QLatin1StringView("office:date-value")).toString();
        const QString boolean = a.value(QLatin1StringView("office:boolean-value")).toString();
        const QString stringValue = a.value(QLatin1StringView("office:string-value")).toString();
        const bool hasStringValue = a.hasAttribute(QLatin1StringView("office:string-value"));
        QString text;
        if (!OdsCellText(part, text)) {
            break;
        }
        const QString where = QStringLiteral("%1, row %2, column %3").arg(name).arg(row).arg(column);
        OfficeValue value;
        if (error) {
            value.kind = OfficeValue::Kind::Error;
        } else if (type == u"float" || type == u"percentage" || type == u"currency") {
            if (!ParseFiniteNumber(number, value.number)) {
                failure = QStringLiteral("%1: \"%2\" is not a number").arg(where, number.left(40));
                return false;
            }
            value.kind = OfficeValue::Kind::Number;
        } else if (type == u"date") {
            const QDateTime at = QDateTime::fromString(date.left(19), Qt::ISODate);
            const QDate day = QDate::fromString(date.left(10), Qt::ISODate);
            if (!at.isValid() && !day.isValid()) {
                failure = QStringLiteral("%1: \"%2\" is not a date").arg(where, date.left(40));
                return false;
            }
            value.kind = OfficeValue::Kind::Date;
            value.number = DateTimeToSerial(at.isValid() ? at : QDateTime(day, QTime(0, 0)));
        } else if (type == u"boolean") {
            value.kind = OfficeValue::Kind::Boolean;
            value.number = boolean == u"true" || boolean == u"1" ? 1 : 0;
        } else if (!type.isEmpty() || !text.isEmpty()) {
            value.kind = OfficeValue::Kind::Text;
            value.text = hasStringValue ? stringValue : text;
            if (value.text.isEmpty() && type.isEmpty()) {
                value.kind = OfficeValue::Kind::Empty;
            }
        }
        if (value.kind != OfficeValue::Kind::Empty) {
            if (column + repeat - 1 > kMaxSheetColumns) {
                failure = QStringLiteral("%1: the cells reach beyond the largest sheet").arg(where);
                return false;
            }
            cells.push_back({column, repeat, value});
        }
        column = std::min<qint64>(column + repeat, qint64(kMaxSheetColumns) + 1);
    }
    if (!part.Finish(failure)) {
        return false;
    }
    if (!tableDepth) {
        failure = QStringLiteral("%1 holds no table").arg(name);
        return false;
    }
    return true;
}

}  // namespace

bool ReadSpreadsheet(const QString& path, SheetData& sheet, QString& failure)
{
    sheet = SheetData();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failure = QStringLiteral("the file cannot be opened (%1)").arg(file.errorString());
        return false;
    }
    const QByteArray head = file.read(8);
    file.close();
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1")) {
        failure = kLegacyWorkbook;
        return false;
    }
    std::unique_ptr<ZipReader> zip = ZipReader::Open(path, failure);
    if (!zip) {
        failure = QStringLiteral("the file is not a spreadsheet document: %1").arg(failure);
        return false;
    }
    if (zip->Has(QStringLiteral("xl/workbook.xml"))) {
        return ReadXlsx(*zip, sheet, failure);
    }
    if (zip->Has(QStringLiteral("content.xml"))) {
        QByteArray mime;
        QString ignored;
        if (zip->Has(QStringLiteral("mimetype")) && zip->Read(QStringLiteral("mimetype"), mime, ignored) &&
            !mime.startsWith("application/vnd.oasis.opendocument.spreadsheet")) {
            failure = QStringLiteral("the file is an OpenDocument file but not a spreadsheet");
            return false;
        }
        return ReadOds(*zip, sheet, failure);
    }
    failure = QStringLiteral("the file is a zip archive but not a spreadsheet document");
    return false;
}

}  // namespace platform
