// A step dialog in the running main window, driven as a person drives it:
// presses on its buttons, on a list's rows and on its close box, typing
// and a drag; the screen shown before it comes back at its end.
#include "test_kinds.h"
#include "wizard_presses.h"

#include "foundation/ui_state.h"
#include "language/language_tables.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"

#include <QListWidget>
#include <QPlainTextEdit>

namespace {

// Registers a three-page wizard with the program and drives it by simulated presses, checking page
// moves, the list, the text box and what is left on screen at the end. The handlers built in
// ColourKind and the tests share one record, reached through Given(), so a test can read what the
// dialog was told. SetUp clears that record, notes the current screen, registers the kind and
// starts it, so each test begins with the wizard running. Presses only take effect for certain
// after Settle, which is why it comes before the checks.
constexpr int kColourKind = 18;

// What the test wizard was told.
struct Answers {
    // A row index from 0; -1 means nothing chosen, which keeps Next from leaving page 1.
    int ChosenRow = -1;
    QString Name;
    // One entry for each call of OwnFinish, so comparing the whole list also proves that the
    // wizard finished exactly once.
    QStringList Finishes;
};

Answers& Given()
{
    // The handlers capture nothing and meet the tests here. The record outlives a single test, so
    // SetUp has to reset it.
    static Answers answers;
    return answers;
}

// Three pages: a colour chosen in LS(0), a name typed, a summary.
WizardKindModule ColourKind()
{
    WizardKindModule kind;
    kind.Title.Section = 61;
    kind.Title.Number = 305;
    kind.PageCount = 3;
    kind.Finish = {.ReturnScreen = true, .RestoreTextBox = true, .Reshow = true, .TitleLineClicksOn = true};
    kind.ShowPage = [](bool, bool) {
        BeginWizardPage();
        FrmMain& w = *MainWindow();
        int y = 0;
        switch (WizardState().Page) {
        case 1: {
            WriteWizardText(y, QStringLiteral("Choose a colour:"));
            platform::ListControl& rows = w.PopupList(0);
            // Emptied first, because showing page 1 again would otherwise add the three colours a
            // second time.
            rows.clear();
            for (const char* colour : {"Red", "Green", "Blue"}) {
                rows.addItem(QString::fromLatin1(colour));
            }
            // Refilling the list loses its selection, so the row is put back from the record; the
            // test keeps -1 away from the list.
            if (Given().ChosenRow >= 0) {
                rows.setSelected(Given().ChosenRow, true);
            }
            w.ShowPopupRows(0);
            PlaceWizardList(0, 2);
            ShowWizardList();
            break;
        }
        case 2:
            WriteWizardText(y, QStringLiteral("Your name:"));
            ShowWizardTextBoxAt(y);
            w.AFTextboxDetailed->setFocus();
            break;
        default:
            WriteWizardText(y, QStringLiteral("Colour %1, name %2").arg(Given().ChosenRow).arg(Given().Name));
            break;
        }
    };
    // The handler itself decides whether to move: returning before GoWizardPage leaves the wizard
    // on its page. The name is stored only when page 2 is left by Next, so Back or the close box
    // does not record it.
    kind.Next = [] {
        if (WizardState().Page == 1 && Given().ChosenRow < 0) {
            ShowNoSelectionMessage();
            return;
        }
        if (WizardState().Page == 2) {
            Given().Name = MainWindow()->AFTextboxDetailed->toPlainText();
        }
        GoWizardPage(true);
    };
    kind.ListClick = [](int list) {
        const platform::ListControl& rows = MainWindow()->PopupList(list);
        // With no row selected the earlier choice stays; with several, the last one wins.
        for (int i = 0; i < rows.count(); ++i) {
            if (rows.isSelected(i)) {
                Given().ChosenRow = i;
            }
        }
        ShowWizardStep(true, false);
    };
    kind.OwnFinish = [](bool fixBackForm, bool makeChanges) {
        Given().Finishes << QStringLiteral("%1 %2 %3").arg(int(fixBackForm)).arg(int(makeChanges)).arg(WizardState().Page);
    };
    // Uses the same list position as ShowPage, so the two calls must be changed together. Page 3
    // has no control to place.
    kind.PlaceControls = [](int page) {
        if (page == 1) {
            PlaceWizardList(0, 2);
        } else if (page == 2) {
            PlaceWizardTextBoxAtLineTop();
        }
    };
    return kind;
}

class WizardProgramRunTest : public WizardProgramTest {
protected:
    void SetUp() override
    {
        WizardProgramTest::SetUp();
        Given() = Answers{};
        ChooseMenuItem(QStringLiteral("Actions"));
        Settle();
        // Must be read before the wizard starts, since starting makes WizardPage the current
        // screen.
        returnScreen_ = Shell().CurrentScreenType;
        RegisterWizardKind(kColourKind, ColourKind());
        // Lowered on purpose, so that finding it true after the wizard proves it was set again.
        Window().InputReady = false;
        ShellServices().PrepareWizardStart();
        ShellServices().StartWizardKind(kColourKind, 3, 1);
        Settle();
    }

