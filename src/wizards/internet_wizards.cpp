/*
 * Runs three wizards over the connection to the site: updating the current screen's records,
 * sending a question, and uploading records. Each is registered as a set of functions which the
 * wizard engine calls to show a page, for Next and Back, and at the finish. What must outlive a
 * page, namely the question, the address and the outcome of the record check, is kept in one
 * shared state record. Requests go out through SiteWizardServices; when a registration has been
 * stored, SiteRegistrationStored moves the waiting update page on. Long texts scroll inside a
 * page, so Next and Back may scroll before they change the page.
 */
#include "wizards/internet_wizards.h"

#include "wizards/site_wizard_services.h"
#include "wizards/wizard_controls.h"
#include "wizards/wizard_engine.h"
#include "wizards/wizard_kinds.h"
#include "wizards/wizard_layout.h"

#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "language/widgets/soft_keyboard.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>

namespace {

constexpr int kInternetUpdateWizard = 4;
constexpr int kQuestionWizard = 5;
constexpr int kSiteUploadWizard = 7;
constexpr int kQuestionPages = 3;
constexpr int kSiteUploadPages = 5;
// The last page of the update wizard and also its page count. The finish recognises a completed
// run by the page number one above it.
constexpr int kRecordCheckPage = 6;
constexpr int kUploadPage = 4;
// The first ID of a user's own finance item.
constexpr qint32 kFirstUserItem = 1001;
// Finance values' sub-modes the record check tests.
constexpr int kRatesKind = 1;
// This and the next two values also serve as indexes into FinanceItemIDs, so they cannot be
// renumbered on their own.
constexpr int kIndexKind = 2;
constexpr int kInterestKind = 3;
constexpr int kStocksKind = 4;
// The registration codes of the internet update's page.
constexpr int kRegistrationCode = 1;
// CheckAccountForSync / CheckCurrencyForSync: no bank site, no description.
constexpr int kNotFit = 2;

// Shared by all three wizards and kept between runs; registration resets it, and
// StartQuestionWizard renews the question's part.
InternetWizardsStateRecord g_state;

bool Registered()
{
    return Settings().SiteUserID != 0;
}

// A long page's paragraphs from PageTextTop, a gap between them made whole
// lines; PageTextEnd just below them.
void WriteLongPage(const QStringList& paragraphs, int gap = 0)
{
    WizardStateRecord& wz = WizardState();
    int y = wz.PageTextTop;
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i > 0) {
            // Rounded relative to PageTextTop, not to the canvas, so the paragraphs keep the same
            // distances however far the page is scrolled.
            y = wz.PageTextTop + OnWholeLine(y + gap - wz.PageTextTop);
        }
        WriteWizardText(y, paragraphs[i]);
    }
    wz.PageTextEnd = y;
}

// PageTextTop is 0 for an unscrolled page and goes below 0 as the text moves up. A fresh page
// starts at 0; a redraw for scrolling must keep the value.
void StartLongPage(bool keepScroll)
{
    if (!keepScroll) {
        WizardState().PageTextTop = 0;
    }
}

