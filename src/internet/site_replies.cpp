/*
 * Brings captured site replies to their end. SiteReplyText shapes a transport reply into text by
 * request type; FinishCapturedReplies then walks the slots and lets ImportSyncData store or
 * classify what came. Data requests go on to their Sync row and the screen showing their item,
 * one-shot requests to HandOneShotReply, which may send a further request. For that reason a slot
 * is copied and freed before its follow-up runs. The slots, the pending follow-up and the upload's
 * resume table are shared through InternetState.
 */
#include "internet/site_replies.h"

#include "internet/card_commit.h"
#include "internet/internet_state.h"
#include "internet/record_upload.h"
#include "internet/site_import.h"
#include "internet/site_requests.h"
#include "internet/site_senders.h"
#include "internet/upload_tables.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "detail/detail_paint.h"
#include "detail/detail_save.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "foundation/clock.h"
#include "foundation/error_report.h"
#include "foundation/numbers.h"
#include "foundation/text_measure.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "platform/net/site_transport.h"
#include "platform/ui/messagebox.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "wizards/internet_wizards.h"
#include "wizards/site_wizard_services.h"
#include "wizards/wizard_layout.h"

#include <QAction>

#include <algorithm>

namespace db = AFCoreDatabase;

namespace {

using Type = ImportExportFileType;

const QString kMinimalPageHead = QStringLiteral("<HTML><HEAD></HEAD>\r\n<BODY>");
const QString kMinimalPageTail = QStringLiteral("</BODY></HTML>");
const QLatin1StringView kDocumentHead("<?cb");
const QLatin1StringView kXmlHead("<?xml");
// What the site's script engine writes into a page when it failed part-way.
const QString kScriptErrorMarker =
    QStringLiteral("<p>Microsoft VBScript runtime </font> <font face=\"Arial\" size=2>error");

// Sync columns.
constexpr int kNextSyncTimeField = 0;
constexpr int kStartingFromField = 8;
constexpr int kLastReturnCodeField = 11;
// Serial times count in days, so 1.0 is one day and 1440 minutes make one unit.
constexpr double kRetryAfterDays = 1.0;
constexpr double kStartBackDays = 14.0;

// The card-payment layout's fields the card reply fills.
constexpr int kCardResultField = 23;
constexpr int kCardAuthorisationField = 36;
constexpr int kCardCommitField = 37;
constexpr int kCardResultButtonField = 38;
// 990 and 991 may bring a transaction number; 997 is also the result given to a reply that does
// not begin with "OK".
constexpr qint32 kCardApproved = 990;
constexpr qint32 kCardRecorded = 991;
constexpr qint32 kCardFailed = 997;
const QLatin1StringView kNoAuthorisation("0000000");
constexpr quint8 kCardPaymentSubMode = 5;
constexpr quint8 kCardSavingSubMode = 6;

constexpr int kUploadExpiredText = 146;
constexpr int kReplyCapturedText = 7;
constexpr int kNotSentText = 60;
constexpr int kSiteKeptNothingText = 780;

// Rests on the numbering of the request types: those from Registration upward have no Sync row to
// update, those below it import data into tables.
bool IsOneShot(qint32 requestType)
{
    return requestType >= SiteRequestType::Registration;
}

bool IsHtmlPage(const QString& text)
{
    return text.contains(QLatin1String("<html"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("<body"), Qt::CaseInsensitive);
}

// Turns these six entities; others stay in the text as they are written. The no-break space
// becomes an ordinary one, so that trimming and comparing treat it as a blank.
QString DecodeEntities(QString text)
{
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // Last, so that "&amp;lt;" stays "&lt;".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// Copies the text between tags, with a line break for <br> and </p>: "a<br>b</p>c" gives three
// lines. A "<" that is not closed ends the text there. Entities are decoded after the tags are
// gone; done earlier, "&lt;b&gt;" would turn into a tag and vanish.
QString WithoutTags(const QString& html)
{
    QString text;
    text.reserve(html.size());
    qsizetype at = 0;
    while (at < html.size()) {
        const qsizetype open = html.indexOf(QLatin1Char('<'), at);
        if (open < 0) {
            text += QStringView(html).mid(at);
            break;
        }
        text += QStringView(html).mid(at, open - at);
        const qsizetype close = html.indexOf(QLatin1Char('>'), open);
        if (close < 0) {
            break;
        }
        const QStringView tag = QStringView(html).mid(open, close - open + 1);
        if (tag.startsWith(QLatin1String("<br"), Qt::CaseInsensitive) ||
            tag.startsWith(QLatin1String("</p"), Qt::CaseInsensitive)) {
            text += QStringLiteral("\r\n");
        }
        at = close + 1;
    }
    return DecodeEntities(text);
}

// Type 9: an "<HTML>" page gives the text inside its <BODY>, when that body
// ends before the page does.
QString AccountLinesText(const QString& page)
{
    // The tags are matched in capitals and <HTML> must open the page; in any other case the page
    // comes back unchanged. Tags and entities inside the body are kept, unlike in PageBodyText:
    // "<HTML><BODY>x&amp;y</BODY></HTML>" gives "x&amp;y".
    const QLatin1StringView html("<HTML>");
    const QLatin1StringView htmlEnd("</HTML>");
    const QLatin1StringView body("<BODY>");
    const QLatin1StringView bodyEnd("</BODY>");
    const qsizetype pageEnd = page.indexOf(htmlEnd);
    if (!page.startsWith(html) || pageEnd < 0) {
        return page;
    }
    const qsizetype start = page.indexOf(body, html.size());
    if (start < 0) {
        return page;
    }
    const qsizetype end = page.indexOf(bodyEnd, start + body.size());
    if (end < 0 || end > pageEnd) {
        return page;
    }
    return page.mid(start + body.size(), end - start - body.size());
}

// --- the card reply ---

void PaintField(int index)
{
    if (MainWindow() != nullptr) {
        PaintDetailField(index);
    }
}

// Reads a reply such as "OK990TID123TAuth4567": result 990, transaction "123", authorisation
// "4567". This step just fills and paints the fields; ShowCardOutcome later reads the result code
// from them and decides whether to save.
void ShowCardResult(const QString& reply)
{
    qint32 result = kCardFailed;
    if (reply.startsWith(QLatin1String("OK"))) {
        result = CLngOrZero(QStringView(reply).mid(2, 3));
    }
    const qsizetype tid = reply.indexOf(QLatin1String("TID"));
    const qsizetype auth = reply.indexOf(QLatin1String("TAuth"));
    QString transaction;
    if ((result == kCardApproved || result == kCardRecorded) && tid >= 0) {
        // Without "TAuth" after it, the rest of the reply is the number.
        const qsizetype from = tid + 3;
        transaction = auth > tid ? reply.mid(from, auth - from) : reply.mid(from);
    }
    const QString authorisation = auth >= 0 ? reply.mid(auth + 5) : QString();
    auto& fields = DetailState().DetailFieldTable;
    fields[kCardResultField].Code = result;
    fields[kCardResultField].Text = GetResourceText(181, result) + transaction;
    PaintField(kCardResultField);
    // An authorisation already in the field is kept, and the all-zero number is not entered.
    if (fields[kCardAuthorisationField].Text.isEmpty() && authorisation != kNoAuthorisation) {
        fields[kCardAuthorisationField].Text = authorisation;
        PaintField(kCardAuthorisationField);
    }
    // An approved payment has nothing left to commit, so both buttons go.
    if (result == kCardApproved) {
        for (const int index : {kCardCommitField, kCardResultButtonField}) {
            fields[std::size_t(index)].Visible = 0;
            // A hidden field is not painted: the button drawn before would
            // stay on the window.
            if (MainWindow() != nullptr) {
                EraseDetailField(index, false);
            }
        }
    }
    if (MainWindow() != nullptr) {
        RefreshDetailedCanvas();
    }
}

// A commit that noted its action writes into the window only while the
// window still shows that action: after the user left it, an approval
// would save whatever the window holds now. A reply that came inside its
// own sending, before the commit could note its action, answers the window
// that is sending.
bool CardReplyMayShow(const SiteRequestSlot& s)
{
    return s.CardActionValue.isEmpty() || IsCommitOfShownAction(s);
}

// --- data replies ---

void ReportReply(const QString& reply)
{
    SendQuestion(QStringLiteral("Header:\r\n\r\nBody:\r\n") + reply);
}

// "CO" and two digits 01 to 99, plain or in the minimal page; -1 when the
// reply is neither form, 0 when it is a "CO" reply without such a number.
int CountryCode(const QString& reply)
{
    // In the minimal page the head takes 27 characters and "CO" two, so the digits stand at 29 and
    // 30 and the 14 characters of the tail begin at 31: 45 in all.
    QStringView digits;
    if (reply.startsWith(QLatin1String("CO"))) {
        digits = QStringView(reply).mid(2, 2);
    } else if (reply.size() >= 45 && QStringView(reply).left(29) == QString(kMinimalPageHead + QLatin1String("CO")) &&
               QStringView(reply).mid(31, 14) == kMinimalPageTail) {
        digits = QStringView(reply).mid(29, 2);
    } else {
        return -1;
    }
    // isDigit also accepts the digits of other scripts; the bound at '9' leaves just 0 to 9, which
    // the subtraction below needs. "CO07" gives 7, while "CO7" and "COxx" give 0.
    if (digits.size() != 2 || !digits[0].isDigit() || !digits[1].isDigit() || digits[0].unicode() > '9' ||
        digits[1].unicode() > '9') {
        return 0;
    }
    return (digits[0].unicode() - '0') * 10 + (digits[1].unicode() - '0');
}

// Tries the forms in turn: a failed transfer, the two-letter codes, a country number, a "<?cb"
// document, an XML document. What fits none is reported to the site. Document means that the
// import took effect; FinishCapturedReplies treats all other codes as a failure.
quint8 ClassifyDataReply(int slot)
{
    SiteRequestSlot& s = RequestSlot(slot);
    if (s.ReplyFailure != platform::SiteFailure::None) {
        // No page came: nothing to import, nothing to report.
        return SiteReplyCode::Unknown;
    }
    const QString& reply = s.ReplyText;
    const std::pair<const char*, quint8> codes[] = {{"NA", SiteReplyCode::NotAvailable},
                                                    {"NM", SiteReplyCode::NotMember},
                                                    {"VO", SiteReplyCode::VersionOld},
                                                    {"CS", SiteReplyCode::CardService},
                                                    {"WU", SiteReplyCode::WrongUser}};
    for (const auto& [text, code] : codes) {
        if (ImportResult(reply, QLatin1String(text))) {
            return code;
        }
    }
    const int country = CountryCode(reply);
    if (country > 0) {
        return quint8(country);
    }
    if (country == 0) {
        // "CO00" would mark the row as imported when nothing was.
        ReportReply(reply);
        return SiteReplyCode::Unknown;
    }
    // The document may begin anywhere in the reply, since a page's head or text can stand before
    // it; what precedes it is cut off.
    const qsizetype document = reply.indexOf(kDocumentHead);
    if (document >= 0) {
        const bool scriptFailed = reply.contains(kScriptErrorMarker);
        // "reply" refers to the slot's own text, which the next line overwrites. The copy keeps
        // the whole page for the report, just as the script error has to be looked for before the
        // cut.
        const QString whole = reply;
        s.ReplyText = reply.mid(document);
        const bool imported =
            ImportSyncDataByType(Type::SiteDocument, slot, s.RequestType == SiteRequestType::AccountLines);
        // A page that broke off part-way is still imported as far as it goes, and reported as
        // well.
        if (scriptFailed) {
            ReportReply(whole);
        }
        return imported ? SiteReplyCode::Document : SiteReplyCode::Unknown;
    }
    // Unlike the "<?cb" form, XML is recognised at the very start of the reply only.
    if (reply.startsWith(kXmlHead)) {
        return ImportSyncDataByType(Type::Xml, slot, false) ? SiteReplyCode::Document : SiteReplyCode::Unknown;
    }
    const bool operatorPage =
        reply.contains(QLatin1String("msxml3.dll")) || reply.contains(QLatin1String(kOperatorPageAddress));
    ReportReply(reply);
    return operatorPage ? SiteReplyCode::OperatorPage : SiteReplyCode::Unknown;
}

// --- the finish step ---

// The Sync row of the request, found again by its record identifier; false
// when it is gone (deleted while its request loaded).
bool EditSyncRow(qint32 recordId)
{
    // On true the row is left open for editing, and UpdateSyncRow must follow to store or cancel
    // it. The tests on the handle come first so that a closed table is not searched.
    const DataStoreState& ds = DataStore();
    const db::Handle h = ds.SyncTableHandle;
    return ds.SyncTableOpen && h != 0 && recordId != 0 && db::GoToRecordID(h, recordId) && db::EditRecord(h);
}

// Needs the row that EditSyncRow has just opened. The fields are stored together or not at all:
// the first one refused cancels the edit, and the row keeps its former values.
void UpdateSyncRow(std::initializer_list<std::pair<int, QVariant>> fields)
{
    const db::Handle h = DataStore().SyncTableHandle;
    for (const auto& [field, value] : fields) {
        if (!db::SetField(h, field, value)) {
            db::CancelUpdate(h);
            return;
        }
    }
    if (!db::UpdateRecord(h)) {
        db::CancelUpdate(h);
    }
}

// The row keeps Finished plus the code, so country number 7 is stored as Finished + 7. It is due
// again in a day whatever its own frequency, and its starting date stays as it was.
void RecordFailure(const SiteRequestSlot& s, quint8 code)
{
    if (EditSyncRow(s.SyncRowPosition)) {
        UpdateSyncRow({{kLastReturnCodeField, int(RequestSlotStatus::Finished + code)},
                       {kNextSyncTimeField, NowSerial() + kRetryAfterDays}});
    }
}

void RecordSuccess(const SiteRequestSlot& s)
{
    if (!EditSyncRow(s.SyncRowPosition)) {
        return;
    }
    const double now = NowSerial();
    // The frequency is in minutes: 360 makes the row due again after 360 / 1440 = 0.25 days. It is
    // read before UpdateSyncRow closes the edit.
    const qint32 freq = db::GetField(DataStore().SyncTableHandle, 5).toInt();
    UpdateSyncRow({{kNextSyncTimeField, now + double(freq) / 1440.0},
                   {kLastReturnCodeField, int(RequestSlotStatus::Finished)},
                   {kStartingFromField, now - kStartBackDays}});
}

// Goes through the menu item, so the screen opens the way it does for the user; without a window
// or that item nothing happens.
void ShowPaymentsAgain()
{
    if (FrmMain* w = MainWindow()) {
        if (QAction* payments = w->MenuItem(QStringLiteral("Payments"))) {
            payments->trigger();
        }
    }
}

// The screen that shows the item of a finished data request, shown again.
void RefreshShownItem(const SiteRequestSlot& s)
{
    const ShellState& shell = Shell();
    const ListFilters& f = ListFilterValues();
    switch (shell.CurrentScreenType) {
    case ScreenType::FinanceValues: {
        const qint32 kind = shell.CurrentScreenSubType;
        // The series on the screen must be of the request's own kind before its items are
        // compared.
        if (kind + SiteRequestType::FinanceBase != s.RequestType) {
            return;
        }
        bool shown = false;
        if (kind == 1) {
            const auto& pair = f.RateCurrencyIDs;
            // A pair counts in either order: a request for 1 and 2 also refreshes the list of 2
            // and 1, provided the rate source is the same.
            shown = f.RatesSource == s.Code3 && ((pair[0] == s.Code1 && pair[1] == s.Code2) ||
                                                 (pair[0] == s.Code2 && pair[1] == s.Code1));
        } else if (kind >= 2 && kind <= 5) {
            shown = f.FinanceItemIDs[std::size_t(kind)] == s.Code1;
        }
        if (shown) {
            ShowScreen();
        }
        return;
    }
    case ScreenType::Payments:
        if (s.RequestType == SiteRequestType::AccountLines && ListPage().PaymentsAccount == s.Code1) {
            ShowPaymentsAgain();
        }
        return;
    case ScreenType::InternetSync:
        // The list shows the Sync rows themselves, so it is redrawn whichever item the request was
        // for.
        ShowScreen();
        return;
    default:
        return;
    }
}

bool DetailWindowShown()
{
    const FrmMain* w = MainWindow();
    return w != nullptr && w->DetailedCanvas->isVisible();
}

// Runs after ImportSyncData has stored the user number. A card commit goes out when the detail
// window is open on the Actions screen; otherwise it stays pending.
void RunRegistrationFollowUp()
{
    InternetStateRecord& st = InternetState();
    if (Settings().SiteUserID == 0) {
        // No number came: a follow-up would only register again.
        st.PendingSiteFollowUp = SiteFollowUp::None;
        st.VersionCheckBesideCommit = false;
        return;
    }
    if (st.PendingSiteFollowUp == SiteFollowUp::CardCommit) {
        if (DetailWindowShown() && Shell().CurrentScreenType == ScreenType::Actions) {
            st.PendingSiteFollowUp = SiteFollowUp::None;
            if (DetailServices().CommitCreditCard) {
                DetailServices().CommitCreditCard(st.PendingCardOperation);
            }
        }
    } else if (st.PendingSiteFollowUp == SiteFollowUp::NewestVersionCheck) {
        // Cleared before the call, because RequestLatestVersion sets it again when another request
        // is loading; clearing it afterwards would lose that wait.
        st.PendingSiteFollowUp = SiteFollowUp::None;
        InternetServices().RequestLatestVersion();
    }
}

void ShowCardOutcome()
{
    ShellState& shell = Shell();
    // The user may have gone to another screen or sub-mode since the payment was sent; then the
    // outcome is left alone.
    if (shell.CurrentScreenType != ScreenType::Actions || shell.CurrentScreenSubType != kCardPaymentSubMode) {
        return;
    }
    auto& fields = DetailState().DetailFieldTable;
    if (fields[kCardResultField].Code == kCardApproved) {
        // The sub-mode changes from payment to saving before the click, so the OK handler already
        // runs in the saving mode.
        shell.CurrentScreenSubType = kCardSavingSubMode;
        AFButtonDetailedOK_Click();
    } else {
        fields[kCardResultButtonField].Visible = kTrue16;
        PaintField(kCardResultButtonField);
    }
}

void ShowNewestVersion(QString text)
{
    // For Hebrew the characters are put in reverse order before ReverseRTLText gets them. The text
    // is taken by value, so the request's reply is not touched.
    if (Settings().LanguageName == QLatin1String("Hebrew")) {
        std::reverse(text.begin(), text.end());
        text = ReverseRTLText(text);
    }
    QString title = GetMsgTitle();
    MyMsgGBox(text, 1, title, 0);
}

// The second half of a one-shot request, after ImportSyncData. It works on a copy, as the slot is
// free by now and a request sent from here may take it. A question has no case of its own, since
// nothing follows its reply.
void HandOneShotReply(const SiteRequestSlot& request)
{
    const QString& reply = request.ReplyText;
    const bool failed = request.ReplyFailure != platform::SiteFailure::None;
    switch (request.RequestType) {
    case SiteRequestType::Registration:
        if (failed) {
            // The registration keeps no number; what waited for it is dropped,
            // and a version check the user asked for says it did not go.
            InternetStateRecord& st = InternetState();
            // Noted before the two lines below clear both places where a check can wait.
            const bool checkWaited =
                st.PendingSiteFollowUp == SiteFollowUp::NewestVersionCheck || st.VersionCheckBesideCommit;
            st.PendingSiteFollowUp = SiteFollowUp::None;
            st.VersionCheckBesideCommit = false;
            if (checkWaited) {
                SiteWizardServices().ShowNoConnectionMessage();
            }
            return;
        }
        RunRegistrationFollowUp();
        SiteRegistrationStored();
        return;
    case SiteRequestType::CardCommit:
        if (CardReplyMayShow(request)) {
            ShowCardOutcome();
        }
        return;
    case SiteRequestType::Upload:
        if (failed) {
            // The batch may not have arrived: the upload stops rather than
            // sending the next one into the same failure.
            InternetState().UploadResumeTable = 0;
            ClearWizardPage();
            int y = WizardState().PageTextTop;
            WriteWizardText(y, ReverseIfRTL(GetResourceText(193, kNotSentText)));
            RefreshDetailedCanvas();
            return;
        }
        ApplyUploadReply(reply);
        return;
    case SiteRequestType::VersionCheck:
        if (failed) {
            SiteWizardServices().ShowNoConnectionMessage();
        } else {
            ShowNewestVersion(reply);
        }
        return;
    default:
        return;
    }
}

// A version check that waited for the registration (or for the request then
// current) goes out once a request ends and none is current.
void RunWaitingVersionCheck()
{
    // A check can wait in two places: as the follow-up itself, or beside a card commit that holds
    // that place. It needs a user number and no current request, or it would be put off again.
    InternetStateRecord& st = InternetState();
    const bool waiting = st.PendingSiteFollowUp == SiteFollowUp::NewestVersionCheck || st.VersionCheckBesideCommit;
    if (waiting && st.CurrentRequestSlot == 0 && Settings().SiteUserID != 0) {
        // A card commit that is still pending keeps its place; just the check's own mark is
        // removed.
        if (st.PendingSiteFollowUp == SiteFollowUp::NewestVersionCheck) {
            st.PendingSiteFollowUp = SiteFollowUp::None;
        }
        st.VersionCheckBesideCommit = false;
        InternetServices().RequestLatestVersion();
    }
}

}  // namespace

// Text that is not HTML comes back as it is, untrimmed. For a page, the search for ">" skips
// attributes of the body tag: "<html><body id=a> A&amp;B<br>C </body>" gives "A&B" and "C" on two
// lines. Without a closing body tag the text runs to the end of the page; without a body the whole
// page is stripped.
QString PageBodyText(const QString& page)
{
    if (!IsHtmlPage(page)) {
        return page;
    }
    QString body = page;
    const qsizetype start = page.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    if (start >= 0) {
        const qsizetype open = page.indexOf(QLatin1Char('>'), start);
        if (open < 0) {
            return QString();
        }
        qsizetype end = page.indexOf(QLatin1String("</body"), open, Qt::CaseInsensitive);
        if (end < 0) {
            end = page.size();
        }
        body = page.mid(open + 1, end - open - 1);
    }
    return WithoutTags(body).trimmed();
}

// A failed transfer gives empty text, so later steps look at ReplyFailure to tell it from an empty
// page. One-shot requests get the plain body text, as their replies are shown or read as values.
QString SiteReplyText(qint32 requestType, const platform::SiteReply& reply)
{
    if (!reply.Ok()) {
        return QString();
    }
    const QString page = reply.Text();
    if (IsOneShot(requestType)) {
        return PageBodyText(page);
    }
    if (requestType == SiteRequestType::AccountLines) {
        return AccountLinesText(page);
    }
    // A document or a code is both the page and its text: repeating it would
    // import each record twice.
    if (!IsHtmlPage(page)) {
        return page;
    }
    // The page itself stays in front for the tests on the minimal page. The decoded body follows,
    // so that a document written with "&lt;?cb" can be found as "<?cb".
    return page + QStringLiteral("\r\n") + PageBodyText(page);
}

// Matches at the start, so a plain code may have more text after it: "NA" also fits "NA 12". In
// the page form the code must fill the body exactly.
bool ImportResult(const QString& reply, const QString& code)
{
    return reply.startsWith(code) || reply.startsWith(kMinimalPageHead + code + kMinimalPageTail);
}

// One-shot requests return Document even when their transfer failed. They have no Sync row for
// RecordFailure, and HandOneShotReply looks at ReplyFailure itself.
quint8 ImportSyncData(int slot)
{
    if (slot < 1 || slot > kRequestSlotCount) {
        return SiteReplyCode::Unknown;
    }
    SiteRequestSlot& s = RequestSlot(slot);
    DebugMessage(QString::number(s.RequestType) + QStringLiteral(",ImportSyncData ") + QString::number(slot));
    DebugMessage(QStringLiteral("xml=") + s.ReplyText);
    const bool failed = s.ReplyFailure != platform::SiteFailure::None;
    switch (s.RequestType) {
    case SiteRequestType::Registration:
        // A failed registration leaves the stored number alone. A reply without a number stores 0,
        // which RunRegistrationFollowUp takes as not registered.
        if (!failed) {
            SettingsState& settings = Settings();
            settings.SiteUserID = CLngOrZero(QStringView(s.ReplyText).trimmed());
            SaveDefault(51, settings.SiteUserID);
        }
        return SiteReplyCode::Document;
    case SiteRequestType::CardCommit:
        if (CardReplyMayShow(s)) {
            ShowCardResult(s.ReplyText);
        }
        return SiteReplyCode::Document;
    case SiteRequestType::Question:
    case SiteRequestType::Upload:
    case SiteRequestType::VersionCheck:
        return SiteReplyCode::Document;
    default:
        return ClassifyDataReply(slot);
    }
}

// Marks the records the site confirms, then sends the next batch or ends the wizard.
// UploadResumeTable decides which: non-zero means that more is to be sent, and each stop below
// sets it to 0 first.
void ApplyUploadReply(const QString& reply)
{
    InternetStateRecord& st = InternetState();
    ClearWizardPage();
    int y = WizardState().PageTextTop;
    if (reply == QLatin1String("Expired")) {
        st.UploadResumeTable = 0;
        WriteWizardText(y, GetResourceText(61, kUploadExpiredText));
        RefreshDetailedCanvas();
        return;
    }
    WriteWizardText(y, ReverseIfRTL(GetResourceText(193, kReplyCapturedText)));
    RefreshDetailedCanvas();

    // The records marked go to the files together.
    db::BeginCommitGroup();
    UploadTable table;
    bool open = false;
    int marked = 0;
    int tableNumber = -1;
    qsizetype at = 0;
    // Each line reads "table,record,value": "12,345,678" confirms record 345 of table 12 with the
    // value 678. A line is taken once its line feed is found, and one with fewer than two commas
    // is skipped.
    for (qsizetype lf = reply.indexOf(QLatin1Char('\n')); lf >= 0; lf = reply.indexOf(QLatin1Char('\n'), at)) {
        QStringView line = QStringView(reply).mid(at, lf - at);
        at = lf + 1;
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        const qsizetype first = line.indexOf(QLatin1Char(','));
        const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1Char(','), first + 1);
        if (second < 0) {
            continue;
        }
        const qint32 number = CLngOrZero(line.left(first));
        const qint32 recordId = CLngOrZero(line.mid(first + 1, second - first - 1));
        const qint32 value = CLngOrZero(line.mid(second + 1));
        // The table stays open while its number repeats, so lines grouped by table open it once.
        // When it cannot be opened, its lines are passed over until another number comes.
        if (number != tableNumber) {
            if (open) {
                db::CloseDatabase(table.Handle);
            }
            tableNumber = number;
            open = number >= 0 && number <= 255 && OpenTableForUpload(number, OpenModeReadWrite, table);
            if (open) {
                WriteWizardText(y, GetResourceText(193, kReplyCapturedText) + QLatin1Char(' ') +
                                       ReverseIfRTL(QString::number(number)));
                RefreshDetailedCanvas();
            }
        }
        // Only what was just posted: a reply may not mark any record as sent.
        if (!open || recordId == 0 || !InPostedBatch(number, recordId) || !db::GoToRecordID(table.Handle, recordId) ||
            !db::EditRecord(table.Handle)) {
            continue;
        }
        // The sync field gets 1 and the field after it the site's value. If either is refused the
        // edit is cancelled, so a record is not left marked without its value.
        if (db::SetField(table.Handle, table.SyncIndex, 1) && db::SetField(table.Handle, table.SyncIndex + 1, value)) {
            if (db::UpdateRecord(table.Handle)) {
                ++marked;
            } else {
                db::CancelUpdate(table.Handle);
            }
        } else {
            db::CancelUpdate(table.Handle);
        }
    }
    // The loop closes a table when the next one begins, so the last is still open here.
    if (open) {
        db::CloseDatabase(table.Handle);
    }
    db::EndCommitGroup();

    // The same records would make the next batch again, and the next: a
    // chain without end.
    if (marked == 0 && !UploadState().PostedBatch.empty()) {
        st.UploadResumeTable = 0;
        WriteWizardText(y, ReverseIfRTL(GetResourceText(61, kSiteKeptNothingText)));
        RefreshDetailedCanvas();
        return;
    }
    if (st.UploadResumeTable != 0) {
        // The next batch goes out from inside the handling of this reply; FinishCapturedReplies
        // has freed the slot before, so it can be used again.
        const QStringList lines = SiteWizardServices().SendRecordsToSite();
        for (const QString& line : lines) {
            WriteWizardText(y, line);
        }
        RefreshDetailedCanvas();
    } else {
        ShellServices().WizardFinished(true, true);
    }
}

// Shows a box for each call while the setting is "9"; with other values it does nothing.
void DebugMessage(const QString& text)
{
    if (Settings().DebugText == QLatin1String("9")) {
        platform::MsgBox(text, platform::MbOk, kProgramName);
    }
}

// Takes each captured slot through Importing and Imported to Free. Slots count from 1, and the
// number in use is read again on each turn, since a follow-up may change it.
void FinishCapturedReplies()
{
    InternetStateRecord& st = InternetState();
    for (int n = 1; n <= st.RequestSlotsInUse && n <= kRequestSlotCount; ++n) {
        SiteRequestSlot& s = RequestSlot(n);
        if (s.Status != RequestSlotStatus::ReplyCaptured) {
            continue;
        }
        // Set before the import starts, so a call arriving while it runs finds the slot no longer
        // captured and does not import it twice.
        SetRequestSlotStatus(n, RequestSlotStatus::Importing);
        const quint8 code = ImportSyncData(n);
        SetRequestSlotStatus(n, RequestSlotStatus::Imported);
        // The slot may be taken again by what follows.
        const SiteRequestSlot request = s;
        if (code != SiteReplyCode::Document) {
            SetRequestSlotStatus(n, quint8(RequestSlotStatus::Finished + code));
            RecordFailure(request, code);
            // Written directly, not through SetRequestSlotStatus, so the last status that function
            // receives is the one with the code.
            s.Status = RequestSlotStatus::Free;
            if (Shell().CurrentScreenType == ScreenType::InternetSync) {
                ShowScreen();
            }
        } else if (IsOneShot(request.RequestType)) {
            // Freed before the reply is handed on, because that can send the next upload batch, a
            // card commit or a version check.
            s.Status = RequestSlotStatus::Free;
            HandOneShotReply(request);
        } else {
            RecordSuccess(request);
            SetRequestSlotStatus(n, RequestSlotStatus::Finished);
            s.Status = RequestSlotStatus::Free;
            // Comes after the row is updated and the slot is free, so a redrawn list shows the new
            // state.
            RefreshShownItem(request);
        }
    }
    // Left until the loop is over, when the follow-ups of the replies have had their turn at the
    // current request.
    RunWaitingVersionCheck();
}
