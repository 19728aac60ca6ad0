/*
 * Keeps the Sync table's rows for the items on screen and builds the query text sent with them.
 * CurrentSyncItem turns the current screen into a type and up to three codes;
 * RegisterRecordForSync uses these to find, add, rewrite or remove a row, and the sync box
 * commands work through it. Rows are reached through the one handle in DataStore(), so its
 * position is shared state and a search must come before an edit or delete. Login values are
 * decoded from Accounts when a text for sending is built, and the records read for it are wiped
 * afterwards.
 */
#include "internet/record_sync.h"

#include "internet/internet_state.h"
#include "internet/site_requests.h"
#include "internet/sync_scheduler.h"

#include "datastore/datastore_state.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/clock.h"
#include "foundation/scrambling.h"
#include "foundation/text_routines.h"
#include "language/language_state.h"
#include "lists/currency_line.h"
#include "lists/lists_state.h"
#include "lookups/lookups_state.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_actions.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QStringList>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

// The first ID of a user's own finance item.
constexpr qint32 kFirstUserItem = 1001;
constexpr qint32 kCreditCardType = 1;
// A card whose lines are read through its bank's site.
constexpr qint32 kCardThroughBankSite = 999;
constexpr qint32 kRatesKind = 1;
constexpr qint32 kLastSeriesKind = 5;

// The internet-update step dialog: its kind, pages and first page.
constexpr int kInternetUpdateWizard = 4;
constexpr int kInternetUpdatePages = 6;

// Serial times count in days, so a minute is 1/1440.
constexpr double kMinute = 1.0 / 1440.0;

// The keys of an account's login in a row's query text, the card's bank
// account's with a "B" before each.
const QStringList& LoginKeys()
{
    // Must stay in step with the keys AppendLoginValues writes. A key added there but not here
    // would not be recognised by IsLoginPart, and WithoutLogin would leave its value in the row.
    static const QStringList keys = {QStringLiteral("acctype"), QStringLiteral("acc"),  QStringLiteral("iaid"),
                                     QStringLiteral("ic"),      QStringLiteral("iun"),  QStringLiteral("ipass"),
                                     QStringLiteral("Bacctype"), QStringLiteral("Bacc"), QStringLiteral("Biaid"),
                                     QStringLiteral("Bic"),     QStringLiteral("Biun"), QStringLiteral("Bipass")};
    return keys;
}

// An ID of 0 means no account and is turned away before the search. The search puts the handle on
// the record that is then read, so the order of the tests matters.
bool ReadAccount(db::Handle h, qint32 accountId, AccountRecord& account)
{
    return accountId != 0 && db::FindFirst(h, 0, accountId) && ReadRecordInto(h, account);
}

// Also covers ccTerminalNum, which is read with the record though it is not put in the query. A
// record that was never filled may be passed, since WipeText accepts empty text.
void WipeAccountLogin(AccountRecord& a)
{
    WipeText(a.Num);
    WipeText(a.InternetCode);
    WipeText(a.InternetUserName);
    WipeText(a.InternetPassword);
    WipeText(a.ccTerminalNum);
}

// The six login values of the account under the keys with the prefix.
void AppendLoginValues(QString& text, const AccountRecord& a, const QString& prefix)
{
    // The stored form is decoded and encoded again for the web; the plain form is held in this one
    // local and wiped before the next value is read.
    const auto secret = [&text](const QString& stored) {
        QString plain = DecodeStoredText(stored);
        text += EncodeWebParam(plain);
        WipeText(plain);
    };
    // With the prefix "B" this key becomes "Bacctype", so a card and its bank account can stand in
    // one query without their keys clashing.
    text += QLatin1Char('&') + prefix + QStringLiteral("acctype=") + QString::number(a.AccountTypeID);
    text += QLatin1Char('&') + prefix + QStringLiteral("acc=");
    secret(a.Num);
    text += QLatin1Char('&') + prefix + QStringLiteral("iaid=") + QString::number(a.InternetAccessID);
    text += QLatin1Char('&') + prefix + QStringLiteral("ic=");
    secret(a.InternetCode);
    text += QLatin1Char('&') + prefix + QStringLiteral("iun=");
    secret(a.InternetUserName);
    text += QLatin1Char('&') + prefix + QStringLiteral("ipass=");
    secret(a.InternetPassword);
}

bool IsLoginPart(const QString& part)
{
    // The whole key before the first "=" is compared, so "acc=5" is a login part while "account=5"
    // is not.
    const QString key = part.section(QLatin1Char('='), 0, 0);
    return LoginKeys().contains(key);
}

