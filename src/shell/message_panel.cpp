/*
 * Lays out, draws and runs the one popup canvas that questions, notices, tips, the help panel and
 * the soft keyboard share; PendingMsgAction tells which of them is up. MyMsgGBox measures and
 * places the panel, adds the buttons, the don't-ask box and the close box, and shows it. A press
 * then goes through MessagePanelHitTest, which runs the answer handlers, while moves drag the
 * panel and releases close tips. The shared state is g_panel, and it outlives the hidden panel, so
 * code that asks what is shown must test visibility as well. InstallMessagePanel connects the
 * mouse and fills the services other modules call, and needs the main window's canvases to exist.
 */
#include "shell/message_panel.h"

#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/help_panels.h"
#include "shell/message_actions.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include "datastore/datastore_seams.h"
#include "datastore/settings_state.h"
#include "foundation/color_values.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "foundation/widgets/text_drawing.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "language/text_encoding.h"
#include "language/widgets/soft_keyboard.h"

#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

MessagePanelState g_panel;
// The label belongs to its parent widget. QPointer turns null when that widget deletes it, which
// is why each use tests it first.
QPointer<QLabel> g_waitLabel;

// The window's floating label hides itself when pressed.
class HideWhenPressed : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            HideWaitLabel();
            // True ends the event here, so the press does not go on to the label.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kBlack = 0;
constexpr qint32 kDarkGrey = 0x808080;

// Whole pixels of a halved size: halves to the even neighbour.
int Whole(double value)
{
    // 74.5 gives 74 and 75.5 gives 76.
    return int(RoundHalfEven(value));
}

OVCanvas& Panel()
{
    return *MainWindow()->AboutCanvas;
}

// A text of the common-text cache by its section and number.
QString CommonText(int section, int number)
{
    // Each pair is a section and the place of its number 0 in the flat cache, so section 255,
    // number 4 is entry 95. A section not listed, or an index outside the cache, gives an empty
    // text; callers that need a caption must have their own fallback.
    static const std::pair<int, int> kOffsets[] = {{200, 0},  {201, 29}, {202, 43}, {203, 52}, {204, 61},
                                                   {206, 66}, {210, 71}, {211, 80}, {212, 84}, {255, 91}};
    for (const auto& [s, offset] : kOffsets) {
        if (s == section) {
            const int index = offset + number;
            return index >= 0 && index < kUITextCount ? Language().UITexts[std::size_t(index)] : QString();
        }
    }
    return QString();
}

bool RightToLeft()
{
    return FoundationUi().RightToLeftLayout;
}

int RowHeight()
{
    return LayoutMetrics().RowMetrics[0];
}

// The height of a row of answer buttons: a detail line, or taller where a
// caption's face lays its line taller (a CJK face after the Latin ones), so
// no caption stands over its button's edge.
int ButtonRowHeight(const QString& caption1, const QString& caption2)
{
    // The captions are measured in the script font they are drawn in, and the canvas gets its
    // former font back. With a detail line of 15 and a caption 17 high the row is 19. Layout and
    // button drawing both call this and must get the same height, or the buttons would not fit the
    // room kept for them.
    OVCanvas& canvas = Panel();
    const qint32 font = canvas.CurrentFont();
    canvas.SetCurrentFont(Fonts().ScriptFont);
    const QFontMetrics metrics(canvas.SurfaceFont());
    canvas.SetCurrentFont(font);
    int height = LayoutMetrics().DetailLineHeight;
    for (const QString& caption : {caption1, caption2}) {
        if (!caption.isEmpty()) {
            height = std::max(height, metrics.boundingRect(caption).height() + 2);
        }
    }
    return height;
}

bool OnStepDialogPage()
{
    return Shell().CurrentScreenType == 20;
}

// The pointer of the tips: a small speech mark on the tooltip ground.
QImage TipPointerImage()
{
    // The format has no transparency, so the ground is filled with the tooltip colour to blend
    // into the tip.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(ColorToRgb(kColorInfoBackground));
    QPainter painter(&image);
    painter.setPen(QColor(0, 0, 128));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawEllipse(1, 1, 13, 13);
    painter.drawLine(8, 4, 8, 5);
    painter.drawLine(8, 7, 8, 11);
    return image;
}

// Lays the panel out as ShowNoticePanel and ShowTipPanel do, without buttons.
void OpenButtonlessPanel()
{
    // The screen is noted so that ClosePanelOfAnotherScreen can tell when the panel is out of
    // place. With no buttons and no box shown, the hit test finds nothing to answer, and the
    // release closes the panel.
    NotePanelScreen();
    g_panel.PendingMsgAction = QStringLiteral("TT");
    g_panel.MsgButtonCount = 0;
    g_panel.DontAskShown = false;
}

