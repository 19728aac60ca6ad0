/*
 * Checks a grid of text cells by itself and as the content of a Qt view. The grid tests set cells,
 * sizes and formats and read them back through the grid's own getters. The view tests change only
 * the grid that the view hands out, then read the result from the view's model and widget
 * properties, so they cover the path from a grid setter to what Qt shows. Each test builds its own
 * grid or view, and the column count is set before rows are filled.
 */
#include "platform/widgets/flex_grid_view.h"

#include <QAbstractItemModel>

#include <gtest/gtest.h>

using platform::FlexGrid;
using platform::FlexGridView;

namespace {

TEST(FlexGrid, RowsOfTabSeparatedCellsFollowTheColumnCount)
{
    FlexGrid grid;
    grid.setCols(3);
    grid.addItem(QStringLiteral("a\tb"));
    // Four cells for three columns: the last is cut off and does not widen the grid. The row above
    // has only two, so its third cell reads as empty.
    grid.addItem(QStringLiteral("c\td\te\tdropped"));
    ASSERT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.textMatrix(0, 1), QStringLiteral("b"));
    EXPECT_EQ(grid.textMatrix(0, 2), QString());
    EXPECT_EQ(grid.textMatrix(1, 2), QStringLiteral("e"));
    EXPECT_EQ(grid.textMatrix(1, 3), QString());  // outside: empty, no fault
    EXPECT_EQ(grid.textMatrix(-1, 0), QString());

    grid.setColWidth(2, 1500);
    // Narrowing throws away the third column's text and width for good: once the column is back,
    // "e" is gone and the width is -1, not 1500.
    grid.setCols(2);
    EXPECT_EQ(grid.textMatrix(1, 1), QStringLiteral("d"));
    EXPECT_EQ(grid.colWidth(2), -1);
    grid.setCols(3);
    EXPECT_EQ(grid.textMatrix(1, 2), QString());
    EXPECT_EQ(grid.colWidth(2), -1);

    grid.setRows(3);
    grid.setTextMatrix(2, 0, QStringLiteral("x"));
    EXPECT_EQ(grid.textMatrix(2, 0), QStringLiteral("x"));
    grid.clear();
    // Clearing takes the rows away but keeps the column count.
    EXPECT_EQ(grid.rows(), 0);
    EXPECT_EQ(grid.cols(), 3);
}

TEST(FlexGridView, ShowsTheGridsRowsAndSettingsAsTheyChange)
{
    FlexGridView view;
    // A fixed scale makes the pixel width below independent of the screen: 1200 twips at 12 per
    // pixel are 100 pixels.
    view.setTwipsPerPixelSource([] { return 12.0; });
    FlexGrid& grid = view.grid();
    grid.setCols(2);
    grid.addItem(QStringLiteral("name\t12.5"));
    const QAbstractItemModel& model = *view.model();
    ASSERT_EQ(model.rowCount(), 1);
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("name"));
    // General alignment: texts left, numbers right.
    const auto alignment = [&](int col) {
        // Only the horizontal part is compared, since the role's value may hold a vertical flag
        // too.
        return Qt::Alignment(model.index(0, col).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(0), Qt::AlignLeft);
    EXPECT_EQ(alignment(1), Qt::AlignRight);
    // An alignment set on the column wins over the one derived from the cell's content, so the
    // number moves to the left.
    grid.setColAlignment(1, FlexGrid::LeftCenter);
    EXPECT_EQ(alignment(1), Qt::AlignLeft);

    grid.setColWidth(0, 1200);
    EXPECT_EQ(view.columnWidth(0), 100);
    grid.setRightToLeft(true);
    EXPECT_EQ(view.layoutDirection(), Qt::RightToLeft);
    grid.setSelectionMode(FlexGrid::SelectionByRow);
    EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectRows);
    grid.setFocusRect(0);
    EXPECT_EQ(view.focusPolicy(), Qt::NoFocus);
}

TEST(FlexGrid, CellFormatsFollowTheFillStyleAndTheSelection)
{
    FlexGrid grid;
    grid.setCols(3);
    grid.setRows(3);
    // The single index counts along the rows: with three columns, 4 is row 1, column 1 (1 * 3 +
    // 1).
    grid.setTextArray(4, QStringLiteral("mid"));
    EXPECT_EQ(grid.textMatrix(1, 1), QStringLiteral("mid"));
    EXPECT_EQ(grid.textArray(4), QStringLiteral("mid"));
    // Single: the current cell only, whatever the selection.
    grid.setRow(1);
    grid.setCol(1);
    grid.setColSel(2);
    grid.setCellFontBold(true);
    EXPECT_TRUE(grid.cellFontBold(1, 1));
    EXPECT_FALSE(grid.cellFontBold(1, 2));
    // Repeat: every cell between the current one and the far corner.
    grid.setFillStyle(1);
    grid.setRow(2);
    grid.setCol(2);
    // The far corner lies above and to the left of the current cell (2, 2). The block is rows 0 to
    // 2 and columns 1 to 2, so column 0 must keep -1.
    grid.setRowSel(0);
    grid.setColSel(1);
    grid.setCellAlignment(FlexGrid::LeftCenter);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(grid.cellAlignment(r, c), c >= 1 ? FlexGrid::LeftCenter : -1) << r << c;
        }
    }
    // Formats go with their rows and columns.
    grid.setRows(1);
    grid.setRows(3);
    EXPECT_FALSE(grid.cellFontBold(1, 1));
    EXPECT_EQ(grid.cellAlignment(2, 2), -1);
    EXPECT_EQ(grid.cellAlignment(0, 2), FlexGrid::LeftCenter);
    grid.setCols(2);
    grid.setCols(3);
    EXPECT_EQ(grid.cellAlignment(0, 2), -1);
}

TEST(FlexGridView, AFixedRowIsTheHeaderAndRedrawWaitsForTheEnd)
{
    FlexGridView view;
    FlexGrid& grid = view.grid();
    grid.setCols(2);
    grid.setFixedRows(1);
    // The grid's one row is the fixed one, so the model has a header text and no rows.
    grid.setRows(1);
    grid.setTextMatrix(0, 1, QStringLiteral("Balance"));
    const QAbstractItemModel& model = *view.model();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Balance"));
    int resets = 0;
    // Connected after the setup, so that resets caused by it are not counted.
    QObject::connect(&model, &QAbstractItemModel::modelReset, &view, [&resets] { ++resets; });
    grid.setRedraw(false);
    for (int k = 0; k < 1000; ++k) {
        grid.addItem(QStringLiteral("a\t%1").arg(k));
    }
    EXPECT_EQ(resets, 0);  // the view is told nothing yet
    grid.setRedraw(true);
    EXPECT_EQ(resets, 1);
    // The grid now has 1001 rows, one of them the header, so item k stands in model row k.
    ASSERT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(model.index(999, 1).data().toString(), QStringLiteral("999"));
    grid.setRows(1);
    EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
