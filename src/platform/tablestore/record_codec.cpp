/*
 * Converts between the bytes of a record and its field values. A record is a fixed part, with
 * every field at its own offset, followed by the units of its texts in field order; a text's place
 * in the fixed part holds only its length, so its units are found by adding up the lengths before
 * it. ValidateRecord checks that those lengths account for the record's size; the reading
 * functions make no such check and need whole records. For writing, EncodedSize gives the size of
 * the buffer that EncodeRecord then fills, and both must be given the same values and base.
 */
#include "platform/tablestore/record_codec.h"

#include "platform/tablestore/field_value.h"

#include <QtEndian>

#include <cstring>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
              "texts are read in place as UTF-16LE; a big-endian host needs a copying reader");

namespace AFCoreDatabase {

namespace {

uint32_t TextLength(const char* data, const FieldDef& f)
{
    return qFromLittleEndian<quint32>(data + f.offset);
}

// Offset of a text field's units: behind the fixed part and the texts before it.
size_t TextOffset(const Schema& schema, const char* data, const FieldDef& f)
{
    // With a fixed part of 20 bytes and two earlier texts of 3 and 5 units, the third starts at 20
    // + 6 + 10 = 36. The cost grows with the number of texts ahead, which is why DecodeRecord
    // keeps a running offset instead.
    size_t offset = schema.FixedSize();
    const std::vector<int>& texts = schema.StringFields();
    for (int k = 0; k < f.stringOrdinal; ++k) {
        offset += size_t(2) * TextLength(data, schema.Field(texts[size_t(k)]));
    }
    return offset;
}

}  // namespace

bool ValidateRecord(const Schema& schema, const char* data, size_t size)
{
    // The text lengths sit in the fixed part, so it must be there in full before they are read.
    if (size < schema.FixedSize()) {
        return false;
    }
    uint64_t expected = schema.FixedSize();
    for (int i : schema.StringFields()) {
        expected += uint64_t(2) * TextLength(data, schema.Field(i));
        if (expected > size) {
            return false;
        }
    }
    // Bytes left over are refused as well as missing ones: a fixed part of 12 with texts of 2 and
    // 3 units must be exactly 22 bytes.
    return expected == size;
}

namespace {

// Every numeric type as a double, which holds all 32-bit integers exactly, so comparing and
// narrowing back lose nothing. A text gives 0.
inline double ReadNumber(const FieldDef& f, const char* data)
{
    const char* p = data + f.offset;
    switch (f.type) {
    case FieldType::Long:
        return qFromLittleEndian<qint32>(p);
    case FieldType::Integer:
        return qFromLittleEndian<qint16>(p);
    case FieldType::Byte:
        return static_cast<quint8>(*p);
    case FieldType::Single: {
        // Copied bit for bit, since the bytes in the record need not be aligned for a float.
        const quint32 bits = qFromLittleEndian<quint32>(p);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    case FieldType::Double:
    case FieldType::Date: {
        const quint64 bits = qFromLittleEndian<quint64>(p);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    case FieldType::Boolean:
        // True is stored as -1, but any value other than zero counts as true and comes out as -1.
        return qFromLittleEndian<qint16>(p) != 0 ? -1.0 : 0.0;
    case FieldType::String:
        break;
    }
    return 0.0;
}

}  // namespace

double NumericField(const Schema& schema, const char* data, int field)
{
    return ReadNumber(schema.Field(field), data);
}

// A view into the record itself, good only as long as data is; DecodeField copies the text for a
// value that outlasts it.
QStringView TextField(const Schema& schema, const char* data, int field)
{
    const FieldDef& f = schema.Field(field);
    const size_t offset = TextOffset(schema, data, f);
    return QStringView(reinterpret_cast<const char16_t*>(data + offset),
                       qsizetype(TextLength(data, f)));
}

QVariant DecodeField(const Schema& schema, const char* data, int field)
{
    const FieldDef& f = schema.Field(field);
    const char* p = data + f.offset;
    // QVariant's own constructors where there is one: the generic
    // fromValue costs several times as much.
    switch (f.type) {
    case FieldType::Long:
        return QVariant(qint32(qFromLittleEndian<qint32>(p)));
    case FieldType::Integer:
        return QVariant::fromValue<qint16>(qFromLittleEndian<qint16>(p));
    case FieldType::Byte:
        return QVariant::fromValue<quint8>(static_cast<quint8>(*p));
    case FieldType::Single:
        return QVariant(float(NumericField(schema, data, field)));
    case FieldType::Double:
    case FieldType::Date:
        return QVariant(NumericField(schema, data, field));
    case FieldType::Boolean:
        return QVariant(qFromLittleEndian<qint16>(p) != 0);
    case FieldType::String:
        return QVariant(TextField(schema, data, field).toString());
    }
    return {};
}

namespace {

// Numbers and texts are small enough that a QVariant holds them in itself,
// never shared with a copy, so they can be overwritten where they are.
// Its type is told by its type interface, compared inline: QVariant::data()
// and QVariant::metaType() would each call out of line for every field.
// Qt's own types have one interface in the process; a value whose
// interface differs is merely replaced.
template <typename T>
T* HeldValue(QVariant& v)
{
    // A type too large for QVariant's own storage would have a pointer there, and the cast below
    // would give the wrong address.
    static_assert(QVariant::Private::CanUseInternalSpace<T>);
    QVariant::Private& d = v.data_ptr();
    // Null for an empty variant too, as it has no type; the callers then assign a new value.
    if (d.is_shared || d.typeInterface() != QMetaType::fromType<T>().iface()) {
        return nullptr;
    }
    return reinterpret_cast<T*>(&d.data.data);
}

template <typename T>
void SetValue(QVariant& v, T value)
{
    if (T* held = HeldValue<T>(v)) {
        *held = value;
    } else {
        v = QVariant::fromValue<T>(value);
    }
}

void SetText(QVariant& v, QStringView text)
{
    // Written in place only when no other QString shares the characters and they fit, so the
    // resize allocates nothing and no copy handed out earlier changes. Otherwise a new string
    // takes its place.
    if (QString* s = HeldValue<QString>(v); s && s->isDetached() && s->capacity() >= text.size()) {
        s->resize(text.size());
        std::memcpy(s->data(), text.data(), size_t(text.size()) * sizeof(char16_t));
        return;
    }
    v = QVariant(text.toString());
}

}  // namespace

// out must have room for FieldCount() values. Passing the same array for record after record is
// what lets the storage of its values be used again.
void DecodeRecord(const Schema& schema, const char* data, QVariant* out)
{
    // Texts follow one another in field order, so their offsets add up as
    // the walk goes.
    size_t textOffset = schema.FixedSize();
    const int n = schema.FieldCount();
    for (int i = 0; i < n; ++i) {
        const FieldDef& f = schema.Field(i);
        const char* p = data + f.offset;
        switch (f.type) {
        case FieldType::Long:
            SetValue<qint32>(out[i], qFromLittleEndian<qint32>(p));
            break;
        case FieldType::Integer:
            SetValue<qint16>(out[i], qFromLittleEndian<qint16>(p));
            break;
        case FieldType::Byte:
            SetValue<quint8>(out[i], static_cast<quint8>(*p));
            break;
        case FieldType::Single:
            SetValue<float>(out[i], float(ReadNumber(f, data)));
            break;
        case FieldType::Double:
        case FieldType::Date:
            SetValue<double>(out[i], ReadNumber(f, data));
            break;
        case FieldType::Boolean:
            SetValue<bool>(out[i], qFromLittleEndian<qint16>(p) != 0);
            break;
        case FieldType::String: {
            const uint32_t length = TextLength(data, f);
            SetText(out[i], QStringView(reinterpret_cast<const char16_t*>(data + textOffset), qsizetype(length)));
            // Added for every text, in field order; skipping one would shift all those after it.
            textOffset += size_t(2) * length;
            break;
        }
        }
    }
}

// An invalid value means "keep what base has", so base may be null only when every text is set. A
// valid one must hold a QString, as the cast does not check.
size_t EncodedSize(const Schema& schema, const QVariant* values, const char* base)
{
    size_t size = schema.FixedSize();
    for (int i : schema.StringFields()) {
        size += size_t(2) * (values[i].isValid()
                                 ? size_t(static_cast<const QString*>(values[i].constData())->size())
                                 : size_t(TextLength(base, schema.Field(i))));
    }
    return size;
}

// out must have EncodedSize bytes and not overlap base. Each valid value must hold exactly the
// type its field decodes to (qint16 for Integer, quint8 for Byte and so on), because the storage
// is read directly, without conversion.
void EncodeRecord(const Schema& schema, const QVariant* values, char* out, const char* base)
{
    // Unchanged fields keep their bytes: the fixed part is copied whole and
    // the set fields overwrite theirs.
    if (base != nullptr) {
        std::memcpy(out, base, schema.FixedSize());
    } else {
        // In a new record the numeric fields without a value are thus zero.
        std::memset(out, 0, schema.FixedSize());
    }
    size_t textOffset = schema.FixedSize();
    // Kept apart from textOffset because the two drift once a text changes length. With a fixed
    // part of 10 and texts "ab" and "xyz", setting the first to "abcd" means the second is read at
    // 14 and written at 18.
    size_t baseTextOffset = schema.FixedSize();
    for (int i = 0; i < schema.FieldCount(); ++i) {
        const FieldDef& f = schema.Field(i);
        char* p = out + f.offset;
        const QVariant& v = values[i];
        if (!v.isValid()) {
            if (f.type == FieldType::String) {
                const size_t bytes = size_t(2) * TextLength(base, f);
                // Only the units are copied here; the length came along with the fixed part.
                std::memcpy(out + textOffset, base + baseTextOffset, bytes);
                textOffset += bytes;
                baseTextOffset += bytes;
            }
            continue;
        }
        // A replaced text still takes up room in base and has to be stepped over, or the next kept
        // text would be read from the wrong place.
        if (f.type == FieldType::String && base != nullptr) {
            baseTextOffset += size_t(2) * TextLength(base, f);
        }
        switch (f.type) {
        case FieldType::Long:
            qToLittleEndian<qint32>(*static_cast<const qint32*>(v.constData()), p);
            break;
        case FieldType::Integer:
            qToLittleEndian<qint16>(*static_cast<const qint16*>(v.constData()), p);
            break;
        case FieldType::Byte:
            *p = static_cast<char>(*static_cast<const quint8*>(v.constData()));
            break;
        case FieldType::Single: {
            quint32 bits;
            std::memcpy(&bits, v.constData(), sizeof bits);
            qToLittleEndian<quint32>(bits, p);
            break;
        }
        case FieldType::Double:
        case FieldType::Date: {
            quint64 bits;
            std::memcpy(&bits, v.constData(), sizeof bits);
            qToLittleEndian<quint64>(bits, p);
            break;
        }
        case FieldType::Boolean:
            qToLittleEndian<qint16>(*static_cast<const bool*>(v.constData()) ? qint16(-1) : qint16(0), p);
            break;
        case FieldType::String: {
            const QString& s = *static_cast<const QString*>(v.constData());
            qToLittleEndian<quint32>(quint32(s.size()), p);
            std::memcpy(out + textOffset, s.constData(), size_t(2) * size_t(s.size()));
            textOffset += size_t(2) * size_t(s.size());
            break;
        }
        }
    }
}

// The first key that differs decides, so the order of keys is their priority; 0 means equal in all
// of them, not that the records are the same. Both records must follow schema.
int CompareRecords(const Schema& schema, const std::vector<int>& keys, const char* a, const char* b)
{
    for (int k : keys) {
        const FieldDef& f = schema.Field(k);
        int c;
        if (f.type == FieldType::String) {
            c = CompareText(TextField(schema, a, k), TextField(schema, b, k));
        } else {
            c = CompareNumbers(ReadNumber(f, a), ReadNumber(f, b));
        }
        if (c != 0) {
            return c;
        }
    }
    return 0;
}

}  // namespace AFCoreDatabase
