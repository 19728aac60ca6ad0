// Step dialogs made for the tests: a kind whose pages log what they show,
// pass the pages that do not apply, and may carry a long text, a list or
// a text box, registered under the number the test gives.
#pragma once

#include "wizards/wizard_engine.h"
#include "wizards/wizard_kinds.h"
#include "wizards/wizard_layout.h"

#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QStringList>

#include <functional>
#include <set>

struct TestKindSpec {
    int PageCount = 3;
    int FirstPage = 1;
    // Pages that do not apply.
    std::set<int> Skipped;
    // Lines of text on the pages listed (a long page scrolls).
    std::map<int, int> LongPages;
    WizardCommonFinish Finish{.ReturnScreen = true};
    // Run by the kind's own finish after it is logged.
    std::function<void(bool fixBackForm, bool makeChanges)> AfterFinish;
};

// What the test kinds did, in order: "show n", "pass n", "finish f m p"
// (FixBackForm, MakeChanges and the page at the finish).
inline QStringList& TestKindLog()
{
    static QStringList log;
    return log;
}

inline WizardKindModule MakeTestKind(const TestKindSpec& spec)
{
    WizardKindModule kind;
    kind.Title.Section = 61;
    kind.Title.Number = 305;
    kind.PageCount = spec.PageCount;
    kind.FirstPage = spec.FirstPage;
    kind.Finish = spec.Finish;
    kind.ShowPage = [spec](bool forward, bool keepScroll) {
        WizardStateRecord& wz = WizardState();
        const int page = wz.Page;
        if (spec.Skipped.count(page) != 0) {
            TestKindLog() << QStringLiteral("pass %1").arg(page);
            GoWizardPage(forward);
            return;
        }
        BeginWizardPage();
        TestKindLog() << QStringLiteral("show %1").arg(page);
        const auto lines = spec.LongPages.find(page);
        if (lines == spec.LongPages.end()) {
            wz.PageTextTop = 0;
            wz.PageTextEnd = 0;
            int y = 0;
            WriteWizardText(y, QStringLiteral("Page %1").arg(page));
            return;
        }
        if (!keepScroll) {
            wz.PageTextTop = 0;
        }
        int y = wz.PageTextTop;
        for (int n = 1; n <= lines->second; ++n) {
            WriteWizardText(y, QStringLiteral("Line %1").arg(n));
        }
        wz.PageTextEnd = y;
    };
    if (!spec.LongPages.empty()) {
        kind.Next = [] {
            if (!ScrollWizardPageOnNext()) {
                GoWizardPage(true);
            }
        };
        kind.Back = [] {
            if (!ScrollWizardPageOnBack()) {
                GoWizardPage(false);
            }
        };
    }
    const auto after = spec.AfterFinish;
    kind.OwnFinish = [after](bool fixBackForm, bool makeChanges) {
        TestKindLog() << QStringLiteral("finish %1 %2 %3").arg(int(fixBackForm)).arg(int(makeChanges)).arg(WizardState().Page);
        if (after) {
            after(fixBackForm, makeChanges);
        }
    };
    return kind;
}

// The kind registered and started as the starters do: the common start,
// then the kind, its page count and first page, and that page shown.
inline void StartTestKind(int number, const TestKindSpec& spec)
{
    RegisterWizardKind(number, MakeTestKind(spec));
    ShellServices().PrepareWizardStart();
    ShellServices().StartWizardKind(number, spec.PageCount, spec.FirstPage);
}
