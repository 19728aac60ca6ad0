// The flex grid on screen: a table view over the grid's own rows
// (platform/ui/flex_grid.h) through a model that reads them, so no item
// is made per cell. It follows every change of the rows and settings.
#pragma once

#include "platform/ui/flex_grid.h"

#include <QTableView>

#include <functional>

namespace platform {

class FlexGridModel;

class FlexGridView : public QTableView {
    Q_OBJECT
public:
    explicit FlexGridView(QWidget* parent = nullptr);
    ~FlexGridView() override;

    FlexGrid& grid() { return grid_; }
    const FlexGrid& grid() const { return grid_; }
    // Twips per pixel for the column widths (15 unless set).
    void setTwipsPerPixelSource(std::function<double()> source);
    double twipsPerPixel() const;
    // The column's width in twips: the one set, else the width the view
    // gives it.
    int colWidthTwips(int col) const;

private:
    void applySettings();

    FlexGrid grid_;
    FlexGridModel* model_ = nullptr;
    std::function<double()> twipsPerPixel_;
};

}  // namespace platform