// Typed from the right in a right-to-left layout, else from the left.
void SetTextBoxDirection(bool rightToLeft)
{
    QPlainTextEdit& box = WizardTextBox();
    // The option is a copy, so it has to be set back on the document to count. Both the document
    // and the widget get the direction, as the same box serves texts of either direction.
    QTextOption option = box.document()->defaultTextOption();
    option.setAlignment(rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    box.document()->setDefaultTextOption(option);
    box.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

// --- internet update ------------------------------------------------------

// The refusal texts of the record check, empty when the record passes.
QStringList RecordCheckRefusal()
{
    const WizardStateRecord& wz = WizardState();
    // While the wizard's frame is shown the current screen is the wizard itself, so the screen to
    // check is the one it will return to.
    const qint32 screen = wz.FrameShown ? wz.ReturnScreen : Shell().CurrentScreenType;
    SiteWizardSeams& site = SiteWizardServices();
    if (screen == ScreenType::Payments) {
        if (site.CheckAccountForSync(ListPage().PaymentsAccount) == kNotFit) {
            return {GetResourceText(61, 161), GetResourceText(61, 162)};
        }
        return {};
    }
    if (screen != ScreenType::FinanceValues) {
        return {};
    }
    const ListFilters& f = ListFilterValues();
    const int kind = Shell().CurrentScreenSubType;
    // Items below 1001 pass without a question to the service: 1000 is never undescribed, 1001 is
    // looked up.
    const auto undescribed = [&site](qint32 id) { return id >= kFirstUserItem && site.CheckCurrencyForSync(id) == kNotFit; };
    switch (kind) {
    case kRatesKind:
        // A rate has two currencies, and one undescribed currency is enough to refuse.
        if (undescribed(f.RateCurrencyIDs[1]) || undescribed(f.RateCurrencyIDs[0])) {
            return {GetResourceText(61, 163), GetResourceText(61, 165)};
        }
        return {};
    case kIndexKind:
    case kInterestKind:
        // Index and interest items of the user's own are refused outright, without asking the
        // service as rates and stocks do.
        if (f.FinanceItemIDs[std::size_t(kind)] >= kFirstUserItem) {
            return {kind == kIndexKind ? GetResourceText(61, 167) : GetResourceText(61, 166), GetResourceText(61, 168)};
        }
        return {};
    case kStocksKind:
        if (undescribed(f.FinanceItemIDs[std::size_t(kind)])) {
            return {GetResourceText(61, 164), GetResourceText(61, 165)};
        }
        return {};
    default:
        return {};
    }
}

void ShowInternetUpdatePage(bool forward, bool keepScroll)
{
    WizardStateRecord& wz = WizardState();
    StartLongPage(keepScroll);
    switch (wz.Page) {
    case 1:
        if (WizardConnectionTest()) {
            GoWizardPage(forward);
            return;
        }
        BeginWizardPage();
        WriteLongPage({GetResourceText(61, 111), Registered() ? GetResourceText(61, 115) : GetResourceText(61, 112)}, 5);
        return;
    case 2:
        if (Registered()) {
            GoWizardPage(forward);
            return;
        }
        BeginWizardPage();
        // Nothing to go back to here, so Back is shown only while the text is scrolled and can be
        // scrolled up.
        wz.BackShown = wz.PageTextTop < 0;
        // The page waits for the registration's answer; SiteRegistrationStored is what moves it
        // on.
        wz.NextEnabled = false;
        DrawWizardArrows();
        WriteLongPage({GetResourceText(61, 116)});
        // Asked once when the page comes; scrolling it shows it again only.
        if (!keepScroll) {
            SiteWizardServices().SendInternetReg(kRegistrationCode);
        }
        return;
    case kRecordCheckPage: {
        // Set before the check because GoWizardPage below can run on into the finish, which reads
        // it. Only a refusal sets it to False.
        g_state.RecordCheckPassed = true;
        const QStringList refusal = RecordCheckRefusal();
        if (refusal.isEmpty()) {
            // Always forward, whatever direction the page was reached from, unlike the other
            // skipped pages.
            GoWizardPage(true);
            return;
        }
        BeginWizardPage();
        WriteLongPage(refusal);
        g_state.RecordCheckPassed = false;
        return;
    }
    default:
        GoWizardPage(forward);
        return;
    }
}

void InternetUpdateNext()
{
    if (WizardState().Page == 1) {
        const bool connected = WizardConnectionTest();
        // A registered user may go on without a connection. Others first scroll through the text
        // and, once it is at its end, get the message and stay on page 1.
        if (!Registered() && !connected) {
            if (!ScrollWizardPageOnNext()) {
                ShowWizardMessage(GetResourceText(61, 111) + QLatin1Char(' ') + GetResourceText(61, 119));
            }
            return;
        }
        GoWizardPage(true);
        return;
    }
    if (!ScrollWizardPageOnNext()) {
        GoWizardPage(true);
    }
}

// --- question -------------------------------------------------------------

void ShowQuestionPage()
{
    WizardStateRecord& wz = WizardState();
    QPlainTextEdit& box = WizardTextBox();
    BeginWizardPage();
    int y = 0;
    switch (wz.Page) {
    case 1: {
        // WriteWizardText moves y below the text; page 2 uses that value as the line for its box.
        WriteWizardText(y, GetResourceText(61, 132));
        ShowWizardTextBox();
        ShowDetailedScrollBar();
        PlaceWizardTextBoxOneLineDown();
        const FoundationUiState& ui = FoundationUi();
        // Placed first and sized after: the box fills the space down to the buttons, never less
        // than 0 high.
        box.resize(DetailedCanvasWidth() - 10, std::max(0, wz.ButtonsTop - ui.EditRowHeight - ui.TextHeight - 8));
        SetTextBoxDirection(ui.RightToLeftLayout);
        box.setPlainText(g_state.QuestionText);
        SetHebrewKeyboardLayout();
        break;
    }
    case 2:
        WriteWizardText(y, GetResourceText(61, 133));
        wz.TextBoxLine = y;
        ShowWizardTextBox();
        PlaceWizardTextBoxAtLine();
        // An e-mail address is typed from the left even in a right-to-left layout, and the
        // keyboard is switched to match.
        SetTextBoxDirection(false);
        box.setPlainText(g_state.QuestionEmail);
        SetEnglishKeyboardLayout();
        break;
    default:
        // The last page only confirms; the question is already sent, so there is no way back to
        // send it twice.
        wz.BackShown = false;
        DrawWizardArrows();
        WriteWizardText(y, GetResourceText(61, 134));
        return;
    }
    box.moveCursor(QTextCursor::End);
    box.setFocus();
}

// Page 2 checks in order: the address, the registration, the connection, the sending. Each failure
// leaves the user on the page with the text kept, and only a question taken by the service moves
// on.
void QuestionNext()
{
    switch (WizardState().Page) {
    case 1:
        g_state.QuestionText = WizardTextBox().toPlainText();
        GoWizardPage(true);
        return;
    case 2:
        break;
    default:
        GoWizardPage(true);
        return;
    }
    const QString address = WizardTextBox().toPlainText();
    // Kept before it is checked, so an invalid address comes back for correction if the page is
    // drawn again.
    g_state.QuestionEmail = address;
    if (!IsValidEmailAddress(address)) {
        ShowWizardMessage(GetResourceText(61, 135));
        return;
    }
    // Saved as soon as it is valid and new, so it is remembered even when the sending below does
    // not succeed.
    if (address != Settings().UserEmail) {
        Settings().UserEmail = address;
        SaveDefaultStr(78, address);
    }
    if (!Registered()) {
        // The registration the starter asked for has not been answered yet.
        DrawWizardArrows();
        return;
    }
    if (!WizardConnectionTest()) {
        ShowWizardMessage(GetResourceText(61, 111));
        return;
    }
    if (!SiteWizardServices().SendPCQuestion(g_state.QuestionText)) {
        ShowRequestBusyMessage();
        return;
    }
    GoWizardPage(true);
}

void QuestionBack()
{
    if (WizardState().Page == 2) {
        // Taken over unchecked, as the user may return to finish an address half typed.
        g_state.QuestionEmail = WizardTextBox().toPlainText();
        GoWizardPage(false);
    }
}

// --- site upload ----------------------------------------------------------

void WriteUploadLines()
{
    // The call that sends the records also returns the lines to show. Writing page 4 therefore
    // always means another call to the service, and it should not be used for a mere redraw.
    WriteLongPage(SiteWizardServices().SendRecordsToSite());
}

void ShowSiteUploadPage(bool forward, bool keepScroll)
{
    const int page = WizardState().Page;
    if (page != 1 && page != kUploadPage) {
        GoWizardPage(forward);
        return;
    }
    StartLongPage(keepScroll);
    BeginWizardPage();
    if (page == 1) {
        WriteLongPage({GetResourceText(61, 143) + QLatin1Char(' ') + GetResourceText(61, 144)});
        return;
    }
    WriteUploadLines();
}

void SiteUploadNext()
{
    // Next never leaves this page. Each press clears it, starts again at the top and shows the
    // result of the next call.
    if (WizardState().Page == kUploadPage) {
        // The next part goes on where the last post stopped.
        ClearWizardPage();
        DrawWizardArrows();
        WizardState().PageTextTop = 0;
        WriteUploadLines();
        return;
    }
    if (!ScrollWizardPageOnNext()) {
        GoWizardPage(true);
    }
}

// Back on the long pages scrolls up first while they are scrolled.
void LongPageBack(int lastScrollingPage)
{
    if (WizardState().Page <= lastScrollingPage && ScrollWizardPageOnBack()) {
        return;
    }
    GoWizardPage(false);
}

WizardTitleSource ReversedTitle(int number)
{
    WizardTitleSource title;
    title.Section = 0;
    title.Number = number;
    title.Reversed = true;
    return title;
}

}  // namespace

InternetWizardsStateRecord& InternetWizardsState()
{
    return g_state;
}

void StartQuestionWizard()
{
    PrepareWizardStart();
    // Set before the start, because the first page fills its box from this state. The last known
    // address is offered again.
    g_state.QuestionText.clear();
    g_state.QuestionEmail = Settings().UserEmail;
    StartWizardKind(kQuestionWizard, kQuestionPages, 1);
}

void StartSiteUploadWizard()
{
    PrepareWizardStart();
    StartWizardKind(kSiteUploadWizard, kSiteUploadPages, 1);
}

// Call this only after the user ID is in the settings. Page 2 is shown again here and passes on
// because Registered is now True; without the ID it would stay and send a second registration
// request.
void SiteRegistrationStored()
{
    const WizardStateRecord& wz = WizardState();
    // The answer can arrive at any time, so it is ignored unless the user is still waiting on page
    // 2 of the update wizard.
    if (wz.FrameShown && Shell().CurrentScreenType == ShellScreen::WizardPage && wz.Kind == kInternetUpdateWizard &&
        wz.Page == 2) {
        ShowWizardStep(true, false);
    }
}

void RegisterInternetWizards()
{
    g_state = InternetWizardsStateRecord{};

    WizardKindModule update;
    update.Title = ReversedTitle(12);
    update.PageCount = kRecordCheckPage;
    update.ShowPage = [](bool forward, bool keepScroll) { ShowInternetUpdatePage(forward, keepScroll); };
    update.Next = [] { InternetUpdateNext(); };
    update.Back = [] { LongPageBack(2); };
    update.Finish.RestoreTextBox = true;
    update.OwnFinish = [](bool, bool) {
        // Only Next past the record check orders the update.
        if (WizardState().Page == kRecordCheckPage + 1 && Registered() && g_state.RecordCheckPassed) {
            SiteWizardServices().StartRecordSync();
        }
    };
    update.PlaceControls = [](int page) {
        if (page == 4) {
            PlaceWizardTextBoxAtLineTop();
        }
    };
    RegisterWizardKind(kInternetUpdateWizard, std::move(update));

    WizardKindModule question;
    question.Title = ReversedTitle(33);
    question.PageCount = kQuestionPages;
    question.ShowPage = [](bool, bool) { ShowQuestionPage(); };
    question.Next = [] { QuestionNext(); };
    question.Back = [] { QuestionBack(); };
    question.Finish.RestoreTextBox = true;
    question.Finish.Reshow = true;
    // Repeats the placing that ShowQuestionPage does for pages 1 and 2; change both together, or
    // the box will jump when the controls are placed again.
    question.PlaceControls = [](int page) {
        if (page == 1) {
            PlaceWizardTextBoxOneLineDown();
        } else if (page == 2) {
            PlaceWizardTextBoxAtLine();
        }
    };
    RegisterWizardKind(kQuestionWizard, std::move(question));

    WizardKindModule upload;
    upload.Title = ReversedTitle(14);
    upload.PageCount = kSiteUploadPages;
    upload.ShowPage = [](bool forward, bool keepScroll) { ShowSiteUploadPage(forward, keepScroll); };
    upload.Next = [] { SiteUploadNext(); };
    // With 3 as the limit, page 4 goes back without scrolling. A scroll there would have to write
    // the page again, which means another call to the service.
    upload.Back = [] { LongPageBack(3); };
    upload.Finish.RestoreTextBox = true;
    upload.Finish.Reshow = true;
    upload.PlaceControls = [](int page) {
        if (page == 3) {
            PlaceWizardTextBoxAtLineTop();
        }
    };
    RegisterWizardKind(kSiteUploadWizard, std::move(upload));
}