// Takes only presses in the row right above the buttons. With MsgButtonTop 100 and a row of 14, y
// from 87 to 99 counts. Only the box itself answers, not its text, and it stands at the other end
// when the layout runs right to left.
void CheckBoxClicked(int x, int y)
{
    if (!g_panel.DontAskShown) {
        return;
    }
    const int width = AboutCanvasWidth();
    if (y <= g_panel.MsgButtonTop - RowHeight() || y >= g_panel.MsgButtonTop) {
        return;
    }
    const bool onBox = RightToLeft() ? x > width - 10 : (x >= 4 && x <= 9);
    if (onBox) {
        g_panel.DontAskTicked = !g_panel.DontAskTicked;
        DrawDontAskBox();
        Panel().Refresh();
    }
}

}  // namespace

MessagePanelState& MessagePanel()
{
    return g_panel;
}

void ResetMessagePanelState()
{
    g_panel = MessagePanelState{};
}

QString GetMsgTitle()
{
    return GetResourceText(62, 1);
}

// The asker sets PendingMsgAction before the call. Kinds 0, 1, 255 and 256 get a single button,
// other kinds get two. The title is an in-out value: kinds 0, 1 and 64 replace it, kind 4 fills it
// only when it is empty, and the rest show it as given.
void MyMsgGBox(const QString& text, qint32 buttons, QString& title, quint8 dontAsk)
{
    ListPageState& page = ListPage();
    page.PanelPressed = false;
    page.DetailPressed = false;
    // Kept before the switch is turned off, since EndMessagePanel sets the bottom bar back from
    // this copy.
    g_panel.SavedBottomBarActive = page.BottomBarActive;
    page.BottomBarActive = false;

    HideAboutCanvas();
    MainWindow()->update();

    QString caption1;
    QString caption2;
    const bool oneButton = buttons == 0 || buttons == 1 || buttons == 255 || buttons == 256;
    if (oneButton) {
        caption1 = CommonText(255, 4);
        if (caption1.isEmpty()) {
            caption1 = QStringLiteral("OK");
        }
    } else {
        caption1 = CommonText(255, 7);
        caption2 = CommonText(255, 8);
    }
    // Plain messages have no action. Without clearing it, their OK button would run the code left
    // by an earlier question.
    if (buttons == 0 || buttons == 1) {
        g_panel.PendingMsgAction.clear();
    }
    // Done before the captions are measured, so the row height is taken from the converted texts.
    MatchTextToFontEncoding(caption1);
    MatchTextToFontEncoding(caption2);

    if (buttons == 0) {
        title = GetResourceText(62, 0);
    } else if (buttons == 1) {
        title = GetMsgTitle();
        if (title.isEmpty()) {
            title = QStringLiteral("Pay Attention");
        }
    } else if (buttons == 4) {
        if (title.isEmpty()) {
            title = GetResourceText(62, 4);
        }
    } else if (buttons == 64) {
        title = GetResourceText(62, 64);
    }

    g_panel.DontAskShown = dontAsk != 0;
    // The layout must come before the buttons and the box: it settles the canvas size from which
    // they are placed, and it paints over the whole ground.
    LayoutMessagePanel(PanelShape::Framed, kWhite, text, title, ButtonRowHeight(caption1, caption2),
                       g_panel.DontAskShown, QString());
    SetAboutButtons(caption1, caption2);
    // Set afresh for each panel, so a tick from the last question cannot carry over. A usage tip
    // starts ticked, other questions start without a tick.
    g_panel.DontAskTicked = g_panel.PendingMsgAction == QLatin1String("UT");
    g_panel.DontAskKind = dontAsk;
    DrawDontAskBox();
    DrawCloseBox(Panel(), AboutCanvasWidth());
    if (!IsAboutCanvasVisible()) {
        ShowAboutCanvas();
    }
    Panel().Refresh();
}

