/*
 * Keeps lists of field and column ids, held as text joined by "|", in step between the popup
 * lists, the working state and the stored settings, and manages the user's own fields. The popup
 * rows are filled from the edited list in the working state, so a move of a row has to change
 * both. Saving takes the ids from the rows of LS(1), not from the working state. Deleting a
 * personal field cleans the stored lists but leaves the edited list to the caller.
 */
#include "wizards/field_lists.h"

#include "wizards/wizard_layout.h"

#include "datastore/settings_store.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "foundation/numbers.h"
#include "foundation/text_measure.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/list_helpers.h"
#include "lists/list_lookups.h"
#include "lists/row_painting.h"
#include "lookups/list_fillers.h"
#include "lookups/personal_fields.h"
#include "platform/tablestore/tablestore.h"
#include "shell/frm_main.h"
#include "shell/popup_rows.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>
#include <QStringList>

#include <algorithm>

namespace db = AFCoreDatabase;

namespace {

FieldWizardStateRecord g_state;

constexpr int kPersonalFieldColumn = 1;

qint32 ReturnScreen()
{
    return WizardState().ReturnScreen;
}

// Row order becomes list order: rows with item data 1, -1 and 10000 give "1|-1|10000", and no rows
// give an empty string.
QString JoinChosenRows()
{
    QStringList ids;
    const platform::ListControl& chosen = LS(1);
    for (int i = 0; i < chosen.count(); ++i) {
        ids << QString::number(chosen.itemData(i));
    }
    return ids.join(QLatin1Char('|'));
}

// The field's values in one personal-field table; a table that is not
// there holds none.
void DeleteFieldValues(int tableNumber, qint32 fieldId)
{
    db::Handle h = 0;
    if (tableNumber == 0 || !OpenTableByNumber(tableNumber, h, OpenModeReadWrite)) {
        return;
    }
    db::MoveFirst(h);
    // The whole table is walked, as the field's values can stand in many rows. A delete that fails
    // steps on like a row that does not match, so the loop still reaches the end.
    while (!db::IsEOF(h)) {
        const bool match = db::GetField(h, kPersonalFieldColumn).toInt() == fieldId;
        // A deleted row makes the next one current.
        if (!match || !db::DeleteRecord(h)) {
            db::MoveNext(h);
        }
    }
    db::CloseDatabase(h);
}

// The personal-field tables of a record type: both data sets' for Actions.
QList<int> PersonalFieldTables(qint32 screenType)
{
    // A table number in this pair may be 0; DeleteFieldValues skips it.
    if (screenType == ScreenType::Actions) {
        return {GetPersonalFieldsTableIndex(screenType, TransactionSetSelector::NormalSet),
                GetPersonalFieldsTableIndex(screenType, TransactionSetSelector::SecondSet)};
    }
    const int table = GetPersonalFieldsTableIndex(screenType, TransactionSetSelector::ActiveSet);
    return table == 0 ? QList<int>{} : QList<int>{table};
}

QList<quint8> ColumnListSubModes(qint32 screenType)
{
    // Categories has a separate column list for each of the sub modes 1 to 3, and a deleted field
    // has to leave all three.
    return screenType == ScreenType::Categories ? QList<quint8>{1, 2, 3} : QList<quint8>{0};
}

void ShowRows(int n)
{
    MainWindow()->ShowPopupRows(n);
}

}  // namespace

FieldWizardStateRecord& FieldWizardState()
{
    return g_state;
}

void ResetFieldWizardState()
{
    g_state = FieldWizardStateRecord{};
}

QString FieldListItemText(qint32 id)
{
    if (id == kColumnBreakId) {
        return QStringLiteral("|");
    }
    return id > 0 ? ColumnIdText(id) : QString();
}

