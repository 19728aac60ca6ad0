// The flex grid's rows and cells, as the program fills and reads them: a
// table of texts with a column count, rows added as tab-separated cells,
// column widths in twips, cell and column alignment, right to left, the
// selection mode and the focus rectangle. No widget: the Qt view
// (platform/widgets/flex_grid_view.h) shows it and follows its changes.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

class FlexGrid {
public:
    // The grid's alignment values: 0 left top, 1 left centre, 2 left
    // bottom, 3 centre top, 4 centre, 5 centre bottom, 6 right top, 7 right
    // centre, 8 right bottom, 9 general (texts left, numbers right).
    enum Alignment { LeftTop = 0, LeftCenter = 1, General = 9 };
    enum SelectionMode { SelectionFree = 0, SelectionByRow = 1, SelectionByColumn = 2 };

    int rows() const { return int(cells_.size()); }
    // Rows added or taken away at the bottom; new cells are empty.
    void setRows(int rows);
    int cols() const { return cols_; }
    // Columns added or taken away at the right of every row.
    void setCols(int cols);
    // Every row and cell gone; the columns and their settings stay.
    void clear();

    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // A row at the bottom, its cells the tab-separated parts of the text
    // (parts beyond the last column are dropped).
    void addItem(const QString& tabSeparated);
    // The same row from its cells, none holding a tab.
    void addCells(QStringList cells);

    // Width in twips; -1 is the grid's default width.
    int colWidth(int col) const;
    void setColWidth(int col, int twips);
    int colAlignment(int col) const;
    void setColAlignment(int col, int alignment);

    bool rightToLeft() const { return rightToLeft_; }
    void setRightToLeft(bool on);
    int selectionMode() const { return selectionMode_; }
    void setSelectionMode(int mode);
    // 0 none, 1 light, 2 heavy.
    int focusRect() const { return focusRect_; }
    void setFocusRect(int style);

    // The current cell and the far corner of the selection; the cell
    // formats below apply to the current cell, or with FillStyle 1 to every
    // cell of the selection.
    int row() const { return row_; }
    void setRow(int row);
    int col() const { return col_; }
    void setCol(int col);
    int rowSel() const { return rowSel_; }
    void setRowSel(int row) { rowSel_ = row; }
    int colSel() const { return colSel_; }
    void setColSel(int col) { colSel_ = col; }
    // 0 the current cell only, 1 repeat over the selection.
    int fillStyle() const { return fillStyle_; }
    void setFillStyle(int style) { fillStyle_ = style; }
    bool cellFontBold(int row, int col) const;
    void setCellFontBold(bool bold);
    // The cell's own alignment; -1 when it follows its column's.
    int cellAlignment(int row, int col) const;
    void setCellAlignment(int alignment);

    // The cells numbered row by row from the top left.
    QString textArray(int index) const;
    void setTextArray(int index, const QString& text);

    // Rows at the top that stay in place as the header (0 or 1).
    int fixedRows() const { return fixedRows_; }
    void setFixedRows(int rows);

    // With redraw off the view is told of the changes once, when it is
    // turned on again: a fill of many rows costs one update.
    bool redraw() const { return redraw_; }
    void setRedraw(bool on);

    // Called after every change, for the view that shows the grid.
    void setChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }

private:
    void changed();
    bool validCell(int row, int col) const;
    template <typename Apply>
    void forFilledCells(Apply apply);
    static qint64 CellKey(int row, int col) { return (qint64(row) << 16) | qint64(col); }

    QList<QStringList> cells_;
    // Bit c set: cell c of the row is bold (columns beyond 63 never are).
    QList<quint64> bold_;
    QHash<qint64, int> cellAlignments_;
    int cols_ = 2;
    QList<int> colWidths_{-1, -1};
    QList<int> colAlignments_{General, General};
    bool rightToLeft_ = false;
    int selectionMode_ = SelectionFree;
    int focusRect_ = 1;
    int row_ = 0;
    int col_ = 0;
    int rowSel_ = 0;
    int colSel_ = 0;
    int fillStyle_ = 0;
    int fixedRows_ = 0;
    bool redraw_ = true;
    bool pending_ = false;
    std::function<void()> listener_;
};

}  // namespace platform
