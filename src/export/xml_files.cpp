/*
 * Writes export records as indented XML lines and reads such lines back as import records. On the
 * way out, titles pass through XmlElementName and values through XmlEscapedText. On the way in,
 * ReadXmlLine cuts a line into tags for OpenElement and CloseElement, which keep the open names on
 * a stack in ExportState() and pass field texts to ImportFieldValue; the record's end tag commits
 * it. Depth, stack and record flags outlive each call, so lines must come in file order, with
 * FinishXmlRead after the last.
 */
#include "export/xml_files.h"

#include "export/export_state.h"
#include "export/transfer_engine.h"

#include "foundation/error_report.h"

namespace {

constexpr QChar kUnderscore = QLatin1Char('_');
// What a character that XML 1.0 cannot carry at all is written as.
constexpr QChar kReplacement = QChar(0xFFFD);

// The name characters of both editions of XML 1.0 that readers still
// follow: ASCII letters, digits and "_-.", and beyond ASCII the letters,
// digits and marks of the Basic Multilingual Plane that the newer edition's
// ranges hold. The colon is left out: a namespace-aware reader would take it
// for a prefix.
bool InNameRanges(char32_t c)
{
    // The gaps count: 0xD7 and 0xF7, the multiplication and division signs, lie between the first
    // ranges. Nothing above 0xFFFF gets in, so an emoji in a title becomes "_".
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD);
}

bool IsNameStart(char32_t c)
{
    if (c < 0x80) {
        return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U'_';
    }
    return InNameRanges(c) && QChar::isLetter(c);
}

bool IsNameChar(char32_t c)
{
    if (c < 0x80) {
        return IsNameStart(c) || (c >= U'0' && c <= U'9') || c == U'-' || c == U'.';
    }
    // Digits and marks may follow but not begin a name. The middle dot (0xB7) and the combining
    // marks 0x300 to 0x36F lie outside InNameRanges and are let in here by themselves.
    return c == 0xB7 || (InNameRanges(c) && (QChar::isLetterOrNumber(c) || QChar::isMark(c))) ||
           (c >= 0x300 && c <= 0x36F);
}

bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The code point at i and the number of UTF-16 units it takes; a lone
// surrogate half is no character (0).
char32_t CodePointAt(QStringView text, qsizetype i, qsizetype& units)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    units = 1;
    // 0 fails both IsNameChar and IsXmlChar, so a lone half turns into "_" in a name and U+FFFD in
    // a text without a test of its own.
    return c.isSurrogate() ? 0 : c.unicode();
}

void AppendCodePoint(QString& out, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
    } else {
        out += QChar(char16_t(c));
    }
}

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// True when the text is a name as it stands (as nearly every tag of a file
// is), so that it need not be made again.
bool IsValidName(QStringView text)
{
    qsizetype units = 1;
    if (text.isEmpty() || !IsNameStart(CodePointAt(text, 0, units))) {
        return false;
    }
    for (qsizetype i = units; i < text.size(); i += units) {
        if (!IsNameChar(CodePointAt(text, i, units))) {
            return false;
        }
    }
    return true;
}

// The element name of a tag's text: up to its first blank, made valid.
QString TagName(QStringView tag)
{
    qsizetype end = 0;
    while (end < tag.size() && !IsBlank(tag[end])) {
        ++end;
    }
    return XmlElementName(tag.first(end).toString());
}