// The query text without its login parts; the other parts keep their order.
QString WithoutLogin(const QString& requestXml)
{
    // Each kept part gets its "&" back in front: "&acctype=2&ic=x&fname1=Gold" becomes
    // "&fname1=Gold". A text of login parts alone comes out empty.
    QString kept;
    for (const QString& part : requestXml.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        if (!IsLoginPart(part)) {
            kept += QLatin1Char('&') + part;
        }
    }
    return kept;
}

bool HoldsLogin(const QString& requestXml)
{
    const QStringList parts = requestXml.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    return std::any_of(parts.begin(), parts.end(), IsLoginPart);
}

// The query text a new or rewritten row of the item carries: the names of
// the user's own finance items; an account's row carries none.
QString RowRequestXml(const SyncItem& item)
{
    QString text;
    if (item.SyncType < SiteRequestType::FinanceBase + kRatesKind ||
        item.SyncType > SiteRequestType::FinanceBase + kLastSeriesKind) {
        return text;
    }
    const std::initializer_list<qint32> codes = {item.Code1, item.Code2, item.Code3};
    // Without a user's own item among the codes the text would stay empty, so Currencies is not
    // opened.
    if (std::none_of(codes.begin(), codes.end(), [](qint32 c) { return c >= kFirstUserItem; })) {
        return text;
    }
    db::Handle h = 0;
    if (!OpenTableByNumber(TableNumber::Currencies, h, OpenModeRead)) {
        return text;
    }
    int number = 0;
    for (qint32 code : codes) {
        // The number follows the code's position, not the count of names written. Codes 1005, 3
        // and 1010 can give fname1 and fname3 but no fname2, because AppendFinanceItemNames skips
        // IDs below 1001.
        AppendFinanceItemNames(text, code, ++number, h);
    }
    db::CloseDatabase(h);
    return text;
}

// The handle must already stand on the row; field 7 is its request text. A failed write is
// cancelled so that the shared handle does not stay in the middle of an edit.
bool SetRowRequestXml(db::Handle h, const QString& requestXml)
{
    if (!db::EditRecord(h)) {
        return false;
    }
    if (!db::SetField(h, 7, requestXml) || !db::UpdateRecord(h)) {
        db::CancelUpdate(h);
        return false;
    }
    return true;
}

// Gives 0 for an empty table. It moves the shared handle to the first row, so callers must not
// count on its earlier position.
double FirstRowNextSyncTime()
{
    const db::Handle h = DataStore().SyncTableHandle;
    double next = 0;
    if (db::MoveFirst(h) && !db::IsEOF(h)) {
        db::GetNumberField(h, 0, next);
    }
    return next;
}

void DrawSyncBox(qint32 state)
{
    DrawSyncIndicator(CurrencyLine().CurrencyLineY, state);
    if (MainWindow() != nullptr) {
        RefreshMainCanvas();
    }
}

void StartInternetUpdateWizard()
{
    ShellSeams& up = ShellServices();
    up.PrepareWizardStart();
    up.StartWizardKind(kInternetUpdateWizard, kInternetUpdatePages, 1);
}

}  // namespace

void WipeText(QString& text)
{
    // Only this copy is overwritten: callers keep the plain text in one.
    if (!text.isEmpty()) {
        // Clearing alone would let go of the buffer with the characters still in it, so they are
        // overwritten first.
        text.fill(QChar(0));
    }
    text.clear();
}

// The item is reset first, so codes a screen does not set stay 0. On false it may be partly filled
// and must not be used.
bool CurrentSyncItem(SyncItem& item)
{
    item = SyncItem{};
    // An ID of 0 or less is no chosen item.
    switch (Shell().CurrentScreenType) {
    case ScreenType::Accounts:
        item.SyncType = SiteRequestType::AccountLines;
        item.Code1 = Lookups().ScreenRecordBuffer.Account.AccountID;
        return item.Code1 > 0;
    case ScreenType::Payments:
        item.SyncType = SiteRequestType::AccountLines;
        // The same type and code as the Accounts screen gives for this account, so both screens
        // reach one row.
        item.Code1 = ListPage().PaymentsAccount;
        return item.Code1 > 0;
    case ScreenType::FinanceValues: {
        const int kind = Shell().CurrentScreenSubType;
        const ListFilters& f = ListFilterValues();
        if (kind == kRatesKind) {
            item.SyncType = SiteRequestType::FinanceBase + kRatesKind;
            // The pair is put in a fixed order so that either way of choosing it reaches the same
            // row: IDs 3 and 7 give Code1 7 and Code2 3, and so do 7 and 3.
            item.Code1 = std::max(f.RateCurrencyIDs[0], f.RateCurrencyIDs[1]);
            item.Code2 = std::min(f.RateCurrencyIDs[0], f.RateCurrencyIDs[1]);
            item.Code3 = f.RatesSource;
            // Code2 is the smaller ID, so this one test covers both.
            return item.Code2 > 0;
        }
        if (kind > kRatesKind && kind <= kLastSeriesKind) {
            item.SyncType = SiteRequestType::FinanceBase + kind;
            item.Code1 = f.FinanceItemIDs[std::size_t(kind)];
            return item.Code1 > 0;
        }
        return false;
    }
    default:
        return false;
    }
}