void AddFieldListItem(int n, int m, qint32 id)
{
    const QString text = FieldListItemText(id);
    if (text.isEmpty()) {
        return;
    }
    AddListItem(LS(n), text, id);
    int& widest = Shell().PopupMaxTextWidth;
    widest = std::max(widest, GetTextWidth(text));
    // A column break has a negative id and so skips this step: its row stays available however
    // many breaks are chosen.
    if (id > 0 && m >= 0) {
        platform::ListControl& other = LS(m);
        const int row = FindListBoxText(other, text);
        if (row >= 0) {
            other.removeItem(row);
        }
    }
}

void AddFieldListItems(int n, int m, const QString& ids)
{
    // Splitting an empty string would still give one empty piece, so it is stopped here.
    if (ids.isEmpty()) {
        return;
    }
    for (const QString& piece : ids.split(QLatin1Char('|'))) {
        AddFieldListItem(n, m, SafeClng(piece));
    }
}

void FillFieldListItems(int n, int m)
{
    AddFieldListItems(n, m, g_state.EditedColumnList);
}

void RemoveIdFromEditedList(QString& list, qint32 id)
{
    // Whole pieces are compared as text, so 1 is not found in "10|21". Taking 3 out of "3|5|3"
    // leaves "5|3".
    QStringList pieces = list.split(QLatin1Char('|'));
    const QString wanted = QString::number(id);
    const qsizetype at = pieces.indexOf(wanted);
    if (at < 0) {
        return;
    }
    pieces.removeAt(at);
    list = pieces.join(QLatin1Char('|'));
}

void RemoveIdFromEditedList()
{
    RemoveIdFromEditedList(g_state.EditedColumnList, g_state.ChosenFieldID);
}

bool RemoveIdFromIdList(QString& list, qint32 id)
{
    if (list.isEmpty()) {
        return false;
    }
    QStringList pieces = list.split(QLatin1Char('|'));
    const qsizetype before = pieces.size();
    // Compared by number, unlike RemoveIdFromEditedList, and all hits go: "3|5|3" without 3 is
    // "5". The size shows whether anything changed, so an untouched list is neither rewritten nor
    // marked for redrawing.
    pieces.removeIf([id](const QString& piece) { return SafeClng(piece) == id; });
    if (pieces.size() == before) {
        return false;
    }
    list = pieces.join(QLatin1Char('|'));
    g_state.ListRedrawNeeded = true;
    return true;
}

void AppendIdToList(QString& list, qint32 id)
{
    if (!list.isEmpty()) {
        list += QLatin1Char('|');
    }
    list += QString::number(id);
}

QString GetListColumnList(qint32 screenType, quint8 subMode)
{
    const QString* list = ScreenColumnListSetting(screenType, subMode);
    return list != nullptr ? *list : QString();
}

void SaveListColumnList(qint32 screenType, quint8 subMode, const QString& text)
{
    qint32 defId = 0;
    // One call gives both the setting's place in memory and its number in Def, so the two saves
    // below concern the same list.
    QString* list = ScreenColumnListSetting(screenType, subMode, &defId);
    if (list == nullptr) {
        return;
    }
    *list = text;
    SaveDefaultStr(defId, text);
}

void SaveDetailFieldList(const QString& text)
{
    qint32 defId = 0;
    QString* list = DetailFieldListSetting(ReturnScreen(), &defId);
    if (list == nullptr) {
        return;
    }
    *list = text;
    DefTable table;
    if (!OpenDefDatabase(false, OpenModeReadWrite, kUseDataDef, table)) {
        return;
    }
    SaveDefaultStr(defId, text, 0, table);
    CloseDefDatabase(table);
}

void StoreChosenDetailFields()
{
    SaveDetailFieldList(JoinChosenRows());
}

void StoreChosenListColumns()
{
    SaveListColumnList(ReturnScreen(), Shell().CurrentScreenSubType, JoinChosenRows());
}

