#include "export/transfer_engine.h"

#include "export/export_state.h"
#include "export/import_categories.h"
#include "export/payment_match_index.h"

#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "language/text_encoding.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

namespace db = AFCoreDatabase;

// The code-page step and the reversal both filters share.
QString TransferText(const QString& text, bool reverse)
{
    const SettingsState& s = Settings();
    // Only a Hebrew interface holds Hebrew letters in the 8-bit codes;
    // elsewhere those codes are accented Latin letters.
    QString result = s.ExportEncoding != 1 && s.LanguageName == QLatin1String("Hebrew")
                         ? HebrewToUnicode(text)
                         : text;
    if (reverse) {
        // By character: a surrogate pair stays a pair.
        QString reversed;
        reversed.reserve(result.size());
        for (qsizetype i = result.size(); i > 0;) {
            qsizetype start = i - 1;
            if (start > 0 && result[start].isLowSurrogate() && result[start - 1].isHighSurrogate()) {
                --start;
            }
            reversed += QStringView(result).sliced(start, i - start);
            i = start;
        }
        result = reversed;
    }
    return result;
}

// Every value a column's title (blanks around it and letter case aside),
// blanks alone among them not counting; at least one title.
bool IsTitleRow(const QStringList& texts, const QSet<QString>& titles)
{
    bool titled = false;
    for (const QString& text : texts) {
        const QString folded = text.trimmed().toLower();
        if (folded.isEmpty()) {
            continue;
        }
        if (!titles.contains(folded)) {
            return false;
        }
        titled = true;
    }
    return titled;
}

// A first record of words alone (no digit in any value) that did not read
// where a record must (its date): held, by its line (0: none) and whether
// its date was missing, until the next record shows whether the file's
// lines read there. Reset with the import's counters.
struct HeldFirstRecord {
    qint32 line = 0;
    bool dateMissing = false;
};
HeldFirstRecord g_held;

// Values that are words alone: no date and no amount can be written
// without a digit. At least one value.
bool IsWordsOnly(const QStringList& texts)
{
    bool worded = false;
    for (const QString& text : texts) {
        if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); })) {
            return false;
        }
        worded = worded || !text.trimmed().isEmpty();
    }
    return worded;
}

// The held first record refused at its own line, as its commit would have
// refused it; the record being read keeps its own state.
void RefuseHeldRecord()
{
    ExportStateRecord& s = ExportState();
    const qint32 line = std::exchange(g_held.line, 0);
    const bool error = s.ImportRecordError;
    const bool dateMissing = s.Staging.DateMissing;
    const qint32 linesRead = s.LinesReadCount;
    const qint32 sourceRow = s.ImportSourceRow;
    const bool mismatch = s.DatePatternMismatch;
    const bool mismatchBefore = s.DatePatternMismatchBefore;
    s.ImportRecordError = true;
    s.Staging.DateMissing = g_held.dateMissing;
    s.LinesReadCount = line;
    s.ImportSourceRow = line;
    ExportServices().CommitImportRecord();
    s.ImportRecordError = error;
    s.Staging.DateMissing = dateMissing;
    s.LinesReadCount = linesRead;
    s.ImportSourceRow = sourceRow;
    s.DatePatternMismatch = mismatch;
    s.DatePatternMismatchBefore = mismatchBefore;
}

// The first record, once the next one read: the title line passed over
// when the next record read where it did not, else refused.
void SettleHeldRecord(bool nextRead)
{
    ExportStateRecord& s = ExportState();
    if (!nextRead) {
        RefuseHeldRecord();
        return;
    }
    s.ImportTitleRowLine = std::exchange(g_held.line, 0);
    --s.TransferRecordCount;
}

}  // namespace

void ResetImportCounters()
{
    ExportStateRecord& s = ExportState();
    s.TransferRecordCount = 0;
    s.RejectedRecordCount = 0;
    s.LinesReadCount = 0;
    s.ImportSourceRow = 0;
    s.DatePatternMismatch = false;
    s.DatePatternMismatchBefore = false;
    s.RejectedLineNumbers.clear();
    s.RejectedLinesListed = 0;
    s.RejectedLinesNotListed = 0;
    s.RefusalReasons.clear();
    s.RefusalCounts.clear();
    s.ImportLinesSplit = 0;
    s.ImportValueKind = ExportStateRecord::OfficeValueKind::None;
    s.EmailExportText.clear();
    s.ExportWriteFailed = false;
    s.ExportTitleRows = 0;
    s.ExportFieldTypes.clear();
    s.ExportPeriodSkipped = 0;
    s.ImportStoredCount = 0;
    s.ImportMadeCount = 0;
    s.ImportAddedPayments.clear();
    s.QifPassedRecords = 0;
    s.ImportFirstRecordTexts.clear();
    s.ImportTitleRowLine = 0;
    g_held = {};
    s.QifUnreadSections.clear();
    s.QifUnreadCounts.clear();
    s.QifUnformedAccounts.clear();
    s.TransfersKeptAsCategories = 0;
    s.ImportTransferLegs.clear();
    s.ImportCategoryReadings = 0;
    ForgetImportCategories();
}

