// The import and export wizards' own answers (kinds 2 and 3), and what those
// wizards need of the export, import and printing subsystem built above
// them. The rest of their answers live where their readers are: the run
// state in ExportState() (table code, file type, path, column widths, cell
// range, Access table, fund, title), the start choices and the templates
// chosen last in Settings() (300 to 303), the e-mail address in setting 201,
// and the selection inside a table in the list screens' screen selection.
// Everything here lasts for the run of the program.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace platform {
class ListControl;
}

struct TransferWizardAnswers {
    // Country and fund group of a provident-fund yields export.
    qint32 YieldsCountry = 0;
    qint32 YieldsFundGroup = 0;
    // The template action page's choice: 1 use, 4 rename, 9 duplicate,
    // 2 delete.
    qint32 TemplateAction = 0;
    // The name typed on the template name page.
    QString NewTemplateName;
    // The last SaveImportTemplate or SaveExportTemplate result.
    quint8 TemplateSaveResult = 0;
    // A handheld memo as the import's source (start choice 1).
    qint32 MemoSourceNumber = 0;
    qint32 ChosenMemoRecord = 0;
    // What the template loaded last said of itself: its format version, its
    // source (import), its marker (export), and whether the "X" that ends
    // its columns was read.
    qint32 TemplateVersion = 0;
    qint32 TemplateSourceKind = 0;
    QString TemplateMarker;
    bool TemplateColumnsEnded = false;
    // The file chooser's folder, and what the table and file-type checks
    // propose for an export's file: the table's English name and the
    // extension with its dot.
    QString ChooserFolder;
    QString ExportFileBaseName;
    QString ExportFileExtension;
    // Each wizard's own last file, what its file box starts from:
    // ExportFilePath also takes what is typed on the wizards' other pages.
    QString LastImportPath;
    QString LastExportPath;
    // The export's filter page was answered: the run page runs.
    bool FilterAnswered = false;
    // The lines the last run wrote on the run page, shown again when Back
    // returns to it or the page scrolls (neither runs anything): each line's
    // place below the result's first line, and where the next one goes.
    QStringList RunResultLines;
    QList<int> RunResultTops;
    int RunPageLine = 0;
    // An account made on the import's account pages: the page that asked
    // for it, the name, type and currency answered so far, and whether all
    // three were (the page's answer is then kNewAccountRowId until a run
    // stores the account).
    int NewAccountReturnPage = 0;
    QString NewAccountName;
    qint32 NewAccountType = 0;
    qint32 NewAccountCurrency = 0;
    bool NewAccountAnswered = false;
};

TransferWizardAnswers& TransferAnswers();
void ResetTransferAnswers();

// The export, import and printing subsystem's services the two wizards call
// (page builders, the file chooser, checks, the runs) and the internet
// services of the e-mail export; their subsystems' installers replace the
// placeholders (transfer_services.cpp), which record their call in
// RecordedTransferCalls() and do the least their callers rely on (the
// builders, the chooser and the checks nothing more).
struct TransferWizardSeams {
    // The title of a column of ExportState().TransferTableCode.
    // Placeholder: "-".
    std::function<QString(qint32 columnId)> GetImportExportFieldName;
    // The English name of a table code for file names. Placeholder: empty.
    std::function<QString(qint32 tableCode)> TableCodeName;

    // Page builders: the page's text and its rows in LS(0) (the accounts:
    // LS(2)), the current answer selected.
    std::function<void()> ShowImportExportSelectTable;
    std::function<void()> ShowImportExportSelectFinanceKind;
    std::function<void()> ShowImportExportSelectAccount;
    std::function<void(int textNumber, qint32 currency)> ShowImportExportSelectCurrency;
    std::function<void()> ShowImportExportSelectFinance;
    std::function<void()> ShowImportExportSelectFileType;
    std::function<void()> ShowImportExportSelectFields;
    // The account of the actions of a file that names none (import).
    std::function<void()> ShowImportActionsAccount;
    // The file chooser in LS(0) below the text box, the box shown empty
    // (the page puts the path in it); a press on one of its rows.
    std::function<void()> ShowFileChooser;
    std::function<void()> FileChooserListClick;
    // A press on a file-type row: ExportFormatType, or a refusal.
    std::function<void(platform::ListControl& list, qint32 type)> SetImportExportFileType;

    // Next on the table, selection, second-currency, field, file and
    // file-type pages: each moves the wizard on itself or shows its message
    // and leaves the page.
    std::function<void()> CheckImportExportTable;
    std::function<void()> CheckImportExportSource;
    std::function<void()> CheckImportExportCurrency;
    std::function<void()> CheckImportExportFields;
    std::function<void()> CheckImportExportFile;
    std::function<void()> CheckImportExportFileType;
    std::function<void()> CheckImportActionsAccount;
    // An empty text or "letters digits:letters digits".
    std::function<bool(const QString& text)> IsValidExcelRange;
    // The chosen database file's own tables into the list; false when the
    // file cannot be opened.
    std::function<bool(platform::ListControl& list, int& count)> ListAccessTables;

    // The transfers of the wizard's answers, which write their result on
    // the run page through WriteTransferResult. Placeholders write that
    // nothing was transferred.
    std::function<void()> RunImport;
    std::function<void()> RunExport;

    // The connection test of the e-mail export: the site's host resolved
    // and kept as the site's address, then whether the machine is online;
    // and the message that it is not. Placeholders: offline.
    std::function<void()> ResolveSiteHost;
    std::function<bool()> IsInternetConnected;
    std::function<void()> ShowNoConnectionMessage;
};

TransferWizardSeams& TransferWizardServices();
void ResetTransferWizardSeams();
QStringList& RecordedTransferCalls();

// A run's result on the run page: emptied and the page unscrolled before a
// run; a line written from where the page is scrolled to and kept; the kept
// lines written again from there. The page's PageTextEnd follows the last
// line, so that Next and Back scroll a result longer than the page.
void BeginTransferResult();
void WriteTransferResult(const QString& line);
void WriteTransferResultAgain();
