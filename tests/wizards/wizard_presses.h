// What a person does to a step dialog in the running program: presses on
// its Back and Next buttons and its close box, on a row of a list laid
// over it, typing into its text box and dragging it; and the program
// fixture with every layer installed, its window saved as a picture.
#pragma once

#include "program_fixture.h"

#include "datastore/settings_state.h"
#include "detail/list_item_chosen.h"
#include "foundation/ui_state.h"
#include "language/fonts_state.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "wiring/layer_wiring.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPoint>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// The program started with the list screens, the detail editor and the
// wizards, as main() runs it.
class WizardProgramTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallProgramLayers(); }
};

// A left press and release at a point of the step dialog's canvas.
inline void PressWizardCanvas(FrmMain& window, QPoint at)
{
    QTest::mousePress(window.DetailedCanvas, Qt::LeftButton, {}, at);
    QTest::mouseRelease(window.DetailedCanvas, Qt::LeftButton, {}, at);
}

inline QPoint WizardNextPoint()
{
    const WizardStateRecord& wz = WizardState();
    return {wz.NextLeft + 17, wz.ButtonsTop + 7};
}

inline QPoint WizardBackPoint()
{
    const WizardStateRecord& wz = WizardState();
    return {wz.BackLeft + 17, wz.ButtonsTop + 7};
}

// The close box's middle: at the right end of the title strip, at the left
// end in right-to-left layout.
inline QPoint WizardCloseBoxPoint(const FrmMain& window)
{
    const int y = FoundationUi().EditRowHeight / 2;
    return {FoundationUi().RightToLeftLayout ? 12 : window.DetailedCanvas->width() - 12, y};
}

inline void PressWizardNext(FrmMain& window)
{
    PressWizardCanvas(window, WizardNextPoint());
}

inline void PressWizardBack(FrmMain& window)
{
    PressWizardCanvas(window, WizardBackPoint());
}

inline void PressWizardCloseBox(FrmMain& window)
{
    PressWizardCanvas(window, WizardCloseBoxPoint(window));
}

// A press on row n of LS(k) as it shows, which the list's press handler
// takes to the popup-choice dispatcher.
inline void PressWizardListRow(FrmMain& window, int k, int row)
{
    QListWidget& list = *window.LS[std::size_t(k)];
    ASSERT_TRUE(list.isVisible()) << "LS(" << k << ") is not shown";
    ASSERT_LT(row, list.count());
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
}

inline void TypeIntoWizardTextBox(FrmMain& window, const QString& text)
{
    ASSERT_TRUE(window.AFTextboxDetailed->isVisible());
    QTest::keyClicks(window.AFTextboxDetailed, text);
}

// The dialog dragged by a press at a point of its page and one move of the
// held mouse by the offset.
inline void DragWizard(FrmMain& window, QPoint from, QPoint offset)
{
    QWidget* canvas = window.DetailedCanvas;
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    const QPointF to = from + offset;
    QMouseEvent move(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    const QPoint released = from;
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, released);
}

// Drags the dialog by its first text line and expects each control to have
// moved by the same offset; settle runs the events the drag left.
template <typename Settle>
inline void ExpectControlsFollowDrag(FrmMain& window, const std::vector<QWidget*>& controls, QPoint offset,
                                     Settle settle)
{
    std::vector<QPoint> before;
    for (QWidget* c : controls) {
        before.push_back(c->pos());
    }
    DragWizard(window, QPoint(120, FoundationUi().EditRowHeight + 8), offset);
    settle();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        EXPECT_EQ(controls[i]->pos(), before[i] + offset) << "control " << i;
    }
}

// The message panel's first button (OK) pressed.
inline void PressMessagePanelOk(FrmMain& window)
{
    const MessagePanelState& p = MessagePanel();
    QTest::mouseClick(window.AboutCanvas, Qt::LeftButton, {},
                      QPoint(p.MsgButton1Left + 25, p.MsgButtonTop + p.MsgButtonHeight / 2));
}

// The rows of a list as (text, item data).
using WizardRows = std::vector<std::pair<QString, qint32>>;

// The wizard program with the presses a page test makes: rows found by
// their item data and pressed, Next and Back, the message panel read and
// closed, a command of the screen's command list.
class WizardListTest : public WizardProgramTest {
protected:
    static platform::ListControl& LS(int n) { return MainWindow()->PopupList(n); }

    static WizardRows RowsOf(int n)
    {
        WizardRows rows;
        for (int i = 0; i < LS(n).count(); ++i) {
            rows.emplace_back(LS(n).text(i), LS(n).itemData(i));
        }
        return rows;
    }

    // The first row of LS(n) with the item data, -1 when none.
    static int RowOf(int n, qint32 id)
    {
        for (int i = 0; i < LS(n).count(); ++i) {
            if (LS(n).itemData(i) == id) {
                return i;
            }
        }
        return -1;
    }

    // The first row of LS(n) with the item data, pressed.
    void PressId(int n, qint32 id)
    {
        const int row = RowOf(n, id);
        ASSERT_GE(row, 0) << "LS(" << n << ") has no row " << id;
        PressWizardListRow(Window(), n, row);
        Settle();
    }

    // Bottom-bar button 5, then the command's row of the list it opens.
    void PressScreenCommand(qint32 command)
    {
        const auto& bounds = Fonts().BottomBarBounds;
        const QPoint button5((bounds[4] + bounds[5]) / 2, (LayoutMetrics().ListBottom + Shell().WorkHeight) / 2);
        QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {}, button5);
        Settle();
        ASSERT_EQ(Window().PopupListCode, PopupCode::ScreenCommands);
        ASSERT_TRUE(Window().LS[0]->isVisible());
        PressId(0, command);
    }

    void Next()
    {
        PressWizardNext(Window());
        Settle();
    }

    void Back()
    {
        PressWizardBack(Window());
        Settle();
    }

    void CloseBox()
    {
        PressWizardCloseBox(Window());
        Settle();
    }

    // The message panel's first (1) or second button pressed.
    void PressMessageButton(int button)
    {
        const MessagePanelState& p = MessagePanel();
        const int left = button == 1 ? p.MsgButton1Left : p.MsgButton2Left;
        QTest::mouseClick(Window().AboutCanvas, Qt::LeftButton, {},
                          QPoint(left + p.MsgButtonWidth / 2, p.MsgButtonTop + p.MsgButtonHeight / 2));
        Settle();
    }

    // The message panel shows the text; its OK closes it.
    void ExpectMessage(const QString& text)
    {
        EXPECT_TRUE(IsAboutCanvasVisible());
        EXPECT_EQ(MessagePanel().MessageText, text);
        PressMessagePanelOk(Window());
        Settle();
    }
};
