// The category set wizard (kind 19, seven pages): the named category sets a
// new action can start from are listed, made, renamed, moved and deleted,
// and the categories of one set are added, moved, edited and deleted with
// their two yes/no options. A set's name and definition live in the pair
// of CategorySets elements n (name) and n + 1 (definition), n odd; the
// wizard edits working copies and writes a set only from its save row,
// while moves and deletions on the sets page are written at once.
#pragma once

#include <QRect>
#include <QString>
#include <QtGlobal>

struct CategorySetWizardStateRecord {
    // The pair being edited (odd, 1 to 19), or -1 when none was free.
    qint32 SetIndex = -1;
    QString SetName;
    QString SetDefinition;
    // The category of the item being added or edited.
    qint32 SetCategoryID = 0;
    // The item pressed on the categories page (1-based).
    qint32 SetItemPos = 0;
    // 1: the item is appended; 2: it replaces item SetItemPos.
    quint8 SetItemMode = 1;
    // 1 yes, 2 no.
    qint32 SetOption1 = 1;
    qint32 SetOption2 = 2;
    // The pair and name the delete question was asked about; the answer
    // deletes that pair only while it still holds that set.
    qint32 DeleteIndex = -1;
    QString DeleteName;
};

CategorySetWizardStateRecord& CategorySetWizardState();
void ResetCategorySetWizardState();

void StartCategorySetsWizard();

// The sets page's and the categories page's lists.
void ShowCategorySetList();
void ShowSetCategories();

// The first odd index 1 to 19 whose name is empty; -1 when all are used.
qint32 FindFreeCategorySet();
// Pair SetIndex exchanged with its neighbour (free or not), both saved,
// the sets page shown again.
void MoveCategorySetUp();
void MoveCategorySetDown();
void AskDeleteCategorySet();
// The answer's first button: the pair asked about emptied and saved.
void DeleteCategorySet();

// Item n of a definition (its "|" with it; the last may lack one), and the
// definition changed by the mode: 1 moved before the item before it, 2
// moved after the item after it, 3 replaced by newItem, 0 deleted, 99 (and
// every other mode) unchanged. Fewer than n items: empty, unchanged.
QString EditSetItem(QString& definition, int n, int mode, const QString& newItem = QString());
// The same on the working SetDefinition.
QString EditSetItem(int n, int mode, const QString& newItem = QString());

struct SetItemOptions {
    qint32 Option1 = 1;
    qint32 Option2 = 2;
};
// The options of an item from the one character after its first comma.
SetItemOptions ReadSetItemOptions(const QString& item);
// The same into SetOption1 and SetOption2.
void ParseSetItemOptions(const QString& item);

// Where the item menu LS(1) stands beside row `row` of LS(0), whose place
// on the window is `list` and whose top visible row is `topRow`, for a menu
// of `rows` rows `width` wide.
QRect CategorySetItemMenuRect(const QRect& list, int row, int topRow, int rows, int width, bool rightToLeft);

// Kind 19 registered with the engine, its state reset.
void RegisterCategorySetWizard();
