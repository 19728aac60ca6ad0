/*
 * Runs one wizard at a time from the shared WizardState(). A page move changes Page and goes
 * through ShowWizardStep, which clears the old page, settles the Back button and hands over to the
 * running kind's ShowPage. A step past the last page ends in WizardFinished, which runs the shared
 * finish steps and then the kind's own. Long pages scroll by shifting PageTextTop by whole text
 * lines and showing the same page again.
 */
#include "wizards/wizard_engine.h"

#include "wizards/wizard_kinds.h"
#include "wizards/wizard_layout.h"

#include "datastore/category_tree.h"
#include "foundation/ui_state.h"
#include "language/fonts.h"
#include "language/language_tables.h"
#include "language/list_helpers.h"
#include "lookups/list_fillers.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/screen_hints.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/window_frame.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWheelEvent>

#include <cmath>

namespace {

const WizardKindModule* Running()
{
    return FindWizardKind(WizardState().Kind);
}

}  // namespace

// Both the lower bound for stepping back and the state of the Back button on the first page rest
// on this number.
int WizardFirstPage()
{
    const int kind = WizardState().Kind;
    return kind == 2 || kind == 3 ? 0 : 1;
}

// Has to run before the frame is drawn: ShowWizardFrame sets CurrentScreenType to WizardPage, and
// the screen to return to could no longer be read from it.
void PrepareWizardStart()
{
    StopHelpArrow();
    if (MainWindow() != nullptr) {
        RefreshMainCanvas();
    }
    CloseDetailWindow();
    // A wizard that replaces a running one keeps the first one's screen.
    if (Shell().CurrentScreenType != ShellScreen::WizardPage) {
        WizardState().ReturnScreen = Shell().CurrentScreenType;
    }
}

void StartWizardKind(int kind, int pageCount, int page)
{
    WizardStateRecord& wz = WizardState();
    wz.Kind = kind;
    wz.PageCount = pageCount;
    wz.Page = page;
    ShowWizardStep(true, false);
}

void ShowWizardStep(bool forward, bool keepScroll)
{
    WizardStateRecord& wz = WizardState();
    // Reset on each step, so a page that turns Next off has to do it again in its ShowPage.
    wz.NextEnabled = true;
    if (wz.FrameShown) {
        ClearWizardPage();
    }
    HideWizardControls();
    if (wz.Page == WizardFirstPage()) {
        // A scrolled first page: Back scrolls it up.
        wz.BackShown = keepScroll && wz.PageTextTop < 0;
    } else {
        // Page 6 of kind 4 offers no Back although it is not the first page.
        wz.BackShown = !(wz.Kind == 4 && wz.Page == 6);
    }
    // With PaneWizardFirstPage at 2, page 2 is where kind 13 begins, so it is treated like a first
    // page.
    if (wz.Kind == 13 && wz.PaneWizardFirstPage == 2 && wz.Page == 2) {
        wz.BackShown = false;
    }
    // BackShown has to be settled before this. Without a frame nothing is drawn yet, as
    // ShowWizardFrame draws the arrows itself.
    if (wz.FrameShown) {
        DrawWizardArrows();
    }
    const WizardKindModule* kind = Running();
    if (kind != nullptr && kind->ShowPage) {
        kind->ShowPage(forward, keepScroll);
    }
}

// ShowWizardStep does not draw the frame, so a page builder calls this before it writes anything.
void BeginWizardPage()
{
    if (!WizardState().FrameShown) {
        ShowWizardFrame();
    }
}

// With a PageCount of 5, a step from page 4 shows page 5, and a step from page 5 leaves Page at 6
// and finishes. Back on the first page does nothing.
void GoWizardPage(bool forward)
{
    WizardStateRecord& wz = WizardState();
    if (forward) {
        ++wz.Page;
        if (wz.Page > wz.PageCount) {
            // Page stays past the last: the finishes read it as Next.
            WizardFinished(true, true);
            return;
        }
        ShowWizardStep(true, false);
        return;
    }
    if (wz.Page <= WizardFirstPage()) {
        return;
    }
    --wz.Page;
    ShowWizardStep(false, false);
}

// The page is not held to PageCount, so pages numbered above it can be shown. A GoWizardPage(true)
// from such a page finishes the wizard.
void JumpToWizardPage(int page)
{
    WizardState().Page = page;
    ShowWizardStep(true, false);
}

// A kind's own Next replaces the plain step altogether, so it has to move the page itself.
void WizardNext()
{
    const WizardKindModule* kind = Running();
    if (kind != nullptr && kind->Next) {
        kind->Next();
        return;
    }
    GoWizardPage(true);
}

// The plain step back does not scroll, so a kind with long pages tries ScrollWizardPageOnBack in
// its own Back first.
void WizardBack()
{
    const WizardKindModule* kind = Running();
    if (kind != nullptr && kind->Back) {
        kind->Back();
        return;
    }
    GoWizardPage(false);
}