// A predefined entity or a character reference at the "&" at i: its
// character(s) and its length, or false.
bool DecodeReference(QStringView text, qsizetype i, QString& out, qsizetype& length)
{
    // The longest reference worth reading: "&#x10FFFF;" and a few leading zeros.
    constexpr qsizetype kLongest = 16;
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i + 1);
    if (semicolon < 0 || semicolon - i > kLongest) {
        return false;
    }
    const QStringView name = text.sliced(i + 1, semicolon - i - 1);
    // Counts the "&" and the ";" as well: "&lt;" at i has its semicolon at i + 3 and length 4. It
    // is set before the reference is checked, so it means something only when true is returned.
    length = semicolon - i + 1;
    static constexpr struct {
        const char* name;
        char16_t c;
    } kPredefined[] = {{"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'}, {"apos", u'\''}};
    for (const auto& entity : kPredefined) {
        if (name == QLatin1StringView(entity.name)) {
            out += QChar(entity.c);
            return true;
        }
    }
    if (name.size() < 2 || name[0] != QLatin1Char('#')) {
        return false;
    }
    const bool hex = name[1] == QLatin1Char('x');
    const QStringView digits = name.sliced(hex ? 2 : 1);
    if (digits.isEmpty()) {
        return false;
    }
    // For "&#x41;" the digits are "41": 0 * 16 + 4 gives 4, then 4 * 16 + 1 gives 65, the letter
    // "A".
    char32_t c = 0;
    for (const QChar d : digits) {
        const char16_t u = d.unicode();
        int value = -1;
        if (u >= u'0' && u <= u'9') {
            value = u - u'0';
        } else if (hex && u >= u'a' && u <= u'f') {
            value = u - u'a' + 10;
        } else if (hex && u >= u'A' && u <= u'F') {
            value = u - u'A' + 10;
        }
        if (value < 0) {
            return false;
        }
        c = c * (hex ? 16 : 10) + char32_t(value);
        // Tested after every digit, so c is at most 0x10FFFF before the next multiplication and
        // cannot overflow 32 bits.
        if (c > 0x10FFFF) {
            return false;
        }
    }
    // A number can be in range and still name no XML character: "&#0;" or a surrogate such as
    // "&#xD800;" is refused and stays in the text as written.
    if (!IsXmlChar(c)) {
        return false;
    }
    AppendCodePoint(out, c);
    return true;
}

// The record name and the StagingList titles as valid names, made again only
// when one of them changed.
const QStringList& MatchNames()
{
    ExportStateRecord& s = ExportState();
    const platform::ListControl& list = s.StagingList;
    // Index 0 is the record name and index i + 1 the title of row i, hence the + 1 here and the
    // row - 1 in CloseElement. The sources are kept beside the made names so that a changed title
    // or row count is noticed.
    bool same = s.XmlMatchSources.size() == list.count() + 1 && s.XmlMatchSources[0] == s.XmlRecordName;
    for (int i = 0; same && i < list.count(); ++i) {
        same = s.XmlMatchSources[i + 1] == list.text(i);
    }
    if (!same) {
        s.XmlMatchSources = QStringList{s.XmlRecordName};
        s.XmlMatchNames = QStringList{XmlElementName(s.XmlRecordName)};
        for (int i = 0; i < list.count(); ++i) {
            s.XmlMatchSources << list.text(i);
            s.XmlMatchNames << XmlElementName(list.text(i));
        }
    }
    return s.XmlMatchNames;
}

bool Fail(const QString& cause)
{
    ExportState().TransferFailure = cause;
    return false;
}

bool CommitRecord()
{
    ExportStateRecord& s = ExportState();
    ++s.TransferRecordCount;
    // Both flags are cleared before the commit, so a record whose commit fails is not offered
    // again by FinishXmlRead. The count has gone up by then, and includes the failed record.
    s.XmlRecordOpen = false;
    s.ImportRecordPending = false;
    if (!ExportServices().CommitImportRecord()) {
        return Fail(QStringLiteral("the record could not be stored"));
    }
    return true;
}

void OpenElement(const QString& name)
{
    ExportStateRecord& s = ExportState();
    if (name == MatchNames().first()) {
        BeginImportRecord();
        s.XmlRecordOpen = true;
    }
    // The depth goes on counting past kXmlStackSize, where names are no longer stored, so that the
    // end tags of those deep elements can be matched by number.
    ++s.XmlElementDepth;
    if (s.XmlElementDepth <= kXmlStackSize) {
        s.XmlElementStack[s.XmlElementDepth - 1] = name;
    }
}

bool CloseElement(const QString& name, QStringView value)
{
    ExportStateRecord& s = ExportState();
    // No name was stored for this level, so there is nothing to compare: the end tag only takes
    // one off the depth, and its value is not imported.
    if (s.XmlElementDepth > kXmlStackSize) {
        --s.XmlElementDepth;
        return true;
    }
    if (s.XmlElementDepth <= 0) {
        return Fail(QStringLiteral("a closing tag with no element open"));
    }
    // An end tag that does not name the innermost open element is passed over and the depth stays.
    // In "<a></b></a>" the "/b" changes nothing and "/a" still closes "a".
    if (name != s.XmlElementStack[s.XmlElementDepth - 1]) {
        return true;
    }
    --s.XmlElementDepth;
    const QStringList& names = MatchNames();
    // The record name is tested before the titles, so a column whose title gives the same name as
    // the record never receives a value.
    if (name == names.first()) {
        return CommitRecord();
    }
    // Runs from the last row to the first and stops at one match. Titles "a/b" and "a?b" both
    // become "a_b", and the value goes to the later row.
    for (qsizetype row = names.size() - 1; row >= 1; --row) {
        if (names[row] == name) {
            ImportFieldValue(qint32(row - 1), XmlDecodedText(value));
            // Only a value met inside an open record makes it pending; this is what FinishXmlRead
            // looks for when the record's end tag never came.
            if (s.XmlRecordOpen) {
                s.ImportRecordPending = true;
            }
            break;
        }
    }
    return true;
}

bool WriteTo(const std::shared_ptr<platform::TextFile>& file, const QString& line)
{
    // Without an open file the write counts as failed, so the header and footer report false
    // rather than use a null pointer.
    return file && file->WriteLine(line);
}

}  // namespace

