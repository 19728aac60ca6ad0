/*
 * Builds a word-processing document made of tables in memory and writes it out as a zipped Office
 * Open XML package. A caller gets a writer from Create, asks it for tables, fills them through the
 * shared pointers it receives, then calls SaveAs, which turns the tables' contents at that moment
 * into XML. Writer and caller hold the same table objects, so edits made after AddTable still
 * reach the file. Rows and columns count from 1 in the table's methods but from 0 in the lists
 * behind them.
 */
#include "platform/office/word_file.h"

#include "platform/office/zip_parts.h"

#include <QXmlStreamWriter>

namespace platform {

// Sizes below 1 are raised to 1, so WordTable(0, 0) holds one empty cell and a table always has a
// row and a column to write.
WordTable::WordTable(int rows, int columns) : columns_(std::max(columns, 1))
{
    for (int r = 0; r < std::max(rows, 1); ++r) {
        AddRow();
    }
}

// Both lists grow together: a row number within Rows() must be a valid index into the texts and
// the bold flags alike.
void WordTable::AddRow()
{
    rows_.append(QStringList(columns_, QString()));
    bold_.append(false);
}

// The table never grows to fit. With 2 rows and 3 columns, (2, 3) lands in rows_[1][2], while (3,
// 1) changes nothing and returns false.
bool WordTable::SetCellText(int row, int column, const QString& text)
{
    if (row < 1 || row > Rows() || column < 1 || column > columns_) {
        return false;
    }
    rows_[row - 1][column - 1] = text;
    return true;
}

// A position outside the table reads as empty text, just like a cell not yet filled; only
// SetCellText tells the two apart.
QString WordTable::CellText(int row, int column) const
{
    if (row < 1 || row > Rows() || column < 1 || column > columns_) {
        return {};
    }
    return rows_[row - 1][column - 1];
}

void WordTable::SetRowBold(int row, bool bold)
{
    if (row >= 1 && row <= Rows()) {
        bold_[row - 1] = bold;
    }
}

bool WordTable::RowBold(int row) const
{
    // The range tests come first so that bold_ is not indexed with a row outside it.
    return row >= 1 && row <= Rows() && bold_[row - 1];
}

std::unique_ptr<WordDocumentWriter> WordDocumentWriter::Create(OfficeFailure& failure)
{
    if (InjectedOfficeFailure(OfficeKind::WordProcessor, OfficeStage::Document, failure)) {
        return nullptr;
    }
    return std::unique_ptr<WordDocumentWriter>(new WordDocumentWriter);
}

std::shared_ptr<WordTable> WordDocumentWriter::AddTable(int rows, int columns)
{
    // Shared ownership keeps a table usable by the caller even after the writer is gone.
    tables_.append(std::make_shared<WordTable>(rows, columns));
    return tables_.last();
}

namespace {

const QString kWordNs = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// XML 1.0 has no place for most control characters.
QString XmlSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // Carriage returns are dropped rather than replaced, so "a\r\nb" becomes "a\nb" with one
        // line break; other control characters become a space, which keeps neighbouring words
        // apart.
        if (u >= 0x20 || u == u'\t' || u == u'\n') {
            if (u != 0xFFFE && u != 0xFFFF) {
                out += ch;
            }
        } else if (u == u'\r') {
            continue;
        } else {
            out += u' ';
        }
    }
    return out;
}

void WriteRun(QXmlStreamWriter& w, const QString& text, bool bold)
{
    w.writeStartElement(QStringLiteral("w:r"));
    if (bold) {
        // Run properties have to precede the run's content.
        w.writeStartElement(QStringLiteral("w:rPr"));
        w.writeEmptyElement(QStringLiteral("w:b"));
        w.writeEndElement();
    }
    // Line feeds inside w:t would not show as line breaks, so "a\nb" becomes text, w:br, text.
    // Empty text still yields one empty w:t.
    const QStringList lines = XmlSafe(text).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            w.writeEmptyElement(QStringLiteral("w:br"));
        }
        w.writeStartElement(QStringLiteral("w:t"));
        // Without this, leading and trailing spaces of a line may be lost on opening.
        w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        w.writeCharacters(lines[i]);
        w.writeEndElement();
    }
    w.writeEndElement();
}

