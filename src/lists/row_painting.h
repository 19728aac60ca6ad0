// The list rows on MainCanvas: the column layout of each screen, the user
// columns, the header row, each screen's cells and marks and the lines
// between groups of rows. The cell painter itself is the shell's
// (DrawCellText), shared with the settings screens.
#pragma once

#include <QRect>

#include <vector>

#include <QString>
#include <QtGlobal>

#include <array>

// The header tip of each header column: the tip's text is 70000 + the value.
std::array<qint32, 8>& HeaderTips();

// The columns of the shown screen into ListDrawing().ColumnX/ColumnCount.
void SetColumnPositions();
// The "-1" entries of the column list while firstColumn + n stays below 8.
quint8 CountColumnBreaks(quint8 firstColumn);
// The header text of a column id; for columns 0 to 7 also its tip.
QString GetColumnName(quint8 column, qint32 id);
// The header text of a column id alone: a detail field's name, one of the
// six composed headers, or the text of the id as a ResourceID.
QString ColumnIdText(qint32 id);
void DrawUserColumns(quint8 firstColumn, int row, quint8 cursor, bool rightAlign, qint32 font, bool header);

void DrawListColumnHeaders();
void DrawListRow(int row, quint8 cursor);
void DrawGroupSeparator(int previousRow, quint8 cursor);

// Marks at the row's top + 1, mirrored in right to left.
void DrawCheckMark(int row, int x, int size, qint32 colour);
void DrawTriangleMark(int row, int x, int size, qint32 colour);
void DrawCheckBoxFrame(int row, int x, int size, qint32 colour);
void DrawTreeBox(int row, int x, int size, qint32 colour, bool withVertical);
void DrawRowInfoMark(int code, int row, int x);
void DrawDottedLine(int xFrom, int xLimit, int y);

// The budget-status row's bar from column 1: the budget in the "within"
// colour, an amount past it in the "over" colour, the rest white;
// RowBudget keeps the budget. Gives the x of the budget's line.
int DrawBudgetBar();
// The line at the budget across the row, left out where it would cross one
// of the figures drawn on the bar (a line through a minus reads as a plus).
void DrawBudgetLine(int x, const std::vector<QRect>& figures);
// The header's order arrow left of column 1 on Actions and finance values:
// down for oldest first (order setting 1), else up.
void DrawSortArrow();
bool IsOrderSettingOne(qint32 value);
// ListWidth - x in right to left, else x.
int MirrorX(int x);

// A finance record's value as the list shows it: a rate of a pair stored
// the other way round (first currency not below the second) inverted.
double ShownFinanceValue(double stored);

// "?" when not known; mode 0 as it is, 1 rounded to a whole number, else
// FormatAmount.
QString FormatAmountText(double amount, bool known, int mode);
// An amount as the list screens show it: whole or with two decimals, by the
// Options' choice.
QString ShownAmountText(double amount, bool known);
