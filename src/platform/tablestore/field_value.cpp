/*
 * Converts loosely typed values into the one in-memory type a field uses, turns typed values into
 * text and puts texts in order. ConvertValue drives most of it: an input already of the stored
 * type passes straight through, anything else is first reduced by Classify to an integer, a real
 * or a text. A text bound for a numeric field is then parsed into one of the two number kinds, and
 * the target type decides on rounding and range. Failure is reported by a false return, and the
 * functions keep no state between calls.
 */
#include "platform/tablestore/field_value.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <charconv>
#include <cmath>
#include <limits>

namespace AFCoreDatabase {

// The template arguments matter: a plain 0 would carry the type int, and ConvertValue recognises a
// ready value by its exact meta type. Date shares the double of Double because dates are held as
// day serials.
QVariant ZeroValue(FieldType type)
{
    switch (type) {
    case FieldType::Long:
        return QVariant::fromValue<qint32>(0);
    case FieldType::Integer:
        return QVariant::fromValue<qint16>(0);
    case FieldType::Byte:
        return QVariant::fromValue<quint8>(0);
    case FieldType::Single:
        return QVariant::fromValue<float>(0.0f);
    case FieldType::Double:
    case FieldType::Date:
        return QVariant::fromValue<double>(0.0);
    case FieldType::String:
        return QVariant::fromValue(QString());
    case FieldType::Boolean:
        return QVariant::fromValue(false);
    }
    return {};
}

// A QDate counts whole days, everything else goes through QDateTime and adds the time as a
// fraction of the 86400000 ms in a day. 1900-01-01 at noon is 2 + 43200000 / 86400000 = 2.5. The
// fraction is added before the epoch too, so 1899-12-29 at 18:00 is -1 + 0.75 = -0.25.
double DateSerial(const QVariant& value)
{
    static const QDate kEpoch(1899, 12, 30);
    if (value.metaType().id() == QMetaType::QDate) {
        return double(kEpoch.daysTo(value.toDate()));
    }
    const QDateTime dt = value.toDateTime();
    return double(kEpoch.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

namespace {

// What a caller passed, reduced to one of four kinds.
struct Source {
    // The kind tells which one of the members below holds the value; the others keep their
    // defaults.
    enum Kind { None, Integer, Real, Text } kind = None;
    qint64 integer = 0;
    double real = 0.0;
    QString text;
};

// Types not listed, an empty QVariant among them, stay None, which ConvertValue refuses.
Source Classify(const QVariant& in)
{
    Source s;
    switch (in.metaType().id()) {
    case QMetaType::Bool:
        s.kind = Source::Integer;
        // True as -1 fits the signed fields but not a Byte, whose range starts at 0, so that
        // conversion fails.
        s.integer = in.toBool() ? -1 : 0;
        break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::Long:
    case QMetaType::LongLong:
        s.kind = Source::Integer;
        s.integer = in.toLongLong();
        break;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = in.toULongLong();
        // Casting such a value to qint64 would turn it negative. As a real it stays large, and the
        // range checks of the integer fields refuse it.
        if (u > qulonglong(std::numeric_limits<qint64>::max())) {
            s.kind = Source::Real;
            s.real = double(u);
        } else {
            s.kind = Source::Integer;
            s.integer = qint64(u);
        }
        break;
    }
    case QMetaType::Float:
    case QMetaType::Double:
        s.kind = Source::Real;
        s.real = in.toDouble();
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        s.kind = Source::Real;
        s.real = DateSerial(in);
        break;
    case QMetaType::QString:
        s.kind = Source::Text;
        s.text = in.toString();
        break;
    default:
        break;
    }
    return s;
}

// A text as a number, C locale; false when it is not one.
bool ParseNumber(const QString& text, Source& number)
{
    const QString t = text.trimmed();
    bool ok = false;
    // Whole numbers are tried first because a double would lose digits above 2^53. "1e3", or a
    // number too long for qint64, fails here and is read as a double below; an empty text fails
    // both.
    const qlonglong i = t.toLongLong(&ok);
    if (ok) {
        number.kind = Source::Integer;
        number.integer = i;
        return true;
    }
    const double d = t.toDouble(&ok);
    if (ok) {
        number.kind = Source::Real;
        number.real = d;
        return true;
    }
    return false;
}

bool ToInteger(const Source& s, qint64 low, qint64 high, qint64& out)
{
    if (s.kind == Source::Integer) {
        out = s.integer;
    } else if (s.kind == Source::Real) {
        if (!std::isfinite(s.real)) {
            return false;
        }
        const double r = std::nearbyint(s.real);  // the default mode: half to even
        // This must come before the cast, since converting a double that qint64 cannot hold is
        // undefined.
        if (r < double(low) || r > double(high)) {
            return false;
        }
        out = qint64(r);
    } else {
        return false;
    }
    return out >= low && out <= high;
}

// Expects a number: a Text source has to go through ParseNumber first, or its untouched 0.0 would
// be returned.
double ToReal(const Source& s)
{
    return s.kind == Source::Integer ? double(s.integer) : s.real;
}

// std::to_chars without a precision gives the fewest digits that read back as the same T. The type
// therefore matters: 0.1f prints as 0.1, but widened to double it would need many more digits.
template <typename T>
QString ShortestText(T value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

}  // namespace

bool ConvertValue(FieldType type, const QVariant& in, QVariant& out)
{
    // Already of the field's own type, as the program's records pass most
    // values: nothing to convert.
    if (in.metaType() == StoredType(type)) {
        // A double meant for a Date field also passes here, and floating values are not inspected,
        // so NaN and infinities are kept.
        out = in;
        return true;
    }
    Source s = Classify(in);
    if (s.kind == Source::None) {
        return false;
    }
    if (type == FieldType::String) {
        // Bool has to be tested before Integer, because Classify has already made it -1 or 0 and
        // the words would be lost. A date arrives as a real, so it is written as its serial:
        // 1900-01-01 gives "2".
        if (s.kind == Source::Text) {
            out = QVariant::fromValue(s.text);
        } else if (in.metaType().id() == QMetaType::Bool) {
            out = QVariant::fromValue(in.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
        } else if (s.kind == Source::Integer) {
            out = QVariant::fromValue(QString::number(s.integer));
        } else {
            out = QVariant::fromValue(ShortestText(s.real));
        }
        return true;
    }
    if (s.kind == Source::Text) {
        // Only the two words are special to a Boolean; other texts go on to be read as numbers, so
        // "0" becomes False and "2.5" True.
        if (type == FieldType::Boolean) {
            const QString t = s.text.trimmed();
            if (t.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0) {
                out = QVariant::fromValue(true);
                return true;
            }
            if (t.compare(QLatin1StringView("false"), Qt::CaseInsensitive) == 0) {
                out = QVariant::fromValue(false);
                return true;
            }
        }
        // s is both the source of the text and the result. That works because ParseNumber takes a
        // trimmed copy first and writes only the kind and the number.
        if (!ParseNumber(s.text, s)) {
            return false;
        }
    }
    qint64 i = 0;
    switch (type) {
    case FieldType::Long:
        if (!ToInteger(s, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), i)) {
            return false;
        }
        out = QVariant::fromValue<qint32>(qint32(i));
        return true;
    case FieldType::Integer:
        if (!ToInteger(s, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), i)) {
            return false;
        }
        out = QVariant::fromValue<qint16>(qint16(i));
        return true;
    case FieldType::Byte:
        if (!ToInteger(s, 0, 255, i)) {
            return false;
        }
        out = QVariant::fromValue<quint8>(quint8(i));
        return true;
    case FieldType::Single: {
        const double d = ToReal(s);
        // Finite values beyond the float range, such as 1e39, are refused instead of being cast.
        // Infinity and NaN have float forms and pass.
        if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max())) {
            return false;
        }
        out = QVariant::fromValue<float>(float(d));
        return true;
    }
    case FieldType::Double:
    case FieldType::Date:
        out = QVariant::fromValue<double>(ToReal(s));
        return true;
    case FieldType::Boolean:
        // Anything but zero is True, NaN included, as it compares unequal to 0.0.
        out = QVariant::fromValue<bool>(ToReal(s) != 0.0);
        return true;
    case FieldType::String:
        break;
    }
    return false;
}

// Expects a value already of the type StoredType names, as ConvertValue leaves it. A Date comes
// out as its serial number, not as a calendar date.
QString ValueText(FieldType type, const QVariant& value)
{
    switch (type) {
    case FieldType::Long:
        return QString::number(value.value<qint32>());
    case FieldType::Integer:
        return QString::number(value.value<qint16>());
    case FieldType::Byte:
        return QString::number(value.value<quint8>());
    case FieldType::Single:
        return ShortestText(value.value<float>());
    case FieldType::Double:
    case FieldType::Date:
        return ShortestText(value.value<double>());
    case FieldType::String:
        return value.toString();
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return {};
}

// Case decides only between texts that are otherwise equal: "a" comes before "B" by folding, and
// "A" before "a" by the tie-break. The result is brought down to -1, 0 or 1.
int CompareText(QStringView a, QStringView b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    if (folded != 0) {
        return folded < 0 ? -1 : 1;
    }
    const int exact = a.compare(b, Qt::CaseSensitive);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

}  // namespace AFCoreDatabase
