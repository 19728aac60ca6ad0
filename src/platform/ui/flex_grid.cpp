#include "platform/ui/flex_grid.h"

#include <algorithm>

namespace platform {

void FlexGrid::changed() const
{
    if (listener_) {
        listener_();
    }
}

bool FlexGrid::validCell(int row, int col) const
{
    return row >= 0 && row < rows() && col >= 0 && col < cols_;
}

void FlexGrid::setRows(int rows)
{
    rows = std::max(0, rows);
    while (cells_.size() > rows) {
        cells_.removeLast();
    }
    while (cells_.size() < rows) {
        QStringList row;
        for (int c = 0; c < cols_; ++c) {
            row << QString();
        }
        cells_.append(row);
    }
    changed();
}

void FlexGrid::setCols(int cols)
{
    cols_ = std::max(0, cols);
    for (QStringList& row : cells_) {
        while (row.size() > cols_) {
            row.removeLast();
        }
        while (row.size() < cols_) {
            row << QString();
        }
    }
    colWidths_.resize(cols_, -1);
    colAlignments_.resize(cols_, General);
    changed();
}

void FlexGrid::clear()
{
    cells_.clear();
    row_ = 0;
    changed();
}

QString FlexGrid::textMatrix(int row, int col) const
{
    return validCell(row, col) ? cells_[row][col] : QString();
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    if (validCell(row, col)) {
        cells_[row][col] = text;
        changed();
    }
}

void FlexGrid::addItem(const QString& tabSeparated)
{
    const QStringList parts = tabSeparated.split(QLatin1Char('\t'));
    QStringList row;
    for (int c = 0; c < cols_; ++c) {
        row << (c < parts.size() ? parts[c] : QString());
    }
    cells_.append(row);
    changed();
}

int FlexGrid::colWidth(int col) const
{
    return col >= 0 && col < cols_ ? colWidths_[col] : -1;
}

void FlexGrid::setColWidth(int col, int twips)
{
    if (col >= 0 && col < cols_) {
        colWidths_[col] = twips;
        changed();
    }
}

int FlexGrid::colAlignment(int col) const
{
    return col >= 0 && col < cols_ ? colAlignments_[col] : General;
}

void FlexGrid::setColAlignment(int col, int alignment)
{
    if (col >= 0 && col < cols_) {
        colAlignments_[col] = alignment;
        changed();
    }
}

void FlexGrid::setRightToLeft(bool on)
{
    rightToLeft_ = on;
    changed();
}

void FlexGrid::setSelectionMode(int mode)
{
    selectionMode_ = mode;
    changed();
}

void FlexGrid::setFocusRect(int style)
{
    focusRect_ = style;
    changed();
}

}  // namespace platform