// Finds the size by drawing. The first round uses a narrow panel 60 high; text that overflows by
// 50 or more is tried again in a wider one, and then the height is grown and everything drawn once
// more. If y ends at 90, the overflow is 90 - 60 + 5 = 35 and the height becomes 95. If it ends at
// 130, the overflow is 75 and the wider round comes first.
void LayoutMessagePanel(int kind, qint32 colour, const QString& text, const QString& title, int buttonRow,
                        bool dontAsk, const QString& text2)
{
    g_panel.MessageText = text;
    g_panel.ScreenNotice = false;
    OVCanvas& canvas = Panel();
    const ShellState& shell = Shell();
    const int screenWidth = shell.ScreenSize.width();
    // The range test needs the tip shapes to be numbered in a row from TipLeft to TipRight.
    const bool tip = kind >= PanelShape::TipLeft && kind <= PanelShape::TipRight;
    int pass = 0;
    int width = 0;
    int left = 0;
    int top = 60;
    int height = 60;
    bool placed = false;

    for (;;) {
        if (!placed) {
            // On a screen 240 wide the first round gives 180 and the second 200. On one 320 wide
            // the caps apply and give 200 and 220; a very small screen still gets 132.
            width = screenWidth - (pass == 0 ? 60 : 40);
            width = std::max(width, 132);
            width = std::min(width, pass == 0 ? 200 : 220);
            // A tip is measured at the left edge and moved to its target by ShowTipPanel
            // afterwards.
            left = tip ? 0 : Whole((screenWidth - width) / 2.0);
            top = 60;
            height = 60;
            PlacePopupCanvas(left, top, width, height);
        }

        canvas.SetBrushColor(colour);
        canvas.SetPenColor(colour);
        canvas.SetBrushStyle(0);
        int y = 0;
        // The text starts 20 pixels lower in a tip than in a framed panel. The tip's title is
        // passed in here, while a framed panel gets its title box only after the loop.
        if (tip) {
            canvas.SetToToolTip(TipPointerImage(), title, true, kind);
            y = FoundationUi().EditRowHeight + 23;
        } else {
            canvas.DrawRectangle(0, 0, canvas.MyWidth(), canvas.MyHeight());
            y = FoundationUi().EditRowHeight + 3;
        }

        canvas.SetRightToLeft(RightToLeft());
        // The call moves y down past the wrapped text, so y ends as the height the content needs.
        DrawWrappedText(canvas, y, width, 0, 0, false, text, kBlack, 0);
        if (!text2.isEmpty()) {
            DrawWrappedText(canvas, y, width, 0, 0, false, text2, kBlack, 0);
        }
        // The 9 pixels are the gap SetAboutButtons leaves below the row; the two must change
        // together.
        if (buttonRow > 0) {
            y += buttonRow + 9;
        }
        if (dontAsk) {
            y += RowHeight() + 4;
        }

        // The round after the resize has pass 2 and ends the loop even if the text still does not
        // fit, so there are at most four rounds.
        if (pass < 2 && y > height) {
            int overflow = y - height + 5;
            if (pass == 0 && overflow >= 50) {
                pass = 1;
                continue;
            }
            pass = 2;
            // The panel may grow no taller than ScreenBottom, and its top moves up to keep the
            // lower edge in sight. With ScreenBottom 200 and y at 190 the overflow is 135, the
            // height 195, and the top goes from 60 to 5.
            overflow = std::min(overflow, shell.ScreenBottom - height);
            height += overflow;
            top = std::max(0, std::min(top, shell.ScreenBottom - height));
            PlacePopupCanvas(left, top, width, height);
            placed = true;
            continue;
        }
        break;
    }

    if (kind == PanelShape::Framed) {
        DrawTitleBox(canvas, shell.ChartColors[PanelTitleColorIndex], colour, title, 2, width, height, 0, false);
    }
}

