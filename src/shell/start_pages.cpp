/*
 * Runs the start's step dialog, steered by WizardState().Kind: 25 asks for a data folder, 1 asks
 * for the start-up password when one is set. StartPageStep opens the step, and a click on the Next
 * arrow leads to DataFolderPageNext, which stores the folder before it calls the WizardFinished
 * service. StartPageFinished hides the page and goes on: kind 25 to OpenDataAndStartWizard, which
 * sets kind 1, and kind 1 to InitMainForm.
 */
#include "shell/start_pages.h"

#include "shell/data_folders.h"
#include "shell/frm_main.h"
#include "shell/init_stages.h"
#include "shell/program_folder.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/startup.h"

#include "datastore/datastore_state.h"
#include "datastore/default_categories.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/startup_password.h"
#include "datastore/table_modules.h"
#include "foundation/dates.h"
#include "foundation/ui_state.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QPlainTextEdit>

namespace {

constexpr int kNextArrowSize = 24;
constexpr const char* kNextConnected = "dataFolderNextConnected";

// Where the page's Next arrow lies on the detail canvas.
QRect NextArrowRect(const OVCanvas& canvas)
{
    // Drawing and click test both use this rectangle, so they agree. On a canvas 364 wide the left
    // edge is 364 - 24 - 8 = 332.
    return {canvas.width() - kNextArrowSize - 8, canvas.height() - kNextArrowSize - 8, kNextArrowSize,
            kNextArrowSize};
}

void ShowDataFolderPage()
{
    FrmMain* w = MainWindow();
    ShellState& s = Shell();
    s.CurrentScreenType = ShellScreen::WizardPage;
    OVCanvas& canvas = *w->DetailedCanvas;
    canvas.setGeometry(0, s.HeaderHeight, s.ScreenSize.width(), std::max(0, s.WorkHeight));
    canvas.show();
    canvas.raise();
    canvas.SetBackColor(0xFFFFFF);
    canvas.Cls();
    canvas.SetPenColor(0);
    canvas.DrawText(5, 5, QStringLiteral("Please select a directory for your data."), true);
    const QRect next = NextArrowRect(canvas);
    canvas.SetBrushColor(0);
    canvas.DrawTriangle(next.left(), next.top(), next.left(), next.bottom(), next.right(), next.center().y());
    canvas.Refresh();

    QPlainTextEdit& box = *w->AFTextboxDetailed;
    const int textHeight = FoundationUi().TextHeight;
    // The header height is added as for the canvas, which puts the box under the prompt: with a
    // header of 38 and a text height of 16 its top is at 64, 26 pixels below the canvas's top.
    box.setGeometry(5, s.HeaderHeight + 10 + textHeight, std::max(0, canvas.width() - 10), textHeight + 10);
    box.setPlainText(DefaultProgramFolder());
    box.setLayoutDirection(Qt::LeftToRight);
    box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box.setReadOnly(false);
    box.show();
    // The canvas was raised above, so the box has to be raised after it.
    box.raise();
    box.setFocus();

    // One connection per canvas: the page may be shown again.
    if (!canvas.property(kNextConnected).toBool()) {
        // The mark is kept on the canvas itself, so the canvas of a newly made window starts
        // without it and gets its own connection.
        canvas.setProperty(kNextConnected, true);
        QObject::connect(&canvas, &OVCanvas::MouseDown, &canvas, [&canvas](int button, int, float x, float y) {
            // The connection outlives the page, so each click is checked against the screen and
            // wizard kind of that moment, and the arrow's place is worked out anew from the canvas
            // size.
            if (button == 1 && Shell().CurrentScreenType == ShellScreen::WizardPage && WizardState().Kind == 25 &&
                NextArrowRect(canvas).contains(int(x), int(y))) {
                DataFolderPageNext();
            }
        });
    }
}

void HideStartPage()
{
    FrmMain* w = MainWindow();
    w->DetailedCanvas->hide();
    w->AFTextboxDetailed->hide();
}

void CountWrongPassword()
{
    ShellState& s = Shell();
    // Counts up to the third wrong entry: 1 and 2 pass, 3 ends the program. A right password sets
    // the count back to 0.
    s.WrongPasswordCount = quint8(s.WrongPasswordCount + 1);
    if (s.WrongPasswordCount > 2) {
        platform::MsgBox(QStringLiteral("You have entered 3 times a wrong password. Program will terminate now."),
                         platform::MbOk, QStringLiteral("Coinharbor"));
        platform::EndProgramNow(1);
    }
}

}  // namespace

