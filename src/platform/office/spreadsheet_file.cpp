/*
 * Writes a workbook of one sheet as .xlsx and reads the first sheet of an .xlsx or .ods document
 * into SheetData. Writing goes Create, AddWorksheet, the cells in ascending order of row and
 * column, then Save: cells gather as XML in a buffer, spill into a temporary file beside the
 * target and are packed with the fixed parts at the end. Reading looks at the archive's part names
 * to choose the format, walks the XML as it expands and turns each cell with a value into an
 * OfficeValue. SheetData holds these as runs of columns within bands of rows and puts them in
 * order at the first lookup that needs it. A failed step returns false or null, and most leave a
 * text in the failure argument.
 */
#include "platform/office/spreadsheet_file.h"

#include "platform/office/xml_part.h"
#include "platform/office/zip_parts.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace platform {

// --- the writer ---

namespace {

// StartCell compares the buffer with this size only when a new row begins, so the buffer can grow
// past it by the length of a row.
constexpr qsizetype kRowsBuffer = 256 * 1024;
// Counted in code points by WriteText, not in bytes or UTF-16 units; a longer text is refused, not
// cut.
constexpr int kMaxCellCharacters = 32767;
// The sheet's <dimension> is known only at the end: Save writes it over
// this many bytes kept for it at the head of the file, spaces after it.
constexpr qsizetype kDimensionSpace = 40;

// Save finds the place of the dimension from the length of this text, so it has to be the first
// thing in the file and the kept spaces have to follow it directly.
const char kSheetHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
// Leaves sheetData open for the rows; kSheetTail closes it in Save.
const char kSheetViews[] =
    "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
    "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>";
const char kSheetTail[] =
    "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
    "footer=\"0.3\"/></worksheet>";

// Letters count from 1 with no zero digit, hence the column - 1 in both steps. Column 28 gives 27
// % 26 = 1, B, then 27 / 26 = 1, A, which reads AB once the letters are turned round. A column
// below 1 appends nothing.
void AppendColumnName(QByteArray& out, int column)
{
    // Three letters reach the last column, 16384, as XFD; the letters come out last first and are
    // appended backwards below.
    char letters[4];
    int n = 0;
    for (; column > 0; column = (column - 1) / 26) {
        letters[n++] = char('A' + (column - 1) % 26);
    }
    while (n > 0) {
        out.append(letters[--n]);
    }
}

void AppendNumber(QByteArray& out, int value)
{
    // Room for any 32-bit int: ten digits and a sign.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end - digits);
}

// The shortest digits that read back as the same double, without an
// exponent where a reader expects none.
void AppendNumber(QByteArray& out, double value)
{
    // Wide enough for both forms: fixed is chosen only for zero and for sizes from 0.00001 to
    // below 1e16, so 1234.5 is written as such, while 1e16 becomes 1e+16. The callers have refused
    // infinities and NaN before.
    char digits[400];
    const double size = std::fabs(value);
    const auto form = size == 0 || (size >= 1e-5 && size < 1e16) ? std::chars_format::fixed : std::chars_format::general;
    const auto end = std::to_chars(digits, digits + sizeof digits, value, form).ptr;
    out.append(digits, end - digits);
}

void AppendCellName(QByteArray& out, int row, int column)
{
    AppendColumnName(out, column);
    AppendNumber(out, row);
}

// Whether the text holds _xHHHH_ at `at`: how a spreadsheet text escapes a
// character.
template <typename Text>
bool IsCharacterEscape(const Text& text, qsizetype at)
{
    // Takes the char of a UTF-8 array as well as a QChar, since the writer asks about bytes and
    // the reader about UTF-16 text.
    const auto hex = [](auto c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    // The length is tested first, so the seven characters from at on can be read. The x has to be
    // small, the four digits may be of either case.
    return at + 6 < qsizetype(text.size()) && text[at] == u'_' && text[at + 1] == u'x' && hex(text[at + 2]) &&
           hex(text[at + 3]) && hex(text[at + 4]) && hex(text[at + 5]) && text[at + 6] == u'_';
}

// XML text: the three markup characters escaped, and the control
// characters XML cannot hold written as _xHHHH_, which spreadsheet
// programs read back as the character; a text's own _xHHHH_ keeps its
// underscore escaped (_x005F_), so that it is read back as written.
void AppendEscaped(QByteArray& out, const QByteArray& utf8)
{
    // Goes by bytes: those of a character beyond ASCII are 0x80 or more and pass through
    // unchanged. The casts to uchar matter where char is signed, as such bytes would otherwise be
    // negative and count as control characters.
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        switch (c) {
        case '&': out.append("&amp;"); break;
        case '<': out.append("&lt;"); break;
        case '>': out.append("&gt;"); break;
        default:
            if (uchar(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                // Seven characters and the closing zero of snprintf; only the seven are appended.
                // Byte 0x01 becomes _x0001_.
                char code[8];
                std::snprintf(code, sizeof code, "_x%04X_", unsigned(uchar(c)));
                out.append(code, 7);
            } else if (IsCharacterEscape(utf8, i)) {
                // Stands for the underscore alone; the rest follows as plain characters in the
                // next turns. The text _x0041_ is written _x005F_x0041_, and
                // WithCharactersUnescaped makes _x0041_ of it again, not the letter A.
                out.append("_x005F_");
            } else {
                out.append(c);
            }
        }
    }
}

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int CodePoints(const QByteArray& utf8)
{
    // Counts the bytes that start a character, leaving out the continuation bytes 10xxxxxx: a
    // two-byte é counts once.
    return int(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (uchar(c) & 0xC0) != 0x80; }));
}