// Sets the button places that the hit test and the pressed face use later, so it must run whenever
// the panel with buttons is laid out. Buttons are 50 wide. On a panel 200 wide a single one stands
// at 74, from 74.5; two stand at 44 and 104.
void SetAboutButtons(const QString& caption1, const QString& caption2)
{
    OVCanvas& canvas = Panel();
    const int height = AboutCanvasHeight();
    const int width = AboutCanvasWidth();
    const int lineHeight = ButtonRowHeight(caption1, caption2);
    g_panel.MsgButtonTop = qint16(height - lineHeight - 9);
    g_panel.MsgButtonHeight = qint16(lineHeight - 1);
    g_panel.MsgButtonWidth = 50;
    const int top = g_panel.MsgButtonTop;
    const int bottom = top + g_panel.MsgButtonHeight;
    if (!caption2.isEmpty()) {
        g_panel.MsgButton1Left = qint16(Whole((width - 51) / 2.0 - 30));
        g_panel.MsgButton2Left = qint16(g_panel.MsgButton1Left + 60);
        // Right to left the row reads from the right, as the button bars:
        // the first answer (Yes) stands right of the second.
        if (RightToLeft()) {
            // Only the places change hands. Button 1 is still the first answer, so the handlers
            // need not know the direction.
            std::swap(g_panel.MsgButton1Left, g_panel.MsgButton2Left);
        }
        DrawInputBox(canvas, g_panel.MsgButton2Left, top, g_panel.MsgButton2Left + 50, bottom);
        g_panel.MsgButtonCount = 2;
    } else {
        g_panel.MsgButton1Left = qint16(Whole((width - 51) / 2.0));
        g_panel.MsgButtonCount = 1;
    }
    DrawInputBox(canvas, g_panel.MsgButton1Left, top, g_panel.MsgButton1Left + 50, bottom);

    QString first = caption1;
    QString second = caption2;
    // Reversed before the widths are taken, so each caption is centred by the text that is really
    // drawn.
    if (ShellServices().IsCaptionReversalNeeded()) {
        first = ReverseForDisplay(first);
        second = ReverseForDisplay(second);
    }
    canvas.SetPenColor(kBlack);
    canvas.SetCurrentFont(Fonts().ScriptFont);
    // Captions are placed from the left whatever the layout's direction.
    const bool rtl = canvas.RightToLeft();
    canvas.SetRightToLeft(false);
    canvas.DrawText(g_panel.MsgButton1Left + Whole((50 - canvas.TextWidth(first)) / 2.0),
                    top + 1 + canvas.TextRise(first), first, true);
    if (!second.isEmpty()) {
        canvas.DrawText(g_panel.MsgButton2Left + Whole((50 - canvas.TextWidth(second)) / 2.0),
                        top + 1 + canvas.TextRise(second), second, true);
    }
    canvas.SetRightToLeft(rtl);
}

// Paints the whole row first, so a repaint after a click leaves no old tick behind. From the left
// the box stands at 3 and the text at 12; from the right, on a width of 200, the box stands at 189
// and the text ends at 187. The canvas direction is switched off meanwhile, because these places
// are already worked out for either layout.
void DrawCheckBoxLine(OVCanvas& canvas, int bottom, int width, bool ticked, const QString& text, qint32 colour)
{
    const int r = RowHeight();
    canvas.SetCurrentFont(Fonts().CurrentFont);
    canvas.SetBrushColor(colour);
    canvas.SetPenColor(colour);
    canvas.SetBrushStyle(0);
    canvas.DrawRectangle(4, bottom - r - 2, width - 6, r + 2);
    canvas.SetBrushStyle(1);
    canvas.SetPenColor(kBlack);
    const bool rtl = canvas.RightToLeft();
    canvas.SetRightToLeft(false);
    int boxX = 3;
    if (RightToLeft()) {
        canvas.DrawText(width - canvas.TextWidth(text) - 13, bottom - r - 2, text, true);
        boxX = width - 11;
    } else {
        canvas.DrawText(12, bottom - r - 2, text, true);
    }
    if (ticked) {
        DrawCheckTick(canvas, boxX, bottom - r);
    }
    canvas.DrawRectangle(boxX, bottom - r, 7, 7);
    canvas.SetBrushStyle(0);
    canvas.SetRightToLeft(rtl);
}

void DrawCheckTick(OVCanvas& canvas, int x, int y)
{
    canvas.DrawLine(x + 1, y + 1, x + 3, y + 4);
    canvas.DrawLine(x + 3, y + 4, x + 5, y - 3);
}

void DrawDetailCheckBoxLine(int bottom, bool ticked)
{
    OVCanvas& canvas = *MainWindow()->DetailedCanvas;
    DrawCheckBoxLine(canvas, bottom, canvas.MyWidth(), ticked, GetResourceText(61, 142), RGB(255, 192, 192));
}

// Draws from DontAskShown, DontAskKind and DontAskTicked, so these must be set before the call.
// Kinds 1 and 255 share one text and kind 2 has its own; another kind would show the box without
// words.
void DrawDontAskBox()
{
    if (!g_panel.DontAskShown) {
        return;
    }
    QString text;
    if (g_panel.DontAskKind == 1 || g_panel.DontAskKind == 255) {
        text = GetResourceText(61, 142);
    } else if (g_panel.DontAskKind == 2) {
        text = GetResourceText(61, 155);
    }
    DrawCheckBoxLine(Panel(), g_panel.MsgButtonTop, AboutCanvasWidth(), g_panel.DontAskTicked, text, kWhite);
}