void SetImportAccountTables(db::Handle payments, db::Handle balances)
{
    ExportState().ImportPaymentsHandle = payments;
    ExportState().ImportBalancesHandle = balances;
}

void SetImportFinanceKind(quint8 kind)
{
    ExportState().ImportFinanceKind = kind;
}

void BeginTableImport()
{
    ExportStateRecord& s = ExportState();
    // An earlier file or pass must not leave a section or open elements
    // behind (a file nested too deep would spoil every later read).
    s.QifSection = 0;
    s.QifSectionName.clear();
    s.QifAccountName.clear();
    s.QifAccountType.clear();
    s.QifBlockAccountName.clear();
    s.QifBlockAccountType.clear();
    s.QifBlockRecords = 0;
    s.QifBlockInList = false;
    s.QifAutoSwitch = false;
    s.XmlElementStack.fill(QString());
    s.XmlElementDepth = 0;
    s.XmlRecordOpen = false;
    s.ImportRecordPending = false;
    switch (s.TransferTableCode) {
    case ImportExportTableCode::Categories:
        OpenUserCategoriesDatabase(OpenModeReadWrite);
        break;
    case ImportExportTableCode::Finance:
        s.StagingCurrency.CurrencyType = s.ImportFinanceKind;
        break;
    default:
        break;
    }
}

void EndTableImport()
{
    // No line after it read: the held first record was no title line.
    if (g_held.line != 0) {
        RefuseHeldRecord();
    }
    if (ExportState().TransferTableCode == ImportExportTableCode::Categories) {
        CloseUserCategoriesDatabase();
    }
}

void BeginImportRecord()
{
    ExportStateRecord& s = ExportState();
    s.ImportRecordError = false;
    s.DatePatternMismatchBefore = s.DatePatternMismatch;
    s.QifSplits.clear();
    s.QifActionCategory.clear();
    s.QifActionMemo.clear();
    s.QifActionText.clear();
    s.QifUnformedKind.clear();
    s.QifActionTransfer.clear();
    s.QifSplitDropped = false;
    s.ImportRecordPending = false;
    ExportServices().ResetStagingRecord(ExportState().TransferTableCode);
}

void ImportFieldValue(qint32 position, const QString& text)
{
    ExportStateRecord& s = ExportState();
    using T = ImportExportFileType;
    // Only the first record can be the title row (one passed over leaves
    // the count at 0 for the next).
    if (s.TransferRecordCount == 1 && s.ImportTitleRowLine == 0) {
        s.ImportFirstRecordTexts << text;
    }
    switch (s.ExportFormatType) {
    case T::DelimitedText:
    case T::Spreadsheet:
    case T::DesktopDatabase:
    case T::Xml:
    case T::FixedWidthText:
        if (position >= 0 && position < s.StagingList.count()) {
            ExportServices().AssignImportField(s.StagingList.itemData(int(position)), text);
        }
        break;
    case T::SiteDocument: {
        const auto column = s.SiteFieldColumns.constFind(position);
        if (column != s.SiteFieldColumns.constEnd()) {
            ExportServices().AssignImportField(*column, text);
        }
        break;
    }
    default:
        break;
    }
}

