#include "export/row_writer.h"

#include "export/category_values.h"
#include "export/export_state.h"
#include "export/field_texts.h"
#include "export/print_frame.h"
#include "export/qif_files.h"
#include "export/text_lines.h"
#include "export/transfer_engine.h"
#include "export/transfer_targets.h"
#include "export/xml_files.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "language/language_tables.h"
#include "language/text_encoding.h"
#include "platform/print/printer_model.h"

namespace {

namespace db = AFCoreDatabase;
using T = ImportExportFileType;

constexpr qint32 kDistribution = 241;
constexpr qint32 kForecast = 242;
constexpr qint32 kVendors = 202;
constexpr qint32 kPersons = 208;
constexpr qint32 kCategoriesReport = 216;
constexpr int kMaxDatabaseFields = 25;
constexpr int kPrinterSlot = 500;

qint32 TableCode()
{
    return qint32(ExportState().TransferTableCode);
}

bool IsReport()
{
    return TableCode() == kDistribution || TableCode() == kForecast;
}

// The run has failed: nothing more goes into the target.
bool Refused(const QString& cause)
{
    ExportStateRecord& s = ExportState();
    s.ExportWriteFailed = true;
    if (s.TransferFailure.isEmpty()) {
        s.TransferFailure = cause;
    }
    return false;
}

bool RefusedBy(const std::shared_ptr<platform::TextFile>& file)
{
    return Refused(file ? platform::TextFileFailureText(file->LastFailure())
                        : QStringLiteral("the export file is not open"));
}

// Code-page Hebrew letters as Unicode. Only a Hebrew interface holds them:
// elsewhere those codes are accented Latin letters and stay as they are.
QString UnicodeLetters(const QString& text)
{
    return Settings().LanguageName == QLatin1String("Hebrew") ? HebrewToUnicode(text) : text;
}

QString ListTitle(int column)
{
    const platform::ListControl& list = ExportState().StagingList;
    return column < list.count() ? list.text(column) : QString();
}

bool IsTotalColumn(int column, int n)
{
    const ExportStateRecord& s = ExportState();
    const bool chosen = TableCode() == kDistribution ? s.DistributionExportState.TotalColumn
                                                     : s.ForecastExportState.TotalColumn;
    return chosen && column == n - 1;
}

// The first day of the month of a distribution column (column 1 the
// period's first month).
double DistributionMonth(int column)
{
    const double start = ExportState().DistributionExportState.PeriodStart;
    return DateSerial(YearOf(start), MonthOf(start) + column - 1, 1);
}

// The Accounts table's current account, the table moved on to the next.
bool NextAccount(AccountRecord& account)
{
    const db::Handle h = DataStore().AccountsHandle;
    if (h == 0 || !ReadAccountRecord(account)) {
        return false;
    }
    db::MoveNext(h);
    return true;
}

void RewindAccounts()
{
    const db::Handle h = DataStore().AccountsHandle;
    if (TableCode() == kForecast && h != 0) {
        db::MoveFirst(h);
    }
}

enum class TitleForm { Sheet, Document, Database };

// A title of the report layouts: the total column, a month, an account.
QString ReportTitle(int column, int n, TitleForm form)
{
    if (IsTotalColumn(column, n)) {
        return GetResourceText(3, 31);
    }
    if (column == 0) {
        if (form != TitleForm::Database) {
            return QString();
        }
        return TableCode() == kDistribution ? GetResourceText(4, 12) : GetResourceText(3, 11);
    }
    if (TableCode() == kDistribution) {
        const double month = DistributionMonth(column);
        switch (form) {
        case TitleForm::Sheet: return QStringLiteral("%1/%2").arg(MonthOf(month)).arg(YearOf(month));
        case TitleForm::Document: return FormatMonthYear(month);
        case TitleForm::Database: return QStringLiteral("%1_%2").arg(MonthOf(month)).arg(YearOf(month));
        }
    }
    AccountRecord account;
    return NextAccount(account) ? account.Name : QString();
}

// A title of a list column as a document or a database names it.
QString ColumnTitle(int column, int n, TitleForm form)
{
    return IsReport() ? ReportTitle(column, n, form) : UnicodeLetters(ExportTextFilter(ListTitle(column)));
}

// What the target needs before the first record.
bool SetUpFirstRow(int n)
{
    ExportStateRecord& s = ExportState();
    switch (s.ExportFormatType) {
    case T::Spreadsheet:
        if (IsReport()) {
            for (int i = 1; i < n; ++i) {
                if (!SetExcelCell(1, i + 1, ReportTitle(i, n, TitleForm::Sheet))) {
                    return Refused(QStringLiteral("the worksheet refused the title row"));
                }
            }
            RewindAccounts();
            ++s.TransferRecordCount;
        }
        return true;
    case T::WordDocument: {
        if (!s.WordDocument) {
            return Refused(QStringLiteral("the document is not open"));
        }
        s.WordTable = s.WordDocument->AddTable(1, n);
        for (int i = 0; i < n; ++i) {
            if (!s.WordTable->SetCellText(1, i + 1, ColumnTitle(i, n, TitleForm::Document))) {
                return Refused(QStringLiteral("the document's table refused its titles"));
            }
        }
        RewindAccounts();
        s.WordTable->SetRowBold(1, true);
        return true;
    }
    case T::DesktopDatabase: {
        QStringList titles;
        for (int i = 0; i < std::min(n, kMaxDatabaseFields); ++i) {
            titles << ColumnTitle(i, n, TitleForm::Database);
        }
        RewindAccounts();
        return CreateAccessTable(titles) || Refused(QStringLiteral("the database refused the table"));
    }
    case T::Printer:
        if (!s.Printer) {
            return Refused(QStringLiteral("no printer is open"));
        }
        SetupPrinterPage();
        return true;
    default:
        return true;
    }
}

// A value of a report row into its total: "?" makes the total unknown.
void AddToTotal(const QString& text, double& sum, bool& allKnown)
{
    if (text == QLatin1String("?")) {
        allKnown = false;
    } else {
        sum += SafeCDbl(text);
    }
}

QString TotalText(double sum, bool allKnown)
{
    return allKnown ? DecimalText(sum) : QStringLiteral("?");
}

// A row of the report layouts: column 0, then each month's or account's
// value added into the running total, the total column last ("?" once a
// value was "?").
template <typename Value>
QStringList ReportRow(int n, const QString& first, Value value)
{
    QStringList texts{first};
    double sum = 0;
    bool allKnown = true;
    for (int i = 1; i < n; ++i) {
        if (IsTotalColumn(i, n)) {
            texts << TotalText(sum, allKnown);
            continue;
        }
        const QString text = value(i);
        AddToTotal(text, sum, allKnown);
        texts << text;
    }
    return texts;
}

QStringList DistributionRow(int n)
{
    const CategoryRecord& c = DataStore().CategoryBuffer;
    const quint8 kind = ExportState().DistributionExportState.RowKind;
    QString name = ExportTextFilter(FindCategoryName(c.CategoryID));
    if (kind == 2) {
        name += QLatin1Char('-') + GetResourceText(104, 1);
    } else if (kind == 3) {
        name += QLatin1Char('-') + GetResourceText(3, 151);
    }
    return ReportRow(n, name, [&c, kind](int column) {
        const double month = DistributionMonth(column);
        switch (kind) {
        case 1: return GetMonthSumText(month, c.CategoryID);
        case 2: return GetMonthBudgetText(month);
        case 3: {
            const QString actual = GetMonthSumText(month, c.CategoryID);
            const QString planned = GetMonthBudgetText(month);
            return actual == QLatin1String("?") || planned == QLatin1String("?")
                       ? QStringLiteral("?")
                       : DecimalText(SafeCDbl(planned) - SafeCDbl(actual));
        }
        default: return QString();
        }
    });
}

// An account whose record cannot be read gives an empty cell.
QStringList ForecastRow(int n)
{
    return ReportRow(n, FormatShortDate(ExportState().ForecastExportState.Day), [](int) {
        AccountRecord account;
        return NextAccount(account) ? ExportServices().GetForecastBalanceText(account) : QString();
    });
}

// Places the row's texts in the target; false when it refused a write.
bool PlaceRow(const QStringList& texts, const QStringList& tags)
{
    ExportStateRecord& s = ExportState();
    const int n = int(texts.size());
    switch (s.ExportFormatType) {
    case T::DelimitedText:
        return (s.UnicodeTextFile && WriteDelimitedRow(*s.UnicodeTextFile, texts)) || RefusedBy(s.UnicodeTextFile);
    case T::FixedWidthText:
        return (s.UnicodeTextFile && WriteFixedWidthRow(*s.UnicodeTextFile, texts)) || RefusedBy(s.UnicodeTextFile);
    case T::Xml: {
        QStringList titles;
        for (int i = 0; i < n; ++i) {
            titles << ListTitle(i);
        }
        return (s.UnicodeTextFile && WriteXmlRecord(*s.UnicodeTextFile, GetResourceText(61, 93), titles, texts)) ||
               RefusedBy(s.UnicodeTextFile);
    }
    case T::Qif: {
        // The record goes out whole: one write, not one a line.
        QStringList lines = TableCode() == qint32(ImportExportTableCode::Actions) ? QifActionLines(texts, tags)
                                                                                   : QifRowLines(texts, tags);
        lines << QStringLiteral("^");
        return WriteQifLine(lines.join(QLatin1Char('\n'))) || Refused(QStringLiteral("the QIF file refused a line"));
    }
    case T::Spreadsheet:
        for (int i = 0; i < n; ++i) {
            if (!SetExcelCell(s.TransferRecordCount + 1, i + 1, texts[i])) {
                return Refused(QStringLiteral("the worksheet refused row %1").arg(s.TransferRecordCount + 1));
            }
        }
        return true;
    case T::WordDocument: {
        if (!s.WordTable) {
            return Refused(QStringLiteral("the document's table is not there"));
        }
        s.WordTable->AddRow();
        for (int i = 0; i < n; ++i) {
            if (!s.WordTable->SetCellText(s.TransferRecordCount + 2, i + 1, texts[i])) {
                return Refused(QStringLiteral("the document's table refused row %1").arg(s.TransferRecordCount + 2));
            }
        }
        return true;
    }
    case T::DesktopDatabase:
        // The values are bound to the prepared insert, never spliced into it.
        return WriteAccessRecord(texts.mid(0, kMaxDatabaseFields)) ||
               Refused(QStringLiteral("the database refused a record"));
    case T::Printer: {
        if (!s.Printer) {
            return Refused(QStringLiteral("no printer is open"));
        }
        const qint32 y = PrinterCheckNewPage(-1, -1, -1);
        const qint32 code = TableCode();
        int slot = 0;
        for (int i = 0; i < n; ++i) {
            PrinterTextAt(kPrinterSlot * slot, y, texts[i]);
            const qint32 id = s.StagingList.itemData(i);
            slot += code == kVendors || (code == kPersons && (id == 0 || id == 1)) ? 2 : 1;
        }
        return !s.Printer->Failed() || Refused(QStringLiteral("the printer refused the row"));
    }
    case T::Email:
        AppendEmailRow(texts);
        return true;
    default:
        return true;
    }
}

}  // namespace

