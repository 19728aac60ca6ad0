#include "exchange/exchange_install.h"

#include "exchange/exchange_state.h"
#include "exchange/export_run.h"
#include "exchange/file_chooser.h"
#include "exchange/import_commit.h"
#include "exchange/import_read_progress.h"
#include "exchange/import_run.h"
#include "exchange/payment_rows_print.h"
#include "exchange/payments_grid_rows.h"
#include "exchange/print_command.h"
#include "exchange/site_progress_label.h"
#include "exchange/step_checks.h"
#include "exchange/transfer_pages.h"

#include "datastore/datastore_state.h"
#include "detail/detail_seams.h"
#include "export/export_state.h"
#include "export/import_dates.h"
#include "export/import_fields.h"
#include "export/report_values.h"
#include "export/row_writer.h"
#include "export/transfer_targets.h"
#include "lists/list_seams.h"
#include "lists/title_line.h"
#include "shell/program_state.h"
#include "shell/shell_seams.h"
#include "wizards/transfer_state.h"
#include "wizards/transfer_wizards.h"

namespace {

// The menu's command: the lists' title line closes its open list first.
void StartFromMenu(int kind)
{
    RefreshTitleLineIfPopup();
    StartTransferWizard(kind);
}

void ResetAndInstall()
{
    ResetExchangeState();
    // The chooser starts in the program folder.
    TransferAnswers().ChooserFolder = DataStore().ProgramFolder;

    ShellSeams& shell = ShellServices();
    shell.ImportClick = [] { StartFromMenu(kImportWizardKind); };
    shell.ExportClick = [] { StartFromMenu(kExportWizardKind); };
    shell.FileChooserClick = [](int x, int y) { FileChooserClick(x, y); };
    shell.PrintMenuClick = &PrintMenuClick;
    ListServices().AddPaymentRowToGrid = &AddPaymentRowToGrid;

    // The import's field assignment, its date pattern on the Options screen
    // and the progress of long downloaded documents.
    InstallImportFields();
    ExportServices().SiteDocumentProgress = &ShowSiteDocumentProgress;
    ExportServices().ImportReadProgress = &ImportReadStep;
    ExportServices().ImportStoreProgress = &ImportStoreStep;
    DetailServices().CheckDatePattern = [](const QString& pattern) { return int(CheckDatePattern(pattern)); };

    TransferWizardSeams& s = TransferWizardServices();
    s.GetImportExportFieldName = &GetImportExportFieldName;
    s.TableCodeName = &TableCodeName;
    s.ShowImportExportSelectTable = &ShowImportExportSelectTable;
    s.ShowImportExportSelectFinanceKind = &ShowImportExportSelectFinanceKind;
    s.ShowImportExportSelectAccount = &ShowImportExportSelectAccount;
    s.ShowImportExportSelectCurrency = &ShowImportExportSelectCurrency;
    s.ShowImportExportSelectFinance = &ShowImportExportSelectFinance;
    s.ShowImportExportSelectFileType = &ShowImportExportSelectFileType;
    s.ShowImportExportSelectFields = &ShowImportExportSelectFields;
    s.ShowImportActionsAccount = &ShowImportActionsAccount;
    s.ShowFileChooser = [] { ShowFileChooser(true); };
    s.FileChooserListClick = [] { FileChooserListClick(true); };
    s.SetImportExportFileType = &SetImportExportFileType;
    s.CheckImportExportTable = &CheckImportExportTable;
    s.CheckImportExportSource = &CheckImportExportSource;
    s.CheckImportExportCurrency = &CheckImportExportCurrency;
    s.CheckImportExportFields = &CheckImportExportFields;
    s.CheckImportExportFile = &CheckImportExportFile;
    s.CheckImportExportFileType = &CheckImportExportFileType;
    s.CheckImportActionsAccount = &CheckImportActionsAccount;
    s.IsValidExcelRange = [](const QString& text) { return IsValidExcelRange(text); };
    s.ListAccessTables = [](platform::ListControl& list, int& count) {
        qint32 n = 0;
        const bool opened = ListAccessTables(list, n);
        count = int(n);
        return opened;
    };

    // The draw loop's export rows go to the row writer.
    ListServices().WriteExportRow = [](int row, quint8 cursor) { WriteExportRow(row, cursor); };
    ExportServices().ImportExportAccountName = [] { return ExchangeState().ImportExportAccountName; };

    // The export run of the wizard's run page and of a template, and the
    // forecast export's cells.
    s.RunExport = &RunExport;
    ExportServices().GetForecastBalanceText = &GetForecastBalanceText;

    // The draw loop's printer rows: the Payments printout.
    ListServices().PrintPaymentRow = &PrintPaymentRow;

    // The import's commit behind the pipeline's record ends.
    InstallImportCommit();

    // The import run of the wizard's run page and of a template.
    s.RunImport = &RunImport;
}

}  // namespace

void InstallExchange()
{
    AddProgramStateReset(&ResetAndInstall);
    ResetAndInstall();
}
