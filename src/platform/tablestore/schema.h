// A table's fields as its schema string names them, and where each field
// lies in an encoded record (docs/formats.md, "Record").
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace AFCoreDatabase {

enum class FieldType : uint8_t { Long, Integer, Byte, Single, Double, Date, String, Boolean };

// Bytes the field takes in the fixed part of a record (a text: its length).
uint32_t FixedWidth(FieldType type);
// "Long", "Int", "Byte", "Single", "Double", "Date", "String", "Boolean".
QString TypeName(FieldType type);
bool IsNumeric(FieldType type);  // every type but String

struct FieldDef {
    QString name;
    FieldType type = FieldType::Long;
    uint32_t offset = 0;   // in the fixed part
    int stringOrdinal = -1;  // position among the text fields, -1 for numbers
};

class Schema {
public:
    // Most fields a schema may have; no table of the program comes near it,
    // and it bounds what a damaged file can make us allocate.
    static constexpr int kMaxFields = 1024;

    // "name type" pairs separated by commas; names trimmed, type words in
    // any letter case. False when the text does not parse.
    static bool Parse(const QString& text, Schema& out);

    bool Empty() const { return fields_.empty(); }
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    const FieldDef& Field(int i) const { return fields_[static_cast<size_t>(i)]; }
    // Size of the fixed part, padded to an even number of bytes so that the
    // texts behind it stay aligned for UTF-16.
    uint32_t FixedSize() const { return fixedSize_; }
    const std::vector<int>& StringFields() const { return stringFields_; }

    // Field index from a sort-key token: a zero-based index in decimal, or a
    // field name (exact first, then ignoring letter case). -1 when neither.
    int ResolveField(QStringView token) const;

private:
    std::vector<FieldDef> fields_;
    std::vector<int> stringFields_;
    uint32_t fixedSize_ = 0;
};

// Sort keys as given to SortTable: field indexes or names, comma-separated.
// False when empty or when a token names no field.
bool ParseSortKeys(const Schema& schema, const QString& text, std::vector<int>& keys);

}  // namespace AFCoreDatabase