// The parts around the sheet: one worksheet, and the styles of which the
// second cell format is the built-in short date (14).
void AddWorkbookParts(ZipWriter& zip)
{
    // The names here have to agree with each other and with Save: the content types, the
    // relationship rId1 and the sheet element all lead to xl/worksheets/sheet1.xml, which Save
    // adds under that name.
    zip.Add(QStringLiteral("[Content_Types].xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
            "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
            "<Override PartName=\"/xl/styles.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
            "</Types>");
    zip.Add(QStringLiteral("_rels/.rels"), PackageRelationships("xl/workbook.xml"));
    zip.Add(QStringLiteral("xl/workbook.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<bookViews><workbookView/></bookViews>"
            "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
            "<calcPr fullCalcOnLoad=\"1\"/></workbook>");
    zip.Add(QStringLiteral("xl/_rels/workbook.xml.rels"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"worksheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId2\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
            "Target=\"styles.xml\"/>"
            "</Relationships>");
    // A cell's s attribute is an index into cellXfs. WriteDate writes s="1", so a format put in
    // ahead of the second entry would change how dates show; cells without the attribute take
    // entry 0.
    zip.Add(QStringLiteral("xl/styles.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
            "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
            "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
            "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
            "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
            "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
            "<xf numFmtId=\"14\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
            "</cellXfs>"
            "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
            "</styleSheet>");
}

}  // namespace

// Only notes the target; Create opens the file for the rows, and without it AddWorksheet and Save
// refuse.
SpreadsheetWriter::SpreadsheetWriter(const QString& path) : path_(path) {}

SpreadsheetWriter::~SpreadsheetWriter() = default;

// The one way to a writer that can be used: null comes back with the failure set, and the
// half-made writer goes away with its temporary file. The target itself is not touched before
// Save.
std::unique_ptr<SpreadsheetWriter> SpreadsheetWriter::Create(const QString& path, OfficeFailure& failure)
{
    if (InjectedOfficeFailure(OfficeKind::Spreadsheet, OfficeStage::Document, failure)) {
        return nullptr;
    }
    // On the target's disk rather than in a temporary folder that may be
    // memory itself.
    std::unique_ptr<SpreadsheetWriter> writer(new SpreadsheetWriter(path));
    writer->rows_ = std::make_unique<QTemporaryFile>(QFileInfo(path).absolutePath() + QStringLiteral("/.sheet-XXXXXX"));
    if (!writer->rows_->open()) {
        failure = {OfficeStage::Document,
                   QStringLiteral("the workbook cannot be made (%1)").arg(writer->rows_->errorString())};
        return nullptr;
    }
    // The slack takes the rest of a row that runs past kRowsBuffer, as the buffer is emptied
    // between rows only.
    writer->out_.reserve(kRowsBuffer + 4096);
    return writer;
}

// A writer holds a single sheet: a second call fails, and so does one after Close. The head goes
// into the buffer only, so an error of the disk shows later, in a cell's write or in Save.
bool SpreadsheetWriter::AddWorksheet(OfficeFailure& failure)
{
    if (InjectedOfficeFailure(OfficeKind::Spreadsheet, OfficeStage::Sheet, failure)) {
        return false;
    }
    if (!rows_ || sheet_) {
        failure = {OfficeStage::Sheet, QStringLiteral("the worksheet cannot be made")};
        return false;
    }
    out_.append(kSheetHead);
    // The forty bytes are just enough. The opening <dimension ref=" takes 16, the longest range,
    // such as XFC1048575:XFD1048576, takes 21 and the closing "/> takes 3. A longer element would
    // run over the sheetViews after it.
    out_.append(QByteArray(kDimensionSpace, ' '));
    out_.append(kSheetViews);
    sheet_ = true;
    return true;
}

// A short write sets failed_ for good: StartCell then refuses every further cell and Save fails.
// The buffer is emptied even then, so it cannot grow after an error. The file has a buffer of its
// own, so true does not yet mean that the bytes are on the disk.
bool SpreadsheetWriter::Flush()
{
    if (!failed_ && !out_.isEmpty() && rows_->write(out_) != out_.size()) {
        failed_ = true;
    }
    out_.clear();
    return !failed_;
}

// Opens the cell's element up to its attributes, the row's when it is the
// first of its row.
bool SpreadsheetWriter::StartCell(int row, int column)
{
    // Cells have to come in strictly ascending order, as they go straight into the XML: after row
    // 3, column 5, the cell 3,6 or 4,1 is taken, while 3,5 again or 2,9 is refused. Before the
    // first cell row_ is 0, so any row from 1 on starts a new one. These refusals write nothing.
    if (!sheet_ || failed_ || row < 1 || row > kMaxSheetRows || column < 1 || column > kMaxSheetColumns ||
        row < row_ || (row == row_ && column <= column_)) {
        return false;
    }
    if (row != row_) {
        // The row before is closed only now, when the next one shows that it has ended; Save
        // closes the last.
        if (row_ != 0) {
            out_.append("</row>");
        }
        if (out_.size() >= kRowsBuffer && !Flush()) {
            return false;
        }
        out_.append("<row r=\"");
        AppendNumber(out_, row);
        out_.append("\">");
        // Rows ascend, so the first one written is the top of the used range and row_ ends as its
        // bottom. The columns can begin and end anywhere in each row and need the minimum and
        // maximum below; firstColumn_ is set here so that the minimum starts from a real column.
        if (firstRow_ == 0) {
            firstRow_ = row;
            firstColumn_ = column;
        }
        row_ = row;
    }
    column_ = column;
    firstColumn_ = std::min(firstColumn_, column);
    lastColumn_ = std::max(lastColumn_, column);
    out_.append("<c r=\"");
    AppendCellName(out_, row, column);
    out_.append('"');
    return true;
}

// The value is tested before StartCell, which leaves an element open that has to be completed. The
// same order holds in WriteText and WriteDate. Infinities and NaN have no written form in a cell.
bool SpreadsheetWriter::WriteNumber(int row, int column, double value)
{
    if (!std::isfinite(value) || !StartCell(row, column)) {
        return false;
    }
    out_.append("><v>");
    AppendNumber(out_, value);
    out_.append("</v></c>");
    return true;
}

bool SpreadsheetWriter::WriteText(int row, int column, const QString& text)
{
    // Kept in a member rather than a local, as the length, the test for spaces and the escaping
    // all use the UTF-8 form.
    utf8_ = text.toUtf8();
    if (CodePoints(utf8_) > kMaxCellCharacters || !StartCell(row, column)) {
        return false;
    }
    // Spaces at either end are kept only when the text says so.
    const bool preserve = !utf8_.isEmpty() && (IsXmlSpace(utf8_.front()) || IsXmlSpace(utf8_.back()));
    // The text stands in the cell itself, so the workbook needs no part of shared strings and
    // nothing has to be held until Save.
    out_.append(preserve ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">" : " t=\"inlineStr\"><is><t>");
    AppendEscaped(out_, utf8_);
    out_.append("</t></is></c>");
    return true;
}

// Takes days since 30 December 1899 with the time as the fraction: 45000.5 is noon on 15 March
// 2023. In the XML it is a plain number; the cell format of s="1" alone makes it show as a date.
bool SpreadsheetWriter::WriteDate(int row, int column, double date)
{
    if (!std::isfinite(date) || !StartCell(row, column)) {
        return false;
    }
    out_.append(" s=\"1\"><v>");
    AppendNumber(out_, date);
    out_.append("</v></c>");
    return true;
}

// Dropping the temporary file object deletes the file. With rows_ and sheet_ gone, cells, a new
// worksheet and a second Save are all refused.
void SpreadsheetWriter::Close()
{
    rows_.reset();
    sheet_ = false;
}

// Ends the writer whether it succeeds or not: past the test for a closed workbook each way out
// goes through Close, so a failed Save cannot be tried again on the same writer.
bool SpreadsheetWriter::Save(OfficeFailure& failure)
{
    if (InjectedOfficeFailure(OfficeKind::Spreadsheet, OfficeStage::Save, failure)) {
        Close();
        return false;
    }
    if (!rows_) {
        failure = {OfficeStage::Save, QStringLiteral("the workbook is closed")};
        return false;
    }
    // The workbook part names a sheet, so one has to be there: a writer saved without AddWorksheet
    // gets a sheet with no rows.
    if (!sheet_) {
        OfficeFailure unused;
        AddWorksheet(unused);
    }
    if (row_ != 0) {
        out_.append("</row>");
    }
    out_.append(kSheetTail);
    // The range runs from the first row and smallest column to the last row and largest column:
    // cells in B4, D2 and C5 give B2:D5. A sheet without cells is given as A1.
    QByteArray dimension("<dimension ref=\"");
    if (row_ == 0) {
        dimension.append("A1");
    } else {
        AppendCellName(dimension, firstRow_, firstColumn_);
        dimension.append(':');
        AppendCellName(dimension, row_, lastColumn_);
    }
    dimension.append("\"/>");
    // The sizeof counts the closing zero of the text, hence the minus one: this is the offset of
    // the first kept space.
    const qint64 at = qint64(sizeof kSheetHead) - 1;
    // The order counts. The buffer has to reach the file before the position moves back to the
    // head, or the last rows would land there; the second flush brings the dimension to the disk,
    // since the archive takes the sheet by its file name. What remains of the forty spaces is
    // white space between elements, which XML allows.
    if (!Flush() || !rows_->flush() || !rows_->seek(at) || rows_->write(dimension) != dimension.size() ||
        !rows_->flush()) {
        failure = {OfficeStage::Save, QStringLiteral("the sheet cannot be written (%1)").arg(rows_->errorString())};
        Close();
        return false;
    }
    // The sheet is most of the file: deflate's level 3 packs it in half the
    // time of the default level for a file 15% larger (the household's
    // actions: 0.31 s against 0.67 s, 7.1 MB against 6.2 MB).
    ZipWriter zip;
    zip.SetCompressionLevel(3);
    AddWorkbookParts(zip);
    zip.AddFile(QStringLiteral("xl/worksheets/sheet1.xml"), rows_->fileName());
    QString cause;
    // Written before Close, because Close deletes the file that holds the sheet.
    const bool written = zip.Write(path_, cause);
    Close();
    if (!written) {
        failure = {OfficeStage::Save, cause};
        return false;
    }
    return true;
}

// --- the cells ---

namespace {

// A run packs its kind and the index of its text into 32 bits: the top three for the kind, the
// other 29 for the index. Text is kind 1, so text number 5 is held as 0x20000005. Three bits take
// kinds 0 to 7, and a ninth kind would not fit.
constexpr int kKindShift = 29;
constexpr quint32 kTextMask = (quint32(1) << kKindShift) - 1;

}  // namespace

// The key is the address of the characters, not the characters: copies of one QString are found
// again, while equal texts made separately are held twice. The copy in texts_ keeps the data
// alive, so its address cannot pass to another text while the key is in use.
quint32 SheetData::TextIndex(const QString& text)
{
    // Cells that share a text (a shared string, a repeated cell) share its
    // data: it is held once.
    const void* key = text.constData();
    const auto found = textIds_.constFind(key);
    if (found != textIds_.constEnd()) {
        return *found;
    }
    const quint32 id = quint32(texts_.size());
    texts_.push_back(text);
    textIds_.insert(key, id);
    heldText_ += text.size();
    return id;
}

void SheetData::Set(int row, int column, const OfficeValue& value)
{
    SetRepeated(row, row, column, column, value);
}

// The four bounds are inclusive. Empty values are not stored: At answers Empty where no run lies.
void SheetData::SetRepeated(int top, int bottom, int left, int right, const OfficeValue& value)
{
    if (value.kind == OfficeValue::Kind::Empty) {
        return;
    }
    Run run{quint16(left), quint16(right), quint32(value.kind) << kKindShift, value.number};
    // Counts the cells covered, though one run holds them: 3 rows by 4 columns are 12 cells. A
    // text of 10 characters there adds 120 to textLength_ but at most 10 to heldText_.
    const qint64 cells = qint64(bottom - top + 1) * (right - left + 1);
    if (value.kind == OfficeValue::Kind::Text) {
        run.kindAndText |= TextIndex(value.text) & kTextMask;
        textLength_ += cells * value.text.size();
    }
    cells_ += cells;
    // Only the last band can take another run, since a band is a stretch of runs_ given by its
    // first index and its count, and new runs go to the end.
    Band* last = bands_.empty() ? nullptr : &bands_.back();
    if (last && last->top == top && last->bottom == bottom) {
        // Starting at or before the end of the last run means out of order or overlapping. It is
        // only noted here; Sort puts it right at the next lookup, so filling the sheet stays a
        // plain append.
        if (left <= runs_.back().right) {
            sorted_ = false;
        }
        runs_.push_back(run);
        ++last->count;
        return;
    }
    // A band that starts within or above the last one breaks the order that BandOf searches by.
    if (last && top <= last->bottom) {
        sorted_ = false;
    }
    bands_.push_back({top, bottom, quint32(runs_.size()), 1});
    runs_.push_back(run);
}

// Out of order only when a workbook writes its rows or cells so, or one
// cell twice (the last stands): the runs are ordered again, one band per
// row range.
void SheetData::Sort() const
{
    // Called by the lookups, which are const, yet it may rebuild bands_ and runs_: a pointer to a
    // band or run from before must not be used after cells were added and looked up again.
    if (sorted_) {
        return;
    }
    struct Placed {
        qint32 top;
        qint32 bottom;
        Run run;
    };
    // Each run is taken out with the rows of its band, as its place in runs_ alone no longer tells
    // them once the order changes.
    std::vector<Placed> placed;
    placed.reserve(runs_.size());
    for (const Band& b : bands_) {
        for (quint32 i = 0; i < b.count; ++i) {
            placed.push_back({b.top, b.bottom, runs_[b.first + i]});
        }
    }
    // The stable sort keeps runs of equal top and left in the order written, which the loop below
    // needs to tell the last one.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.top != b.top ? a.top < b.top : a.run.left < b.run.left;
    });
    bands_.clear();
    runs_.clear();
    for (std::size_t i = 0; i < placed.size(); ++i) {
        // With A1 written as 1 and later as 2, the two stand side by side here and the first is
        // passed over.
        if (i + 1 < placed.size() && placed[i + 1].top == placed[i].top && placed[i + 1].run.left == placed[i].run.left) {
            continue;  // written again later
        }
        const Placed& p = placed[i];
        if (bands_.empty() || bands_.back().top != p.top) {
            bands_.push_back({p.top, p.bottom, quint32(runs_.size()), 0});
        }
        runs_.push_back(p.run);
        ++bands_.back().count;
    }
    sorted_ = true;
}

// Finds the first band that begins below the row; the one before it is the only one that can hold
// the row. With bands 1 to 1 and 5 to 9, row 7 gives the second, while row 3 gives the first,
// which ends at 1, and so null.
const SheetData::Band* SheetData::BandOf(int row) const
{
    Sort();
    auto after = std::upper_bound(bands_.begin(), bands_.end(), row, [](int r, const Band& b) { return r < b.top; });
    if (after == bands_.begin()) {
        return nullptr;
    }
    const Band& band = *(after - 1);
    return row <= band.bottom ? &band : nullptr;
}

// The first run that ends at or after the column, which may also begin after it: with runs 2 to 4
// and 8 to 8, column 5 gives 8 to 8. The callers compare its left side themselves. Null when the
// row has nothing from the column on.
const SheetData::Run* SheetData::FirstRunFrom(int row, int column) const
{
    const Band* band = BandOf(row);
    if (!band) {
        return nullptr;
    }
    const auto begin = runs_.begin() + band->first;
    const auto end = begin + band->count;
    const auto run = std::lower_bound(begin, end, column, [](const Run& r, int c) { return r.right < c; });
    return run == end ? nullptr : &*run;
}

OfficeValue SheetData::At(int row, int column) const
{
    OfficeValue value;
    const Run* run = FirstRunFrom(row, column);
    // A run that begins to the right means the column lies in a gap, and the value stays Empty.
    if (!run || run->left > column) {
        return value;
    }
    value.kind = OfficeValue::Kind(run->kindAndText >> kKindShift);
    value.number = run->number;
    if (value.kind == OfficeValue::Kind::Text) {
        value.text = texts_[run->kindAndText & kTextMask];
    }
    return value;
}

// It is enough to look at one run: the first that ends at or after from meets the range exactly
// when it begins at or before to. Later runs begin further right still.
bool SheetData::AnyInRow(int row, int from, int to) const
{
    const Run* run = FirstRunFrom(row, from);
    return run && run->left <= to;
}

// The block of cells connected to A1, where touching at a corner counts: cells in A1, B2 and D4
// give A1:B2, since D4 touches neither the rectangle nor its corner.
SheetRect SheetData::CurrentRegion() const
{
    Sort();
    // Grows down and right while a cell touches the rectangle, corners
    // included; A1 is the top left, so nothing lies above or before it.
    // The columns holding a cell in the rows down to one below the
    // rectangle are marked as those rows join, each column once (next
    // skips the marked), so the growth costs the cells, not rows times
    // columns.
    std::vector<char> marked(kMaxSheetColumns + 2, 0);
    // An unmarked column points to itself, a marked one towards the next unmarked. The two extra
    // entries make column 16385 a valid index that no run marks, so a search from the last column
    // ends there.
    std::vector<int> next(kMaxSheetColumns + 2);
    for (std::size_t c = 0; c < next.size(); ++c) {
        next[c] = int(c);
    }
    // Follows the pointers to the next unmarked column, then points every column passed straight
    // at it. After 2 to 4 are marked the chain is 2, 3, 4, 5; asking for 2 answers 5 and leaves 2
    // and 3 pointing to 5, which keeps later searches short.
    const auto unmarked = [&next](int c) {
        int root = c;
        while (next[root] != root) {
            root = next[root];
        }
        while (next[c] != root) {
            c = std::exchange(next[c], root);
        }
        return root;
    };
    std::size_t joined = 0;  // bands whose columns are marked
    // Relies on the bands being sorted by their top row: joined moves forward only, so no band is
    // marked twice. A repeated row joins with all its rows at once, which changes nothing, as they
    // share their columns.
    const auto markRowsTo = [&](int row) {
        for (; joined < bands_.size() && bands_[joined].top <= row; ++joined) {
            const Band& b = bands_[joined];
            for (quint32 i = 0; i < b.count; ++i) {
                const Run& run = runs_[b.first + i];
                for (int c = unmarked(run.left); c <= run.right; c = unmarked(c + 1)) {
                    marked[std::size_t(c)] = 1;
                    next[std::size_t(c)] = c + 1;
                }
            }
        }
    };
    SheetRect r;
    for (bool grew = true; grew;) {
        grew = false;
        // One row below the rectangle is included so that a cell at its lower right corner widens
        // it.
        markRowsTo(std::min(r.bottom + 1, kMaxSheetRows));
        // Any mark in the next column belongs to a row from the first down to one below the
        // rectangle, so that cell touches it. Marks stay valid as the rectangle grows, since rows
        // join and do not leave.
        while (r.right < kMaxSheetColumns && marked[std::size_t(r.right + 1)]) {
            ++r.right;
            grew = true;
        }
        // Looks one column past the right side, again for the corner. When a row joins, the loop
        // runs once more, as the new row and the one below it can mark further columns.
        if (r.bottom < kMaxSheetRows && AnyInRow(r.bottom + 1, r.left, std::min(r.right + 1, kMaxSheetColumns))) {
            // Every row of a repeated row joins with it.
            r.bottom = BandOf(r.bottom + 1)->bottom;
            grew = true;
        }
    }
    return r;
}

// Reads letters, then digits: AB12 gives column 1 * 26 + 2 = 28 and row 12. Small letters pass; a
// $ sign, a missing half, row 0 and anything beyond the largest sheet do not. The two results are
// written only on success.
bool ParseCellReference(QStringView text, int& row, int& column)
{
    qsizetype i = 0;
    qint64 c = 0;
    while (i < text.size() && ((text[i] >= u'A' && text[i] <= u'Z') || (text[i] >= u'a' && text[i] <= u'z'))) {
        c = c * 26 + (text[i].toUpper().unicode() - u'A' + 1);
        // Tested at each letter, as is the row at each digit below, so a long run of either ends
        // early and cannot overflow.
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
    // Day 0 of the 1904 system is 1 January 1904, which lies 1462 days after 30 December 1899.
    if (system1904) {
        return serial + 1462;
    }
    // Serial 1 is 1 January 1900, two days after 30 December 1899, so it becomes 2. From 61, 1
    // March 1900, the day that never was makes up the difference and both counts agree.
    return serial < 60 ? serial + 1 : serial;
}

// Uses the date and time as they stand, without a change of time zone: noon on 1 January 1900
// gives 2.5. Dates before 30 December 1899 give negative days.
double DateTimeToSerial(const QDateTime& at)
{
    const qint64 days = QDate(1899, 12, 30).daysTo(at.date());
    return double(days) + at.time().msecsSinceStartOfDay() / 86400000.0;
}

// The conversion uses the C locale, so the decimal sign is a point whatever the user's settings.
// It also accepts inf and nan, which the second test refuses. An empty text fails.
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
    // Quotes and brackets are passed over so that words and colours do not count: 0.00" days" and
    // [Red]0 are numbers, yyyy-mm-dd is a date at its first letter.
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
            // These three signs take the next character as a literal, a width or a filler, so a
            // letter there is no part of a date.
            ++i;
        } else if (QStringLiteral("dmyhsDMYHS").contains(ch)) {
            return true;
        }
    }
    return false;
}

