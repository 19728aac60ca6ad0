// The provident-fund tables of the program folder: the funds (KupotGemel),
// their yearly yields (KupotGemelYields) and the institutions that manage
// them (KupotFI). The files are downloaded from the maker's site and only
// ever read here, so every open checks the layout before anything is read.
//
// This header needs nothing but Qt Core: the build's table tool includes it
// for the layouts of the empty tables that ship.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace platform {
class ListControl;
}

// File names (without ".pdb") in the program folder.
inline const QString kKupotGemelFileName = QStringLiteral("KupotGemel");
inline const QString kKupotGemelYieldsFileName = QStringLiteral("KupotGemelYields");
inline const QString kKupotFIFileName = QStringLiteral("KupotFI");

// The layouts. Field names are ours; a downloaded file is judged by its field
// count and types only (docs/formats.md, "Fund data tables").
inline const QString kKupotGemelSchema =
    QStringLiteral("FundID long,HebrewName string,GroupID long,InstitutionID long,Name string");
inline const QString kKupotGemelYieldsSchema =
    QStringLiteral("FundID long,YieldDate date,Yield single,SecondRate single");
inline const QString kKupotFISchema =
    QStringLiteral("InstitutionID long,InstitutionType byte,Name string,Name1 string,Name2 string");
// The yields are read by fund and date: a file in another order is refused.
inline const QString kKupotGemelYieldsSortKeys = QStringLiteral("0,1");

// Each opens its file of the program folder into its handle of Lookups()
// (a handle already held there is closed first) and is True only for a file
// of the right layout. A missing file gives False; KupotGemel and KupotFI say
// nothing then, the yields table says it is missing. A file of another layout
// (or one the store refuses as damaged) gets the file-version message and
// stays closed. The yields table's messages come at most once a minute.
bool OpenKupotGemelDatabase(int mode);
void CloseKupotGemelDatabase();
bool OpenKupotGemelYieldsDatabase(int mode);
void CloseKupotGemelYieldsDatabase();
// Sorts the open yields table by fund and date; a refusal (a table opened for
// reading in another order) ends the program.
void SortKupotGemelYieldsDatabase();
bool OpenKupotFIDatabase(int mode);
void CloseKupotFIDatabase();

// True when a yields message may be shown now (one a minute at most); then
// now is remembered.
bool TakeYieldsMessageTurn();
// Whether the yields table of the program folder opens in its layout and
// holds a yield, looked at without a word.
bool FundYieldsLoaded();
// Where the fund files come from and how the user loads copies of them, for
// the screens that show them while no yield is loaded.
QString FundDataSourceText();
// Takes the fund files the folder holds (found by name, any letter case)
// into the program folder. Each one is judged first, in a scratch copy, by
// the rules its open holds it to; a folder with one refused, or with none,
// replaces nothing and says why in problem. The names taken in taken.
bool LoadFundFiles(const QString& folder, QStringList& taken, QString& problem);

// The look-ups open their file under a handle of their own, so a table the
// caller holds in Lookups() keeps its handle and current record.
// The managing institution of a fund; 0 when the fund or the file is missing.
qint32 GetKupotGemelFIID(qint32 fundId);
// Variant 1 and 2 give the alternative names, any other the default name.
QString GetKupotFIName(qint32 institutionId, quint8 variant);
// The Hebrew name in a Hebrew interface, the other name otherwise.
QString GetKupotGemelName(qint32 fundId);
// Adds a row per fund of the group (every fund for group 0), its ItemData the
// fund ID, in the order of the file.
void FillKupotGemelCombo(platform::ListControl& list, bool clear, qint32 groupId);

// Built-in groupings of the fund comparisons.
quint8 GetKupotGemelCategory(qint32 fundId);
bool IsKupotGroup1(qint32 fundId);
bool IsKupotGroup2(qint32 fundId);
bool IsKupotGroup3(qint32 fundId);
// The price index's change over the year before, for 1999 to 2005; 0 for
// every other year.
float GetYearIndexChange(qint16 year);
