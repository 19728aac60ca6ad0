// The message panel on the popup canvas: questions, notices and pointer
// tips. It never waits: the caller sets PendingMsgAction, the panel is drawn
// and the call returns; the answer runs later from a button or the close box.
#pragma once

#include <QString>
#include <QtGlobal>

class OVCanvas;

struct MessagePanelState {
    // What the panel is for; empty when none (question codes, or the
    // display codes "TT", "TS", "A", "KB", "NKB").
    QString PendingMsgAction;
    // The usage tip the panel shows ("UT") and its extra byte, for the answer.
    quint8 UsageTipNumber = 0;
    quint8 UsageTipExtra = 0;

    // 0 (notices and tips), 1 or 2.
    quint8 MsgButtonCount = 0;
    qint16 MsgButtonTop = 0;
    qint16 MsgButtonHeight = 0;
    qint16 MsgButtonWidth = 50;
    qint16 MsgButton1Left = 0;
    qint16 MsgButton2Left = 0;
    bool DontAskShown = false;
    bool DontAskTicked = false;
    // 1 or 255 text 61/142, 2 text 61/155, other values no text.
    quint8 DontAskKind = 0;
    // Where a press on the panel began (the drag anchor; the press flag is
    // ListPage().PanelPressed), and the last mouse-down point (a double
    // click uses it again).
    qint16 PanelPressX = 0;
    qint16 PanelPressY = 0;
    qint16 PanelDownX = 0;
    qint16 PanelDownY = 0;
    // The last press on the help panel's title strip: 0 close box, 2 page
    // back, 3 page forward, 255 elsewhere.
    quint8 HelpHitCode = 255;
    bool SavedBottomBarActive = false;

    // What the askers leave for the answers: the Payments row of "RS" and
    // whether it is a balance row, and the account whose actions "DA"
    // deletes.
    int ConfirmRow = 0;
    bool ConfirmBalanceRow = false;
    qint32 DeletedAccountID = 0;
    // The text the panel was last laid out with.
    QString MessageText;
    // The panel tells of the shown screen's state (a missing rate): it goes
    // when the screen changes, or when the screen no longer has that state.
    bool ScreenNotice = false;
    // The screen (type, sub-mode) a tip or help panel was opened over.
    qint32 PanelScreen = 0;
    quint8 PanelSubScreen = 0;
};

inline constexpr int CloseBoxSize = 15;
inline constexpr int PanelTitleColorIndex = 12;

// Panel shapes of LayoutMessagePanel: a framed panel with a title strip, and
// pointer tips with the pointer near the left, in the middle, near the right.
namespace PanelShape {
inline constexpr int Framed = 1;
inline constexpr int TipLeft = 2;
inline constexpr int TipMiddle = 3;
inline constexpr int TipRight = 4;
}  // namespace PanelShape

MessagePanelState& MessagePanel();
void ResetMessagePanelState();

// Opens a question or notice (buttons a code, title replaced as the panel
// shows it, dontAsk 0 for no check box, else the box's kind).
void MyMsgGBox(const QString& text, qint32 buttons, QString& title, quint8 dontAsk);
// A white framed panel without buttons ("TT").
void ShowNoticePanel(const QString& text, const QString& title, const QString& text2 = QString());
// A pointer tip touching the main-window point (x, y) ("TT").
void ShowTipPanel(const QString& text, const QString& title, int x, int y, const QString& text2 = QString());
// The usual message title, language text 62/1.
QString GetMsgTitle();

// Sizes, places and paints the panel body (up to three layout passes),
// with room for a row of buttons buttonRow high (none at 0).
void LayoutMessagePanel(int kind, qint32 colour, const QString& text, const QString& title, int buttonRow,
                        bool dontAsk, const QString& text2);
// One button (caption2 empty) or two, laid out and drawn.
void SetAboutButtons(const QString& caption1, const QString& caption2);

void DrawCheckBoxLine(OVCanvas& canvas, int bottom, int width, bool ticked, const QString& text, qint32 colour);
void DrawCheckTick(OVCanvas& canvas, int x, int y);
void DrawDontAskBox();
// The detail window's own check box line (its bottom and ticked flag are
// the detail window's), on light pink.
void DrawDetailCheckBoxLine(int bottom, bool ticked);
void DrawCloseBox(OVCanvas& canvas, int width);
void DrawHelpMark(OVCanvas& canvas, int width);
void DrawTick(OVCanvas& canvas, int x, int y);
// A framed, sunken-looking box (the panel's buttons), and a button face
// drawn pressed.
void DrawInputBox(OVCanvas& canvas, int left, int top, int right, int bottom);
void DrawPressedButtonFace(OVCanvas& canvas, int left, int top, int right, int bottom);

// The popup canvas's pointer events.
void MessagePanelHitTest(int x, int y);
void AboutCanvasMouseDown(int x, int y);
void AboutCanvasDblClick();
void AboutCanvasMouseMove(int x, int y);
void AboutCanvasMouseUp();
// A release on the detail window closes a tip shown over it.
void DetailedCanvasMouseUp();

bool IsSoftKeyboardShown();
// Hides the panel; EndMessagePanel also gives the bottom bar its clicks back.
void CloseMessagePanel();
void EndMessagePanel();
// A tip, notice or help panel belongs to the screen shown when it opened:
// NotePanelScreen records that screen, and ClosePanelOfAnotherScreen (run
// as each screen is shown) closes such a panel once another screen shows.
// A question waiting for its answer stays.
void NotePanelScreen();
void ClosePanelOfAnotherScreen();
// An OK notice about the shown screen's state, and its end (nothing when
// another panel has taken its place since).
void ShowScreenNotice(const QString& text);
void EndScreenNotice();

// The one-line wait label of slow commands.
void ShowWaitLabel(const QString& text);
void HideWaitLabel();
// The wait label's font size in points (its face kept) and its height, as
// the fonts set them; a show keeps both.
void SetWaitLabelSize(int pointSize, int height);

// Puts the panel, notice panel and wait label behind the lower layers'
// seams and connects the popup canvas's pointer events (once per window).
void InstallMessagePanel();
