#include "datastore/record_index.h"

#include "platform/tablestore/content_generation.h"

#include <QHash>
#include <QString>

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

// One field's index: each value with the record ID of its first record in
// the table's order, as the table stood at the generation noted.
struct FieldIndex {
    bool text = true;
    quint64 generation = 0;
    QHash<QString, quint32> texts;
    std::unordered_map<double, quint32> numbers;
};

// By table key and field, while a scope lives.
using Indexes = std::map<std::pair<QString, qint32>, FieldIndex>;
Indexes* g_indexes = nullptr;
int g_scopes = 0;

enum class FieldKind { Text, Number, Other };

FieldKind KindOf(db::Handle h, qint32 field)
{
    const QString type = db::GetField(h, field | db::FieldTypeNameFlag).toString();
    if (type.isEmpty() || type == QLatin1String("Boolean")) {
        return FieldKind::Other;
    }
    return type == QLatin1String("String") ? FieldKind::Text : FieldKind::Number;
}

// Whether the table is sorted by the field first: FindFirst finds it by
// halves.
bool LeadingSortKey(db::Handle h, qint32 field)
{
    const QString first = db::SortKeys(h).section(QLatin1Char(','), 0, 0).trimmed();
    if (first.isEmpty()) {
        return false;
    }
    bool number = false;
    const int index = first.toInt(&number);
    return number ? index == field
                  : first.compare(db::GetField(h, field | db::FieldNameFlag).toString(), Qt::CaseInsensitive) == 0;
}

// The current record's value, held when no record before it in the order
// holds it. False when the value is held already (by another record, or,
// for a record that is not new, by none but it).
bool TakeCurrent(db::Handle h, qint32 field, FieldIndex& index, bool newRecord)
{
    const quint32 record = quint32(db::CurrentRecordID(h));
    if (index.text) {
        const QString value = db::GetField(h, field).toString();
        const auto found = index.texts.constFind(value);
        if (found != index.texts.cend()) {
            return !newRecord && *found == record;
        }
        index.texts.insert(value, record);
        return newRecord;
    }
    double value = 0;
    if (!db::GetNumberField(h, field, value) || value != value) {
        return false;
    }
    const auto found = index.numbers.find(value);
    if (found != index.numbers.end()) {
        return !newRecord && found->second == record;
    }
    index.numbers.emplace(value, record);
    return newRecord;
}

void MakeIndex(db::Handle h, qint32 field, FieldIndex& index, quint64 generation)
{
    index.texts.clear();
    index.numbers.clear();
    for (bool on = db::MoveFirst(h); on && !db::IsEOF(h); on = db::MoveNext(h)) {
        // The first of a value in the order is kept: later ones are not.
        TakeCurrent(h, field, index, true);
    }
    index.generation = generation;
}

// The index brought to the table's generation through its record changes;
// false when they do not tell it (it must be made again).
bool FollowChanges(db::Handle h, qint32 field, FieldIndex& index, const QString& key, quint64 generation)
{
    std::vector<db::RecordChange> changes;
    if (!db::RecordChangesSince(key, index.generation, changes)) {
        return false;
    }
    for (const db::RecordChange& change : changes) {
        // Whether another record now stands first of a value is not known
        // from here, nor whether a changed record stood first of its old one.
        if (!change.after || !db::GoToRecordID(h, qint32(change.recordId)) ||
            !TakeCurrent(h, field, index, !change.before)) {
            return false;
        }
    }
    index.generation = generation;
    return true;
}

FieldIndex& IndexOf(db::Handle h, qint32 field, bool text)
{
    const QString key = db::TableKey(h);
    const quint64 generation = db::TableGeneration(key);
    const auto [it, added] = g_indexes->try_emplace({key, field});
    FieldIndex& index = it->second;
    if (added) {
        index.text = text;
        MakeIndex(h, field, index, generation);
    } else if (index.generation != generation && !FollowChanges(h, field, index, key, generation)) {
        MakeIndex(h, field, index, generation);
    }
    return index;
}

// The value's record made current through the index; false when the index
// holds no record of it or its record does not hold it.
bool GoToIndexed(db::Handle h, qint32 field, const FieldIndex& index, const QVariant& value)
{
    quint32 record = 0;
    if (index.text) {
        const QString text = value.toString();
        const auto found = index.texts.constFind(text);
        if (found == index.texts.cend()) {
            return false;
        }
        record = *found;
        return db::GoToRecordID(h, qint32(record)) && db::GetField(h, field).toString() == text;
    }
    bool converted = false;
    const double number = value.toDouble(&converted);
    const auto found = converted ? index.numbers.find(number) : index.numbers.end();
    if (found == index.numbers.end()) {
        return false;
    }
    double stored = 0;
    return db::GoToRecordID(h, qint32(found->second)) && db::GetNumberField(h, field, stored) && stored == number;
}

}  // namespace

RecordIndexScope::RecordIndexScope()
{
    if (g_scopes++ == 0) {
        g_indexes = new Indexes;
    }
}

RecordIndexScope::~RecordIndexScope()
{
    if (--g_scopes == 0) {
        delete g_indexes;
        g_indexes = nullptr;
    }
}

qint32 FindIndexed(db::Handle h, qint32 field, const QVariant& value)
{
    const FieldKind kind = g_indexes != nullptr && h != 0 ? KindOf(h, field) : FieldKind::Other;
    if (kind == FieldKind::Other || LeadingSortKey(h, field)) {
        db::FindFirst(h, field, value);
        return db::LastError(h);
    }
    FieldIndex& index = IndexOf(h, field, kind == FieldKind::Text);
    if (GoToIndexed(h, field, index, value)) {
        return db::ErrNone;
    }
    // A miss is a miss only for an index that holds every record's value
    // as it stands; a found record that does not hold the value says the
    // index is not (a change it was not told of): made again, asked again.
    const bool listed = index.text ? index.texts.contains(value.toString())
                                   : index.numbers.count(value.toDouble()) != 0;
    if (!listed) {
        return db::ErrNotFound;
    }
    MakeIndex(h, field, index, db::TableGeneration(db::TableKey(h)));
    return GoToIndexed(h, field, index, value) ? db::ErrNone : db::ErrNotFound;
}