// Looks the item up once, then acts by mode. Rewrite does not add a missing row, and
// AddWhenMissing leaves an existing one as it is. The result -1 can mean no item, no row, a row
// just deleted or a row that could not be added.
qint32 RegisterRecordForSync(int mode)
{
    SyncItem item;
    if (!CurrentSyncItem(item)) {
        return kSyncNotRegistered;
    }
    const bool accountsScreen = Shell().CurrentScreenType == ScreenType::Accounts;
    if (accountsScreen && mode != SyncRegistration::Remove && mode != SyncRegistration::Rewrite) {
        return kSyncNotRegistered;
    }
    // Building the text may open Currencies, so it is done only for the modes that can store it.
    const bool writes =
        mode == SyncRegistration::AddWhenMissing || mode == SyncRegistration::Toggle || mode == SyncRegistration::Rewrite;
    const QString requestXml = writes ? RowRequestXml(item) : QString();

    quint8 lastReturnCode = 0;
    double nextSyncTime = 0;
    if (FindSyncRecord(item.SyncType, item.Code1, item.Code2, item.Code3, lastReturnCode, nextSyncTime)) {
        // The edit and the delete below act on the current record, so they rely on FindSyncRecord
        // having left this handle on the row it found.
        const db::Handle h = DataStore().SyncTableHandle;
        // An unchanged text is not written again.
        if (mode == SyncRegistration::Rewrite && db::GetField(h, 7).toString() != requestXml) {
            SetRowRequestXml(h, requestXml);
        }
        if (mode == SyncRegistration::Remove || mode == SyncRegistration::Toggle) {
            db::DeleteRecord(h);
            return kSyncNotRegistered;
        }
        // A row added this instant is due too.
        return nextSyncTime <= NowSerial() ? kSyncDue : qint32(lastReturnCode);
    }
    if (mode == SyncRegistration::AddWhenMissing || mode == SyncRegistration::Toggle) {
        if (AddSyncSchedule(item.SyncType, item.Code1, item.Code2, item.Code3, requestXml)) {
            // The new row may be due sooner than the one the timer was set for, so the wait is
            // worked out again from the table's first row.
            ArmSyncTimer(NextSyncInterval(FirstRowNextSyncTime()));
            return kSyncDue;
        }
    }
    return kSyncNotRegistered;
}

void BuildBankLoginParams(qint32 accountId, QString& text)
{
    db::Handle h = 0;
    if (!OpenTableByNumber(TableNumber::Accounts, h, OpenModeRead)) {
        return;
    }
    AccountRecord account;
    if (ReadAccount(h, accountId, account)) {
        AppendLoginValues(text, account, QString());
        if (account.AccountTypeID == kCreditCardType && account.InternetAccessID == kCardThroughBankSite) {
            AccountRecord bank;
            // The search moves the handle off the card, which works because the card is already
            // held in its own record.
            if (ReadAccount(h, account.CreditCardBalanceAccountID, bank)) {
                AppendLoginValues(text, bank, QStringLiteral("B"));
            }
            WipeAccountLogin(bank);
        }
    }
    WipeAccountLogin(account);
    db::CloseDatabase(h);
}

void AppendFinanceItemNames(QString& text, qint32 itemId, int number, db::Handle currencies)
{
    if (itemId < kFirstUserItem) {
        return;
    }
    // Either the caller's handle or, when that is 0, one opened here; only the latter is closed at
    // the end. RowRequestXml passes its own, so up to three codes need one opening.
    db::Handle h = currencies;
    if (h == 0 && !OpenTableByNumber(TableNumber::Currencies, h, OpenModeRead)) {
        return;
    }
    CurrencyRecord item;
    if (db::FindFirst(h, 0, itemId) && ReadRecordInto(h, item)) {
        const QString n = QString::number(number);
        // Encoding keeps a "&" or "=" inside a name from being taken for the start of another
        // part.
        text += QStringLiteral("&fname") + n + QLatin1Char('=') + URLEncode(item.CurrencyName) +
                QStringLiteral("&fdesc") + n + QLatin1Char('=') + URLEncode(item.Description);
    }
    if (currencies == 0) {
        db::CloseDatabase(h);
    }
}