namespace {

// The white square of the close box and of the help mark, right end r.
int DrawGlyphSquare(OVCanvas& canvas, int r)
{
    // Centred in the title strip. The top is returned because the callers draw their mark relative
    // to it, and the pen is left black for that.
    const int y = Whole((FoundationUi().EditRowHeight - CloseBoxSize) / 2.0);
    canvas.SetBrushStyle(0);
    canvas.SetBrushColor(kWhite);
    canvas.SetPenColor(kWhite);
    canvas.DrawRectangle(r - 19, y, CloseBoxSize, CloseBoxSize);
    canvas.SetPenColor(kBlack);
    return y;
}

}  // namespace

void DrawCloseBox(OVCanvas& canvas, int width)
{
    // Right to left the box moves to the left end, with its square starting at x 6.
    // MessagePanelHitTest tests the strip of 20 pixels at that same end, so both must be moved
    // together.
    const int r = RightToLeft() ? 25 : width;
    const int y = DrawGlyphSquare(canvas, r);
    canvas.DrawLine(r - 18, y + 1, r - 5, y + 14);
    canvas.DrawLine(r - 6, y + 1, r - 19, y + 14);
}

void DrawHelpMark(OVCanvas& canvas, int width)
{
    // Stands 16 pixels to the left of the close box's place, or to the right of it in a
    // right-to-left layout, so the two marks sit side by side.
    const int r = RightToLeft() ? 41 : width - 16;
    const int y = DrawGlyphSquare(canvas, r);
    const bool rtl = canvas.RightToLeft();
    canvas.SetRightToLeft(false);
    canvas.DrawText(r - 16, y, QStringLiteral("?"), true);
    canvas.SetRightToLeft(rtl);
}

void DrawTick(OVCanvas& canvas, int x, int y)
{
    canvas.DrawLine(x + 3, y + 3, x + 5, y + 7);
    canvas.DrawLine(x + 5, y + 7, x + 8, y);
}

// Right and bottom are coordinates, not sizes, unlike the width and height DrawRectangle takes.
// The light top and right edges against the dark left and bottom ones give the relief, and the
// face is filled last inside them.
void DrawInputBox(OVCanvas& canvas, int left, int top, int right, int bottom)
{
    canvas.SetPenColor(kWhite);
    canvas.DrawLine(left, top, right, top);
    canvas.DrawLine(right, top, right, bottom);
    canvas.SetPenColor(kBlack);
    canvas.DrawLine(left, bottom, right + 1, bottom);
    canvas.DrawLine(left, top, left, bottom);
    canvas.SetPenColor(kDarkGrey);
    canvas.DrawLine(left + 1, top + 1, left + 1, bottom - 1);
    canvas.DrawLine(left + 1, bottom - 1, right, bottom - 1);
    const qint32 face = RGB(234, 234, 255);
    canvas.SetBrushStyle(0);
    canvas.SetBrushColor(face);
    canvas.SetPenColor(face);
    canvas.DrawRectangle(left + 2, top + 1, right - left - 2, bottom - top - 2);
}

void DrawPressedButtonFace(OVCanvas& canvas, int left, int top, int right, int bottom)
{
    canvas.InvertRectangle(left + 1, top + 1, right - left - 1, bottom - top - 1);
    // The face's own corner pixels, as FillButtonFace leaves them: pressed
    // twice, the face comes back exactly.
    for (const auto& [x, y] : {std::pair{left + 1, top + 1}, {right - 1, top + 1}, {left + 1, bottom - 1},
                               {right - 1, bottom - 1}}) {
        canvas.SetPixel(x, y, kBlack);
    }
}

// Shows a panel that any release of the mouse closes. It does not save or change the bottom bar's
// switch, so it must be closed with CloseMessagePanel and not with EndMessagePanel.
void ShowNoticePanel(const QString& text, const QString& title, const QString& text2)
{
    OpenButtonlessPanel();
    LayoutMessagePanel(PanelShape::Framed, kWhite, text, title, 0, false, text2);
    ShowAboutCanvas();
    Panel().Refresh();
}

// The third of the screen in which x lies picks the shape, and the shape decides how the panel
// hangs on x. On a screen 240 wide with a panel of 180, x 60 gives TipLeft at 40, x 120 gives
// TipMiddle at 30 and x 200 gives TipRight at 40.
void ShowTipPanel(const QString& text, const QString& title, int x, int y, const QString& text2)
{
    OpenButtonlessPanel();
    const int w = Shell().ScreenSize.width();
    int shape = PanelShape::TipRight;
    if (x < w / 3.0) {
        shape = PanelShape::TipLeft;
    } else if (x <= 2.0 * w / 3.0) {
        shape = PanelShape::TipMiddle;
    }
    LayoutMessagePanel(shape, RgbToColor(ColorToRgb(kColorInfoBackground)), text, title, 0, false, text2);
    // Read after the layout, which may have chosen the wider panel.
    const int width = AboutCanvasWidth();
    int left = x - 20;
    if (shape == PanelShape::TipMiddle) {
        left = x - Whole(width / 2.0);
    } else if (shape == PanelShape::TipRight) {
        left = x - width + 20;
    }
    // Keeps the panel from starting left of the window.
    PlacePopupCanvas(std::max(0, left), y, width, AboutCanvasHeight());
    ShowAboutCanvas();
    Panel().Refresh();
}