// A text as a spreadsheet holds it, each _xHHHH_ back to its character.
QString WithCharactersUnescaped(const QString& text)
{
    // Most texts hold no escape and are returned as they are, sharing their data.
    if (!text.contains(u"_x")) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (IsCharacterEscape(text, i)) {
            // One pass, and a character made here is not looked at again, so that _x005F_x0041_
            // ends as _x0041_. The number is one UTF-16 unit; a character beyond 0xFFFF takes two
            // escapes in a row.
            out += QChar(char16_t(QStringView(text).mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 7;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The end of a part read as it expanded: the archive's cause first (a
// damaged or oversized part cuts the XML short), else the XML's.
bool FinishStreamed(const ZipPartStream& stream, const XmlPart& part, QString& failure)
{
    if (!stream.Failure().isEmpty()) {
        failure = stream.Failure();
        return false;
    }
    return part.Finish(failure);
}

// A cell's text is bounded, since its part is not.
bool RefuseLongText(XmlPart& part)
{
    return part.Fail(QStringLiteral("a text is longer than %1 characters").arg(kMaxCellTextLength));
}

// The text of the element the reader stands on, its descendants' text
// included except inside the elements named skip (phonetic runs).
bool CollectText(XmlPart& part, QString& text, QLatin1StringView skip = {})
{
    // Taken while the reader stands on the start of the element, so the depth falls below it
    // exactly when that element ends; the loops over cells, strings and tables use the same test.
    const int depth = part.Depth();
    // Counts the open elements from the skipped one inwards: for an rPh with a t inside it goes 1,
    // 2, 1, 0, and text counts again after the outer end.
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
            if (text.size() > kMaxCellTextLength) {
                return RefuseLongText(part);
            }
        }
    }
    // Reached only when the part runs out before the element ends.
    return !part.Failed();
}

// What the cells read so far hand on and hold, against the bounds.
bool WithinTextBounds(const SheetData& sheet, const QString& name, QString& failure)
{
    // The first bound counts a text once per cell, the second once per text held: 1000 characters
    // shown by 300,000 cells are 300 million and break the first, though only 1000 are held.
    if (sheet.TextLength() > kMaxSheetTextLength) {
        failure = QStringLiteral("%1: the cells' texts add up to more than %2 characters")
                      .arg(name)
                      .arg(kMaxSheetTextLength);
        return false;
    }
    if (sheet.HeldTextLength() > kMaxHeldSheetText) {
        failure = QStringLiteral("%1 holds texts of more than %2 characters together").arg(name).arg(kMaxHeldSheetText);
        return false;
    }
    return true;
}

// The targets are held as names from the root of the archive. Under one id or type the last entry
// read stands.
struct Relationships {
    QMap<QString, QString> targetById;
    QMap<QString, QString> targetByTypeEnd;
};

// A relationship target from the folder of the part that names it.
QString ResolveTarget(const QString& folder, const QString& target)
{
    // A target with a leading slash counts from the root of the archive: /xl/styles.xml becomes
    // xl/styles.xml, and so does styles.xml from the folder xl/.
    if (target.startsWith(u'/')) {
        return target.mid(1);
    }
    return folder + target;
}

bool ReadRelationships(ZipReader& zip, const QString& name, const QString& folder, Relationships& rels,
                       QString& failure)
{
    // A missing part is no failure; ReadXlsx then falls back on the usual part names.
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
            // Only the last piece of the type is kept, such as styles or sharedStrings, because
            // the address before it differs between the variants of the format.
            rels.targetByTypeEnd.insert(type.section(u'/', -1), target);
        }
    }
    return part.Finish(failure);
}