int CheckAccountForSync(qint32 accountId)
{
    db::Handle h = 0;
    if (!OpenTableByNumber(TableNumber::Accounts, h, OpenModeRead)) {
        return 1;
    }
    AccountRecord account;
    const bool found = ReadAccount(h, accountId, account);
    // Only InternetAccessID is needed, but the whole record was read, logins included. The wipe
    // leaves that number alone, so it can still be tested below.
    WipeAccountLogin(account);
    db::CloseDatabase(h);
    if (!found) {
        return 1;
    }
    return account.InternetAccessID == 0 ? 2 : 0;
}

int CheckCurrencyForSync(qint32 currencyId)
{
    db::Handle h = 0;
    if (!OpenTableByNumber(TableNumber::Currencies, h, OpenModeRead)) {
        return 1;
    }
    CurrencyRecord item;
    const bool found = currencyId != 0 && db::FindFirst(h, 0, currencyId) && ReadRecordInto(h, item);
    db::CloseDatabase(h);
    if (!found) {
        return 1;
    }
    return item.Description.isEmpty() ? 2 : 0;
}

void StartRecordSync()
{
    const qint32 result = RegisterRecordForSync(SyncRegistration::Toggle);
    // Either the toggle removed the row, or there was no item or no way to add one; nothing is
    // ordered then.
    if (result == kSyncNotRegistered) {
        return;
    }
    DrawSyncBox(result);
    const double now = NowSerial();
    if (IsInternetConnected()) {
        // Noted before the timer is armed, so that the time is in place when the timer fires.
        InternetState().SyncOrderedTime = now;
        ArmSyncTimer(1000);
        return;
    }
    // The update was ordered: a refusal of the last day no longer holds, the
    // question may come a minute from now.
    MessageAnswerValues& answers = MessageAnswers();
    answers.SyncConfirmedTime = NoBalanceDate;
    // A refusal holds for one day, so one dated a day ago plus a minute runs out a minute from
    // now: at 12:00 this stores 12:01 of the day before.
    answers.SyncDeclinedTime = now + kMinute - 1;
}

void ToggleRecordSync()
{
    // Asked first, because Remove gives the same result whether or not there was a row.
    if (RegisterRecordForSync(SyncRegistration::Query) == kSyncNotRegistered) {
        StartInternetUpdateWizard();
        return;
    }
    RegisterRecordForSync(SyncRegistration::Remove);
    DrawSyncBox(kSyncNotRegistered);
}

void SyncListRowNow(int row)
{
    const DataStoreState& store = DataStore();
    if (!store.SyncTableOpen || store.SyncTableHandle == 0 || row < 0 || row >= kListRowSlots) {
        return;
    }
    const db::Handle h = store.SyncTableHandle;
    // The list line is only an index; the record ID stored for it leads to the Sync row, and 0
    // marks a line without one.
    const qint32 recordId = ListsState().RowRecordID[std::size_t(row)];
    if (recordId == 0 || !db::GoToRecordID(h, recordId) || !db::EditRecord(h)) {
        return;
    }
    // Field 0 is the next sync time, and a time not later than now counts as due.
    if (!db::SetField(h, 0, NowSerial()) || !db::UpdateRecord(h)) {
        db::CancelUpdate(h);
        return;
    }
    ArmSyncTimer(1000);
    ShellServices().RefreshList(0, 1);
}

QString RequestXmlForSending(qint32 syncType, qint32 code1, const QString& storedRequestXml)
{
    // For an account row code1 is the account ID and the stored text is ignored. The result is
    // empty when the account cannot be read.
    if (syncType != SiteRequestType::AccountLines) {
        return storedRequestXml;
    }
    QString text;
    BuildBankLoginParams(code1, text);
    return text;
}

bool ClearStoredLogins()
{
    const db::Handle h = DataStore().SyncTableHandle;
    if (h == 0) {
        return false;
    }
    // Collected first: a rewritten row may move in the table's order.
    std::vector<qint32> rows;
    for (bool more = db::MoveFirst(h); more && !db::IsEOF(h); more = db::MoveNext(h)) {
        // Rows without text are passed over unread. The parts of the text decide, not the row's
        // type.
        if (db::TextFieldLength(h, 7) > 0 && HoldsLogin(db::GetField(h, 7).toString())) {
            rows.push_back(db::CurrentRecordID(h));
        }
    }
    for (qint32 id : rows) {
        if (db::GoToRecordID(h, id)) {
            SetRowRequestXml(h, WithoutLogin(db::GetField(h, 7).toString()));
        }
    }
    // The old texts would otherwise stay in the journal until a fold.
    if (!rows.empty()) {
        db::CheckpointDatabase(TablePath(DataStore().TableFileNames[TableNumber::Sync]));
    }
    return true;
}