// Sorts a press by order of claim: the soft keyboard takes everything, then come the help panel's
// title strip, the close box, the answer buttons, and last the don't-ask row. The press point is
// kept first, since dragging measures from it.
void MessagePanelHitTest(int x, int y)
{
    ListPageState& page = ListPage();
    g_panel.PanelPressX = qint16(x);
    g_panel.PanelPressY = qint16(y);
    page.PanelPressed = true;
    const QString& pending = g_panel.PendingMsgAction;
    if (pending == QLatin1String("KB") || pending == QLatin1String("NKB")) {
        KeyboardKeyPressed(x, y);
        return;
    }
    const int width = AboutCanvasWidth();
    const int titleHeight = FoundationUi().EditRowHeight;
    const bool onCloseBox = y <= titleHeight && (RightToLeft() ? x < 20 : x > width - 20);
    // The code left here is read again by the move and release handlers: 0 closes the panel at the
    // release, 2 and 3 tell that a page was turned back or forward, 255 that nothing was hit. On a
    // panel 200 wide, left to right, x over 180 is the close box, 161 to 180 turns forward and
    // under 40 turns back.
    if (pending == QLatin1String("TS") && y <= titleHeight) {
        if (onCloseBox) {
            g_panel.HelpHitCode = 0;
        } else if (x > width - 40) {
            HelpPageForward();
            g_panel.HelpHitCode = 3;
        } else if (x < 40) {
            HelpPageBack();
            g_panel.HelpHitCode = 2;
        } else {
            g_panel.HelpHitCode = 255;
        }
        return;
    }

    g_panel.HelpHitCode = 255;
    // A tip or notice has no close box: the release closes it, and it never
    // touches the bottom bar's switch (ending it as a question would set the
    // switch from a copy an earlier question left).
    const bool tip = pending == QLatin1String("TT");
    if (onCloseBox && !tip) {
        // The close box of "A" counts as its first button; for other questions it is the second
        // answer with code 1, which some codes treat differently from a pressed No.
        if (pending == QLatin1String("A")) {
            DoMsgFirstButton();
        } else {
            DoMsgSecondButton(1);
            // The panel may have covered the step arrows, so they are drawn again after the
            // answer.
            if (OnStepDialogPage()) {
                ShellServices().DrawWizardStepArrows();
            }
        }
        return;
    }
    const int bandTop = g_panel.MsgButtonTop;
    // A press outside the button band can still be meant for the don't-ask box, so it is passed on
    // and not dropped.
    if (g_panel.MsgButtonCount == 0 || y < bandTop || y > bandTop + g_panel.MsgButtonHeight + 1) {
        CheckBoxClicked(x, y);
        return;
    }
    // The edges do not count: a button at 44 takes x from 45 to 93.
    if (x > g_panel.MsgButton1Left && x < g_panel.MsgButton1Left + 50) {
        DoMsgFirstButton();
        if (OnStepDialogPage()) {
            ShellServices().DrawWizardStepArrows();
            RefreshDetailedCanvas();
        }
    } else if (g_panel.MsgButtonCount == 2 && x > g_panel.MsgButton2Left && x < g_panel.MsgButton2Left + 50) {
        DoMsgSecondButton(2);
    }
}

void AboutCanvasMouseDown(int x, int y)
{
    // A hidden panel takes no clicks: an answered question cannot answer twice.
    if (!IsAboutCanvasVisible()) {
        return;
    }
    // Kept for AboutCanvasDblClick, which is told no place of its own.
    g_panel.PanelDownX = qint16(x);
    g_panel.PanelDownY = qint16(y);
    MessagePanelHitTest(x, y);
}

// Treats the second click of a quick pair as one more press at the last place, so fast clicks on
// the box or the page arrows all count.
void AboutCanvasDblClick()
{
    if (!IsAboutCanvasVisible()) {
        return;
    }
    MessagePanelHitTest(g_panel.PanelDownX, g_panel.PanelDownY);
}

