/*
 * Asks for a usable data folder on a single wizard page, then opens it or ends the program. Next
 * checks and creates the typed folder, records it in the data store state and moves the wizard on.
 * The finish step reads the folder back from that state and not from the text box.
 */
#include "wizards/data_folder_wizard.h"

#include "wizards/wizard_engine.h"
#include "wizards/wizard_kinds.h"
#include "wizards/wizard_layout.h"

#include "datastore/datastore_state.h"
#include "platform/ui/messagebox.h"
#include "shell/data_folders.h"
#include "shell/frm_main.h"
#include "shell/program_folder.h"
#include "shell/shell_state.h"
#include "shell/startup.h"

#include <QDir>
#include <QPlainTextEdit>

namespace {

constexpr int kLongestFolder = 199;

QString TypedFolder()
{
    // Input of blanks alone becomes empty here and is refused by DataFolderNext.
    return MainWindow()->AFTextboxDetailed->toPlainText().trimmed();
}

void ShowDataFolderPage(bool, bool)
{
    BeginWizardPage();
    int line = 0;
    WriteWizardText(line, QStringLiteral("Please select a directory for your data."));
    ShowWizardTextBoxAt(line);
    QPlainTextEdit& box = *MainWindow()->AFTextboxDetailed;
    box.setLayoutDirection(Qt::LeftToRight);
    box.setPlainText(DefaultProgramFolder());
    box.setFocus();
}

void DataFolderNext()
{
    const QString typed = TypedFolder();
    // Asked before mkpath, so a folder held by another gets its own message and nothing is
    // created.
    if (DataFolderHeldByAnother(typed)) {
        TellFolderHeldByAnother();
        return;
    }
    // A folder that does not exist yet is made, with its parents.
    if (!typed.isEmpty() && QDir().mkpath(typed) && DataFolderUsable(typed)) {
        // Set before the page moves on, because DataFolderFinished reads the folder from here.
        DataStore().DataFolder = typed;
        GoWizardPage(true);
        return;
    }
    // The length only picks the message: 200 characters get the first text, 199 or an empty box
    // the second.
    platform::MsgBox(typed.size() > kLongestFolder
                         ? QStringLiteral("The data folder length should be less than 200 characters")
                         : QStringLiteral("Cannot open or create this folder"),
                     platform::MbOk, QString());
    DrawWizardArrows();
}

void DataFolderFinished(bool, bool)
{
    // If no new folder was taken, this is still the one recorded earlier.
    const QString folder = DataStore().DataFolder;
    if (DataFolderUsable(folder)) {
        AddRecentFolder();
        OpenDataAndStartWizard();
        return;
    }
    platform::MsgBox(QStringLiteral("Could not use directory ") + folder, platform::MbOk, QString());
    platform::EndProgramNow(1);
}

}  // namespace

void RegisterDataFolderWizard()
{
    WizardKindModule kind;
    kind.CommonStart = false;
    kind.ShowPage = ShowDataFolderPage;
    kind.Next = DataFolderNext;
    kind.OwnFinish = DataFolderFinished;
    RegisterWizardKind(25, std::move(kind));
}