void SetSiteFieldMap(const QString& map)
{
    ExportStateRecord& s = ExportState();
    s.SiteFieldMap = map;
    s.SiteFieldColumns.clear();
    s.SiteMapColumns.clear();
    for (const QStringView pair : QStringView(map).split(QLatin1Char(','))) {
        const qsizetype colon = pair.indexOf(QLatin1Char(':'));
        bool ok = false;
        const qint32 column = colon < 0 ? 0 : pair.mid(colon + 1).toInt(&ok);
        if (ok) {
            s.SiteMapColumns.insert(column);
        }
    }
    // Every "digits:" in the map is where the key of each number its
    // digits end with is found ("11:" holds "1:" too), and an earlier colon's
    // keys all start before a later one's: the first found of a position
    // stands, and drops the value when its column does not read. Ten digits
    // are the longest position.
    QSet<qint32> found;
    for (qsizetype colon = map.indexOf(QLatin1Char(':')); colon >= 0; colon = map.indexOf(QLatin1Char(':'), colon + 1)) {
        const qsizetype end = map.indexOf(QLatin1Char(','), colon + 1);
        bool ok = false;
        const qint32 column = QStringView(map).mid(colon + 1, end < 0 ? -1 : end - colon - 1).trimmed().toInt(&ok);
        for (qsizetype start = colon - 1;
             start >= 0 && colon - start <= 10 && map[start] >= u'0' && map[start] <= u'9'; --start) {
            const QStringView digits = QStringView(map).mid(start, colon - start);
            const qint64 position = digits.toLongLong();
            // Only a number's own form is a key: no leading zero.
            if (position > std::numeric_limits<qint32>::max() || (digits.size() > 1 && digits.front() == u'0') ||
                found.contains(qint32(position))) {
                continue;
            }
            found.insert(qint32(position));
            if (ok) {
                s.SiteFieldColumns.insert(qint32(position), column);
            }
        }
    }
}

qint32 ImportRecordLine()
{
    const ExportStateRecord& s = ExportState();
    using T = ImportExportFileType;
    const bool office = s.ExportFormatType == T::Spreadsheet || s.ExportFormatType == T::DesktopDatabase;
    return office ? s.ImportSourceRow : s.LinesReadCount;
}

bool CommitRowRecord()
{
    ExportStateRecord& s = ExportState();
    // A downloaded document's rows are the site's, read by its own map.
    const bool first = s.TransferRecordCount == 1 && s.ImportTitleRowLine == 0 &&
                       s.ExportFormatType != ImportExportFileType::SiteDocument;
    const bool titles = first && IsTitleRow(s.ImportFirstRecordTexts, s.ImportColumnTitles);
    // An outside file's title line holds words of its own choosing: known
    // by its words not reading where the file's lines do.
    const bool maybeTitles = first && !titles && s.ImportRecordError && IsWordsOnly(s.ImportFirstRecordTexts);
    s.ImportFirstRecordTexts.clear();
    if (titles || maybeTitles) {
        // What its values set (a date that did not read, say) speaks of no
        // record.
        s.DatePatternMismatch = s.DatePatternMismatchBefore;
    }
    if (titles) {
        s.ImportTitleRowLine = ImportRecordLine();
        --s.TransferRecordCount;
        return true;
    }
    if (maybeTitles) {
        g_held = {ImportRecordLine(), s.Staging.DateMissing};
        return true;
    }
    if (g_held.line != 0) {
        SettleHeldRecord(!s.ImportRecordError);
    }
    return ExportServices().CommitImportRecord();
}

QString ImportTextFilter(const QString& text)
{
    return TransferText(text, Settings().ReverseImportText);
}

QString ExportTextFilter(const QString& text)
{
    if (ExportState().ExportRowActive != 2) {
        return text;
    }
    return TransferText(text, Settings().ReverseExportText);
}

bool FindMatchingPayment(db::Handle payments, PaymentRecord& payment, double date, double amount,
                         const QString& token)
{
    return FindMatchingPayment(payments, payment, date, amount, token, {}, 0);
}

bool FindMatchingPayment(db::Handle payments, PaymentRecord& payment, double date, double amount,
                         const QString& token, const std::function<bool(qint32 recordId)>& passOver,
                         qint32 accountCurrency)
{
    if (PaymentMatchIndexApplies(payments)) {
        return FindIndexedMatchingPayment(payments, payment, date, amount, token, passOver, accountCurrency);
    }
    db::FindFirst(payments, pfPaymentTime, date);
    if (db::LastError(payments) != db::ErrNone) {
        return false;
    }
    for (; !db::IsEOF(payments); db::MoveNext(payments)) {
        if (IsRecordMarkedDeleted(payments) || !ReadRecordInto(payments, payment)) {
            continue;
        }
        if (payment.PaymentTime > date) {
            return false;
        }
        if (IsFreeStatus(payment.PaymentInfo) || PaymentMatchValue(payment, accountCurrency) != amount ||
            (passOver && passOver(db::CurrentRecordID(payments)))) {
            continue;
        }
        if (!MatchedByDocument(payment, token)) {
            return true;
        }
    }
    return false;
}
