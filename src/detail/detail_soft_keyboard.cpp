/*
 * Connects the shared drawn keyboard to the detail editor by filling the keyboard's service
 * functions. The box functions look up the target box anew on each call, so they follow the field
 * being edited and do nothing, or return defaults, when there is no window. It also replaces the
 * editor's ShowKeyboard hook, so the installation has to come after ResetDetailSeams, which puts
 * the recording placeholder back.
 */
#include "detail/detail_soft_keyboard.h"

#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/detail_typing.h"
#include "detail/detail_window.h"

#include "datastore/settings_state.h"
#include "language/widgets/soft_keyboard.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include "foundation/widgets/canvas.h"

#include <QPlainTextEdit>

#include <algorithm>

namespace {

// With text selected this is the moving end of the selection, not necessarily its start.
int Caret(const QPlainTextEdit& box)
{
    return box.textCursor().position();
}

}  // namespace

QPlainTextEdit* KeyboardTargetBox()
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return nullptr;
    }
    // The range is tested before Fld is called, because -1 is the normal value when no field is
    // edited and Fld would count it as a range error.
    const int index = DetailState().EditFieldIndex;
    const bool longText = index >= 0 && index < kDetailFieldCount && Fld(index).Kind == 102;
    return longText ? w->AFTextBoxDetailedM : w->AFTextboxDetailed;
}

void InstallDetailSoftKeyboard()
{
    SoftKeyboardState::Seams& keys = SoftKeyboard().Services;
    keys.TextBox = [] {
        KeyboardTextBox read;
        if (const QPlainTextEdit* box = KeyboardTargetBox()) {
            read.text = box->toPlainText();
            read.selStart = Caret(*box);
            read.top = box->y();
            // Height beyond one metric row, never negative: with a metric of 24, a box 60 high
            // gives 36 and one 20 high gives 0.
            read.extraHeight = std::max(0, box->height() - LayoutMetrics().RowMetrics[2]);
            read.tag = box->property("Tag").toString();
        }
        return read;
    };
    // setPlainText raises the box's change, so a key runs the same filters
    // and field updates as a typed character.
    keys.SetTextBoxText = [](const QString& text) {
        if (QPlainTextEdit* box = KeyboardTargetBox()) {
            box->setPlainText(text);
        }
    };
    // Has to follow SetTextBoxText, since setPlainText moves the cursor back to the start.
    keys.SetTextBoxCaret = [](int caret) {
        if (QPlainTextEdit* box = KeyboardTargetBox()) {
            QTextCursor cursor = box->textCursor();
            // Qt refuses a position outside the text and leaves the cursor where it was; clamped,
            // caret 9 in a text of 5 characters goes to 5.
            cursor.setPosition(std::clamp(caret, 0, int(box->toPlainText().size())));
            box->setTextCursor(cursor);
        }
    };
    keys.ClearTextBoxQuietly = [] {
        if (QPlainTextEdit* box = KeyboardTargetBox()) {
            SetDetailBoxText(*box, QString(), 0);
        }
    };
    keys.UseHebrewInput = [] { return UseHebrewInput(DetailState().EditFieldIndex); };
    keys.CurrentFieldLeft = []() -> std::optional<int> {
        // DetailFocus can hold a popup's list code instead of a field, hence the range test. Field
        // positions count from the canvas edge: Left 40 on a canvas at 200 gives 240.
        const int index = DetailState().DetailFocus[0];
        if (index < 0 || index >= kDetailFieldCount) {
            return std::nullopt;
        }
        return Fld(index).Left + DetailedCanvasLeft();
    };
    keys.TypedBoxOwner = []() -> std::optional<QRect> {
        const FrmMain* w = MainWindow();
        if (w == nullptr || w->DetailedCanvas->isHidden()) {
            return std::nullopt;
        }
        return w->DetailedCanvas->geometry();
    };
    // The picture of settings 72 and 73 tiled; without a picture file the
    // plain colour stands in for it.
    keys.TileBackground = [](OVCanvas& canvas, int x1, int y1, int x2, int y2) {
        // A reference, so a picture loaded below is seen by the second test. Loading waits for the
        // first painting and is tried again at each one while the picture stays null.
        QImage& picture = DetailState().ImgKeyboardBack;
        if (picture.isNull()) {
            LoadKeyboardBackground();
        }
        if (picture.isNull()) {
            canvas.SetBackColor(SoftKeyboard().Services.ChartColor(Settings().KeyboardBackColorIndex));
            canvas.Cls();
            return;
        }
        TileImage(canvas, canvas.MyWidth(), canvas.MyHeight(), picture, x1, y1, x2, y2);
    };
    // The inner call is the free function, not this hook, so it does not call itself. The edited
    // field is read at the time of the call.
    DetailServices().ShowKeyboard = [](int kind) {
        ShowKeyboard(kind, true, IsTextField(DetailState().EditFieldIndex));
    };
}