QString DashForBlank(const QString& text)
{
    QString dashed = text;
    dashed.replace(QLatin1Char(' '), QLatin1Char('-'));
    return dashed;
}

QString XmlElementName(const QString& title)
{
    if (IsValidName(title)) {
        return title;
    }
    const QString dashed = DashForBlank(title);
    QString name;
    name.reserve(dashed.size() + 1);
    for (qsizetype i = 0; i < dashed.size();) {
        qsizetype units = 1;
        const char32_t c = CodePointAt(dashed, i, units);
        // Works by code point, so a surrogate pair gives one "_", not two. "Net/Gross 1" was
        // dashed to "Net/Gross-1" and comes out as "Net_Gross-1".
        if (IsNameChar(c)) {
            name += QStringView(dashed).sliced(i, units);
        } else {
            name += kUnderscore;
        }
        i += units;
    }
    qsizetype units = 1;
    // Looks at the made name, not the title: "1st" holds only name characters but cannot begin
    // with a digit, so it becomes "_1st".
    if (name.isEmpty() || !IsNameStart(CodePointAt(name, 0, units))) {
        name.prepend(kUnderscore);
    }
    return name;
}

QString XmlEscapedText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        qsizetype units = 1;
        const char32_t c = CodePointAt(text, i, units);
        switch (c) {
        case U'&': out += QStringLiteral("&amp;"); break;
        case U'<': out += QStringLiteral("&lt;"); break;
        case U'>': out += QStringLiteral("&gt;"); break;
        // The import reads line by line and takes a value from one line only, so a raw break
        // inside a value would split it. As a reference it survives and is decoded on reading.
        case U'\r': out += QStringLiteral("&#13;"); break;
        case U'\n': out += QStringLiteral("&#10;"); break;
        default:
            if (IsXmlChar(c)) {
                out += QStringView(text).sliced(i, units);
            } else {
                out += kReplacement;
            }
            break;
        }
        i += units;
    }
    return out;
}

QString XmlDecodedText(QStringView text)
{
    qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp < 0) {
        return text.toString();
    }
    QString out = text.first(amp).toString();
    // At the top of each pass amp stands on a "&". Decoded characters go to out and are not
    // scanned again, so "&amp;lt;" gives "&lt;" and not "<".
    while (amp < text.size()) {
        qsizetype length = 0;
        if (DecodeReference(text, amp, out, length)) {
            amp += length;
        } else {
            out += QLatin1Char('&');
            ++amp;
        }
        const qsizetype next = text.indexOf(QLatin1Char('&'), amp);
        const qsizetype end = next < 0 ? text.size() : next;
        out += text.sliced(amp, end - amp);
        amp = end;
    }
    return out;
}

QString XmlOpenTag(const QString& name, quint8 level)
{
    // The "/" is set aside before the name is made valid, since XmlElementName would turn it into
    // "_".
    const bool end = name.startsWith(QLatin1Char('/'));
    return QString(4 * level, QLatin1Char(' ')) + QLatin1Char('<') + (end ? QStringLiteral("/") : QString()) +
           XmlElementName(end ? name.mid(1) : name) + QLatin1Char('>');
}

QString XmlElementLine(const QString& title, const QString& text, quint8 level)
{
    const QString name = XmlElementName(title);
    return QString(4 * level, QLatin1Char(' ')) + QLatin1Char('<') + name + QLatin1Char('>') +
           XmlEscapedText(text) + QStringLiteral("</") + name + QLatin1Char('>');
}