// Returns only after a right password; giving up and the third wrong entry both go through
// EndProgramNow.
void AskStartupPassword()
{
    for (;;) {
        QString typed;
        if (!Shell().AskMaskedText(QStringLiteral("Please enter your password:"), typed)) {
            // Leaving the start saves nothing.
            platform::EndProgramNow(0);
        }
        if (CheckStartupPassword(typed)) {
            Shell().WrongPasswordCount = 0;
            return;
        }
        // Counted before the message, so the third wrong entry brings the ending message first.
        CountWrongPassword();
        platform::MsgBox(QStringLiteral("Wrong password!"), platform::MbOk, QStringLiteral("Coinharbor"));
    }
}

void StartPageStep(bool)
{
    WizardStateRecord& wizard = WizardState();
    if (wizard.Kind == 25) {
        ShowDataFolderPage();
        return;
    }
    if (wizard.Kind == 1) {
        if (Settings().PasswordOn) {
            // The last of the eight pages that OpenDataAndStartWizard announces.
            wizard.Page = 8;
            AskStartupPassword();
        }
        // Kind 1 finishes at once, with or without a password, since it has no other page to show.
        ShellServices().WizardFinished(true, true);
    }
}

void DataFolderPageNext()
{
    FrmMain* w = MainWindow();
    const QString typed = w->AFTextboxDetailed->toPlainText().trimmed();
    // Measured after trimming: 199 characters pass, 200 are refused.
    if (typed.size() >= 200) {
        platform::MsgBox(QStringLiteral("The data folder length should be less than 200 characters"),
                         platform::MbOk, QStringLiteral("Coinharbor"));
        return;
    }
    // Asked before the folder is made or tested, so a folder in use elsewhere gets its own
    // message.
    if (DataFolderHeldByAnother(typed)) {
        TellFolderHeldByAnother();
        return;
    }
    // A folder that does not exist yet is made, with its parents.
    if (typed.isEmpty() || !QDir().mkpath(typed) || !DataFolderUsable(typed)) {
        // The three tests run in order: an empty entry never reaches mkpath, and usability is
        // tested once the folder exists.
        platform::MsgBox(QStringLiteral("Cannot open or create this folder"), platform::MbOk,
                         QStringLiteral("Coinharbor"));
        return;
    }
    // Must be set before WizardFinished, because StartPageFinished reads the folder from here.
    DataStore().DataFolder = typed;
    ShellServices().WizardFinished(true, true);
}

void StartPageFinished(bool, bool)
{
    HideStartPage();
    const int kind = WizardState().Kind;
    if (kind == 1) {
        const double version = Settings().DataVersionDate;
        // EmptyDate and 0 both count as no version. Data of 6 April 2004 gets the added
        // categories, data of 7 April does not. If the database does not open, the start goes on
        // without them.
        if (version != EmptyDate && version != 0 && version < DateSerial(2004, 4, 7)) {
            if (OpenCategoriesDatabase(3)) {
                CreateDefaultCategories62To69();
                CloseCategoriesDatabase();
            }
        }
        // Until the wizard's pages exist, a missing interface language is
        // answered as its page would preselect it: English.
        if (Settings().LanguageName.isEmpty()) {
            SaveDefaultStr(17, QStringLiteral("English"));
        }
        InitMainForm();
        return;
    }
    if (kind == 25) {
        const QString folder = DataStore().DataFolder;
        // Tested once more before the folder joins the recent ones; a failure at this point ends
        // the program instead of showing the page again.
        if (DataFolderUsable(folder)) {
            AddRecentFolder();
            OpenDataAndStartWizard();
            return;
        }
        platform::MsgBox(QStringLiteral("Could not use directory ") + folder, platform::MbOk,
                         QStringLiteral("Coinharbor"));
        platform::EndProgramNow(1);
    }
}
