/*
 * Keeps a record's personal field values in a shared array and moves them between the child table,
 * that array and the page's text boxes. A value's slot is the position of its field in the
 * screen's field list, so loading, saving and showing agree only while that list keeps its order.
 * Loading fills the array before the cells are built or refreshed from it; saving reads the array,
 * not the boxes. Deleting takes a separate walk, since removing rows changes which row is current.
 */
#include "detail/detail_personal_fields.h"

#include "detail/detail_child_lines.h"
#include "detail/detail_fields.h"
#include "detail/detail_save.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/settings_store.h"
#include "datastore/table_records.h"
#include "foundation/numbers.h"
#include "foundation/ui_state.h"
#include "language/language_tables.h"
#include "shell/shell_state.h"

namespace db = AFCoreDatabase;

namespace {

constexpr int kFieldIdColumn = 1;
constexpr int kValueColumn = 2;

QString ShownFieldList()
{
    return DetailServices().DetailFieldList(Shell().CurrentScreenType);
}

qint32 CurrentRecordIDOrZero()
{
    qint32 id = 0;
    if (!DetailServices().GetCurrentRecordID(id)) {
        return 0;
    }
    return id;
}

// The table of the shown screen, closed when the walk is done.
struct FieldsTable {
    // Stays 0 when the table did not open, which each user tests before walking. Copying is barred
    // below because two holders would close the same handle twice.
    db::Handle h = 0;
    FieldsTable() { OpenChildTable(ChildTableKind::PersonalFields, h); }
    ~FieldsTable()
    {
        if (h != 0) {
            db::CloseDatabase(h);
        }
    }
    FieldsTable(const FieldsTable&) = delete;
    FieldsTable& operator=(const FieldsTable&) = delete;
};

// Calls visit for every row of owner, the row current.
template <typename Visit>
void ForEachOwnRow(db::Handle h, qint32 owner, Visit visit)
{
    // Starts at the owner's first row and stops at the first row of another owner, so it relies on
    // an owner's rows standing together. A row whose ID cannot be read is passed over without
    // ending the walk.
    if (!db::FindFirst(h, 0, owner)) {
        return;
    }
    for (; !db::IsEOF(h); db::MoveNext(h)) {
        double id = 0;
        if (!db::GetNumberField(h, 0, id)) {
            continue;
        }
        if (qint32(id) != owner) {
            return;
        }
        visit();
    }
}

qint32 RowFieldId(db::Handle h)
{
    double id = 0;
    db::GetNumberField(h, kFieldIdColumn, id);
    return qint32(id);
}

}  // namespace

int FindFieldListPosition(QString& list, qint32 id, bool remove)
{
    const QString wanted = QString::number(id);
    qsizetype start = 0;
    for (int position = 1;; ++position) {
        const qsizetype bar = list.indexOf(QLatin1Char('|'), start);
        const qsizetype end = bar < 0 ? list.size() : bar;
        // Whole entries are compared, so 12 is found at position 2 in "112|12", not inside the
        // first entry.
        if (QStringView(list).mid(start, end - start) == wanted) {
            if (remove) {
                // The bar after the entry is kept: removing 12 from "5|12|7" leaves "5||7", with 7
                // still at position 3.
                list = bar < 0 ? list.left(start) : list.left(start) + list.mid(bar);
            }
            return position;
        }
        if (bar < 0) {
            return 0;
        }
        start = bar + 1;
    }
}

void ClearPersonalFieldValues()
{
    for (QString& v : DetailState().PersonalFieldValues) {
        v.clear();
    }
}

void LoadPersonalFieldValues()
{
    QString list = ShownFieldList();
    if (list.isEmpty()) {
        return;
    }
    // Cleared before the table is opened, so a failed opening leaves empty values and not those of
    // the record before.
    ClearPersonalFieldValues();
    FieldsTable t;
    if (t.h == 0) {
        return;
    }
    auto& values = DetailState().PersonalFieldValues;
    ForEachOwnRow(t.h, CurrentRecordIDOrZero(), [&] {
        const int p = FindFieldListPosition(list, RowFieldId(t.h), false);
        // Position 0 means the field is not in this screen's list, and positions past the last
        // slot have nowhere to go.
        if (p >= 1 && p <= kMostPersonalFields) {
            values[std::size_t(p - 1)] = db::GetField(t.h, kValueColumn).toString();
        }
    });
}

