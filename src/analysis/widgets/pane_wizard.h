// The dashboard pane wizard (wizard kind 13): started by a press on a pane
// of the dashboard page shown, it gives the pane a kind with its parameters,
// changes one setting of a pane that has a kind, or prints the pane. Its
// answers are ListsState().PaneWizard; the pane is ListsState().EditedPane
// of page MainView.
#pragma once

#include <QPoint>
#include <QtGlobal>

// The common start of kind 13 for the edited pane: the first page (and
// EditChoice) 1 for a pane with a kind, else 2. No page is shown.
void StartPaneWizard();
// StartPaneWizard, then the dialog anchored at the point of the window and
// its first page shown.
void StartPaneWizardAt(QPoint place);

void PaneWizardNext();
void PaneWizardBack();
// A click in LS(list): the category picker of page 4, the other row of
// page 5.
void Wizard13_Click(int list);

// The pane's kind and parameters written from the answers, then the pane
// arranged again and saved.
void Wizard13Finished();
// The one field the Setting answer names written, then the pane arranged
// again and saved; nothing when no row of the settings applies.
void ApplyPaneSetting();
// The download request of a finance-series pane of kind 1 to 5, when the
// offer was answered yes and the series has no request row.
void SchedulePaneSeriesDownload(qint32 seriesKind, qint32 p1, qint32 p2, qint32 p3);

void RegisterPaneWizard();
// Kind 13 registered, and the seams it replaces: the lists' start of the
// wizard and the detail editor's question for the pane type.
void InstallPaneWizard();
