// The state of the transfer engine, one set for the whole program: the run's
// codes and counters, the readers' state, the objects of the open target and
// what the export's field texts keep between calls of one row. Nothing is
// cleared at the end of a run; ResetExportState starts afresh.
#pragma once

#include "export/file_date_order.h"
#include "export/import_staging.h"
#include "export/transfer_codes.h"

#include "datastore/table_records.h"
#include "money/account_tables.h"
#include "platform/office/database_file.h"
#include "platform/office/spreadsheet_file.h"
#include "platform/office/word_file.h"
#include "platform/print/printer_model.h"
#include "platform/runtime/text_file.h"
#include "platform/tablestore/tablestore.h"
#include "platform/ui/list_control.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

// The other side of a transfer that an import run made: the action, and
// its record in the actions table the run writes.
struct ImportTransferLeg {
    ActionRecord Action;
    qint32 RecordId = 0;
};

// One split of a QIF transaction: its category text ("Parent:Child" as
// written), the account of a transfer ("[Account]"), amount and quantity.
struct QifSplit {
    QString Category;
    QString TransferAccount;
    double Amount = 0;
    float Quantity = 0;
    // Its memo ("E" line), as the file writes it.
    QString Memo;
};

inline constexpr int kMaxQifSplits = 20;
inline constexpr int kXmlStackSize = 10;

struct ExportStateRecord {
    // --- the run ---
    ImportExportFileType ExportFormatType = ImportExportFileType::None;
    // During an import of everything a QIF file holds it takes 201, 204 and
    // 203 in turn.
    ImportExportTableCode TransferTableCode = ImportExportTableCode::None;
    QString ExportFilePath;
    // Setting 60 for files, "," for a downloaded document.
    QString TransferSeparator;
    qint32 TransferRecordCount = 0;  // records started by an import, rows written by an export
    qint32 RejectedRecordCount = 0;
    qint32 LinesReadCount = 0;
    // The row of a spreadsheet or database table being read, as its reader
    // numbers it in its messages.
    qint32 ImportSourceRow = 0;
    QString RejectedLineNumbers;  // comma-separated: lines, or rows of an office source
    // How many refused lines RejectedLineNumbers names, and the refused
    // lines past those (counted, not named).
    qint32 RejectedLinesListed = 0;
    qint32 RejectedLinesNotListed = 0;
    // Why records were refused, in words, each with how many it refused, in
    // the order first met (the run's page says each).
    QStringList RefusalReasons;
    QList<qint32> RefusalCounts;
    // Lines of a delimited file that the separator split into two values or
    // more: none means the separator is not the file's.
    qint32 ImportLinesSplit = 0;
    // The value a spreadsheet or database reader hands on is a date cell
    // (its days in ImportValueDate) or a number (ImportValueNumber): a date
    // field takes it as it stands, never its text read again.
    enum class OfficeValueKind : quint8 { None, Date, Number };
    OfficeValueKind ImportValueKind = OfficeValueKind::None;
    double ImportValueNumber = 0;
    // The account the wizard was told for the actions of a file that names
    // none; 0 when the file names its accounts (the question was not asked).
    qint32 ImportActionsAccount = 0;
    // Cards of the accounts pass paid off from an account the file names
    // further on (card name, paying account's name), settled at its end.
    std::vector<std::pair<QString, QString>> ImportPaidFromLater;
    // A date of a stored record could not be read; what it was before the
    // record began, so that a refused record (a title line, say) leaves it.
    bool DatePatternMismatch = false;
    bool DatePatternMismatchBefore = false;
    QString EmailExportText;
    // The field mapping of the run (a copy of the wizard's second list): row
    // i stands for the i-th value of a source record, its ItemData is the
    // column id of the target table.
    platform::ListControl StagingList;
    quint8 ImportEncoding = 0;  // 1 ANSI, 2 Unicode text
    AFCoreDatabase::Handle ImportPaymentsHandle = 0;
    AFCoreDatabase::Handle ImportBalancesHandle = 0;
    quint8 ImportFinanceKind = 0;
    // The record being imported had a bad field.
    bool ImportRecordError = false;
    // 1 while the list screens ask for the texts of their user columns
    // (texts as stored), 2 while an export writes rows.
    quint8 ExportRowActive = 0;

    // --- the readers ---
    QString XmlRootName;
    QString XmlRecordName;
    // Pairs "position:column id" separated by ","; set by SetSiteFieldMap
    // with the column of each position and the set of columns named.
    QString SiteFieldMap;
    QHash<qint32, qint32> SiteFieldColumns;
    QSet<qint32> SiteMapColumns;
    QString SiteDocumentToken;
    // Widths of the fixed-width columns, separated by ",".
    QString FixedWidthColumns;
    QString ExcelImportRange;
    QString AccessSourceTable;

