// The pages of the dashboard pane wizard (wizard kind 13): which case of a
// page the answers select, and the page drawn for it. The kind branch uses
// pages 1 to 7, the setting branch pages 20 to 32; the answers are
// ListsState().PaneWizard.
#pragma once

#include "lists/pane_clicks.h"

#include <QString>
#include <QtGlobal>

inline constexpr int kPaneWizard = 13;
inline constexpr int kPaneWizardPageCount = 50;

// The pages the Next and Back tables name.
namespace PaneWizardPage {
inline constexpr int Choice = 1;
inline constexpr int PaneType = 2;
inline constexpr int Kind = 3;
inline constexpr int Detail = 4;
inline constexpr int Series = 5;
inline constexpr int SecondCurrency = 6;
inline constexpr int DownloadOffer = 7;
inline constexpr int Settings = 20;
inline constexpr int Colour = 21;
inline constexpr int BarStyle = 22;
inline constexpr int RateSource = 23;
inline constexpr int Currency = 24;
inline constexpr int FundMeasure = 25;
inline constexpr int Period = 26;
inline constexpr int FirstMonth = 27;
inline constexpr int LastMonth = 28;
inline constexpr int ChartStart = 29;
inline constexpr int Fund = 30;
inline constexpr int StartDate = 31;
inline constexpr int WebAddress = 32;
}  // namespace PaneWizardPage

// The answers' cases the pages and the finish share.
bool IsSeriesPane(const PaneWizardAnswers& a);
bool IsCategoryPickerPane(const PaneWizardAnswers& a);
bool IsFundGridPane(const PaneWizardAnswers& a);
// Page 5 of an accounts and balances grid asks a number or a date.
bool AsksBalanceDate(const PaneWizardAnswers& a);

// What the current page shows for the answers: a list in LS(0), the text
// box, or (its answers matching none of its cases) only the frame.
enum class PaneWizardPageForm { FrameOnly, List, TextBox };
PaneWizardPageForm PaneWizardPageFormOf(int page, const PaneWizardAnswers& a);

// Kind 13's page builder for WizardState().Page.
void ShowPaneWizardPage();
// Kind 13's rows of the re-placement table.
void PlacePaneWizardControls(int page);

void ShowSeriesKindList();
void ShowSeriesItemList(const QString& text, qint32 seriesKind, bool withOtherRow);
void ShowCurrencyChoiceList(const QString& text);
void ShowDownloadOfferPage();
// LS(0) cleared and given the month numbers n - 6 to n + 6 above 0 as
// "month/year" (a one-digit year with a leading "0"), the row of n chosen.
void FillMonthList(qint32 monthNumber);
// The provident funds by name (fund ID as item data) in LS(0), none chosen.
void FillSortedFundsList();
