/*
 * Keeps the dashboard's panes and page layouts in AnalysisState() and moves them to and from the
 * registry values. LoadPageStructure first fills memory with the defaults for the country, then
 * lays over them the stored values that parse, so a missing or damaged value leaves its default
 * standing. SavePaneRecord writes one pane back in the form ParsePaneRecord reads. The remaining
 * functions turn period codes and month numbers into dates and build the web pane addresses that
 * the defaults of page 3 use.
 */
#include "analysis/dashboard_records.h"

#include "analysis/analysis_state.h"

#include "datastore/settings_state.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/registry.h"
#include "foundation/site_address.h"

#include <QStringList>

#include <algorithm>

namespace {

const QString kTag = QStringLiteral("V4");

bool ValidPage(int page)
{
    return page >= 1 && page <= kDashboardPages;
}

bool ValidPane(int pane)
{
    return pane >= 1 && pane <= kPanesPerPage;
}

// The page varies fastest: page 2, pane 3 is 1 + 3 x 2 = 7. Nothing is bounded here, so callers
// check both numbers first.
std::size_t RecordIndex(int page, int pane)
{
    return std::size_t((page - 1) + kDashboardPages * (pane - 1));
}

// Page 2, pane 3 gives "Win0203", and its text value "Wins0203". Stored panes are found by these
// names, so a changed form would lose them.
QString RecordValueName(int page, int pane)
{
    return GetPaneRegistryPrefix() + QStringLiteral("0%1").arg(page) + QStringLiteral("0%1").arg(pane);
}

QString TextValueName(int page, int pane)
{
    return GetPaneRegistryPrefix() + QStringLiteral("s0%1").arg(page) + QStringLiteral("0%1").arg(pane);
}

// A field as a decimal number: 0 when empty, not a number or out of the
// signed 32-bit range.
qint32 NumberField(const QStringList& fields, int n)
{
    // A record stored with fewer fields still reads; the missing ones count as 0.
    if (n >= fields.size()) {
        return 0;
    }
    bool ok = false;
    const int v = fields[n].trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

// The kind comes from storage, so a number that stands for no pane is refused here. The two ranges
// in the default branch rely on the graph kinds running from 101 to 106 and the grid kinds from
// 201 to 206 without gaps; a new kind outside them needs its own case.
bool AcceptedKind(quint8 kind, qint32 p1)
{
    using namespace PaneKind;
    switch (kind) {
    case Empty:
    case CategoryTree:
    case PaymentsList:
    case BalanceChart:
    case PeriodPie:
    case MonthlyBars:
    case WebPage:
        return true;
    case DataGrid:
        return p1 == 3 || p1 == 6;
    default:
        return (kind >= RatesGraph && kind <= FundYieldBars) || (kind >= RatesGrid && kind <= FundYieldsGrid);
    }
}

void SetPane(int page, int pane, quint8 kind, qint32 p1 = 0, qint32 p2 = 0, qint32 p3 = 0)
{
    // The empty text also clears an address left in the slot by an earlier definition.
    SetPaneDefinition(page, pane, kind, p1, p2, p3, 0, 0, QString());
}

// Rate panes: first currency, second currency, rate source.
struct RatePair {
    qint32 first;
    qint32 second;
    qint32 source;
};

void SetPageTwoDefaults(qint32 country)
{
    using namespace PaneKind;
    // Emptied first because the branches below leave some panes unset: pane 3 in each of them, and
    // pane 7 too in the default one.
    for (int pane = 1; pane <= kPanesPerPage; ++pane) {
        SetPane(2, pane, Empty);
    }
    // The graph and the grid get the same pair and source, so both panes show the same rates.
    const auto rates = [](int graphPane, int gridPane, RatePair r) {
        SetPane(2, graphPane, RatesGraph, r.first, r.second, r.source);
        SetPane(2, gridPane, RatesGrid, r.first, r.second, r.source);
    };
    switch (country) {
    case 4:
        rates(1, 2, {1, 3, 41});
        rates(4, 5, {2, 3, 41});
        SetPane(2, 6, IndexGraph, 1);
        SetPane(2, 7, InterestGraph, 2);
        break;
    case 1:
        rates(1, 2, {1, 2, 1});
        rates(4, 5, {1, 7, 1});
        SetPane(2, 6, IndexGraph, 14);
        SetPane(2, 7, InterestGraph, 13);
        break;
    case 2:
        rates(1, 2, {1, 7, 1});
        rates(4, 5, {2, 7, 1});
        SetPane(2, 6, IndexGraph, 22);
        SetPane(2, 7, IndexGrid, 22);
        break;
    default: {
        rates(1, 2, {1, 2, 1});
        SetPane(2, 4, IndexGraph, 11);
        SetPane(2, 5, IndexGraph, 12);
        qint32 index = 13;
        switch (country) {
        case 12:
        case 13:
        case 17:
        case 21:
        case 31:
            // Country 12 gives index 121 and country 31 gives 311; the other countries of this
            // branch keep 13.
            index = country * 10 + 1;
            break;
        default:
            break;
        }
        SetPane(2, 6, IndexGraph, index);
        break;
    }
    }
}

void SetDefaultPages(qint32 country)
{
    using namespace PaneKind;
    // Page 1 defines each of its seven panes, so it needs no emptying first as pages 2 and 3 do.
    SetPane(1, 1, PeriodPie, 999);
    SetPane(1, 2, MonthlyBars, 999, 4);
    SetPane(1, 3, Empty);
    SetPane(1, 4, PeriodPie, 998);
    SetPane(1, 5, MonthlyBars, 998, 1);
    SetPane(1, 6, DataGrid, 6, 1);
    SetPane(1, 7, BalanceChart, -9999);

    SetPageTwoDefaults(country);

    for (int pane = 1; pane <= kPanesPerPage; ++pane) {
        SetPane(3, pane, Empty);
    }
    if (country == 4) {
        SetPaneDefinition(3, 1, WebPage, 1, 0, 0, 0, 0, FirstBankLoginAddress());
        SetPaneDefinition(3, 4, WebPage, 1, 0, 0, 0, 0, SecondBankLoginAddress());
    } else {
        SetPaneDefinition(3, 1, WebPage, 1, 0, 0, 0, 0, FinanceNewsAddress());
    }
}

// Floor division, for month counts before January 2000.
qint64 FloorDiv(qint64 a, qint64 b)
{
    // C++ division cuts toward zero, so -1 / 12 would give 0. With a remainder and opposite signs
    // one is taken off, giving -1, which keeps the month worked out from it within 1 to 12.
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

PageLayoutRecord DefaultPageLayout(int page)
{
    return page == 3 ? PageLayoutRecord{2, 1, 9} : PageLayoutRecord{3, 2, 9};
}

DashboardPaneRecord GetPaneRecord(int page, int pane)
{
    if (!ValidPage(page) || !ValidPane(pane)) {
        return {};
    }
    return AnalysisState().DashboardPanes[RecordIndex(page, pane)];
}

void SetPaneDefinition(int page, int pane, quint8 kind, qint32 p1, qint32 p2, qint32 p3, qint32 p4, qint32 p5,
                       const QString& text)
{
    if (!ValidPage(page) || !ValidPane(pane)) {
        return;
    }
    DashboardPaneRecord& r = AnalysisState().DashboardPanes[RecordIndex(page, pane)];
    r.Kind = kind;
    // The leading 0 fills the unused entry, so that P1 sits at index 1.
    r.P = {0, p1, p2, p3, p4, p5};
    r.Text = text;
}

PageLayoutRecord GetPageLayout(int page)
{
    // A page out of range gets the three-row layout, since only page 3 has a different default.
    return ValidPage(page) ? AnalysisState().PageLayouts[std::size_t(page)] : DefaultPageLayout(page);
}

void SetPageLayout(int page, const std::array<quint8, 3>& codes)
{
    if (ValidPage(page)) {
        AnalysisState().PageLayouts[std::size_t(page)] = {codes[0], codes[1], codes[2]};
    }
}

bool ParsePaneRecord(const QString& value, DashboardPaneRecord& pane)
{
    if (value.isEmpty()) {
        return false;
    }
    const QStringList fields = value.split(QLatin1Char('|'));
    // Here the tag must be the whole first field, while in a page layout it is a prefix with the
    // digits right behind it.
    if (fields[0] != kTag) {
        return false;
    }
    const qint32 number = NumberField(fields, 1);
    // A number that does not fit a byte becomes 0, the empty pane, instead of wrapping to another
    // kind: 356 would wrap to 100, a data grid.
    const quint8 kind = number >= 0 && number <= 255 ? quint8(number) : 0;
    std::array<qint32, 6> p{};
    for (int n = 1; n <= 5; ++n) {
        // Field 0 is the tag and field 1 the kind, so parameter n is field n + 1.
        p[std::size_t(n)] = NumberField(fields, n + 1);
    }
    if (!AcceptedKind(kind, p[1])) {
        return false;
    }
    pane.Kind = kind;
    pane.P = p;
    return true;
}

bool ParsePageLayout(const QString& value, PageLayoutRecord& layout)
{
    if (!value.startsWith(kTag)) {
        return false;
    }
    std::array<quint8, 3> codes{};
    for (int n = 0; n < 3; ++n) {
        // The digits follow the tag directly: "V4213" gives the codes 2, 1 and 3. A missing
        // character or one that is not a digit counts as 0 and so refuses the whole value below.
        const int at = kTag.size() + n;
        const QChar c = at < value.size() ? value[at] : QChar();
        const int digit = c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : 0;
        codes[std::size_t(n)] = quint8(std::min(digit, 3));
    }
    // A code of 0 would reserve room for panes the layout never shows.
    if (codes[0] == 0 || codes[1] == 0 || codes[2] == 0) {
        return false;
    }
    layout = {codes[0], codes[1], codes[2]};
    return true;
}

void LoadPageStructure()
{
    SetDefaultPages(Settings().CountryID);
    for (int page = 1; page <= kDashboardPages; ++page) {
        // Starts as the default because ParsePageLayout leaves the layout alone when it fails, and
        // its result is not looked at.
        PageLayoutRecord layout = DefaultPageLayout(page);
        ParsePageLayout(GetRegValue(QStringLiteral("Page0%1").arg(page)), layout);
        AnalysisState().PageLayouts[std::size_t(page)] = layout;
    }
    for (int page = 1; page <= kDashboardPages; ++page) {
        for (int pane = 1; pane <= kPanesPerPage; ++pane) {
            DashboardPaneRecord read;
            // ParsePaneRecord does not touch the text, so it is read separately and kept only if
            // the record itself parses.
            read.Text = GetRegValue(TextValueName(page, pane));
            if (ParsePaneRecord(GetRegValue(RecordValueName(page, pane)), read)) {
                SetPaneDefinition(page, pane, read.Kind, read.P[1], read.P[2], read.P[3], read.P[4], read.P[5],
                                  read.Text);
            }
        }
    }
}

void SavePaneRecord(int page, int pane)
{
    if (!ValidPage(page) || !ValidPane(pane)) {
        return;
    }
    const DashboardPaneRecord& r = AnalysisState().DashboardPanes[RecordIndex(page, pane)];
    // A payments list with P1 = 5 and the rest 0 is written as "V4|9|5|0|0|0|0".
    QString value = kTag + QLatin1Char('|') + QString::number(r.Kind);
    for (int n = 1; n <= 5; ++n) {
        value += QLatin1Char('|') + QString::number(r.P[std::size_t(n)]);
    }
    SetRegValue(RecordValueName(page, pane), value);
    SetRegValue(TextValueName(page, pane), r.Text);
}

QString GetPaneRegistryPrefix()
{
    return QStringLiteral("Win");
}

bool MonthNumberDate(qint32 monthNumber, double& firstDay)
{
    // The wizard's analysis-period answer counts from January 2000, and no
    // month of the years before 1000 is a month of this program.
    const qint64 months = monthNumber < 12000 ? qint64(monthNumber) + 2000 * 12 : qint64(monthNumber);
    // -1 becomes 23999 months: year 1999, month 23999 - 23988 + 1 = 12, so December 1999. Both 0
    // and 24000 give January 2000.
    const qint64 year = FloorDiv(months, 12);
    const qint64 month = months - 12 * year + 1;
    if (year < 1900 || year > 9999) {
        return false;
    }
    firstDay = DateSerial(year, month, 1);
    return true;
}

void GetPeriodDates(qint32 periodCode, qint32 firstMonth, qint32 lastMonth, double& start, double& end)
{
    const double today = TodaySerial();
    const int y = YearOf(today);
    const int m = MonthOf(today);
    switch (periodCode) {
    case 1:
        start = DateSerial(y, 1, 1);
        end = DateSerial(y, 12, 1);
        return;
    case 2:
        start = DateSerial(y - 1, 1, 1);
        end = DateSerial(y - 1, 12, 1);
        return;
    case 3:
        start = end = DateSerial(y, m, 1);
        return;
    case 4:
        // In January this asks for month 0 and relies on DateSerial rolling back to December of
        // the year before.
        start = end = DateSerial(y, m - 1, 1);
        return;
    case 5: {
        double first = 0;
        double last = 0;
        // Read into locals, so that start and end change only when both numbers give a date;
        // otherwise the analysis period below is used for both.
        if (MonthNumberDate(firstMonth, first) && MonthNumberDate(lastMonth, last)) {
            start = first;
            // The last day of the last month.
            end = DateSerial(YearOf(last), MonthOf(last) + 1, 0);
            return;
        }
        break;
    }
    default:
        break;
    }
    start = Settings().AnalysisPeriodStart;
    end = Settings().AnalysisPeriodEnd;
}

namespace {

// The page under the site the user named; no site named, no page: the
// built-in web panes stay empty and say so.
QString PageOfNamedSite(const QString& valueName, const QString& page)
{
    const QString site = AddressSetting(valueName, QString());
    return site.isEmpty() ? QString() : site + page;
}

}  // namespace

QString FirstBankLoginAddress()
{
    return PageOfNamedSite(QStringLiteral("PaneBankAddress1"), QStringLiteral("/cgi-bin/poalwwwc?dt=924&nls=HE"));
}

QString SecondBankLoginAddress()
{
    return PageOfNamedSite(QStringLiteral("PaneBankAddress2"), QStringLiteral("/H/Login.html"));
}

QString FinanceNewsAddress()
{
    return PageOfNamedSite(QStringLiteral("PaneNewsAddress"), QStringLiteral("/"));
}