// The shared strings, their characters in one text and where each ends: a
// part of millions of short strings costs their characters and four bytes
// each, not a string object each. A string is made when a cell first shows
// it, then shared by every cell that does (the sheet holds it once).
class SharedStrings {
public:
    qsizetype size() const { return qsizetype(ends_.size()); }
    void reserve(qsizetype characters) { characters_.reserve(characters); }
    // The strings ab, an empty one and cde give the characters abcde and the ends 2, 2 and 5, so
    // string 2 runs from 2 to 5. Empty strings need their entry too, as cells refer to strings by
    // position.
    void append(const QString& text)
    {
        characters_ += text;
        ends_.push_back(quint32(characters_.size()));
    }
    // The index has to be below size(), which ReadXlsxCells tests. Handing out the same QString
    // each time is what lets SheetData::TextIndex know a shared text by its address and hold it
    // once.
    QString at(qsizetype index) const
    {
        const auto found = made_.constFind(quint32(index));
        if (found != made_.constEnd()) {
            return *found;
        }
        const qsizetype from = index == 0 ? 0 : ends_[size_t(index) - 1];
        const QString text = characters_.mid(from, ends_[size_t(index)] - from);
        made_.insert(quint32(index), text);
        return text;
    }

private:
    QString characters_;  // at most kMaxHeldSheetText
    std::vector<quint32> ends_;
    // Changed by the const at, since the cells are read with the book const.
    mutable QHash<quint32, QString> made_;
};