QByteArray DocumentXml(const QList<std::shared_ptr<WordTable>>& tables)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("w:document"));
    // The declaration joins the w:document tag, still open here, and gives the literal "w:" prefix
    // used throughout its meaning.
    w.writeNamespace(kWordNs, QStringLiteral("w"));
    w.writeStartElement(QStringLiteral("w:body"));
    for (const auto& table : tables) {
        w.writeStartElement(QStringLiteral("w:tbl"));
        w.writeStartElement(QStringLiteral("w:tblPr"));
        w.writeEmptyElement(QStringLiteral("w:tblW"));
        // With type pct the unit is a fiftieth of a percent: 5000 / 50 = 100 percent of the
        // available width.
        w.writeAttribute(QStringLiteral("w:w"), QStringLiteral("5000"));
        w.writeAttribute(QStringLiteral("w:type"), QStringLiteral("pct"));
        w.writeStartElement(QStringLiteral("w:tblBorders"));
        // The schema fixes this order of the edges.
        for (const char* edge : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
            w.writeEmptyElement(QStringLiteral("w:") + QLatin1StringView(edge));
            w.writeAttribute(QStringLiteral("w:val"), QStringLiteral("single"));
            // Border width is in eighths of a point, so 4 is half a point.
            w.writeAttribute(QStringLiteral("w:sz"), QStringLiteral("4"));
            w.writeAttribute(QStringLiteral("w:space"), QStringLiteral("0"));
            w.writeAttribute(QStringLiteral("w:color"), QStringLiteral("auto"));
        }
        w.writeEndElement();
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("w:tblGrid"));
        for (int c = 0; c < table->Columns(); ++c) {
            w.writeEmptyElement(QStringLiteral("w:gridCol"));
        }
        w.writeEndElement();
        for (int r = 1; r <= table->Rows(); ++r) {
            w.writeStartElement(QStringLiteral("w:tr"));
            if (r == 1 && table->RowBold(r)) {
                // A bold title row repeats on every page.
                w.writeStartElement(QStringLiteral("w:trPr"));
                w.writeEmptyElement(QStringLiteral("w:tblHeader"));
                w.writeEndElement();
            }
            for (int c = 1; c <= table->Columns(); ++c) {
                w.writeStartElement(QStringLiteral("w:tc"));
                // A cell must contain a paragraph, even when its text is empty.
                w.writeStartElement(QStringLiteral("w:p"));
                WriteRun(w, table->CellText(r, c), table->RowBold(r));
                w.writeEndElement();
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement();
        // A document must not end with a table.
        w.writeEmptyElement(QStringLiteral("w:p"));
    }
    // Section properties must be the last child of the body.
    w.writeEmptyElement(QStringLiteral("w:sectPr"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

}  // namespace

bool WordDocumentWriter::SaveAs(const QString& path, OfficeFailure& failure) const
{
    if (InjectedOfficeFailure(OfficeKind::WordProcessor, OfficeStage::Save, failure)) {
        return false;
    }
    ZipWriter zip;
    // The name word/document.xml appears here, in the package relationship and as the zip entry;
    // all three must agree or the document cannot be found.
    zip.Add(QStringLiteral("[Content_Types].xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/word/document.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
            "</Types>");
    zip.Add(QStringLiteral("_rels/.rels"), PackageRelationships("word/document.xml"));
    zip.Add(QStringLiteral("word/document.xml"), DocumentXml(tables_));
    QString cause;
    if (!zip.Write(path, cause)) {
        failure = {OfficeStage::Save, cause};
        return false;
    }
    return true;
}

}  // namespace platform