    qint32 returnScreen_ = 0;
};

TEST_F(WizardProgramRunTest, PersonGoesThroughTheWizardAndBackToTheScreen)
{
    ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::WizardPage);
    ASSERT_TRUE(Window().DetailedCanvas->isVisible());
    ASSERT_TRUE(Window().LS[0]->isVisible());
    SaveWindowPicture(QStringLiteral("wizard_run_list.png"));

    // Next without a row: the page stays and says why; its button stays
    // pressed until the panel closes.
    const QPoint face(WizardState().NextLeft + 5, WizardState().ButtonsTop + 7);
    // The point lies inside the Next button, clear of its caption: white when up, black when
    // pressed. Checking white first makes the later black a real change.
    ASSERT_EQ(Window().DetailedCanvas->Pixel(face.x(), face.y()), 0xFFFFFF);
    PressWizardNext(Window());
    Settle();
    EXPECT_EQ(WizardState().Page, 1);
    EXPECT_EQ(Window().DetailedCanvas->Pixel(face.x(), face.y()), 0x000000);
    ASSERT_TRUE(IsAboutCanvasVisible());
    EXPECT_EQ(MessagePanel().MessageText, GetResourceText(61, 189));
    PressMessagePanelOk(Window());
    Settle();
    EXPECT_FALSE(IsAboutCanvasVisible());
    EXPECT_EQ(Window().DetailedCanvas->Pixel(face.x(), face.y()), 0xFFFFFF);
    EXPECT_EQ(Shell().CurrentScreenType, ShellScreen::WizardPage);

    // Rows count from 0, so row 1 is "Green".
    PressWizardListRow(Window(), 0, 1);
    Settle();
    EXPECT_EQ(Given().ChosenRow, 1);
    EXPECT_TRUE(Window().LS[0]->isVisible());
    PressWizardNext(Window());
    Settle();
    ASSERT_EQ(WizardState().Page, 2);
    EXPECT_FALSE(Window().LS[0]->isVisible());

    // The name typed, the dialog dragged: its text box goes with it.
    TypeIntoWizardTextBox(Window(), QStringLiteral("Dana"));
    const QPoint boxBefore = Window().AFTextboxDetailed->pos();
    // The last argument is the distance moved: a text box at (200, 150) must end at (180, 162).
    DragWizard(Window(), QPoint(100, FoundationUi().EditRowHeight + 120), QPoint(-20, 12));
    Settle();
    EXPECT_EQ(Window().AFTextboxDetailed->pos(), boxBefore + QPoint(-20, 12));
    SaveWindowPicture(QStringLiteral("wizard_run_text.png"));

    PressWizardNext(Window());
    Settle();
    EXPECT_EQ(Given().Name, QStringLiteral("Dana"));
    EXPECT_EQ(WizardState().Page, 3);
    PressWizardBack(Window());
    Settle();
    EXPECT_EQ(WizardState().Page, 2);
    // The first press goes from page 2 to 3, the second past the last page, which finishes the
    // wizard.
    PressWizardNext(Window());
    PressWizardNext(Window());
    Settle();

    // Both flags were true, and Page already stood at 4, one past the three pages, when OwnFinish
    // ran.
    EXPECT_EQ(Given().Finishes, QStringList({"1 1 4"}));
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    EXPECT_EQ(Shell().CurrentScreenType, returnScreen_);
    EXPECT_TRUE(Window().InputReady);
    // The wizard borrowed the main window's own text box, so it must come back editable and in its
    // usual colour.
    EXPECT_FALSE(Window().AFTextboxDetailed->isReadOnly());
    EXPECT_EQ(Window().AFTextboxDetailed->palette().color(QPalette::Base), QColor(0xFF, 0xE0, 0xC0));
    SaveWindowPicture(QStringLiteral("wizard_run_after.png"));
}

TEST_F(WizardProgramRunTest, CloseBoxEndsTheWizardOnItsPage)
{
    PressWizardListRow(Window(), 0, 2);
    PressWizardNext(Window());
    Settle();
    PressWizardCloseBox(Window());
    Settle();
    // Closing does not advance the page, so the entry ends in 2 where finishing by Next gives 4.
    EXPECT_EQ(Given().Finishes, QStringList({"1 1 2"}));
    EXPECT_EQ(Shell().CurrentScreenType, returnScreen_);
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
}

TEST_F(WizardProgramRunTest, RightToLeftDialogLooksRight)
{
    // SetUp has already started the dialog, so it is started again after the flag is set. The
    // saved picture shows the layout; the checks cover the closing.
    FoundationUi().RightToLeftLayout = true;
    ShellServices().PrepareWizardStart();
    ShellServices().StartWizardKind(kColourKind, 3, 1);
    Settle();
    SaveWindowPicture(QStringLiteral("wizard_run_rtl.png"));
    PressWizardCloseBox(Window());
    Settle();
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
}

}  // namespace