// Moves the panel while it is pressed. The coordinates are relative to the panel, so the shift is
// the distance from the press point: with the top at 60, a press at y 10 and the mouse now at 25,
// the top becomes 75. Clearing PanelPressed ends the drag until the next press.
void AboutCanvasMouseMove(int x, int y)
{
    ListPageState& page = ListPage();
    if (!page.PanelPressed) {
        return;
    }
    const QString& pending = g_panel.PendingMsgAction;
    if (pending == QLatin1String("NKB")) {
        page.PanelPressed = false;
        return;
    }
    const bool keyboard = pending == QLatin1String("KB");
    if (keyboard && !KeyboardDragAllowed(g_panel.PanelPressX, g_panel.PanelPressY)) {
        page.PanelPressed = false;  // a press on a key never drags
        return;
    }
    // A press on the help panel's close box closes it at the release and
    // never drags it.
    if (pending == QLatin1String("TS") && g_panel.HelpHitCode == 0) {
        return;
    }
    // Dragged, the panel's title strip (and its close box) stays in the
    // window below the shortcut bar.
    const QSize area = Shell().ScreenSize;
    const int width = AboutCanvasWidth();
    // The max keeps the lower limit from exceeding the upper one in a very low window, which
    // std::clamp does not allow.
    const int lowestTop = std::max<int>(Shell().HeaderHeight, area.height() - FoundationUi().EditRowHeight);
    const int top = std::clamp<int>(AboutCanvasTop() + y - g_panel.PanelPressY, Shell().HeaderHeight, lowestTop);
    // For a panel narrower than the window the left edge stays between 0 and the spare width. A
    // panel of 132 in a window of 120 may move between -12 and 0, so either end can be brought
    // into view.
    const int left = std::clamp(AboutCanvasLeft() + x - g_panel.PanelPressX, std::min(0, area.width() - width),
                                std::max(0, area.width() - width));
    SetAboutCanvasTop(top);
    SetAboutCanvasLeft(left);
    if (!keyboard) {
        Panel().SetToRoundRectangle(10);
    }
    MainWindow()->update();
}

void AboutCanvasMouseUp()
{
    // Cleared whatever is shown, or later moves without a button held would go on dragging.
    ListPage().PanelPressed = false;
    const QString& pending = g_panel.PendingMsgAction;
    if (pending == QLatin1String("TT") || (pending == QLatin1String("TS") && g_panel.HelpHitCode == 0)) {
        CloseMessagePanel();
    }
}

void DetailedCanvasMouseUp()
{
    ListPage().DetailPressed = false;
    // A release on the detail canvas ends a tip or notice too, but leaves the help panel open.
    if (g_panel.PendingMsgAction == QLatin1String("TT")) {
        CloseMessagePanel();
    }
}

bool IsSoftKeyboardShown()
{
    const QString& pending = g_panel.PendingMsgAction;
    return IsAboutCanvasVisible() && (pending == QLatin1String("KB") || pending == QLatin1String("NKB"));
}

// Only hides the canvas. PendingMsgAction stays, and the answer handlers depend on that, because
// they read it after the panel has been ended.
void CloseMessagePanel()
{
    HideAboutCanvas();
}

void NotePanelScreen()
{
    g_panel.PanelScreen = Shell().CurrentScreenType;
    g_panel.PanelSubScreen = Shell().CurrentScreenSubType;
}

// Meant for tips, notices and the help panel, which belong to the screen they were opened on.
// Questions are left alone and wait for their answer.
void ClosePanelOfAnotherScreen()
{
    const bool screenPanel = g_panel.PendingMsgAction == QLatin1String("TT") ||
                             g_panel.PendingMsgAction == QLatin1String("TS");
    if (!screenPanel || !IsAboutCanvasVisible()) {
        return;
    }
    if (g_panel.PanelScreen != Shell().CurrentScreenType || g_panel.PanelSubScreen != Shell().CurrentScreenSubType) {
        CloseMessagePanel();
    }
}

// For panels opened by MyMsgGBox, which saved the bottom bar's switch; a buttonless panel has
// saved nothing to put back.
void EndMessagePanel()
{
    CloseMessagePanel();
    ListPage().BottomBarActive = g_panel.SavedBottomBarActive;
}

void ShowScreenNotice(const QString& text)
{
    QString title;
    MyMsgGBox(text, 1, title, 0);
    // Set after the call, because LayoutMessagePanel clears the flag for each new panel.
    g_panel.ScreenNotice = true;
}

void EndScreenNotice()
{
    // Since any later panel clears the flag, this cannot close a question that has taken the
    // notice's place. The flag is cleared even when the user has already closed the notice.
    if (g_panel.ScreenNotice && IsAboutCanvasVisible()) {
        EndMessagePanel();
    }
    g_panel.ScreenNotice = false;
}