void WizardListClick(int list)
{
    const WizardKindModule* kind = Running();
    if (kind != nullptr && kind->ListClick) {
        kind->ListClick(list);
    }
}

// fixBackForm brings back the screen remembered in ReturnScreen; makeChanges is only handed on to
// the kind's own finish. Without a registered module the work ends once the dialog is hidden.
void WizardFinished(bool fixBackForm, bool makeChanges)
{
    WizardStateRecord& wz = WizardState();
    HideWizardControls();
    wz.FrameShown = false;
    FrmMain* w = MainWindow();
    if (w != nullptr) {
        w->DetailedCanvas->hide();
    }
    // Copied: the kind's own finish may start another wizard.
    const WizardKindModule* found = Running();
    if (found == nullptr) {
        return;
    }
    const WizardKindModule kind = *found;
    const WizardCommonFinish& f = kind.Finish;
    if (f.RestoreLists) {
        RestoreListsAfterWizard();
    }
    // Comes before the reshow below, so that the screen shown again is the one the wizard was
    // started from.
    if ((f.ReturnScreen || f.RestoreTextBox) && fixBackForm) {
        Shell().CurrentScreenType = wz.ReturnScreen;
    }
    if (f.RestoreTextBox && w != nullptr) {
        FixTextBoxAfterWizard();
        w->AFTextboxDetailed->setReadOnly(false);
    }
    if (f.Reshow && (fixBackForm || !f.ReshowOnlyWithFixBackForm)) {
        ReshowCurrentScreen();
    }
    if (f.TitleLineClicksOn && w != nullptr) {
        w->InputReady = true;
    }
    // Last, because it may start another wizard, whose state the steps above would otherwise
    // disturb.
    if (kind.OwnFinish) {
        kind.OwnFinish(fixBackForm, makeChanges);
    }
}

// With ButtonsTop at EditRowHeight + 194, usable is 189. A text height of 13 then gives 14 whole
// lines, a step of 182.
int WizardScrollStep()
{
    const int textHeight = FoundationUi().TextHeight;
    if (textHeight <= 0) {
        return 0;
    }
    const int usable = WizardState().ButtonsTop - FoundationUi().EditRowHeight - 5;
    return int(std::trunc(double(usable) / textHeight)) * textHeight;
}

// Only the stored top changes; the caller keeps it in range and shows the page again.
void ScrollWizardPage(bool down)
{
    const int step = WizardScrollStep();
    WizardState().PageTextTop += down ? -step : step;
}

// Rounds up: with a text height of 13, place 27 becomes 39 and 26 stays 26. Without a text height
// the place comes back unchanged.
int OnWholeLine(int place)
{
    const int textHeight = FoundationUi().TextHeight;
    return textHeight > 0 ? (place + textHeight - 1) / textHeight * textHeight : place;
}

namespace {

// The shown long page moved by steps bands while text stands below its
// band (down) or it is scrolled (up), and shown again from there; false
// when it could not move.
bool MoveLongPage(int steps)
{
    WizardStateRecord& wz = WizardState();
    const int step = WizardScrollStep();
    // Without a whole line to step by, the page stands still.
    if (step <= 0) {
        return false;
    }
    // Worked on as copies, so a page that cannot move keeps its state. With step 182, top 0 and
    // end 400, two steps down give top -364 and end 36; a third is not taken, as no text stands
    // below the band.
    int top = wz.PageTextTop;
    int end = wz.PageTextEnd;
    for (; steps > 0 && step < end; --steps) {
        top -= step;
        end -= step;
    }
    for (; steps < 0 && top < 0; ++steps) {
        top += step;
    }
    if (top == wz.PageTextTop) {
        return false;
    }
    wz.PageTextTop = top;
    // keepScroll is true so that the builder writes from the new top and a scrolled first page
    // gets its Back button.
    ShowWizardStep(true, true);
    return true;
}

// Installed on the application, it sees the events of all its objects and has to pick out its own.
// Returning true stops an event; one that moved nothing goes on to its widget.
class LongPageInput : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        FrmMain* w = MainWindow();
        if (w == nullptr || Shell().CurrentScreenType != ShellScreen::WizardPage) {
            gathered_ = 0;
            return false;
        }
        if (event->type() == QEvent::Wheel && watched == w->DetailedCanvas) {
            constexpr int kNotch = 120;
            // Turns of 50, 50 and 50 add up to 150: one notch is used and 30 stay for the next
            // event. A positive turn means up, hence the minus sign in the call below.
            gathered_ += static_cast<QWheelEvent*>(event)->angleDelta().y();
            const int notches = gathered_ / kNotch;
            gathered_ -= notches * kNotch;
            return notches != 0 && ScrollLongWizardPage(-notches);
        }
        // An application filter also gets events of objects that are no widgets, such as a
        // QWindow, so the type is tested before the cast.
        if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == w) {
            return ScrollLongWizardPage(KeySteps(*static_cast<QKeyEvent*>(event)));
        }
        return false;
    }

