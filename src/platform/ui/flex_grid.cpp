/*
 * Keeps a grid's texts and formats in memory and tells one listener when they change. Texts and
 * bold masks are parallel lists with one entry per row, so code that adds or removes rows must
 * touch both, while cell alignments sit in a hash that holds only cells given their own. Content
 * and format setters end in changed(), which calls the listener or, with redraw off, notes that a
 * call is owed. Cell formats go to the current cell or the selection, so a caller positions the
 * grid before setting them.
 */
#include "platform/ui/flex_grid.h"

#include <algorithm>
#include <iterator>

namespace platform {

void FlexGrid::changed()
{
    if (!redraw_) {
        pending_ = true;
        return;
    }
    pending_ = false;
    if (listener_) {
        listener_();
    }
}

// Turning redraw on calls the listener only if a change came in while it was off, and then once,
// however many there were.
void FlexGrid::setRedraw(bool on)
{
    redraw_ = on;
    if (on && pending_) {
        changed();
    }
}

bool FlexGrid::validCell(int row, int col) const
{
    return row >= 0 && row < rows() && col >= 0 && col < cols_;
}

void FlexGrid::setRows(int rows)
{
    rows = std::max(0, rows);
    const bool shrinks = cells_.size() > rows;
    while (cells_.size() > rows) {
        cells_.removeLast();
        bold_.removeLast();
    }
    while (cells_.size() < rows) {
        QStringList row;
        for (int c = 0; c < cols_; ++c) {
            row << QString();
        }
        cells_.append(row);
        bold_.append(0);
    }
    // Alignments are keyed by position, so those of removed rows must go, or rows added later at
    // the same place would inherit them. The key holds the row above bit 16: row 5, column 2 is
    // 327682, and shifting right by 16 gives 5 again.
    if (shrinks) {
        for (auto it = cellAlignments_.begin(); it != cellAlignments_.end();) {
            it = (it.key() >> 16) >= rows ? cellAlignments_.erase(it) : std::next(it);
        }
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
    // One bit for each remaining column: 3 columns give binary 111. Shifting a 64-bit value by 64
    // is undefined, hence the separate case. Clearing the other bits keeps a column added later
    // from starting out bold.
    const quint64 kept = cols_ >= 64 ? ~quint64(0) : (quint64(1) << cols_) - 1;
    for (quint64& mask : bold_) {
        mask &= kept;
    }
    for (auto it = cellAlignments_.begin(); it != cellAlignments_.end();) {
        it = (it.key() & 0xFFFF) >= cols_ ? cellAlignments_.erase(it) : std::next(it);
    }
    changed();
}

void FlexGrid::clear()
{
    cells_.clear();
    bold_.clear();
    cellAlignments_.clear();
    row_ = 0;
    changed();
}

// Collapses the selection to this row, so setRowSel must come after setRow to span several rows;
// setCol does the same for columns. The value is stored unchecked, and the cell functions test it
// when they use it.
void FlexGrid::setRow(int row)
{
    row_ = row;
    rowSel_ = row;
}

void FlexGrid::setCol(int col)
{
    col_ = col;
    colSel_ = col;
}

template <typename Apply>
void FlexGrid::forFilledCells(Apply apply)
{
    if (fillStyle_ != 1) {
        if (validCell(row_, col_)) {
            apply(row_, col_);
        }
        return;
    }
    // The far corner may lie above or left of the current cell, so both ranges run from the
    // smaller to the larger index. Positions outside the grid are skipped.
    for (int r = std::min(row_, rowSel_); r <= std::max(row_, rowSel_); ++r) {
        for (int c = std::min(col_, colSel_); c <= std::max(col_, colSel_); ++c) {
            if (validCell(r, c)) {
                apply(r, c);
            }
        }
    }
}

bool FlexGrid::cellFontBold(int row, int col) const
{
    return validCell(row, col) && col < 64 && (bold_[row] & (quint64(1) << col)) != 0;
}

void FlexGrid::setCellFontBold(bool bold)
{
    forFilledCells([this, bold](int r, int c) {
        if (c < 64) {
            const quint64 bit = quint64(1) << c;
            bold_[r] = bold ? (bold_[r] | bit) : (bold_[r] & ~bit);
        }
    });
    changed();
}

int FlexGrid::cellAlignment(int row, int col) const
{
    return cellAlignments_.value(CellKey(row, col), -1);
}

void FlexGrid::setCellAlignment(int alignment)
{
    forFilledCells([this, alignment](int r, int c) { cellAlignments_[CellKey(r, c)] = alignment; });
    changed();
}

// With 3 columns, index 7 is row 2, column 1. The column test also prevents a division by zero.
QString FlexGrid::textArray(int index) const
{
    return cols_ > 0 && index >= 0 ? textMatrix(index / cols_, index % cols_) : QString();
}

void FlexGrid::setTextArray(int index, const QString& text)
{
    if (cols_ > 0 && index >= 0) {
        setTextMatrix(index / cols_, index % cols_, text);
    }
}

void FlexGrid::setFixedRows(int rows)
{
    fixedRows_ = std::clamp(rows, 0, 1);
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
    addCells(tabSeparated.split(QLatin1Char('\t')));
}

void FlexGrid::addCells(QStringList cells)
{
    // Pads a short row with empty texts and cuts a long one, so that every row has exactly cols_
    // cells, which validCell relies on.
    cells.resize(cols_);
    cells_.append(std::move(cells));
    bold_.append(0);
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