    // --- what the export run reads of the wizard's answers ---
    // The fund of a provident-fund yields export.
    qint32 YieldsFund = 0;
    // The title of the exported data (a table's name, or the fund's).
    QString ExportTitle;

    // --- the open target (shared, so that a run's state can be saved and
    // put back around a site document import) ---
    std::shared_ptr<platform::TextFile> AnsiTextFile;
    std::shared_ptr<platform::TextFile> UnicodeTextFile;
    // Why the last opening, close or read of a target failed, in words the
    // run's message shows.
    QString TransferFailure;
    // The file an export writes until its close puts it in the place of
    // ExportFilePath; empty for an import and for targets without a file.
    QString ExportTemporaryPath;
    // OpenExportTarget succeeded: only then does the close save and replace.
    bool ExportTargetReady = false;
    // The export wizard's answer on its filter page: every record of the
    // table rather than those the list's filter shows (one run).
    bool ExportAllRecords = false;
    // The office target: the library's start of a spreadsheet or a
    // word-processor document (OfficeApp) or a database (AccessApp).
    std::shared_ptr<platform::OfficeKind> OfficeApp;
    // An export's workbook; ExcelWorksheet is true once its first worksheet
    // is made (the workbook writes the cells).
    std::shared_ptr<platform::SpreadsheetWriter> ExcelWorkbook;
    bool ExcelWorksheet = false;
    // An import's first worksheet, read whole when the source opens.
    std::shared_ptr<platform::SheetData> ExcelSourceSheet;
    std::shared_ptr<platform::WordDocumentWriter> WordDocument;
    std::shared_ptr<platform::WordTable> WordTable;
    std::shared_ptr<platform::OfficeKind> AccessApp;
    std::shared_ptr<platform::DatabaseFile> AccessDatabase;
    // The table an export makes: its name, and the fields in AccessFieldSlots
    // (at most 25, empty slots unused).
    std::shared_ptr<QString> AccessTableDef;
    std::array<QString, 25> AccessFieldSlots;
    std::shared_ptr<platform::DatabaseRecordset> AccessRecordset;

    // --- staging ---
    // The Finance item an import writes; its CurrencyType is set when a
    // Finance import begins.
    CurrencyRecord StagingCurrency;

    // --- the export's field texts ---
    // The report row's plan value, computed at most once per row.
    bool CategoryPlanCache = false;
    double CategoryPlanValue = 0;
    // Set when a text stood for an amount that had no rate; the caller
    // that keeps the list's missing-rate flag reads and clears it.
    bool RateMissing = false;

    // --- the printer of a print run (print_frame.h), null outside one ---
    std::shared_ptr<platform::PrinterModel> Printer;
    // The page geometry in printer pixels, from SetupPrinterPage to the end
    // of the document; PrintTableTop is set by each page header.
    qint32 PrintMarginTop = 0;
    qint32 PrintMarginBottom = 0;
    qint32 PrintMarginLeft = 0;
    qint32 PrintMarginRight = 0;
    qint32 PrintTableTop = 0;

    // --- the QIF and XML readers (qif_files.h, xml_files.h); BeginTableImport
    // starts them afresh ---
    // The table code of the QIF section being read; 0 for a section not read.
    qint32 QifSection = 0;
    // The splits of the transaction being read (at most kMaxQifSplits) and
    // its own category text; cleared by BeginImportRecord.
    QList<QifSplit> QifSplits;
    QString QifActionCategory;
    // The transaction's memo ("M" line) as the file writes it: its splits'
    // memos join it in the action's description.
    QString QifActionMemo;
    // The action's text so far (a date line's text and the memos, joined by
    // ","), given to the description once at the record's end: a memo of a
    // million lines is one text grown in place, not a million copies.
    QString QifActionText;
    // The kind ("T" line) of the account record being read when this
    // program has no form for it (kept as a bank account); cleared by
    // BeginImportRecord.
    QString QifUnformedKind;
    // The account of an "L[Account]" transfer.
    QString QifActionTransfer;
    // The account the file names for the transactions of the sections that
    // follow (the last record of the "!Account" block before them), its QIF
    // type; the records of the block being read, and whether an
    // "!Option:AutoSwitch" list is open (a list names no current account).
    QString QifAccountName;
    QString QifAccountType;
    QString QifBlockAccountName;
    QString QifBlockAccountType;
    qint32 QifBlockRecords = 0;
    bool QifBlockInList = false;
    bool QifAutoSwitch = false;
    // The name of the section being read as the file writes it.
    QString QifSectionName;
    // A split past the last one held was met: its amount line is dropped too.
    bool QifSplitDropped = false;
    // The open XML elements, the innermost at XmlElementDepth - 1; the depth
    // goes on counting past the names held.
    std::array<QString, kXmlStackSize> XmlElementStack;
    qint32 XmlElementDepth = 0;
    // Between the start tag of a record element and its end tag.
    bool XmlRecordOpen = false;
    // The valid element names compared with the tags, and the record name
    // and StagingList titles they were made from.
    QStringList XmlMatchNames;
    QStringList XmlMatchSources;
    // A QIF or XML record was given values and not committed yet: the end of
    // the read commits it.
    bool ImportRecordPending = false;
    // The staging bank or card line the QIF reader writes to directly (the
    // memo and, at its end, the kind and status); the field assignment fills
    // the rest.
    PaymentRecord StagingPayment;
    quint8 StagingLineKind = 0;  // 0 none yet, 1 balance, 2 payment, 3 both
    // The staging category, whose parent a QIF income or expense line sets
    // to a root when no other parent was given.
    CategoryRecord StagingCategory;