private:
    static int KeySteps(const QKeyEvent& key)
    {
        // More bands than a page is expected to have; MoveLongPage stops at the last band or the
        // top anyway.
        constexpr int kToEnd = 1 << 20;
        const bool control = (key.modifiers() & Qt::ControlModifier) != 0;
        switch (key.key()) {
        case Qt::Key_PageUp: return -1;
        case Qt::Key_PageDown: return 1;
        // Without Ctrl the key yields 0 steps and stays with the focused control.
        case Qt::Key_Home: return control ? -kToEnd : 0;
        case Qt::Key_End: return control ? kToEnd : 0;
        default: return 0;
        }
    }

    // Wheel turn not yet used up, between -119 and 119 after a wheel event; dropped when an event
    // arrives outside a wizard page.
    int gathered_ = 0;
};

}  // namespace

// Does not ask the kind's LongPage, so it is for pages known to be long: elsewhere a leftover
// PageTextEnd could scroll the page.
bool ScrollWizardPageOnNext()
{
    return MoveLongPage(1);
}

bool ScrollWizardPageOnBack()
{
    return MoveLongPage(-1);
}

bool ScrollLongWizardPage(int steps)
{
    if (steps == 0) {
        return false;
    }
    const WizardKindModule* kind = Running();
    const WizardStateRecord& wz = WizardState();
    if (!wz.FrameShown || kind == nullptr || !kind->LongPage || !kind->LongPage(wz.Page)) {
        return false;
    }
    return MoveLongPage(steps);
}

void InstallLongPageInput()
{
    // The application owns the filter as its parent. When it is destroyed the QPointer turns null,
    // and a later application can get a filter of its own.
    static QPointer<LongPageInput> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || installed != nullptr) {
        return;
    }
    installed = new LongPageInput(app);
    app->installEventFilter(installed);
}

void ShowNoSelectionMessage()
{
    QString title;
    MyMsgGBox(GetResourceText(61, 189), 1, title, 0);
}

// On false, data is left as it was.
bool ChosenWizardRow(qint32& data)
{
    const int row = FindFirstSelectedRow(LS(0));
    if (row < 0) {
        ShowNoSelectionMessage();
        return false;
    }
    data = LS(0).itemData(row);
    return true;
}

void ShowWizardNamePage(const QString& prompt, const QString& name)
{
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, prompt);
    // y now stands after the prompt, however many lines it wrapped to. PlaceWizardTextBoxAtLine
    // reads it from TextBoxLine, and the name is set last because ShowWizardTextBox empties the
    // box.
    WizardState().TextBoxLine = y;
    ShowWizardTextBox();
    PlaceWizardTextBoxAtLine();
    QPlainTextEdit& box = *MainWindow()->AFTextboxDetailed;
    box.setPlainText(name);
    box.moveCursor(QTextCursor::End);
    box.setFocus();
}

// Blanks are trimmed for the test only: the name is handed back as typed. On a refusal name stays
// unchanged.
bool TypedWizardName(int messageNumber, QString& name)
{
    const QString typed = MainWindow()->AFTextboxDetailed->toPlainText();
    if (typed.trimmed().isEmpty()) {
        QString title;
        MyMsgGBox(GetResourceText(61, messageNumber), 1, title, 0);
        return false;
    }
    name = typed;
    return true;
}

bool ContainsAnyChar(const QString& text, const QString& chars)
{
    for (const QChar c : chars) {
        if (text.contains(c)) {
            return true;
        }
    }
    return false;
}

bool IsValidEmailAddress(const QString& text)
{
    if (text.size() <= 4) {
        return false;
    }
    if (ContainsAnyChar(text, QStringLiteral(" #+/$%![]{}<>"))) {
        return false;
    }
    // The address goes to the site: no character that could add a header
    // line or a second recipient.
    for (const QChar c : text) {
        if (c.unicode() < 32 || c == QLatin1Char(',') || c == QLatin1Char(';')) {
            return false;
        }
    }
    const qsizetype at = text.indexOf(QLatin1Char('@'));  // 0-based: position p - 1
    if (at < 1) {
        return false;
    }
    const qsizetype p = at + 1;
    // At least three characters must follow the @. With 6 characters and the @ second, p is 2 and
    // the limit 4, so the text passes; p is also the index of the first character after the @.
    if (p >= text.size() - 2) {
        return false;
    }
    const QString after = text.mid(p);
    return after.contains(QLatin1Char('.')) && !after.contains(QLatin1Char('@'));
}

// The wizards borrow these lists and the text box from the ordinary screens. WizardFinished runs
// this before the reshow, so the screen finds them restored.
void RestoreListsAfterWizard()
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    w->PopupList(1).clear();
    FillSubCategories(w->PopupList(1), 0, true, QString());
    // A wizard's own rows ("New account...") are no accounts: gone before
    // the screen behind counts them for its hint.
    RemoveNegativeItems(w->PopupList(2));
    SetDetailTextBoxFont();
    FixTextBoxAfterWizard();
    w->AFTextboxDetailed->setReadOnly(false);
}
