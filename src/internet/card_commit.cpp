/*
 * Sends a card transaction to the site as one GET request built from the detail window's fields,
 * and reports which bank-login field is still empty. CommitCreditCard first tests the connection.
 * Without a site user it starts the registration and leaves the operation pending in the internet
 * state; otherwise it checks the fields, reads the account's numbers, builds the address and
 * queues the request. The queued slot and the detail window are then given the same key, by which
 * IsCommitOfShownAction later tells whether a reply belongs to the action on screen.
 */
#include "internet/card_commit.h"

#include "internet/internet_state.h"
#include "internet/record_sync.h"
#include "internet/site_requests.h"
#include "internet/site_senders.h"

#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "detail/context_popup.h"
#include "detail/detail_child_lines.h"
#include "detail/detail_paint.h"
#include "detail/detail_state.h"
#include "foundation/scrambling.h"
#include "foundation/text_routines.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"
#include "shell/shell_state.h"

#include <QStringList>

namespace db = AFCoreDatabase;

namespace {

CardCommitStateRecord g_state;
CardCommitSeams g_seams;
QStringList g_calls;

constexpr qint32 kAccountNumField = 11;
constexpr qint32 kTerminalField = 22;
// Added to the operation, so operation 2 registers with 20 + 2 = 22, distinct from the 11 of the
// login check.
constexpr int kRegistrationFirstBase = 20;
constexpr int kLoginCheckRegistration = 11;
// Field 23's codes: the commit under way, and no operation.
constexpr qint32 kCommitSent = 998;
constexpr qint32 kNoOperation = 999;
constexpr qint32 kCreditCardType = 1;
constexpr qint32 kSwitchOn = -1;
// Compared with field 163 only; it shares its number with kNoOperation, which belongs to field 23,
// so the two must stay separate constants.
constexpr qint32 kCardThroughBankSite = 999;
constexpr qint32 kPayTypeNeedingAT = 7;

void ShowCommitMessage(const QString& text, bool withTitle)
{
    QString title = withTitle ? GetMsgTitle() : QString();
    MyMsgGBox(text, 1, title, 0);
    CenterAboutCanvas();
}

void SetCommitStatus(qint32 code, const QString& text)
{
    Fld(23).Code = code;
    Fld(23).Text = text;
    PaintDetailField(23);
}

// The seam is empty until ResetCardCommitServices has run, and calling an empty std::function
// throws.
void ShowNoConnection()
{
    if (g_seams.ShowNoConnectionMessage) {
        g_seams.ShowNoConnectionMessage();
    }
}

// The message of the first check that fails, empty when all pass.
QString FailedCheck(int operation, const QString& num)
{
    // Only operation 2 insists on an account number; operation 1 goes on with an empty one.
    if (num.isEmpty() && operation == 2) {
        return GetResourceText(3, 64);
    }
    if (Fld(29).Text.isEmpty()) {
        return GetResourceText(3, 61);
    }
    // Fields 31 and 32 are tested by their Code, 0 failing, while CommitQuery sends their Text.
    if (Fld(31).Code == 0) {
        return GetResourceText(3, 62);
    }
    if (Fld(32).Code == 0) {
        return GetResourceText(3, 63);
    }
    if (g_state.CardCommitAT.isEmpty() && Fld(5).Code == kPayTypeNeedingAT) {
        return GetResourceText(3, 67);
    }
    return QString();
}

// Apart from the account number and terminal, the card and payment values are read from the detail
// window at this moment, so it must run while the window still shows the action that was checked.
QString CommitQuery(int operation, const QString& actionValue, const QString& num, const QString& terminal)
{
    const auto n = [](qint64 v) { return QString::number(v); };
    QString q = QStringLiteral("CCCommit.asp") + VersionQuery();
    q += QStringLiteral("&Account=") + EncodeWebParam(num);
    q += QStringLiteral("&Terminal=") + EncodeWebParam(terminal);
    q += QStringLiteral("&ActionID=") + actionValue;
    q += QStringLiteral("&Name=") + URLEncode(Fld(25).Text);
    q += QStringLiteral("&ID=") + URLEncode(Fld(27).Text);
    q += QStringLiteral("&Num=") + EncodeWebParam(Fld(29).Text);
    q += QStringLiteral("&Month=") + Fld(31).Text;
    q += QStringLiteral("&Year=") + Fld(32).Text;
    q += QStringLiteral("&CVVStatus=") + n(Fld(33).Code);
    q += QStringLiteral("&CVV=") + EncodeWebParam(Fld(34).Text);
    q += QStringLiteral("&Ishur=") + URLEncode(Fld(36).Text);
    q += QStringLiteral("&OpCode=") + n(operation);
    q += QStringLiteral("&Sum=") + Fld(17).Text;
    q += QStringLiteral("&CurrencyCode=") + n(Fld(18).Code);
    q += QStringLiteral("&Payments=") + Fld(7).Text;
    q += QStringLiteral("&FirstPayment=") + Fld(9).Text;
    q += QStringLiteral("&PTID=") + n(Fld(5).Code);
    q += QStringLiteral("&CBUnique=") + n(Settings().SiteUserID);
    q += QStringLiteral("&AT=") + EncodeWebParam(g_state.CardCommitAT);
    q += GenInfo();
    return q;
}

// The slot of the one-shot request just queued, while its reply is still
// awaited.
SiteRequestSlot* QueuedSlot(qint32 requestType)
{
    InternetStateRecord& st = InternetState();
    // RequestSlotsInUse is the highest number handed out, not a count of busy slots, so each slot
    // is tested. The type alone could find an older commit: with serials 7 in slot 1 and 9 in slot
    // 3, and 9 the last serial, slot 3 is returned.
    for (int n = 1; n <= st.RequestSlotsInUse; ++n) {
        SiteRequestSlot& slot = st.RequestSlots[std::size_t(n)];
        if (slot.RequestType == requestType && slot.RequestSerial != 0 &&
            slot.RequestSerial == st.LastRequestSerial) {
            return &slot;
        }
    }
    return nullptr;
}

}  // namespace

