#include "platform/widgets/flex_grid_view.h"

#include <QAbstractTableModel>
#include <QHeaderView>

#include <cmath>

namespace platform {

class FlexGridModel : public QAbstractTableModel {
public:
    explicit FlexGridModel(const FlexGrid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : grid_.rows(); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : grid_.cols(); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid()) {
            return {};
        }
        if (role == Qt::DisplayRole) {
            return grid_.textMatrix(index.row(), index.column());
        }
        if (role == Qt::TextAlignmentRole) {
            return QVariant::fromValue(Qt::Alignment(alignmentOf(index)));
        }
        return {};
    }

    void reload()
    {
        beginResetModel();
        endResetModel();
    }

private:
    int alignmentOf(const QModelIndex& index) const
    {
        const int value = grid_.colAlignment(index.column());
        Qt::Alignment vertical = Qt::AlignVCenter;
        if (value == FlexGrid::General) {
            bool number = false;
            grid_.textMatrix(index.row(), index.column()).toDouble(&number);
            return int((number ? Qt::AlignRight : Qt::AlignLeft) | vertical);
        }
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
    grid_.setChangeListener({});
}

void FlexGridView::setTwipsPerPixelSource(std::function<double()> source)
{
    twipsPerPixel_ = std::move(source);
    applySettings();
}

void FlexGridView::applySettings()
{
    setLayoutDirection(grid_.rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    switch (grid_.selectionMode()) {
    case FlexGrid::SelectionByRow: setSelectionBehavior(QAbstractItemView::SelectRows); break;
    case FlexGrid::SelectionByColumn: setSelectionBehavior(QAbstractItemView::SelectColumns); break;
    default: setSelectionBehavior(QAbstractItemView::SelectItems); break;
    }
    // Without a focus rectangle the view takes no keyboard focus frame.
    setFocusPolicy(grid_.focusRect() == 0 ? Qt::NoFocus : Qt::StrongFocus);
    const double tpp = twipsPerPixel_ ? twipsPerPixel_() : 15.0;
    for (int c = 0; c < grid_.cols(); ++c) {
        const int twips = grid_.colWidth(c);
        if (twips >= 0 && tpp > 0) {
            setColumnWidth(c, int(std::lround(twips / tpp)));
        }
    }
}

}  // namespace platform
