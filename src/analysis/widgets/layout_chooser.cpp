/*
 * Draws the dashboard's page-layout thumbnails as a one-page wizard. RegisterPageLayoutChooser
 * hands the wizard engine the callback that shows the page, and StartPageLayoutChooser anchors the
 * dialog and starts that kind. The callback writes the heading, stores the thumbnails' origin in
 * the shared wizard state and then draws each thumbnail, which reads its left edge from that
 * state.
 */
#include "analysis/widgets/layout_chooser.h"

#include "analysis/dashboard_records.h"

#include "detail/detail_presses.h"
#include "foundation/rounding.h"
#include "foundation/widgets/canvas.h"
#include "language/language_tables.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "wizards/wizard_engine.h"
#include "wizards/wizard_kinds.h"
#include "wizards/wizard_layout.h"

namespace {

constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kBlack = 0x000000;
constexpr int kThumbSize = 30;
constexpr int kThumbPitchX = 40;
constexpr int kThumbPitchY = 35;
// The four thumbnails of a line take 150 pixels across.
constexpr int kThumbsWidth = 150;

int Px(double v)
{
    return RoundHalfEvenToInt(v);
}

void ShowChooserPage()
{
    BeginWizardPage();
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    int y = 0;
    WriteWizardText(y, GetResourceText(61, 195));
    y += 50;
    WizardStateRecord& wz = WizardState();
    // Stored before the loop because DrawLayoutThumbnail adds it to the offset it is given. On a
    // canvas 450 wide it is 150, so the columns start at 150, 190, 230 and 270 and the last one
    // ends at 300.
    wz.LayoutThumbsX = Px((w->DetailedCanvas->MyWidth() - kThumbsWidth) / 2.0);
    wz.LayoutThumbsY = y;
    for (std::size_t line = 0; line < kOfferedPageLayouts.size(); ++line) {
        for (std::size_t column = 0; column < kOfferedPageLayouts[line].size(); ++column) {
            const std::array<quint8, 3>& codes = kOfferedPageLayouts[line][column];
            DrawLayoutThumbnail(int(column) * kThumbPitchX, y + int(line) * kThumbPitchY, codes[0], codes[1],
                                codes[2]);
        }
    }
}

}  // namespace

void StartPageLayoutChooser(int x, int y)
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    PrepareWizardStart();
    WizardStateRecord& wz = WizardState();
    // The dialog is placed among the detail canvas's siblings.
    QWidget* place = w->DetailedCanvas->parentWidget();
    // The two canvases may have different parents, so the point goes through global coordinates.
    const QPoint at = place != nullptr ? place->mapFromGlobal(w->FB2Canvas->mapToGlobal(QPoint(x, y)))
                                       : w->FB2Canvas->pos() + QPoint(x, y);
    wz.AnchorPending = true;
    wz.AnchorTop = at.y();
    wz.AnchorLeft = at.x();
    StartWizardKind(kPageLayoutWizard, 1, 1);
}

void DrawLayoutThumbnail(int offset, int top, int rows, int lowerPanes, int topPanes)
{
    FrmMain* w = MainWindow();
    if (w == nullptr || w->MainView == 0 || rows <= 0 || lowerPanes <= 0 || topPanes <= 0) {
        return;
    }
    OVCanvas& c = *w->DetailedCanvas;
    const int x = WizardState().LayoutThumbsX + offset;
    const int y = top;
    const std::array<quint8, 3> shown = GetPageLayout(w->MainView).Codes();
    // Drawn before the lines, which would otherwise be covered; the square sticks out 2 pixels on
    // each side.
    if (shown == std::array<quint8, 3>{quint8(rows), quint8(lowerPanes), quint8(topPanes)}) {
        c.SetPenColor(kWhite);
        c.SetBrushColor(kWhite);
        c.SetBrushStyle(0);
        c.DrawRectangle(x - 2, y - 2, kThumbSize + 4, kThumbSize + 4);
    }
    c.SetPenColor(kBlack);
    const double rowHeight = double(kThumbSize) / rows;
    for (int e = 0; e <= rows; ++e) {
        c.DrawHorizontalLine(Px(y + e * rowHeight), x, x + kThumbSize);
    }
    // With 9 top panes the vertical lines run the full height and the top row gets no split of its
    // own. With codes 2, 2, 1 the lower lines stand at 0, 15 and 30 across and start 15 down,
    // while the top row has only its two edges.
    const int lowerTop = topPanes == 9 ? y : Px(y + rowHeight);
    for (int g = 0; g <= lowerPanes; ++g) {
        c.DrawVerticalLine(Px(x + g * double(kThumbSize) / lowerPanes), lowerTop, y + kThumbSize);
    }
    if (topPanes < 9) {
        for (int t = 0; t <= topPanes; ++t) {
            c.DrawVerticalLine(Px(x + t * double(kThumbSize) / topPanes), y, Px(y + rowHeight));
        }
    }
}

void RegisterPageLayoutChooser()
{
    WizardKindModule kind;
    kind.PageCount = 1;
    kind.ShowPage = [](bool, bool) { ShowChooserPage(); };
    kind.Finish.ReturnScreen = true;
    kind.Finish.RestoreTextBox = true;
    kind.Finish.TitleLineClicksOn = true;
    RegisterWizardKind(kPageLayoutWizard, std::move(kind));
}
