// The dashboard's three pages of up to seven panes: what each pane shows
// (its record), how each page is laid out, the built-in pages by country,
// the registry values they are stored in, and the dates of a pane's period.
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// What a pane shows; the numbers are stored in the registry.
namespace PaneKind {
inline constexpr quint8 Empty = 0;
inline constexpr quint8 CategoryTree = 4;
inline constexpr quint8 PaymentsList = 9;
inline constexpr quint8 BalanceChart = 31;
inline constexpr quint8 PeriodPie = 32;
inline constexpr quint8 MonthlyBars = 34;
inline constexpr quint8 DataGrid = 100;
inline constexpr quint8 RatesGraph = 101;
inline constexpr quint8 IndexGraph = 102;
inline constexpr quint8 InterestGraph = 103;
inline constexpr quint8 StockGraph = 104;
inline constexpr quint8 GoodsGraph = 105;
inline constexpr quint8 FundYieldBars = 106;
inline constexpr quint8 WebPage = 120;
inline constexpr quint8 RatesGrid = 201;
inline constexpr quint8 IndexGrid = 202;
inline constexpr quint8 InterestGrid = 203;
inline constexpr quint8 StockGrid = 204;
inline constexpr quint8 GoodsGrid = 205;
inline constexpr quint8 FundYieldsGrid = 206;
}  // namespace PaneKind

inline constexpr int kDashboardPages = 3;
inline constexpr int kPanesPerPage = 7;

// One pane's definition.
struct DashboardPaneRecord {
    quint8 Kind = 0;
    // P1 to P5 (entry 0 unused).
    std::array<qint32, 6> P{};
    // The address of a web page pane; empty for every other kind.
    QString Text;
};

// A page's layout codes, in their stored order.
struct PageLayoutRecord {
    // 1 to 3 rows of panes.
    quint8 PaneRows = 3;
    // 1 or 2 panes in rows 2 and 3.
    quint8 LowerRowPanes = 2;
    // 1 to 3 panes in row 1; 9: row 1 split where the lower rows are.
    quint8 TopRowPanes = 9;

    std::array<quint8, 3> Codes() const { return {PaneRows, LowerRowPanes, TopRowPanes}; }
};

// The page's layout when nothing is stored: pages 1 and 2 three rows of
// two, page 3 two rows of one.
PageLayoutRecord DefaultPageLayout(int page);

// The record of (page 1 to 3, pane 1 to 7); an empty pane for any other.
DashboardPaneRecord GetPaneRecord(int page, int pane);
// Stores all seven fields of the record of (page, pane); nothing for a
// page or pane out of range.
void SetPaneDefinition(int page, int pane, quint8 kind, qint32 p1, qint32 p2, qint32 p3, qint32 p4, qint32 p5,
                       const QString& text);
PageLayoutRecord GetPageLayout(int page);
// The layout of the page in memory only: nothing stores a chosen layout.
void SetPageLayout(int page, const std::array<quint8, 3>& codes);

// The defaults (by Settings().CountryID), then the stored layouts, then the
// stored records, each value checked; a value that does not read keeps what
// was there.
void LoadPageStructure();
// Writes the record of (page, pane) and its text as the two registry values.
void SavePaneRecord(int page, int pane);
QString GetPaneRegistryPrefix();

// The kind and parameters read from a stored value into the pane (its text
// untouched); false, the pane untouched, for a value without the tag, or of
// a kind (or grid type) that does not exist.
bool ParsePaneRecord(const QString& value, DashboardPaneRecord& pane);
// The layout read from a stored value; false without the tag or with a code
// of 0 (the page keeps its default).
bool ParsePageLayout(const QString& value, PageLayoutRecord& layout);

// The first day of the month of a month number. Numbers below 12,000 count
// months from January 2000 (the pane wizard's analysis-period answer);
// others are year x 12 + month - 1. False for a month outside the years 1900
// to 9999.
bool MonthNumberDate(qint32 monthNumber, double& firstDay);
// The dates of a pane's period code: 1 this year, 2 last year, 3 this month,
// 4 last month (the end is the first of the last month, as the monthly sums
// are dated), 5 the first to the last day of the month numbers' months;
// any other code, or month numbers that give no date, the analysis period.
void GetPeriodDates(qint32 periodCode, qint32 firstMonth, qint32 lastMonth, double& start, double& end);

// The three built-in web addresses of page 3: the sites the user set in
// the registry store ("PaneBankAddress1", "PaneBankAddress2",
// "PaneNewsAddress") with their pages' paths; empty while none is set.
QString FirstBankLoginAddress();
QString SecondBankLoginAddress();
QString FinanceNewsAddress();