CardCommitStateRecord& CardCommitState()
{
    return g_state;
}

void ResetCardCommitState()
{
    g_state = CardCommitStateRecord{};
    InternetState().PendingCardOperation = 0;
    // The follow-up is shared with the version check, so it is cleared only while it holds the
    // commit; a waiting version check survives.
    if (InternetState().PendingSiteFollowUp == SiteFollowUp::CardCommit) {
        InternetState().PendingSiteFollowUp = SiteFollowUp::None;
    }
}

CardCommitSeams& CardCommitServices()
{
    return g_seams;
}

// Also empties the recorded calls, so a count taken afterwards starts from zero.
void ResetCardCommitServices()
{
    g_seams = CardCommitSeams{};
    g_seams.ShowNoConnectionMessage = [] { g_calls << QStringLiteral("ShowNoConnectionMessage"); };
    g_calls.clear();
}

QStringList& PlaceholderCardCommitCalls()
{
    return g_calls;
}

QString CardCommitActionValue()
{
    const QString& text = Fld(117).Text;
    return text == GetScreenText(28) ? QStringLiteral("0") : text;
}

QString ReadAccountTerminal(qint32 accountId, QString& terminal)
{
    // Cleared first, so a table that does not open or an account that is not found cannot leave an
    // earlier terminal with the caller.
    terminal.clear();
    db::Handle h = 0;
    if (!OpenTableByNumber(TableNumber::Accounts, h, OpenModeRead)) {
        return QString();
    }
    QString num;
    if (db::FindFirst(h, 0, accountId)) {
        num = DecodeStoredText(db::GetField(h, kAccountNumField).toString());
        terminal = DecodeStoredText(db::GetField(h, kTerminalField).toString());
    }
    db::CloseDatabase(h);
    return num;
}

