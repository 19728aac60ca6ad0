// The language table of the interface language: every text the user sees is
// looked up in it by number (ResourceID = section x 1000 + number).
#pragma once

#include "platform/ui/list_control.h"

#include <QString>

#include <functional>

// Opens "Rsc" & LanguageName of the program folder into LanguageTableHandle
// (1 read, 3 read and write); does not close a table that is still open.
bool OpenRscDatabase(int mode);
// Sorts the open language table by ResourceID; a closed table or a refused
// sort ends the program.
void SortRscLanguageDatabase();

// The text of section/number; empty when no table is open or the text is
// missing.
QString GetResourceText(qint32 section, qint32 number);
// The text of the shown screen's section and the number; empty when missing.
QString GetScreenText(qint32 number);
// GetResourceText(section, number) & "/" & GetResourceText(200, 25).
QString GetTextWithSlash(qint32 section, qint32 number);
// The text of a ResourceID; empty when it is missing or no table is open.
QString GetResourceTextByID(qint32 resourceId);
QString FindResourceText(qint32 resourceId);
// The number (0 to 999) of the first text of the section that equals text
// exactly.
bool FindResourceNumber(qint32 section, const QString& text, qint32& number);
// Each text of the section in number order, until visit returns false.
void ForEachSectionText(qint32 section, const std::function<bool(qint32 number, const QString& text)>& visit);
// Adds GetResourceText(section, number) to the list with the item data, or
// with the number when the item data is -100.
void AddResourceItem(platform::ListControl& list, qint32 section, qint32 number, qint32 itemData);

// Copies the texts of the section that starts at firstResourceId into
// UITexts, text n at index offset + n, stopping at index 121.
void LoadTextArray(qint32 firstResourceId, int offset);
// LoadTextArray for the ten sections of the common texts.
void LoadCommonTexts();

// 0 when the language's table opens and carries this version's date as its
// text 50/100, 1 when it does not open, 2 otherwise.
int CheckRscVersion(const QString& languageName);
