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

#include <cmath>
#include <vector>

namespace {

namespace db = AFCoreDatabase;
using T = ImportExportFileType;

constexpr qint32 kDistribution = 241;
constexpr qint32 kForecast = 242;
constexpr qint32 kVendors = 202;
constexpr qint32 kPersons = 208;
constexpr qint32 kPayments = 209;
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

// "Export with titles" (setting 91): the text, sheet and document targets
// begin with a row of the columns' titles.
bool TitlesWanted()
{
    return Settings().ExportWithTitles == 1;
}

QStringList TitleRow(int n, TitleForm form)
{
    QStringList titles;
    for (int i = 0; i < n; ++i) {
        titles << ColumnTitle(i, n, form);
    }
    RewindAccounts();
    return titles;
}

// The field type a database declares for a column's first value.
QString FieldTypeOf(const ExportValue& value)
{
    switch (value.kind) {
    case ExportValueKind::Whole: return QStringLiteral("INTEGER");
    case ExportValueKind::Number: return QStringLiteral("REAL");
    default: return QStringLiteral("TEXT");
    }
}

// What the target needs before the first record; values are the first
// row's (none for the reports, whose targets keep texts).
bool SetUpFirstRow(int n, const std::vector<ExportValue>& values)
{
    ExportStateRecord& s = ExportState();
    switch (s.ExportFormatType) {
    case T::DelimitedText:
    case T::FixedWidthText: {
        if (!TitlesWanted()) {
            return true;
        }
        const QStringList titles = TitleRow(n, TitleForm::Sheet);
        const bool written = s.UnicodeTextFile && (s.ExportFormatType == T::DelimitedText
                                                       ? WriteDelimitedRow(*s.UnicodeTextFile, titles)
                                                       : WriteFixedWidthRow(*s.UnicodeTextFile, titles));
        return written || RefusedBy(s.UnicodeTextFile);
    }
    case T::Spreadsheet:
        if (IsReport()) {
            for (int i = 1; i < n; ++i) {
                if (!SetExcelCell(1, i + 1, ReportTitle(i, n, TitleForm::Sheet))) {
                    return Refused(QStringLiteral("the worksheet refused the title row"));
                }
            }
            RewindAccounts();
            ++s.TransferRecordCount;
        } else if (TitlesWanted()) {
            const QStringList titles = TitleRow(n, TitleForm::Sheet);
            for (int i = 0; i < n; ++i) {
                if (!s.ExcelWorkbook || !s.ExcelWorkbook->WriteText(1, i + 1, titles[i])) {
                    return Refused(QStringLiteral("the worksheet refused the title row"));
                }
            }
            s.ExportTitleRows = 1;
        }
        return true;
    case T::WordDocument: {
        if (!s.WordDocument) {
            return Refused(QStringLiteral("the document is not open"));
        }
        const bool titled = TitlesWanted();
        s.WordTable = s.WordDocument->AddTable(titled ? 1 : 0, n);
        if (!titled) {
            return true;
        }
        const QStringList titles = TitleRow(n, TitleForm::Document);
        for (int i = 0; i < n; ++i) {
            if (!s.WordTable->SetCellText(1, i + 1, titles[i])) {
                return Refused(QStringLiteral("the document's table refused its titles"));
            }
        }
        s.WordTable->SetRowBold(1, true);
        return true;
    }
    case T::DesktopDatabase: {
        // A database always names its fields: the titles are its schema.
        const int fields = std::min(n, kMaxDatabaseFields);
        const QStringList titles = TitleRow(fields, TitleForm::Database);
        s.ExportFieldTypes.clear();
        for (int i = 0; i < fields; ++i) {
            s.ExportFieldTypes << (i < int(values.size()) ? FieldTypeOf(values[size_t(i)]) : QStringLiteral("TEXT"));
        }
        return CreateAccessTable(titles, s.ExportFieldTypes) || Refused(QStringLiteral("the database refused the table"));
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

// A column text that is exactly how the export writes a number (the lists'
// amounts) is that number; otherwise what its column rule noted.
ExportValue NumberOrNoted(const QString& text, const ExportValue& noted)
{
    double value = 0;
    if (noted.kind == ExportValueKind::Text && ExportedNumber(text, value)) {
        return {ExportValueKind::Number, value};
    }
    return noted;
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

bool IsDate(const std::vector<ExportValue>& values, int i)
{
    return i < int(values.size()) && values[size_t(i)].kind == ExportValueKind::Date;
}

// A date never set (an account's "valid until" left at 0, say): a typed
// target leaves its cell or field empty rather than hold a day of 1899,
// which no import takes for a date.
bool IsUnsetDate(const std::vector<ExportValue>& values, int i)
{
    return IsDate(values, i) && values[size_t(i)].value <= EmptyDate;
}

// A database field's value: NULL for an empty number or date, a number in
// a number field when the text is one, ISO text for a date.
QVariant FieldValue(const QString& text, const std::vector<ExportValue>& values, int i)
{
    const QString type = ExportState().ExportFieldTypes.value(i);
    const ExportValue value = i < int(values.size()) ? values[size_t(i)] : ExportValue{};
    if (value.kind == ExportValueKind::Date) {
        return IsUnsetDate(values, i) ? QVariant() : QVariant(IsoDateText(value.value));
    }
    if (type == QLatin1String("TEXT")) {
        return text;
    }
    if (text.isEmpty()) {
        return QVariant();
    }
    if (value.kind == ExportValueKind::Whole || value.kind == ExportValueKind::Number) {
        return type == QLatin1String("INTEGER") && value.value == std::trunc(value.value) && std::fabs(value.value) < 9e15
                   ? QVariant(qint64(value.value))
                   : QVariant(value.value);
    }
    return text;
}

// Places the row's texts (and values, where the target keeps them) in the
// target; false when it refused a write.
bool PlaceRow(const QStringList& texts, const QStringList& tags, const std::vector<ExportValue>& values)
{
    ExportStateRecord& s = ExportState();
    const int n = int(texts.size());
    switch (s.ExportFormatType) {
    case T::DelimitedText:
        return (s.UnicodeTextFile && WriteDelimitedRow(*s.UnicodeTextFile, texts)) || RefusedBy(s.UnicodeTextFile);
    case T::FixedWidthText:
        return (s.UnicodeTextFile && WriteFixedWidthRow(*s.UnicodeTextFile, texts)) || RefusedBy(s.UnicodeTextFile);
    case T::Xml: {
        // The tags are the run's, made at its first row.
        static XmlRecordTags tags;
        if (s.TransferRecordCount == 0 || tags.opens.size() != n) {
            QStringList titles;
            for (int i = 0; i < n; ++i) {
                titles << ListTitle(i);
            }
            tags = MakeXmlRecordTags(GetResourceText(61, 93), titles);
        }
        QStringList elements = texts;
        for (int i = 0; i < n; ++i) {
            // Dates in one form whatever the user's date settings.
            if (IsDate(values, i)) {
                elements[i] = IsoDateText(values[size_t(i)].value);
            }
        }
        return (s.UnicodeTextFile && WriteXmlRecord(*s.UnicodeTextFile, tags, elements)) ||
               RefusedBy(s.UnicodeTextFile);
    }
    case T::Qif: {
        // The record goes out whole: one write, not one a line; an action's
        // is held until its account's block is written.
        const bool actions = TableCode() == qint32(ImportExportTableCode::Actions);
        QStringList lines = actions ? QifActionLines(texts, tags) : QifRowLines(texts, tags);
        lines << QStringLiteral("^");
        if (actions) {
            return WriteQifAction(lines) || Refused(ExportState().TransferFailure);
        }
        return WriteQifLine(lines.join(QLatin1Char('\n'))) || Refused(QStringLiteral("the QIF file refused a line"));
    }
    case T::Spreadsheet: {
        const int row = s.TransferRecordCount + 1 + s.ExportTitleRows;
        for (int i = 0; i < n; ++i) {
            if (IsUnsetDate(values, i)) {
                continue;
            }
            const bool placed =
                IsDate(values, i) ? SetExcelDate(row, i + 1, values[size_t(i)].value) : SetExcelCell(row, i + 1, texts[i]);
            if (!placed) {
                return Refused(QStringLiteral("the worksheet refused row %1").arg(row));
            }
        }
        return true;
    }
    case T::WordDocument: {
        if (!s.WordTable) {
            return Refused(QStringLiteral("the document's table is not there"));
        }
        s.WordTable->AddRow();
        const int row = s.WordTable->Rows();
        for (int i = 0; i < n; ++i) {
            if (!s.WordTable->SetCellText(row, i + 1, texts[i])) {
                return Refused(QStringLiteral("the document's table refused row %1").arg(row));
            }
        }
        return true;
    }
    case T::DesktopDatabase: {
        // The values are bound to the prepared insert, never spliced into it.
        QVariantList fields;
        for (int i = 0; i < std::min(n, kMaxDatabaseFields); ++i) {
            fields << FieldValue(texts[i], values, i);
        }
        return WriteAccessValues(fields) || Refused(QStringLiteral("the database refused a record"));
    }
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
    if (s.ExportWriteFailed) {
        return;
    }
    // A QIF file holds transactions: the balance rows of Payments stay out.
    if (TableCode() == kPayments && cursor == 1 && s.ExportFormatType == T::Qif) {
        return;
    }
    if (!ExportRowFilter(cursor)) {
        ++s.ExportPeriodSkipped;
        return;
    }
    s.ExportRowActive = 2;
    const int n = ExportColumnCount();
    // The reports' title rows walk the accounts their rows walk again.
    if (IsReport() && s.TransferRecordCount == 0 && !SetUpFirstRow(n, {})) {
        return;
    }
    if (TableCode() == kCategoriesReport) {
        ClearCategoryPlanCache();
    }
    QStringList texts;
    QStringList tags;
    std::vector<ExportValue> values;
    if (TableCode() == kDistribution) {
        texts = DistributionRow(n);
    } else if (TableCode() == kForecast) {
        texts = ForecastRow(n);
    } else {
        texts.reserve(n);
        tags.reserve(n);
        values.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            QString text;
            QString tag;
            ExportFieldText(TableCode(), s.StagingList.itemData(i), cursor, row, text, tag);
            values.push_back(NumberOrNoted(text, LastExportValue()));
            texts << text;
            tags << tag;
        }
    }
    // Every target, office documents included, gets Unicode letters.
    for (QString& text : texts) {
        text = UnicodeLetters(text);
    }
    tags.resize(texts.size());
    if (!IsReport() && s.TransferRecordCount == 0 && !SetUpFirstRow(n, values)) {
        return;
    }
    if (!PlaceRow(texts, tags, values)) {
        return;
    }
    ++s.TransferRecordCount;
}

void FinishExportRows()
{
    const ExportStateRecord& s = ExportState();
    if (s.ExportFormatType == T::DesktopDatabase && !IsReport() && s.TransferRecordCount == 0 && !s.ExportWriteFailed) {
        SetUpFirstRow(ExportColumnCount(), {});
    }
}

QString FixedWidth20(const QString& text)
{
    return FixedWidthValueText(text);
}

QString XmlFieldLine(const QString& value, int column, quint8 level)
{
    return XmlElementLine(ListTitle(column), value, level);
}