int ExportColumnCount()
{
    const ExportStateRecord& s = ExportState();
    if (TableCode() == kDistribution) {
        const auto& d = s.DistributionExportState;
        return 12 * (YearOf(d.PeriodEnd) - YearOf(d.PeriodStart)) + MonthOf(d.PeriodEnd) - MonthOf(d.PeriodStart) + 2 +
               (d.TotalColumn ? 1 : 0);
    }
    if (TableCode() == kForecast) {
        const auto& f = s.ForecastExportState;
        return f.AccountCount + 1 + (f.TotalColumn ? 1 : 0);
    }
    return s.StagingList.count();
}

void WriteExportRow(int row, quint8 cursor)
{
    ExportStateRecord& s = ExportState();
    if (s.ExportWriteFailed || !ExportRowFilter(cursor)) {
        return;
    }
    s.ExportRowActive = 2;
    const int n = ExportColumnCount();
    if (s.TransferRecordCount == 0 && !SetUpFirstRow(n)) {
        return;
    }
    if (TableCode() == kCategoriesReport) {
        ClearCategoryPlanCache();
    }
    QStringList texts;
    QStringList tags;
    if (TableCode() == kDistribution) {
        texts = DistributionRow(n);
    } else if (TableCode() == kForecast) {
        texts = ForecastRow(n);
    } else {
        texts.reserve(n);
        tags.reserve(n);
        for (int i = 0; i < n; ++i) {
            QString text;
            QString tag;
            ExportFieldText(TableCode(), s.StagingList.itemData(i), cursor, row, text, tag);
            texts << text;
            tags << tag;
        }
    }
    // Every target, office documents included, gets Unicode letters.
    for (QString& text : texts) {
        text = UnicodeLetters(text);
    }
    tags.resize(texts.size());
    if (!PlaceRow(texts, tags)) {
        return;
    }
    ++s.TransferRecordCount;
}

QString FixedWidth20(const QString& text)
{
    return FixedWidthValueText(text);
}

QString XmlFieldLine(const QString& value, int column, quint8 level)
{
    return XmlElementLine(ListTitle(column), value, level);
}
