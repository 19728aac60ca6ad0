/*
 * Turns a schema text such as "Id Long,Name String" into field definitions with byte offsets, and
 * sort-key text into field indexes. Schema::Parse walks the pairs once, adding up FixedWidth to
 * place each field, and notes the texts separately so that they can be found by ordinal.
 * ParseSortKeys relies on a schema that is already parsed, since ResolveField looks tokens up in
 * its field list.
 */
#include "platform/tablestore/schema.h"

#include <QStringList>

namespace AFCoreDatabase {

uint32_t FixedWidth(FieldType type)
{
    switch (type) {
    case FieldType::Long:
        return 4;
    case FieldType::Integer:
        return 2;
    case FieldType::Byte:
        return 1;
    case FieldType::Single:
        return 4;
    case FieldType::Double:
    case FieldType::Date:
        return 8;
    case FieldType::String:
        return 4;  // length in UTF-16 units; the units follow the fixed part
    case FieldType::Boolean:
        return 2;
    }
    // Reached only by a value outside the enum; such a field would take no room in the record.
    return 0;
}

QString TypeName(FieldType type)
{
    switch (type) {
    case FieldType::Long:
        return QStringLiteral("Long");
    case FieldType::Integer:
        return QStringLiteral("Int");
    case FieldType::Byte:
        return QStringLiteral("Byte");
    case FieldType::Single:
        return QStringLiteral("Single");
    case FieldType::Double:
        return QStringLiteral("Double");
    case FieldType::Date:
        return QStringLiteral("Date");
    case FieldType::String:
        return QStringLiteral("String");
    case FieldType::Boolean:
        return QStringLiteral("Boolean");
    }
    return {};
}

bool IsNumeric(FieldType type)
{
    return type != FieldType::String;
}

namespace {

// Leaves type untouched when the word matches no entry, so the result must be looked at first.
bool TypeFromWord(QStringView word, FieldType& type)
{
    struct Entry {
        const char* word;
        FieldType type;
    };
    static constexpr Entry kWords[] = {
        {"long", FieldType::Long},       {"integer", FieldType::Integer},
        {"int", FieldType::Integer},     {"byte", FieldType::Byte},
        {"single", FieldType::Single},   {"double", FieldType::Double},
        {"date", FieldType::Date},       {"string", FieldType::String},
        {"boolean", FieldType::Boolean},
    };
    for (const Entry& e : kWords) {
        if (word.compare(QLatin1StringView(e.word), Qt::CaseInsensitive) == 0) {
            type = e.type;
            return true;
        }
    }
    return false;
}

}  // namespace

bool Schema::Parse(const QString& text, Schema& out)
{
    // Starting from an empty schema drops earlier fields; after a failure out may hold the fields
    // read so far, with a fixed size of 0.
    out = Schema{};
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() > kMaxFields) {
        return false;
    }
    uint32_t offset = 0;
    for (const QString& part : parts) {
        // Runs of blanks and tabs count as one separator. An empty part, from an empty text or a
        // trailing comma, yields no words and fails the parse.
        const QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() != 2) {
            return false;
        }
        FieldDef field;
        field.name = words[0];
        if (!TypeFromWord(words[1], field.type)) {
            return false;
        }
        // Fields are packed without gaps: "A Byte,B Long,C String" puts them at 0, 1 and 5, so a
        // number may lie at an odd offset.
        field.offset = offset;
        offset += FixedWidth(field.type);
        // Must run before the field is appended: the size of fields_ is still this field's own
        // index.
        if (field.type == FieldType::String) {
            field.stringOrdinal = static_cast<int>(out.stringFields_.size());
            out.stringFields_.push_back(static_cast<int>(out.fields_.size()));
        }
        out.fields_.push_back(std::move(field));
    }
    // Rounds up to an even size: 9 becomes 10, and 10 stays 10.
    out.fixedSize_ = (offset + 1) & ~1u;
    return true;
}

int Schema::ResolveField(QStringView token) const
{
    if (token.isEmpty()) {
        return -1;
    }
    bool allDigits = true;
    for (QChar c : token) {
        allDigits = allDigits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    }
    // A token of digits is tried as an index only, never as a name; one out of range or too large
    // for an int gives -1.
    if (allDigits) {
        bool ok = false;
        const int index = token.toInt(&ok);
        return ok && index < FieldCount() ? index : -1;
    }
    for (int i = 0; i < FieldCount(); ++i) {
        if (fields_[static_cast<size_t>(i)].name == token) {
            return i;
        }
    }
    for (int i = 0; i < FieldCount(); ++i) {
        if (fields_[static_cast<size_t>(i)].name.compare(token, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

bool ParseSortKeys(const Schema& schema, const QString& text, std::vector<int>& keys)
{
    keys.clear();
    const QStringList tokens = text.split(QLatin1Char(','));
    if (tokens.size() > Schema::kMaxFields) {
        return false;
    }
    // One bad token, an empty one between two commas included, rejects the whole list and leaves
    // keys empty.
    for (const QString& token : tokens) {
        const int field = schema.ResolveField(QStringView(token).trimmed());
        if (field < 0) {
            keys.clear();
            return false;
        }
        keys.push_back(field);
    }
    return !keys.empty();
}

}  // namespace AFCoreDatabase
