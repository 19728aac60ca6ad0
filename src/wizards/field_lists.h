// The id lists the two chooser wizards edit - the optional fields of a
// record's detail window and the columns of a list screen, ids joined by
// "|" - and the user's own fields: their rows in the popup lists, the
// moves between the chosen and the available list, the stored lists, and
// personal fields created, renamed and deleted.
#pragma once

#include <QString>
#include <QtGlobal>

// Ids with a meaning of their own in the chooser lists.
inline constexpr qint32 kColumnBreakId = -1;
inline constexpr qint32 kNewFieldRowId = 995;
inline constexpr qint32 kFirstPersonalFieldId = 10000;
inline constexpr qint32 kLastPersonalFieldId = 10999;

// The chooser wizards' working state while one of them runs.
struct FieldWizardStateRecord {
    // The list being edited; the chosen list is refilled from it.
    QString EditedColumnList;
    // The item data of the row pressed last on the chooser page.
    qint32 ChosenFieldID = 0;
    // The name offered on the name page.
    QString FieldNameText;
    // The list screen is shown again when the field wizard ends.
    bool ListRedrawNeeded = false;
};

FieldWizardStateRecord& FieldWizardState();
void ResetFieldWizardState();

// The row text of an id: "|" for a column break, a detail field's or a
// column's name; empty for 0, other negative ids and a missing text.
QString FieldListItemText(qint32 id);
// One row for the id at the end of LS(n) (none when its text is empty),
// widening the popup lists' widest text; for an id above 0 and m >= 0 the
// first row of LS(m) with the same text leaves LS(m).
void AddFieldListItem(int n, int m, qint32 id);
// AddFieldListItem for each id of ids, in order.
void AddFieldListItems(int n, int m, const QString& ids);
// The same for the edited list.
void FillFieldListItems(int n, int m);

// The first element equal to id taken out of an id list.
void RemoveIdFromEditedList(QString& list, qint32 id);
// ChosenFieldID taken out of the edited list.
void RemoveIdFromEditedList();
// Every element that reads as id taken out; each removal sets
// ListRedrawNeeded. True when one was removed.
bool RemoveIdFromIdList(QString& list, qint32 id);
// The id appended to an id list.
void AppendIdToList(QString& list, qint32 id);

// The in-memory column list of a list screen (empty for a screen without
// one) and its saving: in memory and in Def; nothing for other screens.
QString GetListColumnList(qint32 screenType, quint8 subMode);
void SaveListColumnList(qint32 screenType, quint8 subMode, const QString& text);
// The detail field list of the wizard's return screen, in memory and, when
// DataDef opens, stored.
void SaveDetailFieldList(const QString& text);
// The item data of the chosen list's rows, top to bottom, saved as the
// return screen's detail field list or column list.
void StoreChosenDetailFields();
void StoreChosenListColumns();

// The first personal-field number from 10000 that DataDef does not hold;
// found False when all are taken or DataDef cannot be opened.
void FindFreePersonalFieldID(qint32& id, bool& found);
// A new field of the return screen's record type with the name, chosen at
// once; false when no number is free.
bool CreatePersonalField(const QString& name);
void RenamePersonalField(const QString& name);
// ChosenFieldID deleted with everything that names it: its definition, its
// values in every table of its record type, and its id in every column
// list of the return screen and in the stored detail field list, together.
void DeletePersonalField();

// A press on a row of the chooser page: the row moves from the available
// list LS(0) to the chosen list LS(1) or back. The column break and the
// new-field row stay available; a chosen break goes back only when none is
// available. A move to the chosen list appends the id to the edited list.
void MoveWizardListItem(int list, qint32 id);

// LS(0) below two text lines with the yes (1) and no (2) rows, the row of
// value selected.
void ShowYesNoChoice(qint32 value);