void FindFreePersonalFieldID(qint32& id, bool& found)
{
    found = false;
    DefTable table;
    if (!OpenDefDatabase(true, OpenModeReadWrite, kUseDataDef, table)) {
        return;
    }
    SortDefDatabase(table);
    for (qint32 n = kFirstPersonalFieldId; n <= kLastPersonalFieldId; ++n) {
        // The lowest gap is taken: with 10000 and 10002 held, id becomes 10001. If all 1000
        // numbers are held, id keeps the caller's value.
        if (!db::FindFirst(table.handle, 0, QVariant(n))) {
            id = n;
            found = true;
            break;
        }
    }
    CloseDefDatabase(table);
}

bool CreatePersonalField(const QString& name)
{
    qint32 id = 0;
    bool found = false;
    FindFreePersonalFieldID(id, found);
    if (!found) {
        return false;
    }
    // The definition is stored at once, while the id enters only the edited list. Until the wizard
    // saves that list, the field exists but is not among the stored choices.
    SaveDefaultStr(id, name, ReturnScreen());
    AppendIdToList(g_state.EditedColumnList, id);
    return true;
}

void RenamePersonalField(const QString& name)
{
    SaveDefaultStr(g_state.ChosenFieldID, name, ReturnScreen());
}

void DeletePersonalField()
{
    const qint32 id = g_state.ChosenFieldID;
    const qint32 screen = ReturnScreen();
    // The definition, its values and every list naming it go together, so
    // a number taken again never finds old values or a stale column.
    db::BeginCommitGroup();
    // Values and lists are touched only when the definition could be deleted. The commit group is
    // closed on both paths.
    if (DeleteDefaultsRange(id, id, false, kUseDataDef)) {
        for (const int table : PersonalFieldTables(screen)) {
            DeleteFieldValues(table, id);
        }
        for (const quint8 sub : ColumnListSubModes(screen)) {
            QString list = GetListColumnList(screen, sub);
            if (RemoveIdFromIdList(list, id)) {
                SaveListColumnList(screen, sub, list);
            }
        }
        if (const QString* stored = DetailFieldListSetting(screen); stored != nullptr) {
            QString list = *stored;
            if (RemoveIdFromIdList(list, id)) {
                SaveDetailFieldList(list);
            }
        }
    }
    db::EndCommitGroup();
}

void MoveWizardListItem(int list, qint32 id)
{
    platform::ListControl& from = LS(list);
    const int row = FindFirstSelectedRow(from);
    if (row < 0) {
        return;
    }
    const QString text = from.text(row);
    const bool columnBreak = WizardState().Kind == 20 && id == kColumnBreakId;
    // Only this direction updates the edited list. For a move back the caller, ChooserClick, takes
    // the id out with RemoveIdFromEditedList.
    if (list == 0) {
        AddListItem(LS(1), text, id);
        if (!columnBreak && id != kNewFieldRowId) {
            from.removeItem(row);
        }
        AppendIdToList(g_state.EditedColumnList, id);
    } else {
        // One break row is enough in the available list, so a chosen break is just dropped while
        // that row is there.
        const bool breakAvailable = columnBreak && FindListBoxText(LS(0), QStringLiteral("|")) >= 0;
        if (id != kNewFieldRowId && !breakAvailable) {
            AddListItem(LS(0), text, id);
        }
        from.removeItem(row);
    }
    // Cleared so that an old selection is not found by FindFirstSelectedRow at the next press.
    LS(0).clearSelection();
    LS(1).clearSelection();
    ShowRows(0);
    ShowRows(1);
}

void ShowYesNoChoice(qint32 value)
{
    PlaceWizardList(0, 2);
    platform::ListControl& rows = LS(0);
    rows.clear();
    // The item data 1 and 2 are the values kYes and kNo with which the field wizard compares the
    // chosen row.
    AddListItem(rows, GetResourceText(188, 1), 1);
    AddListItem(rows, GetResourceText(188, 2), 2);
    SelectListItemByData(rows, value);
    ShowRows(0);
    ShowWizardList();
}
