// The personal fields of a record (page 4 of the detail window): the values
// of the fields the screen's field list names, held while the record is
// open, loaded at the opening and written after a save, and their cells.
#pragma once

#include <QString>
#include <QtGlobal>

inline constexpr int kMostPersonalFields = 15;

// The 1-based position of the entry id in the "|"-separated list, 0 none.
// With remove the found entry is emptied in place, so the positions of
// the entries after it stay as they were.
int FindFieldListPosition(QString& list, qint32 id, bool remove);

void ClearPersonalFieldValues();
// The stored values of the record in the screen's buffer, by their
// position in the field list.
void LoadPersonalFieldValues();
// Writes every listed field's value of the record: stored rows updated in
// place, a row added for each listed field that had none.
void SavePersonalFieldValues();

// After a save of the shown screen's record: its values written (kind 1
// edited, 2 added), or its rows removed with it (3 deleted).
void WritePersonalFieldValues(int kind);

// The values into the text boxes of page 4 (entries 245, 247, ... 273).
void ShowPersonalFieldValues();
// One field's label and text box at row, for the field list's entry idText;
// an ID of 0 or less, or a field past the fifteenth, adds nothing.
void AddPersonalFieldCells(int& index, double& row, const QString& idText);