struct XlsxBook {
    SharedStrings sharedStrings;
    // Indexed by a cell's s attribute: true where that cell format shows a date or time.
    std::vector<bool> dateStyles;
    bool system1904 = false;
};

bool ReadSharedStrings(ZipReader& zip, const QString& name, XlsxBook& book, QString& failure)
{
    // A workbook with no shared strings is valid; a cell that refers to one then fails in
    // ReadXlsxCells.
    if (name.isEmpty() || !zip.Has(name)) {
        return true;
    }
    // Read as it expands: only the texts are held, within their bound; the
    // part keeps the bound of a part held whole.
    const std::unique_ptr<ZipPartStream> stream = zip.Stream(name, failure, kMaxZipEntryBytes);
    if (!stream) {
        return false;
    }
    // The characters held are bounded; a part that declares fewer takes no more.
    book.sharedStrings.reserve(qsizetype(std::min(zip.DeclaredSize(name), kMaxHeldSheetText)));
    XmlPart part(stream.get(), name);
    qint64 held = 0;
    while (part.Next()) {
        QXmlStreamReader& x = part.Reader();
        if (x.isStartElement() && x.name() == u"si") {
            QString text;
            // Only the <t> texts count; phonetic runs are left out.
            const int depth = part.Depth();
            // Works as in CollectText; the loop is written out here because only t elements count,
            // not all the text in the item.
            int skipping = 0;
            bool inText = false;
            while (part.Next()) {
                if (x.isStartElement()) {
                    if (skipping || x.name() == u"rPh") {
                        ++skipping;
                    }
                    // Set anew at each start and cleared at each end, so white space between
                    // elements is left out. An item of two formatted runs with the texts a and b
                    // gives ab.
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
                    if (text.size() > kMaxCellTextLength) {
                        RefuseLongText(part);
                        // Leaves the inner loop only; the test for a failed part below ends the
                        // outer one, and FinishStreamed passes the reason on.
                        break;
                    }
                }
            }
            if (part.Failed()) {
                break;
            }
            // Empty strings add no characters, so the bound on characters alone would not stop a
            // part made of them.
            if (book.sharedStrings.size() >= kMaxSheetCells) {
                failure = QStringLiteral("%1 holds too many strings").arg(name);
                return false;
            }
            // Counted before the escapes are resolved, which can only shorten the text, so what is
            // held stays within the bound.
            held += text.size();
            if (held > kMaxHeldSheetText) {
                failure = QStringLiteral("%1 holds texts of more than %2 characters together").arg(name).arg(kMaxHeldSheetText);
                return false;
            }
            book.sharedStrings.append(WithCharactersUnescaped(text));
        }
    }
    return FinishStreamed(*stream, part, failure);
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
    // The xf elements of cellStyleXfs look the same but are not what a cell's s attribute counts,
    // so only those inside cellXfs are taken.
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
                // A format the file defines itself goes before the built-in meaning of the same
                // number. This relies on the number formats standing ahead of cellXfs, as the
                // format lays down.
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

// The cells of the worksheet that hold a value, in the order written, each
// handed to take(row, column, value), which answers false (the failure
// set) to end the reading.
template <typename Take>
bool ReadXlsxCells(ZipReader& zip, const QString& name, const XlsxBook& book, QString& failure, Take take)
{
    // The largest part of a workbook: read as it expands, never held whole.
    const std::unique_ptr<ZipPartStream> stream = zip.Stream(name, failure);
    if (!stream) {
        return false;
    }
    XmlPart part(stream.get(), name);
    // Position of the last cell read, for rows and cells that give no reference of their own: a
    // cell without one after C5 is D5.
    int row = 0;
    int column = 0;
    QString value;
    while (part.Next()) {
        QXmlStreamReader& x = part.Reader();
        if (!x.isStartElement()) {
            continue;
        }
        if (x.name() == u"row") {
            const QStringView r = x.attributes().value(QLatin1StringView("r"));
            if (r.isEmpty()) {
                // A row without a number follows the one before it.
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
        // A copy, since type, styleText and reference are views into it and are still used after
        // the reader has moved on through the cell's children.
        const QXmlStreamAttributes attributes = x.attributes();
        const QStringView reference = attributes.value(QLatin1StringView("r"));
        if (reference.isEmpty()) {
            ++column;
            // Row 0 here means a cell that stands before any row element.
            if (row < 1 || row > kMaxSheetRows || column > kMaxSheetColumns) {
                failure = ReferenceFailure(name, QStringLiteral("R%1C%2").arg(row).arg(column));
                return false;
            }
        } else if (!ParseCellReference(reference, row, column)) {
            failure = ReferenceFailure(name, reference);
            return false;
        }
        const QStringView type = attributes.value(QLatin1StringView("t"));
        const QStringView styleText = attributes.value(QLatin1StringView("s"));
        // A cell without a style takes format 0, as does one whose style is not a number.
        const int style = styleText.isEmpty() ? 0 : styleText.toInt();
        // Made only for a failure: a sheet has millions of cells.
        const auto where = [&] { return QStringLiteral("%1, cell %2").arg(name, reference.left(40).toString()); };
        // The cell's parts: <v> its value, <is> an inline string, <f> a
        // formula (its value is in <v>).
        value.clear();
        bool hasValue = false;
        const int depth = part.Depth();
        while (part.Next()) {
            if (x.isEndElement() && part.Depth() < depth) {
                break;
            }
            // Only v and is are collected, so the text of a formula is passed over.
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
        // A cell that carries only a format is common and holds nothing to hand on.
        if (!hasValue) {
            continue;
        }
        OfficeValue cell;
        if (type == u"s") {
            bool ok = false;
            const qint64 index = QStringView(value).trimmed().toLongLong(&ok);
            if (!ok || index < 0 || index >= book.sharedStrings.size()) {
                failure = QStringLiteral("%1: the shared string %2 does not exist").arg(where(), value.left(40));
                return false;
            }
            cell.kind = OfficeValue::Kind::Text;
            cell.text = book.sharedStrings.at(qsizetype(index));
        } else if (type == u"inlineStr" || type == u"str") {
            cell.kind = OfficeValue::Kind::Text;
            // Shared strings had their escapes resolved when they were read; doing it a second
            // time would change a text that holds _xHHHH_ of its own.
            cell.text = WithCharactersUnescaped(value);
        } else if (type == u"b") {
            cell.kind = OfficeValue::Kind::Boolean;
            cell.number = QStringView(value).trimmed() == u"1" ? 1 : 0;
        } else if (type == u"e") {
            cell.kind = OfficeValue::Kind::Error;
        } else if (type == u"d") {
            // A cell of this type holds its date in ISO form, so neither the style nor the 1904
            // system plays a part.
            const QDateTime at = QDateTime::fromString(value.trimmed(), Qt::ISODate);
            if (!at.isValid()) {
                failure = QStringLiteral("%1: \"%2\" is not a date").arg(where(), value.left(40));
                return false;
            }
            cell.kind = OfficeValue::Kind::Date;
            cell.number = DateTimeToSerial(at);
        } else {
            // A blank value counts as no cell here, whereas in the types above it can be an empty
            // text.
            if (QStringView(value).trimmed().isEmpty()) {
                continue;
            }
            if (!ParseFiniteNumber(value, cell.number)) {
                failure = QStringLiteral("%1: \"%2\" is not a number").arg(where(), value.left(40));
                return false;
            }
            // A style beyond the formats read counts as a plain number.
            const bool date = style >= 0 && size_t(style) < book.dateStyles.size() && book.dateStyles[size_t(style)];
            cell.kind = date ? OfficeValue::Kind::Date : OfficeValue::Kind::Number;
            if (date) {
                cell.number = SheetSerialToDate(cell.number, book.system1904);
            }
        }
        if (!take(row, column, cell)) {
            return false;
        }
    }
    return FinishStreamed(*stream, part, failure);
}

QString TooManyCells(const QString& name)
{
    return QStringLiteral("%1 holds more cells than can be read").arg(name);
}

// The fewest bytes a cell with a value takes: <c><v>1</v></c>.
constexpr qint64 kLeastCellBytes = 15;

bool ReadXlsxSheet(ZipReader& zip, const QString& name, const XlsxBook& book, SheetData& sheet, QString& failure)
{
    // With 4,000,000 cells of at least 15 bytes the limit is 60,000,000 bytes; from 60,000,015 on
    // the part could hold one cell too many and is counted first. Smaller parts are read once.
    if (zip.DeclaredSize(name) / kLeastCellBytes > kMaxSheetCells) {
        // A part that may hold more cells than are read is counted through
        // first, holding nothing, so that one past the limit is refused
        // before millions of cells are held; then read again.
        qint64 cells = 0;
        if (!ReadXlsxCells(zip, name, book, failure, [&](int, int, const OfficeValue&) {
                if (++cells > kMaxSheetCells) {
                    failure = TooManyCells(name);
                    return false;
                }
                return true;
            })) {
            return false;
        }
    }
    return ReadXlsxCells(zip, name, book, failure, [&](int row, int column, const OfficeValue& cell) {
        // Tested before the cell is stored: cell 4,000,000 is still taken, the next one is
        // refused.
        if (sheet.CellCount() >= kMaxSheetCells) {
            failure = TooManyCells(name);
            return false;
        }
        sheet.Set(row, column, cell);
        return WithinTextBounds(sheet, name, failure);
    });
}

bool ReadXlsx(ZipReader& zip, SheetData& sheet, QString& failure)
{
    const QString workbookName = QStringLiteral("xl/workbook.xml");
    Relationships rels;
    // The relationships come first, since the workbook names its sheet only by an id that they
    // turn into a part name.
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
                // Compares the name without its prefix, so r:id matches whatever prefix the file
                // uses, and sheetId does not.
                if (a.name() == u"id") {
                    firstSheetId = a.value().toString();
                }
            }
            if (firstSheetId.isNull()) {
                // A sheet without an id still counts as the first: a string that is not null keeps
                // the next sheet from taking its place and lets the test below mean that no sheet
                // is named at all.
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
    // An id that leads nowhere falls back on the usual name; if that part is missing too, reading
    // the sheet fails.
    if (sheetName.isEmpty()) {
        sheetName = QStringLiteral("xl/worksheets/sheet1.xml");
    }
    const QString strings = rels.targetByTypeEnd.value(QStringLiteral("sharedStrings"), QStringLiteral("xl/sharedStrings.xml"));
    const QString styles = rels.targetByTypeEnd.value(QStringLiteral("styles"), QStringLiteral("xl/styles.xml"));
    // The sheet comes last because its cells need the strings for their texts and the styles to
    // tell dates from numbers.
    return ReadSharedStrings(zip, strings, book, failure) && ReadStyles(zip, styles, book, failure) &&
           ReadXlsxSheet(zip, sheetName, book, sheet, failure);
}

qint64 RepeatCount(QStringView text)
{
    // A missing, unreadable, zero or negative count means once, so the result is at least 1.
    if (text.isEmpty()) {
        return 1;
    }
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok && n > 0 ? n : 1;
}

// A cell of the row being read. The cells wait until the row ends, so that its limits are tested
// before any of them is stored.
struct OdsCell {
    qint64 column;
    qint64 repeat;
    OfficeValue value;
};

// The text of a cell's paragraphs: spaces, tabs and line breaks as
// written, paragraphs joined by line ends, annotations left out.
bool OdsCellText(XmlPart& part, QString& text)
{
    // Reads up to the end of the cell element, so ReadOds goes on with what follows the cell.
    QXmlStreamReader& x = part.Reader();
    const int depth = part.Depth();
    int skipping = 0;
    int paragraphs = 0;
    while (part.Next()) {
        if (x.isStartElement()) {
            if (skipping || x.name() == u"annotation") {
                ++skipping;
            } else if (x.name() == u"p") {
                // The line end goes before each paragraph but the first: a and b give two lines
                // with nothing after the last.
                if (paragraphs++ > 0) {
                    text += u'\n';
                }
            } else if (x.name() == u"s") {
                // One element can stand for many spaces; the cap limits what a single one adds,
                // and the bound on the text below stops many of them.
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
        if (text.size() > kMaxCellTextLength) {
            return RefuseLongText(part);
        }
    }
    return !part.Failed();
}

bool ReadOds(ZipReader& zip, SheetData& sheet, QString& failure)
{
    const QString name = QStringLiteral("content.xml");
    // Every sheet of the document: read as it expands, never held whole.
    const std::unique_ptr<ZipPartStream> stream = zip.Stream(name, failure);
    if (!stream) {
        return false;
    }
    XmlPart part(stream.get(), name);
    QXmlStreamReader& x = part.Reader();
    int tableDepth = 0;  // depth of the first table while inside it
    // Rows and columns count from 1 and are kept in 64 bits, as the repeat counts come from the
    // file.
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
                // Rows without a value only move the position on. Files often end with an empty
                // row repeated down to the end of the sheet, so the limits apply to rows that hold
                // something.
                if (!cells.empty()) {
                    qint64 perRow = 0;
                    for (const OdsCell& c : cells) {
                        perRow += c.repeat;
                    }
                    if (row + rowRepeat - 1 > kMaxSheetRows) {
                        failure = QStringLiteral("%1: row %2 lies beyond the largest sheet").arg(name).arg(row + rowRepeat - 1);
                        return false;
                    }
                    // Counts what the repeats stand for: three cells in a row repeated 1000 times
                    // are 3000 cells, though they are stored as three runs.
                    if (sheet.CellCount() + perRow * rowRepeat > kMaxSheetCells) {
                        failure = TooManyCells(name);
                        return false;
                    }
                    // A repeated row and cell are held once.
                    for (const OdsCell& c : cells) {
                        sheet.SetRepeated(int(row), int(row + rowRepeat - 1), int(c.column),
                                          int(c.column + c.repeat - 1), c.value);
                    }
                    if (!WithinTextBounds(sheet, name, failure)) {
                        return false;
                    }
                }
                // Held at one past the last row, where a further row with a value fails the test
                // above.
                row = std::min<qint64>(row + rowRepeat, qint64(kMaxSheetRows) + 1);
                cells.clear();
            }
            continue;
        }
        if (!x.isStartElement()) {
            continue;
        }
        // The namespace is compared by its end, as other namespaces may have a table element too.
        // A table nested in the first leaves the depth unchanged.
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
        // A covered cell, one hidden behind a merged neighbour, still takes its column and can
        // hold a value; leaving it out would shift the cells after it.
        if (x.name() != u"table-cell" && x.name() != u"covered-table-cell") {
            continue;
        }
        // The attributes are taken before OdsCellText, which moves the reader past the cell.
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
        const auto where = [&] { return QStringLiteral("%1, row %2, column %3").arg(name).arg(row).arg(column); };
        OfficeValue value;
        // Asked first, since the cell can carry an ordinary value type beside the mark of an
        // error.
        if (error) {
            value.kind = OfficeValue::Kind::Error;
        } else if (type == u"float" || type == u"percentage" || type == u"currency") {
            // The number comes from the attribute, not from the text shown, which is formatted for
            // the reader's language.
            if (!ParseFiniteNumber(number, value.number)) {
                failure = QStringLiteral("%1: \"%2\" is not a number").arg(where(), number.left(40));
                return false;
            }
            value.kind = OfficeValue::Kind::Number;
        } else if (type == u"date") {
            // Nineteen characters hold a date and time to the second, as 2024-03-05T10:20:30, and
            // leave out a fraction after it. When they do not read as such, the first ten, the
            // date alone, count as midnight.
            const QDateTime at = QDateTime::fromString(date.left(19), Qt::ISODate);
            const QDate day = QDate::fromString(date.left(10), Qt::ISODate);
            if (!at.isValid() && !day.isValid()) {
                failure = QStringLiteral("%1: \"%2\" is not a date").arg(where(), date.left(40));
                return false;
            }
            value.kind = OfficeValue::Kind::Date;
            value.number = DateTimeToSerial(at.isValid() ? at : QDateTime(day, QTime(0, 0)));
        } else if (type == u"boolean") {
            value.kind = OfficeValue::Kind::Boolean;
            value.number = boolean == u"true" || boolean == u"1" ? 1 : 0;
        } else if (!type.isEmpty() || !text.isEmpty()) {
            // Types not named above end here and keep the text shown. A string value given as an
            // attribute goes before the paragraphs. An empty text stays a value only when the cell
            // states a type.
            value.kind = OfficeValue::Kind::Text;
            value.text = hasStringValue ? stringValue : text;
            if (value.text.isEmpty() && type.isEmpty()) {
                value.kind = OfficeValue::Kind::Empty;
            }
        }
        if (value.kind != OfficeValue::Kind::Empty) {
            // Only cells with a value have to fit: the blank cell that fills the rest of a row may
            // reach as far as it likes.
            if (column + repeat - 1 > kMaxSheetColumns) {
                failure = QStringLiteral("%1: the cells reach beyond the largest sheet").arg(where());
                return false;
            }
            cells.push_back({column, repeat, value});
        }
        column = std::min<qint64>(column + repeat, qint64(kMaxSheetColumns) + 1);
    }
    // Asked before the test for a table, so that a damaged part is reported with its own cause
    // rather than as one without a table.
    if (!FinishStreamed(*stream, part, failure)) {
        return false;
    }
    if (!tableDepth) {
        failure = QStringLiteral("%1 holds no table").arg(name);
        return false;
    }
    return true;
}

}  // namespace

bool ReadSpreadsheet(const QString& path, SheetData& sheet, QString& failure, const OfficeReadProgress& progress)
{
    // Emptied first, so nothing of an earlier read remains. After a failure it can hold the cells
    // read up to then, so the caller has to go by the result.
    sheet = SheetData();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failure = QStringLiteral("the file cannot be opened (%1)").arg(file.errorString());
        return false;
    }
    // The old binary kind is told by its first bytes, ahead of the archive reader, so that the
    // user learns to save the file anew instead of reading that it is no archive.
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
    // Set before the parts are read, so that the caller can stop the reading of each of them.
    zip->SetProgress(progress);
    if (zip->Has(QStringLiteral("xl/workbook.xml"))) {
        return ReadXlsx(*zip, sheet, failure);
    }
    if (zip->Has(QStringLiteral("content.xml"))) {
        QByteArray mime;
        QString ignored;
        // A missing or unreadable mimetype does not refuse the file; only one that names another
        // kind of document does. Comparing the start lets the spreadsheet template type through as
        // well.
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
