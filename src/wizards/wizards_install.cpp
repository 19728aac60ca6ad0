/*
 * Connects the step dialogs to the rest of the program by filling function slots in the shell's,
 * the lists' and the detail editor's service records. One routine clears the wizard state,
 * registers the wizard kinds and then assigns the slots. It runs once at the start and again as a
 * program state reset, so slots and registrations are renewed together. Most slots only forward to
 * a wizard function; a few do small work of their own on the canvas, the field list or the export
 * state.
 */
#include "wizards/wizards_install.h"
#include "wizards/actions_totals_wizard.h"

#include "wizards/category_set_wizard.h"
#include "wizards/data_folder_wizard.h"
#include "wizards/field_lists.h"
#include "wizards/field_wizards.h"
#include "wizards/filter_value_wizard.h"
#include "wizards/first_run_wizard.h"
#include "wizards/internet_wizards.h"
#include "wizards/payments_wizards.h"
#include "wizards/site_wizard_services.h"
#include "wizards/transfer_wizards.h"
#include "wizards/wizard_engine.h"
#include "wizards/wizard_kinds.h"
#include "wizards/wizard_layout.h"

#include "datastore/settings_state.h"
#include "detail/detail_seams.h"
#include "export/export_state.h"
#include "foundation/numbers.h"
#include "lists/list_seams.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/program_state.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>
#include <QPlainTextEdit>

namespace {

// The clearing has to stay first: the registrations below must follow it, on every reset as well
// as at the start.
void ResetAndInstall()
{
    ResetWizardsState();
    RegisterFirstRunWizard();
    RegisterDataFolderWizard();
    RegisterFieldWizards();
    RegisterTransferWizards();
    RegisterCategorySetWizard();
    RegisterFilterValueWizard();
    RegisterPaymentsWizards();
    RegisterActionsTotalWizard();
    ResetSiteWizardServices();
    RegisterInternetWizards();

    // A reference, so the assignments land in the shell's own record. The lambdas capture nothing
    // and can be assigned again after each reset without holding on to old state.
    ShellSeams& up = ShellServices();
    up.ShowWizardStep = [](bool forward, bool keepScroll) { ShowWizardStep(forward, keepScroll); };
    up.WizardFinished = [](bool fixBackForm, bool makeChanges) { WizardFinished(fixBackForm, makeChanges); };
    up.WizardNext = [] { WizardNext(); };
    up.WizardBack = [] { WizardBack(); };
    up.WizardListClick = [](int list) { WizardListClick(list); };
    up.PlaceWizardControls = [] { PlaceWizardControls(); };
    up.PrepareWizardStart = [] { PrepareWizardStart(); };
    up.StartWizardKind = [](int kind, int pages, int page) { StartWizardKind(kind, pages, page); };
    up.DrawWizardStepArrows = [] { DrawWizardArrows(); };
    up.GetWizardTitle = [] { return GetWizardTitle(); };
    up.StartDetailFieldsWizard = [] { StartDetailFieldsWizard(); };
    up.StartListColumnsWizard = [] { StartListColumnsWizard(); };
    up.RunTemplateExport = [] { RunTemplateExport(); };
    up.StartCategorySetsWizard = [] { StartCategorySetsWizard(); };
    up.DeleteCategorySet = [] { DeleteCategorySet(); };
    up.JumpToChosenDate = [](int listIndex) { JumpToChosenDate(listIndex); };
    up.StartActionPaymentsWizard = [] { StartActionPaymentsWizard(); };
    up.ActionsTotalWizard = [] { ActionsTotalWizard(); };
    // The site menu's step dialogs, and a site request's status on the top
    // line of the upload page.
    up.StartQuestionWizard = [] { StartQuestionWizard(); };
    up.StartSiteUploadWizard = [] { StartSiteUploadWizard(); };
    // The old line is cleared first, then the text is written from line position 0.
    // WriteWizardText moves its position argument on, so it needs a variable, and the moved value
    // is dropped here. The refresh comes last to show both steps.
    up.WriteWizardStatusLine = [](const QString& text) {
        ClearWizardLine(4);
        int top = 0;
        WriteWizardText(top, text);
        RefreshDetailedCanvas();
    };
    // The filter popup's rows of the Actions fields; a break or another
    // id of 0 or less would read as one of its commands.
    ListServices().FillFieldListItems = [] {
        // The stored order is kept: "5|0|-1|8" adds the fields 5 and 8, in that order.
        for (const QString& piece : Settings().ActionsFields.split(QLatin1Char('|'))) {
            if (const qint32 id = SafeClng(piece); id > 0) {
                AddFieldListItem(0, -1, id);
            }
        }
    };
    up.ValidateChosenLanguage = [](platform::ListControl& list, const QString& language) {
        return ValidateChosenLanguage(list, language);
    };
    DetailServices().SetExportFilePath = [](const QString& path) { ExportState().ExportFilePath = path; };
    DetailServices().DrawPressedButtonFace = [](int left, int top, int right, int bottom) {
        // The window is looked up at each call and not kept from the installation; while there is
        // none, the button face is not drawn.
        if (FrmMain* w = MainWindow()) {
            DrawPressedButtonFace(*w->DetailedCanvas, left, top, right, bottom);
        }
    };
}

}  // namespace

// The reset is hooked in and then run once directly, because the slots are needed before any reset
// happens. The long page input is installed outside the reset routine, so a reset does not install
// it again.
void InstallWizards()
{
    AddProgramStateReset(&ResetAndInstall);
    ResetAndInstall();
    InstallLongPageInput();
}