    // --- the field assignment (import_fields.h) ---
    // The other staging records and every target's companions and flags.
    ImportStagingRecords Staging;
    // The source writes numbers with "." (downloaded documents); RunImport
    // clears it.
    bool ImportDotDecimals = false;
    // --- the export's row writer (row_writer.h) ---
    // A write into the target was refused: the writer writes nothing more
    // into it and the run has failed (the cause in TransferFailure).
    bool ExportWriteFailed = false;
    // Rows above the records in the worksheet (the title row), and the
    // declared type of each database field, both set at the first row.
    int ExportTitleRows = 0;
    QStringList ExportFieldTypes;
    // Rows the run's own filter left out: outside the export period.
    qint32 ExportPeriodSkipped = 0;

    // --- the rows of the report exporters, filled by them before each
    // WriteExportRow and read by the row writer and the field texts ---
    // Balances per account (240): one day of one account.
    struct BalanceRow {
        double Date = 0;
        QString AccountName;
        QString ConvertedBalance;
        QString DisplayCurrencyName;
        QString Balance;
        QString AccountCurrencyName;
        QString Rate;
        QString RateDate;
        // The balance was read from a balance record of that very day.
        bool Exact = false;
        // Carried from one day to the next.
        double KnownBalance = 0;
        double KnownDate = 18264;
    } BalanceExportRow;
    // The category distribution (241): the analysis period copied, the row
    // kind (1 sums, 2 budget, 3 difference) and whether a total column ends
    // every row.
    struct DistributionRow {
        double PeriodStart = 0;
        double PeriodEnd = 0;
        quint8 RowKind = 0;
        bool TotalColumn = false;
    } DistributionExportState;
    // The forecast (242): the Accounts table's record count, the day, the
    // row kind (2 converted, 4 in the account's currency), the total column.
    struct ForecastRow {
        qint32 AccountCount = 0;
        double Day = 0;
        quint8 RowKind = 0;
        bool TotalColumn = false;
    } ForecastExportState;

    // --- the import's commit (exchange/import_commit.h); ResetImportCounters
    // clears both ---
    // Records the commit wrote, added or updated; of them, those it added.
    qint32 ImportStoredCount = 0;
    qint32 ImportMadeCount = 0;
    // The payments the run added, by payments table (TableKey) and record
    // identifier: a later line of the same run never matches one of them.
    QHash<QString, QSet<qint32>> ImportAddedPayments;
    // Records of QIF sections the pass does not read, counted in
    // TransferRecordCount all the same; ResetImportCounters clears it.
    qint32 QifPassedRecords = 0;
    // The column titles of the run's table, as its field page and its own
    // export name them, folded to lower case (set by the run before each
    // pass); the texts of the first record read; the line (or row) of a
    // first record that held nothing but such titles and was passed over,
    // 0 when none was.
    QSet<QString> ImportColumnTitles;
    QStringList ImportFirstRecordTexts;
    qint32 ImportTitleRowLine = 0;
    // Records of sections no pass of the import reads (investments,
    // memorised transactions, ...), by section name as the file writes it,
    // in the order met; ResetImportCounters clears them.
    QStringList QifUnreadSections;
    QList<qint32> QifUnreadCounts;
    // Accounts of a kind this program has no form for, stored as bank
    // accounts: "name (kind)" each; ResetImportCounters clears them.
    QStringList QifUnformedAccounts;
    // Transfer splits whose account could not take a transfer, kept as
    // category lines of their amount.
    qint32 TransfersKeptAsCategories = 0;
    // The other sides of transfers the run made (exchange/import_lines.cpp),
    // by the account holding each, the account of its first side, the day
    // and the amount: a later record of the file that is such a side (a
    // file holding both) is matched to one instead of stored again. Each
    // is matched once; ResetImportCounters clears them.
    QHash<QString, QList<ImportTransferLeg>> ImportTransferLegs;
    // The categories by parent and name without case (import_categories.h),
    // read once per run and grown by what the run adds.
    QHash<QString, qint32> ImportCategoryIds;
    bool ImportCategoriesRead = false;
    // How often the run read the category tables whole: once, whatever it
    // adds.
    qint32 ImportCategoryReadings = 0;
    // The parents of the categories the pass made, placed at its end.
    QSet<qint32> ImportCategoryParents;
    // The accounts the running import noted (import_group.h), in ID order so
    // that their tables are made in the same order at every run; emptied at
    // each start and end of the run.
    std::set<qint32> ImportAccounts;