void SavePersonalFieldValues()
{
    FieldsTable t;
    if (t.h == 0) {
        return;
    }
    const auto& values = DetailState().PersonalFieldValues;
    const qint32 owner = CurrentRecordIDOrZero();
    // Every stored field leaves the working copy, so only those without a
    // row are left to add.
    QString missing = ShownFieldList();
    ForEachOwnRow(t.h, owner, [&] {
        // The entry is emptied as it is found, so a second row for the same field gets position 0
        // and is left as it is.
        const int p = FindFieldListPosition(missing, RowFieldId(t.h), true);
        if (p >= 1 && p <= kMostPersonalFields) {
            db::EditRecord(t.h);
            db::SetField(t.h, kValueColumn, values[std::size_t(p - 1)]);
            db::UpdateRecord(t.h);
        }
    });
    // The split keeps empty entries, so n still names the right slot: in "5||7" field 7 is entry 3
    // and takes values[2].
    const QStringList entries = missing.split(QLatin1Char('|'));
    for (int n = 1; n <= kMostPersonalFields && n <= entries.size(); ++n) {
        const qint32 id = SafeClng(entries[n - 1]);
        if (id <= 0) {
            continue;
        }
        PersonalFieldRecord r;
        r.ID = owner;
        r.FieldID = id;
        r.Value = values[std::size_t(n - 1)];
        db::AddNew(t.h);
        WriteRecordFrom(t.h, r);
        db::UpdateRecord(t.h);
    }
}

void WritePersonalFieldValues(int kind)
{
    if (kind != RecordChangeKind::Deleted) {
        SavePersonalFieldValues();
        return;
    }
    FieldsTable t;
    if (t.h == 0) {
        return;
    }
    const qint32 owner = CurrentRecordIDOrZero();
    // Goes through the whole table, so here the owner's rows need not stand together.
    db::MoveFirst(t.h);
    while (!db::IsEOF(t.h)) {
        double id = 0;
        const bool own = db::GetNumberField(t.h, 0, id) && qint32(id) == owner;
        // A deleted row makes the next one current.
        if (!own || !db::DeleteRecord(t.h)) {
            // A row that could not be deleted is stepped over too; otherwise the loop would stay
            // on it for ever.
            db::MoveNext(t.h);
        }
    }
}

void ShowPersonalFieldValues()
{
    const auto& values = DetailState().PersonalFieldValues;
    for (int n = 0; n < kMostPersonalFields; ++n) {
        // Slot 0 goes to entry 245 and slot 14 to 273. These are the boxes built by
        // AddPersonalFieldCells when its first call is given index 243.
        Fld(245 + 2 * n).Text = values[std::size_t(n)];
    }
}

void AddPersonalFieldCells(int& index, double& row, const QString& idText)
{
    const qint32 id = SafeClng(idText);
    // The running count picks the slot of the next cell. Nothing here sets it back, so it has to
    // be 0 before a page's first cell is added.
    int& count = DetailState().PersonalFieldCount;
    if (id <= 0 || count >= kMostPersonalFields) {
        return;
    }
    QString label;
    // The range of the ID decides where the label comes from; IDs from 1000 to 9999 get an empty
    // label.
    if (id < 1000) {
        label = GetResourceText(165, id);
    } else if (id >= 10000) {
        label = ReadDefaultStr(id, kUseDataDef);
    }
    AddDetailField(0, 100, index + 2, row, 0, 1, label, FoundationUi().RightToLeftLayout ? 1 : 0);
    for (int i : {index + 1, index + 2}) {
        Fld(i).Column = 0;
        Fld(i).ChildKind = 0;
    }
    Fld(index + 1).ValueType = 0;
    Fld(index + 2).ValueType = 7;
    Fld(index + 2).Text = DetailState().PersonalFieldValues[std::size_t(count)];
    ++count;
    // Label and box take two entries and one row, so the caller's index and row are moved on for
    // the next call.
    index += 2;
    row += 1;
}
