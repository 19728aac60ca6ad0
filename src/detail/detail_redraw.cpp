/*
 * Draws the window in a fixed order: the frame, the fields over it, the sign, then the buttons,
 * placed before they are drawn. The canvas is refreshed once, when everything is on it.
 */
#include "detail/detail_redraw.h"

#include "detail/detail_paint.h"
#include "detail/detail_state.h"
#include "detail/detail_window.h"

#include "foundation/widgets/canvas.h"
#include "language/language_state.h"
#include "shell/message_panel.h"
#include "shell/shell_state.h"

void RedrawDetailWindow()
{
    DrawDetailFrame(GetDetailWindowTitle());
    PaintDetailFields(0, Page(0).FirstField, Page(0).LastField);
    if (Shell().CurrentScreenType == ScreenType::Actions && DetailState().ActionEntryKind == 1) {
        DrawActionSign();
    }
    PlaceDetailButtons();
    DrawCloseBox(DetailCanvas(), DetailCanvas().MyWidth());
    DrawDetailButtons();
    DetailCanvas().Refresh();
}
