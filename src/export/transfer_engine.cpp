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
    const bool titles = s.TransferRecordCount == 1 && s.ImportTitleRowLine == 0 &&
                        s.ExportFormatType != ImportExportFileType::SiteDocument &&
                        IsTitleRow(s.ImportFirstRecordTexts, s.ImportColumnTitles);
    s.ImportFirstRecordTexts.clear();
    if (titles) {
        s.ImportTitleRowLine = ImportRecordLine();
        --s.TransferRecordCount;
        // What its values set (a date that did not read, say) speaks of no
        // record.
        s.DatePatternMismatch = s.DatePatternMismatchBefore;
        return true;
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
