// The kinds of step dialog the wizard engine runs. Each kind is a module
// that registers what the engine needs of it: its title, its pages, whether
// its starter goes through the common start, its boxes in the title strip,
// its page builder, its Next, Back and list-click code, its finish and its
// controls' places after the dialog moved. The finishes that several kinds
// share are data the engine carries out.
#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <map>

// Where a kind's title comes from: a language text (section, number),
// passed through ReverseIfRTL or not; a common interface text (UITexts
// index); or, with neither, "Wizard".
struct WizardTitleSource {
    int Section = -1;
    int Number = 0;
    bool Reversed = false;
    int CommonIndex = -1;
};

// The finish steps the kinds share, in the order the engine runs them,
// before the kind's own finish.
struct WizardCommonFinish {
    // LS(1) back to the top-level categories, the text box's font, colour,
    // scroll bar and lock as outside wizards.
    bool RestoreLists = false;
    // With FixBackForm the screen shown before the wizard comes back.
    bool ReturnScreen = false;
    // The text box as outside wizards, unlocked.
    bool RestoreTextBox = false;
    // The current screen shown again; only with FixBackForm when asked.
    bool Reshow = false;
    bool ReshowOnlyWithFixBackForm = false;
    // The title line takes clicks again.
    bool TitleLineClicksOn = false;
};

struct WizardKindModule {
    WizardTitleSource Title;
    // The page count and first page its starter sets (pages count from 0 in
    // the import and export wizards).
    int PageCount = 1;
    int FirstPage = 1;
    // Started through PrepareWizardStart (not so the first-run and
    // data-folder wizards).
    bool CommonStart = true;
    bool CloseBox = true;
    bool HelpMark = false;
    // The page builder, run for WizardState().Page after the engine's own
    // steps; a page that does not apply calls GoWizardPage(forward). Empty:
    // the kind shows nothing.
    std::function<void(bool forward, bool keepScroll)> ShowPage;
    // Next and Back on the current page; empty: one page on or back.
    std::function<void()> Next;
    std::function<void()> Back;
    // A click in LS(list) while a page shows; empty: ignored.
    std::function<void(int list)> ListClick;
    WizardCommonFinish Finish;
    // The kind's own finish, after the common steps.
    std::function<void(bool fixBackForm, bool makeChanges)> OwnFinish;
    // Re-places the current page's controls after the dialog moved (its
    // rows of the re-placement table); pages it leaves keep their controls.
    std::function<void(int page)> PlaceControls;
    // The pages that scroll (written from PageTextTop, PageTextEnd kept),
    // which the wheel and the paging keys scroll too; empty: none.
    std::function<bool(int page)> LongPage;
};

// The registered kinds and the pictures of the first-run pages.
struct WizardsStateRecord {
    std::map<int, WizardKindModule> Kinds;
    // The start picture behind the first-run wizard and the welcome picture
    // of its first page; empty until the first-run pages bring them.
    QImage StartPicture;
    QImage WelcomePicture;
};

WizardsStateRecord& WizardsState();
void ResetWizardsState();

// A kind registered again replaces the earlier module.
void RegisterWizardKind(int kind, WizardKindModule module);
// The running kind's module, null for a kind without one (8, 23, 24 and the
// kinds not built).
const WizardKindModule* FindWizardKind(int kind);