// Every way out must hide the wait label shown here, so a new early return needs its own
// HideWaitLabel. The decoded account texts are likewise wiped on both paths that read them.
void CommitCreditCard(int operation)
{
    ShowWaitLabel(QString());
    if (!TestSiteConnection()) {
        HideWaitLabel();
        ShowNoConnection();
        return;
    }
    InternetStateRecord& st = InternetState();
    // No field is checked and no account read on this path; only the operation number is kept for
    // after the registration.
    if (Settings().SiteUserID == 0) {
        SetCommitStatus(kCommitSent, GetResourceText(193, 1));
        // Pending before the request goes: its reply may come at once.
        st.PendingCardOperation = quint8(operation);
        if (st.PendingSiteFollowUp == SiteFollowUp::NewestVersionCheck) {
            // The check that waited for the registration still runs.
            st.VersionCheckBesideCommit = true;
        }
        // Overwrites a waiting version check, which is why the flag above has to be set before
        // this line.
        st.PendingSiteFollowUp = SiteFollowUp::CardCommit;
        SendInternetReg(kRegistrationFirstBase + operation);
        HideWaitLabel();
        return;
    }
    // Read once and used for both the address and the slot, so the value compared later is exactly
    // the one that was sent.
    const QString actionValue = CardCommitActionValue();
    QString terminal;
    QString num = ReadAccountTerminal(Fld(3).Code, terminal);
    const QString failed = FailedCheck(operation, num);
    if (!failed.isEmpty()) {
        WipeText(num);
        WipeText(terminal);
        ShowCommitMessage(failed, true);
        HideWaitLabel();
        return;
    }
    QString query = CommitQuery(operation, actionValue, num, terminal);
    WipeText(num);
    WipeText(terminal);
    // Set before sending: a reply that comes at once could otherwise have its status overwritten
    // by the commit under way.
    SetCommitStatus(kCommitSent, GetResourceText(181, 998));
    RefreshDetailedCanvas();
    const bool sent = SiteGetRequest(query, SiteRequestType::CardCommit);
    // The address holds the card's values: it lives only until sent.
    WipeText(query);
    HideWaitLabel();
    if (!sent) {
        // Otherwise the field would show the commit under way for ever.
        SetCommitStatus(kNoOperation, GetResourceText(181, 999));
        RefreshDetailedCanvas();
        ShowCommitMessage(GetResourceText(193, 60), false);
        return;
    }
    // Null when the slot no longer awaits this reply; then there is nothing to mark and the
    // window's key stays as it was.
    if (SiteRequestSlot* slot = QueuedSlot(SiteRequestType::CardCommit)) {
        slot->CardActionValue = actionValue;
        slot->CardSum = Fld(17).Text;
        // Two new actions are both sent as "0", maybe with one sum: the
        // window and the slot share a key of their own.
        slot->CardCommitKey = ++InternetState().LastCardCommitKey;
        // The counter is raised before use, so the first key is 1 and 0 can mean no commit. A
        // second commit from the same window replaces its key, and the first one's reply no longer
        // matches.
        DetailState().CardCommitKey = slot->CardCommitKey;
    }
}

// The report does not wait for the registration's reply, because it reads only the window's
// fields.
void CheckInternetAccessSetup()
{
    ShowWaitLabel(QString());
    const bool connected = TestSiteConnection();
    HideWaitLabel();
    if (!connected) {
        ShowNoConnection();
        return;
    }
    if (Settings().SiteUserID == 0) {
        SendInternetReg(kLoginCheckRegistration);
    }
    ReportBankLoginSetup();
}

void ReportBankLoginSetup()
{
    int missing = 0;
    // The order decides which field is named: the first that is visible and empty. Hidden fields
    // do not count as missing.
    for (int field : {165, 167, 169}) {
        if (Fld(field).Visible != 0 && Fld(field).Text.isEmpty()) {
            missing = field;
            break;
        }
    }
    QString text;
    // Tested first, so this text is shown even when a login field is empty.
    if (Fld(134).Code == kCreditCardType && Fld(147).Code == kSwitchOn && Fld(163).Code == kCardThroughBankSite) {
        text = GetResourceText(1, 23);
    } else if (missing == 0) {
        text = GetResourceText(61, 117) + QLatin1Char(' ') + GetResourceText(61, 128);
    } else {
        // The name comes from the field just before the empty one: with 165 filled and 167 empty,
        // the text of field 166 is shown.
        text = GetResourceText(61, 129) + QLatin1Char(' ') + ReverseIfRTL(Fld(missing - 1).Text);
    }
    ShowCommitMessage(text, false);
}

bool IsCommitOfShownAction(const SiteRequestSlot& slot)
{
    // The window and screen are tested before fields 117 and 17 are read, since those belong to
    // the action only there. The key tells two new actions apart; value and sum catch an edit made
    // after sending: a commit sent for 100 no longer matches once the field shows 120.
    return slot.RequestType == SiteRequestType::CardCommit && !slot.CardActionValue.isEmpty() &&
           CheckDetailWindowVisible() && Shell().CurrentScreenType == ScreenType::Actions &&
           slot.CardCommitKey != 0 && DetailState().CardCommitKey == slot.CardCommitKey &&
           CardCommitActionValue() == slot.CardActionValue && Fld(17).Text == slot.CardSum;
}
