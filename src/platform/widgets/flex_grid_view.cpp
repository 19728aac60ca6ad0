/*
 * Shows a grid's cells in a table view through a model that holds no copy: data and header calls
 * read the grid by reference. With fixed rows, grid row 0 goes to the horizontal header and the
 * body starts below the fixed rows. A change reported by the grid resets the model first and then
 * reapplies the view's settings, because column widths can be set only once the header knows the
 * new columns.
 */
#include "platform/widgets/flex_grid_view.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHeaderView>

#include <algorithm>

#include <cmath>

namespace platform {

class FlexGridModel : public QAbstractTableModel {
public:
    explicit FlexGridModel(const FlexGrid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

    // A fixed row stands in the view's header, outside the rows.
    int rowCount(const QModelIndex& parent) const override
    {
        // Ten rows with one fixed leave nine in the body; the clamp keeps the count from going
        // negative.
        return parent.isValid() ? 0 : std::max(grid_.rows() - grid_.fixedRows(), 0);
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : grid_.cols(); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid()) {
            return {};
        }
        // Body row 0 is grid row fixedRows(), so the view's index is shifted before the grid is
        // read.
        return cellData(index.row() + grid_.fixedRows(), index.column(), role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || grid_.fixedRows() == 0) {
            return QAbstractTableModel::headerData(section, orientation, role);
        }
        return cellData(0, section, role);
    }

    // A reset makes the view read everything again, and it also drops the view's selection and
    // current cell.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

private:
    QVariant cellData(int row, int col, int role) const
    {
        if (role == Qt::DisplayRole) {
            return grid_.textMatrix(row, col);
        }
        if (role == Qt::TextAlignmentRole) {
            return QVariant::fromValue(Qt::Alignment(alignmentOf(row, col)));
        }
        if (role == Qt::FontRole && grid_.cellFontBold(row, col)) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    }

    int alignmentOf(int row, int col) const
    {
        const int own = grid_.cellAlignment(row, col);
        // A negative cell alignment gives way to the column's.
        const int value = own >= 0 ? own : grid_.colAlignment(col);
        Qt::Alignment vertical = Qt::AlignVCenter;
        // General puts numbers right and other text left. The conversion uses the C locale, so
        // "1.5" is a number and "1,5" is text.
        if (value == FlexGrid::General) {
            bool number = false;
            grid_.textMatrix(row, col).toDouble(&number);
            return int((number ? Qt::AlignRight : Qt::AlignLeft) | vertical);
        }
        // The remainder picks top, centre or bottom, and the group of three picks left, centre or
        // right: 5 leaves 2 and lies below 6, so it is bottom centre.
        if (value % 3 == 0) {
            vertical = Qt::AlignTop;
        } else if (value % 3 == 2) {
            vertical = Qt::AlignBottom;
        }
        const Qt::Alignment horizontal = value < 3 ? Qt::AlignLeft : value < 6 ? Qt::AlignHCenter : Qt::AlignRight;
        return int(horizontal | vertical);
    }

    const FlexGrid& grid_;
};

FlexGridView::FlexGridView(QWidget* parent) : QTableView(parent)
{
    model_ = new FlexGridModel(grid_, this);
    setModel(model_);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_.setChangeListener([this] {
        model_->reload();
        applySettings();
    });
    applySettings();
}

FlexGridView::~FlexGridView()
{
    // The listener captures this and uses the model, so it is detached before the view's members
    // go.
    grid_.setChangeListener({});
}

void FlexGridView::setTwipsPerPixelSource(std::function<double()> source)
{
    twipsPerPixel_ = std::move(source);
    // The source is asked again on each call of applySettings; a scale that changes in between
    // shows only at the next one.
    applySettings();
}

double FlexGridView::twipsPerPixel() const
{
    return twipsPerPixel_ ? twipsPerPixel_() : 15.0;
}

int FlexGridView::colWidthTwips(int col) const
{
    const int set = grid_.colWidth(col);
    // A column without a set width is converted back from pixels: 40 pixels at 15 twips each give
    // 600.
    return set >= 0 ? set : int(std::lround(columnWidth(col) * twipsPerPixel()));
}

void FlexGridView::applySettings()
{
    horizontalHeader()->setVisible(grid_.fixedRows() > 0);
    setLayoutDirection(grid_.rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    switch (grid_.selectionMode()) {
    case FlexGrid::SelectionByRow: setSelectionBehavior(QAbstractItemView::SelectRows); break;
    case FlexGrid::SelectionByColumn: setSelectionBehavior(QAbstractItemView::SelectColumns); break;
    default: setSelectionBehavior(QAbstractItemView::SelectItems); break;
    }
    // Without a focus rectangle the view takes no keyboard focus frame.
    setFocusPolicy(grid_.focusRect() == 0 ? Qt::NoFocus : Qt::StrongFocus);
    const double tpp = twipsPerPixel();
    for (int c = 0; c < grid_.cols(); ++c) {
        const int twips = grid_.colWidth(c);
        // A negative width leaves the column as the view has it, and a scale of zero or less must
        // not reach the division: 1440 twips at 15 give 96 pixels.
        if (twips >= 0 && tpp > 0) {
            setColumnWidth(c, int(std::lround(twips / tpp)));
        }
    }
}

}  // namespace platform