    // --- the dates and text encoding of a text file (RunImport) ---
    // While set, ImportDate only adds each date text to DateSurvey.
    bool DateSurveyActive = false;
    FileDateOrder DateSurvey;
    // The order the file is read in (kDayFirst...), 0 when no survey chose.
    int ImportDateOrder = 0;
    // The code page a file that is not Unicode is read in (0: the
    // interface's), the name of the encoding used, and the characters the
    // file held as U+FFFD (already lost before it was read).
    int ImportCodePage = 0;
    QString ImportEncodingName;
    qint32 ImportReplacementCount = 0;
};

ExportStateRecord& ExportState();
void ResetExportState();

// The steps of the progress label of a long downloaded document.
enum class SiteProgressStage {
    // Remember the label's caption, visibility and place; show the caption
    // centred and the label.
    Show,
    // The first percentage: the label narrowed to "100%" and centred, the
    // main window refreshed.
    FirstStep,
    Step,
    // What Show remembered given back.
    Restore,
};

// What the engine needs from subsystems built above it.
struct ExportSeams {
    // The name of an action's recurrence code (the detail editor's).
    // Placeholder: language text 202/code.
    std::function<QString(qint32 code)> GetCodeScreenText;

    // The record pipeline's sink: every reader hands the start of each
    // record, each mapped value and each record's end here. Placeholders
    // record their call in RecordedImportCalls() and store nothing; the
    // import's field assignment replaces the first two, its commit the last.
    // Resets the staging record of the table code to its defaults.
    std::function<void(ImportExportTableCode table)> ResetStagingRecord;
    std::function<void(qint32 columnId, const QString& text)> AssignImportField;
    // Stores the staging record or counts it as rejected; false when it
    // raised an error that must end the read.
    std::function<bool()> CommitImportRecord;

    // The detail window's progress label while a long downloaded document is
    // read (the caption is empty for Restore). Placeholder: records
    // "show caption", "first caption", "step caption" and "restore" in
    // RecordedProgressCaptions().
    std::function<void(SiteProgressStage stage, const QString& caption)> SiteDocumentProgress;
    // The list screens' own texts of the row just read, so that an export
    // shows what the screen shows (the lists install them): a Payments
    // row's amount and balance, the Balances row's account balance and the
    // Balances screen's date. Placeholders: "?" and day 0.
    std::function<QString(int row)> GetPaymentAmountText;
    std::function<QString(int row)> GetPaymentBalanceText;
    std::function<QString()> GetAccountBalanceText;
    std::function<double()> BalanceDate;
    // The account chosen on the wizard's account page (the exchange's).
    // Placeholder: empty.
    std::function<QString()> ImportExportAccountName;
    // An account's balance at the forecast day in the row kind's currency
    // (the report exporters build it). Placeholder: "?".
    std::function<QString(const AccountRecord& account)> GetForecastBalanceText;
    // Posts the rows of an e-mail export (EmailExportText) to the site to be
    // sent to the address of setting 201; false when nothing was sent (the
    // internet layer installs it). Placeholder: sends nothing, false.
    std::function<bool()> SendExportEmail;
    // Asked as the import's source container is read (a workbook's parts as
    // they expand), and as a text file or a database table is read and
    // stored (the part: the file or the table); a false answer stops the
    // read, which then fails with nothing stored (the exchange shows the
    // progress and its Cancel). Placeholder: empty, every read goes on.
    platform::OfficeReadProgress ImportReadProgress;
    // Asked before each row of a workbook is stored: rows stored so far, of
    // how many; a false answer stops the import as ImportReadProgress does.
    // Placeholder: empty, every row is stored.
    std::function<bool(qint64 done, qint64 total)> ImportStoreProgress;
};

ExportSeams& ExportServices();
void ResetExportSeams();
// The placeholder ResetStagingRecord also clears the staging records the
// QIF reader writes to: StagingPayment and StagingLineKind (209) and
// StagingCategory (204).
// The calls the sink's placeholders received, in order: "begin 203",
// "field 7=text", "commit".
QStringList& RecordedImportCalls();
// What the progress label's placeholder was asked to show, in order.
QStringList& RecordedProgressCaptions();
