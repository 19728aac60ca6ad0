// A dashboard pane on the printer the print dialog chooses, each kind of
// content in its own way: a grid as text lines, a chart as a four-times
// copy of its canvas, the fund yield bars through their own printout, the
// category tree as indented text, a web page as its address, any other
// kind "Not Available!".
#pragma once

class QTreeWidget;

namespace platform {
class FlexGridView;
}

// Prints pane 1 to 7 of the dashboard page shown. A cancelled dialog prints
// nothing; a printer error abandons the job (nothing is left) and says the
// pane was not printed. The main window is repainted either way.
void PrintPane(int pane);
// The same on the print run already open (ExportState().Printer): the
// pane's printout, then the document ended.
void PrintPaneOnRun(int pane);

// On the open print run, from the top margin: each grid row (the title row
// too) a line, column c at c x 1000 pixels from the left margin, a new page
// at the bottom margin.
void PrintGridPane(const platform::FlexGridView& grid);
// On the open print run: every node in the tree's order, a line each,
// indented 100 pixels for each parent above it.
void PrintTreePane(const QTreeWidget& tree);