void ShowWaitLabel(const QString& text)
{
    if (g_waitLabel.isNull()) {
        return;
    }
    QLabel& label = *g_waitLabel;
    label.setAutoFillBackground(true);
    ShowCenteredLabel(label, text + CommonText(200, 12));
    label.show();
    label.raise();
    // Paints at once and does not wait for the event loop, which long work right after this call
    // would hold up.
    label.repaint();
}

void HideWaitLabel()
{
    if (!g_waitLabel.isNull()) {
        g_waitLabel->hide();
    }
}

void SetWaitLabelSize(int pointSize, int height)
{
    if (g_waitLabel.isNull()) {
        return;
    }
    QFont font = g_waitLabel->font();
    // Qt takes only point sizes above 0, so small values are raised to 1.
    font.setPointSize(std::max(1, pointSize));
    g_waitLabel->setFont(font);
    g_waitLabel->resize(g_waitLabel->width(), std::max(0, height));
}

// Call it once the main window has its canvases. The label is a child of the window and the filter
// a child of the label, so Qt deletes both; each connection ends with its canvas.
void InstallMessagePanel()
{
    FrmMain& w = *MainWindow();
    g_waitLabel = new QLabel(w.Inner);
    g_waitLabel->setObjectName(QStringLiteral("WaitLabel"));
    g_waitLabel->hide();
    g_waitLabel->installEventFilter(new HideWhenPressed(g_waitLabel));

    OVCanvas* canvas = w.AboutCanvas;
    QObject::connect(canvas, &OVCanvas::MouseDown, canvas,
                     [](int button, int, float x, float y) {
                         // Presses of other buttons are ignored, so they neither answer a question
                         // nor start a drag.
                         if (button == 1) {
                             AboutCanvasMouseDown(int(x), int(y));
                         }
                     });
    QObject::connect(canvas, &OVCanvas::DblClick, canvas, [] { AboutCanvasDblClick(); });
    QObject::connect(canvas, &OVCanvas::MouseMove, canvas,
                     [](int, int, float x, float y) { AboutCanvasMouseMove(int(x), int(y)); });
    QObject::connect(canvas, &OVCanvas::MouseUp, canvas, [](int, int, float, float) { AboutCanvasMouseUp(); });
    QObject::connect(w.DetailedCanvas, &OVCanvas::MouseUp, w.DetailedCanvas,
                     [](int, int, float, float) { DetailedCanvasMouseUp(); });

    // These functions let the data store open panels without including the shell. The code is set
    // before MyMsgGBox, as each asker must do, and the title is copied because that call may write
    // to it.
    DataStoreSeams& data = DataStoreServices();
    data.OpenMessagePanel = [](const QString& msgAction, const QString& text, const QString& title, int buttons,
                               bool dontAskBox) {
        g_panel.PendingMsgAction = msgAction;
        QString shown = title;
        MyMsgGBox(text, buttons, shown, dontAskBox ? 1 : 0);
    };
    data.ShowNoticePanel = [](const QString& text, const QString& title) { ShowNoticePanel(text, title); };
    data.HideNoticePanel = [] { CloseMessagePanel(); };
    data.ShowWaitLabel = [](const QString& caption) { ShowWaitLabel(caption); };
    data.HideWaitLabel = [] { HideWaitLabel(); };

    // The soft keyboard is drawn on the same popup canvas and marks itself through the same
    // pending code, so a question and the keyboard cannot be up together.
    SoftKeyboardState::Seams& keys = SoftKeyboard().Services;
    keys.PendingMsgAction = [] { return g_panel.PendingMsgAction; };
    keys.SetPendingMsgAction = [](const QString& action) { g_panel.PendingMsgAction = action; };
    keys.SetPanelPressed = [](bool pressed) { ListPage().PanelPressed = pressed; };
    keys.ClearDetailPressed = [] { ListPage().DetailPressed = false; };
    keys.PopupCanvas = [] { return MainWindow()->AboutCanvas; };
    keys.CloseKeyboard = [] { CloseMessagePanel(); };
    keys.ChartColor = [](int number) {
        // Numbers outside 0 to 12 give black and never reach the colour table.
        return number >= 0 && number <= 12 ? Shell().ChartColors[std::size_t(number)] : kBlack;
    };
    keys.WindowScaleWidth = [] { return MainWindow()->centralWidget()->width(); };
    keys.WindowScaleHeight = [] { return MainWindow()->centralWidget()->height(); };
    TextDirectionServices().CloseMessagePanel = [] { CloseMessagePanel(); };
}
