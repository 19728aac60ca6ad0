/*
 * Borrows the main window's status label to report progress and then gives it back as it was. The
 * first stage saves the label's text, visibility, geometry and fill in the exchange state and the
 * last writes them back, so the first must run once before the last.
 */
#include "exchange/site_progress_label.h"

#include "exchange/exchange_state.h"

#include "foundation/pixel_shapes.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/text_drawing.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <QLabel>

void ShowSiteDocumentProgress(SiteProgressStage stage, const QString& caption)
{
    FrmMain* window = MainWindow();
    if (window == nullptr || window->StatusLabel == nullptr) {
        return;
    }
    QLabel& label = *window->StatusLabel;
    ExchangeStateRecord& s = ExchangeState();
    switch (stage) {
    case SiteProgressStage::Show:
        s.SavedLabelCaption = label.text();
        // isHidden tells the label's own state; isVisible would also be false whenever the window
        // itself is not shown.
        s.SavedLabelVisible = !label.isHidden();
        s.SavedLabelGeometry = label.geometry();
        s.SavedLabelFilled = label.autoFillBackground();
        // Opaque and one text line high.
        label.setAutoFillBackground(true);
        label.resize(label.width(), FoundationUi().TextHeight + 4);
        ShowCenteredLabel(label, caption);
        label.show();
        label.raise();
        label.repaint();
        break;
    case SiteProgressStage::FirstStep: {
        label.setText(caption);
        // Wide enough for the longest percentage, so later steps need no new size. With a text
        // width of 36 the label is 40 wide, and at CenterX 400 it starts at 380.
        const int width = GetTextWidth(QStringLiteral("100%")) + 4;
        label.setGeometry(RoundPixel(FoundationUi().CenterX - width / 2.0), label.y(), width, label.height());
        window->repaint();
        label.repaint();
        break;
    }
    case SiteProgressStage::Step:
        label.setText(caption);
        label.repaint();
        break;
    case SiteProgressStage::Restore:
        label.setText(s.SavedLabelCaption);
        label.setGeometry(s.SavedLabelGeometry);
        label.setAutoFillBackground(s.SavedLabelFilled);
        label.setVisible(s.SavedLabelVisible);
        label.repaint();
        break;
    }
}