bool WriteXmlHeader()
{
    const ExportStateRecord& s = ExportState();
    return WriteTo(s.UnicodeTextFile, QStringLiteral("<?xml version=\"1.0\"?>")) &&
           WriteTo(s.UnicodeTextFile, QStringLiteral("<!-- Created by %1 version %2 -->")
                                          .arg(kProgramName, QLatin1String(kProgramVersionText))) &&
           WriteTo(s.UnicodeTextFile, XmlOpenTag(s.XmlRootName, 0));
}

bool WriteXmlFooter()
{
    return WriteTo(ExportState().UnicodeTextFile, XmlOpenTag(QLatin1Char('/') + ExportState().XmlRootName, 0));
}

XmlRecordTags MakeXmlRecordTags(const QString& recordName, const QStringList& titles)
{
    XmlRecordTags tags{XmlOpenTag(recordName, 1), XmlOpenTag(QLatin1Char('/') + recordName, 1), {}, {}};
    for (const QString& title : titles) {
        const QString name = XmlElementName(title);
        // The 8 blanks equal 4 x level 2, the indent XmlElementLine gives, so both ways of writing
        // a column line up.
        tags.opens << QString(8, QLatin1Char(' ')) + QLatin1Char('<') + name + QLatin1Char('>');
        tags.closes << QStringLiteral("</") + name + QLatin1Char('>');
    }
    return tags;
}

bool WriteXmlRecord(platform::TextFile& file, const XmlRecordTags& tags, const QStringList& values)
{
    // The record goes out whole: one write, not one a line.
    QString record = tags.start + QLatin1Char('\n');
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i < tags.opens.size()) {
            record += tags.opens[i] + XmlEscapedText(values[i]) + tags.closes[i];
        } else {
            // A value beyond the titles is still written, under the name made from the empty
            // title: "<_>text</_>".
            record += XmlElementLine(QString(), values[i], 2);
        }
        record += QLatin1Char('\n');
    }
    record += tags.end;
    return file.WriteLine(record);
}

bool WriteXmlRecord(platform::TextFile& file, const QString& recordName, const QStringList& titles,
                    const QStringList& values)
{
    return WriteXmlRecord(file, MakeXmlRecordTags(recordName, titles), values);
}

bool ReadXmlLine(const QString& line)
{
    QStringView rest(line);
    while (!rest.isEmpty()) {
        const qsizetype open = rest.indexOf(QLatin1Char('<'));
        if (open < 0) {
            break;
        }
        // Text may hold a ">" of its own; the tag ends at the first one after
        // its "<".
        const qsizetype close = rest.indexOf(QLatin1Char('>'), open + 1);
        // Nothing is carried over to the next call, so a tag without its ">" on this line is
        // dropped with the rest of the line.
        if (close < 0) {
            break;
        }
        // The text between the previous tag and this one. For "<City>Bonn</City>" the first pass
        // leaves "Bonn</City>", and the second finds the value "Bonn" before the tag "/City". Only
        // end tags use it.
        const QStringView value = rest.first(open);
        const QStringView tag = rest.sliced(open + 1, close - open - 1);
        rest = rest.sliced(close + 1);
        if (tag.startsWith(QLatin1Char('/'))) {
            if (!CloseElement(TagName(tag.sliced(1)), value)) {
                return false;
            }
            continue;
        }
        // Declarations, processing instructions, comments and document types
        // open nothing.
        if (tag.startsWith(QLatin1Char('?')) || tag.startsWith(QLatin1Char('!'))) {
            continue;
        }
        const bool empty = tag.endsWith(QLatin1Char('/'));
        const QString name = TagName(empty ? tag.chopped(1) : tag);
        OpenElement(name);
        // Closing at once takes the name off the stack again and hands the field an empty value;
        // for an empty record element it commits the record.
        if (empty && !CloseElement(name, QStringView())) {
            return false;
        }
    }
    return true;
}

bool FinishXmlRead()
{
    const ExportStateRecord& s = ExportState();
    // An open record without values is not committed. A commit clears both flags, so calling this
    // again does nothing.
    if (!s.XmlRecordOpen || !s.ImportRecordPending) {
        return true;
    }
    return CommitRecord();
}
