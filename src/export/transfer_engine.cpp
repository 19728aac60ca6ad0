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

// The column id the site's map gives the position: the text between the
// first "position:" in the map and the next ",". False when there is none.
bool SiteMapColumn(const QString& map, qint32 position, qint32& columnId)
{
    const QString key = QString::number(position) + QLatin1Char(':');
    const qsizetype at = map.indexOf(key);
    if (at < 0) {
        return false;
    }
    const qsizetype start = at + key.size();
    const qsizetype end = map.indexOf(QLatin1Char(','), start);
    const QString idText = map.mid(start, end < 0 ? -1 : end - start);
    bool ok = false;
    columnId = idText.trimmed().toInt(&ok);
    return ok;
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
        qint32 columnId = 0;
        if (SiteMapColumn(s.SiteFieldMap, position, columnId)) {
            ExportServices().AssignImportField(columnId, text);
        }
        break;
    }
    default:
        break;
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
