/*
 * Supplies two short list dialogs to the wizard engine, one picking a measure, the other a first
 * and then a last year. Each page writes its text, fills LS(0) and selects the current choice;
 * Next reads the chosen row, stores its item data and moves the engine on. The first year waits in
 * AnalysisState until the last year is chosen, and only then do both reach the shell's period. The
 * comparison is repainted from the finish hook, once the page number has passed the page count.
 */
#include "analysis/widgets/yields_period_wizards.h"

#include "analysis/analysis_state.h"
#include "analysis/fund_yields.h"
#include "analysis/widgets/yields_comparison.h"

#include "detail/detail_seams.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "lookups/list_fillers.h"
#include "shell/frm_main.h"
#include "shell/popup_rows.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "wizards/wizard_engine.h"
#include "wizards/wizard_kinds.h"
#include "wizards/wizard_layout.h"

#include <algorithm>

namespace {

// The page's text, then LS(0) filled by fill, under two lines.
template <typename Fill>
void ShowListPage(const QString& text, Fill fill)
{
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, text);
    FrmMain& w = *MainWindow();
    // Emptied before fill runs, because fill appends its rows and then selects one of them.
    w.PopupList(0).clear();
    fill();
    w.ShowPopupRows(0);
    PlaceWizardList(0, 2);
    ShowWizardList();
}

void ShowMeasurePage()
{
    ShowListPage(ReverseIfRTL(GetResourceText(61, 10)), [] {
        for (qint32 measure = 4; measure <= 6; ++measure) {
            AddPopupItem(GetResourceText(170, measure), measure);
        }
        AnalysisStateRecord& a = AnalysisState();
        a.CompareYieldsMeasure = ComparedMeasure(a.CompareYieldsMeasure);
        SelectListItemByData(MainWindow()->PopupList(0), a.CompareYieldsMeasure);
    });
}

void MeasureNext()
{
    qint32 measure = 0;
    // With no row chosen the page stays and the stored measure is kept.
    if (ChosenWizardRow(measure)) {
        AnalysisState().CompareYieldsMeasure = measure;
        GoWizardPage(true);
    }
}

void ShowPeriodPage()
{
    // The page number picks the text: page 1 shows 61/328, page 2 shows 61/329.
    ShowListPage(ReverseIfRTL(GetResourceText(61, 327 + WizardState().Page)), [] { FillYieldsYearList(); });
}

void PeriodNext()
{
    qint32 year = 0;
    if (!ChosenWizardRow(year)) {
        return;
    }
    AnalysisStateRecord& a = AnalysisState();
    // Page 1 keeps only a working choice, so leaving before page 2 is confirmed does not touch the
    // shell's period.
    if (WizardState().Page == 1) {
        a.YieldsFirstYearChoice = year;
    } else {
        ShellState& s = Shell();
        s.YieldsFirstYear = std::max(a.YieldsFirstYearChoice, kFirstPeriodYear);
        s.YieldsLastYear = year;
        s.YieldsLastMonth = 12;
        // FormatYieldsPeriod takes no arguments, so the new years and month are stored before it
        // is called.
        s.YieldsPeriodText = FormatYieldsPeriod();
    }
    GoWizardPage(true);
}

// The comparison painted again only after Next past the last page.
void RepaintWhenFinished()
{
    const WizardStateRecord& wz = WizardState();
    if (wz.Page > wz.PageCount) {
        DrawYieldsComparison();
    }
}

WizardKindModule ListModule(int pages)
{
    WizardKindModule kind;
    kind.Title.Section = 61;
    kind.PageCount = pages;
    kind.Finish.ReturnScreen = true;
    kind.Finish.TitleLineClicksOn = true;
    // Both arguments are ignored; the page reached decides whether to repaint.
    kind.OwnFinish = [](bool, bool) { RepaintWhenFinished(); };
    kind.PlaceControls = [](int) { PlaceWizardList(0, 2); };
    return kind;
}

}  // namespace

void FillYieldsYearList()
{
    const AnalysisStateRecord& a = AnalysisState();
    platform::ListControl& list = MainWindow()->PopupList(0);
    if (WizardState().Page == 1) {
        for (int year = kFirstPeriodYear; year <= kLastPeriodYear; ++year) {
            AddPopupItem(QStringLiteral("1/") + QString::number(year), year);
        }
        SelectListItemByData(list, a.YieldsFirstYearChoice);
        return;
    }
    // Starting at the chosen first year keeps the last year from preceding it: 2003 leaves
    // 12/2003, 12/2004 and 12/2005.
    for (int year = a.YieldsFirstYearChoice; year <= kLastPeriodYear; ++year) {
        AddPopupItem(QStringLiteral("12/") + QString::number(year), year);
    }
    SelectListItemByData(list, Shell().YieldsLastYear);
}

void RegisterYieldsPeriodWizards()
{
    WizardKindModule measure = ListModule(1);
    measure.Title.Number = 229;
    measure.Title.Reversed = true;
    measure.ShowPage = [](bool, bool) { ShowMeasurePage(); };
    measure.Next = [] { MeasureNext(); };
    RegisterWizardKind(kYieldMeasureWizard, std::move(measure));

    WizardKindModule period = ListModule(2);
    period.Title.Number = 327;
    period.ShowPage = [](bool, bool) { ShowPeriodPage(); };
    period.Next = [] { PeriodNext(); };
    RegisterWizardKind(kYieldsPeriodWizard, std::move(period));

    // Seeds the working first year from the period in use, so an abandoned choice does not carry
    // over into the next start.
    DetailServices().PrepareYieldsPeriodChoice = [] {
        AnalysisState().YieldsFirstYearChoice = Shell().YieldsFirstYear;
    };
}
