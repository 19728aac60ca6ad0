// The step dialogs drawn on the detail canvas reach the X server: the
// savings calculator opened from the yields comparison's commands, its
// pages and its close, and the import wizard from the Tools menu with its
// file chooser and a press that lists another folder.
#include "display_fixture.h"

#include "wizard_presses.h"

#include "language/fonts_state.h"
#include "wizards/transfer_state.h"
#include "wizards/transfer_wizards.h"
#include "foundation/ui_state.h"

#include <QDir>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

// Drives the step dialogs by presses alone and judges them by pictures of the server. Each test
// starts from a shown window of one fixed size, opens a dialog, and calls Shows after a step
// before it reads LastShown, so that two steps can be compared pixel by pixel. List rows are
// chosen by their item data, not by their place.
class WizardsTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ResizeWindow(1000, 700);
        // A fatal failure here keeps the test's body from running on a window that was never
        // shown.
        ASSERT_TRUE(Shows(QStringLiteral("resized")));
    }

    // The first row of LS(0) with the item data, pressed.
    void PressListId(qint32 id)
    {
        // Returns right after the press, so the loop never goes on over a list the press may have
        // changed. FAIL leaves this helper alone; the calling test carries on to its next check.
        QListWidget& list = *Window().LS[0];
        for (int row = 0; row < list.count(); ++row) {
            if (list.item(row)->data(Qt::UserRole).toInt() == id) {
                PressWizardListRow(Window(), 0, row);
                return;
            }
        }
        FAIL() << "LS(0) has no row " << id;
    }

    void PressScreenCommand(qint32 command)
    {
        const auto& bounds = Fonts().BottomBarBounds;
        // The middle of one command's stretch of the strip below the list: with bounds of 200 and
        // 300, a list bottom of 600 and a work height of 640, the press lands at 250, 620.
        ClickMainCanvas(QPoint((bounds[4] + bounds[5]) / 2, (LayoutMetrics().ListBottom + Shell().WorkHeight) / 2));
        ASSERT_TRUE(Shows(QStringLiteral("commands")));
        // PressListId looks at the rows alone, so that the list is open has to be checked first.
        ASSERT_TRUE(Window().LS[0]->isVisible());
        PressListId(command);
    }

    void Next() { Click(Window().DetailedCanvas, WizardNextPoint()); }
};

TEST_F(WizardsTest, TheSavingsCalculatorsPagesAndItsCloseReachTheWindow)
{
    ChooseMenuItem(QStringLiteral("CompareYields"));
    ASSERT_TRUE(Shows(QStringLiteral("comparison")));
    // Taken before the dialog opens, as the measure for the window after its close.
    const QImage comparison = ServerPicture();

    PressScreenCommand(-2);
    ASSERT_TRUE(Window().DetailedCanvas->isVisible());
    EXPECT_TRUE(Shows(QStringLiteral("calculator page 1")));
    SaveServerPicture(QStringLiteral("calculator_page_1"));
    const QImage first = LastShown();

    // Emptied first, so that the typed amount does not join text already in the box.
    Window().AFTextboxDetailed->clear();
    TypeIntoWizardTextBox(Window(), QStringLiteral("1000"));
    Next();
    EXPECT_TRUE(Shows(QStringLiteral("calculator page 2")));
    SaveServerPicture(QStringLiteral("calculator_page_2"));
    EXPECT_NE(LastShown(), first) << "the next page drew something else";

    Click(Window().DetailedCanvas, WizardCloseBoxPoint(Window()));
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
    EXPECT_TRUE(Shows(QStringLiteral("calculator closed")));
    // Whole pictures are compared: a single pixel left by the dialog fails this.
    EXPECT_EQ(LastShown(), comparison);
}

TEST_F(WizardsTest, TheImportWizardAndItsFileChooserReachTheWindow)
{
    const QString folder = TempPath() + QStringLiteral("/files");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inner")));
    // Set before the wizard opens; the chooser's press on a folder is read back from this same
    // field at the end.
    TransferAnswers().ChooserFolder = folder;

    ChooseMenuItem(QStringLiteral("Import"));
    ASSERT_EQ(WizardState().Kind, kImportWizardKind);
    EXPECT_TRUE(Shows(QStringLiteral("import page 1")));
    SaveServerPicture(QStringLiteral("import_page_1"));

    PressListId(2);
    Next();
    ASSERT_TRUE(Window().LS[0]->isVisible());
    EXPECT_TRUE(Shows(QStringLiteral("file chooser")));
    SaveServerPicture(QStringLiteral("import_chooser"));
    const QImage chooser = LastShown();

    // The subfolder, listed first: the chooser lists it instead.
    QListWidget& list = *Window().LS[0];
    // Stays -1 when no row matches, which the assertion below catches before a press on a row that
    // does not exist.
    int inner = -1;
    for (int row = 0; row < list.count(); ++row) {
        if (list.item(row)->text().trimmed() == QStringLiteral("<inner>")) {
            inner = row;
        }
    }
    ASSERT_GE(inner, 0);
    PressWizardListRow(Window(), 0, inner);
    EXPECT_TRUE(Shows(QStringLiteral("inner folder")));
    SaveServerPicture(QStringLiteral("import_chooser_inner"));
    EXPECT_NE(LastShown(), chooser);
    // cleanPath evens out the spelling, so "files/inner/" and "files/inner" count as the same
    // folder.
    EXPECT_EQ(QDir::cleanPath(TransferAnswers().ChooserFolder).toStdString(), (folder + QStringLiteral("/inner")).toStdString());
}

}  // namespace
