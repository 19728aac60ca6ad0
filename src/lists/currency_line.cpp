/*
 * Paints the band under the list and answers presses on it. DrawCurrencyLine picks a group for the
 * current screen, turns its id into a cached name and paints it, then adds the sync state or the
 * data-set label. Drawing leaves the hit ranges and the box position in one shared record, and
 * CurrencyLinePress tests x against them, so a part must have been drawn before it can be hit.
 * That record outlives screen changes, which is why a press asks again whether the part applies to
 * the current screen.
 */
#include "lists/currency_line.h"

#include "lists/draw_support.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/selector_popups.h"

#include "datastore/home_currency.h"
#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lookups/screen_records.h"
#include "money/rates.h"
#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

namespace {

CurrencyLineRecord g_line;

constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kMagenta = 0xFF00FF;
constexpr quint8 kCurrencyGroup = 58;
constexpr quint8 kRateSourceGroup = 46;
// Rate source ids below this are named by GetRateSourceName, the others through GetItemName.
constexpr qint32 kBuiltInLimit = 1000;
constexpr quint8 kCashAccount = 3;

OVCanvas* Canvas()
{
    FrmMain* w = MainWindow();
    return w != nullptr ? w->MainCanvas : nullptr;
}

bool RightToLeft()
{
    return FoundationUi().RightToLeftLayout;
}

int Round(double x)
{
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return int(RoundHalfEven(x));
}

int LineHeight()
{
    // PressListCanvas measures the band with this same metric, so what is painted and what can be
    // pressed share one height.
    return LayoutMetrics().RowMetrics[3];
}

int IconY(int y)
{
    // Centres the 8-pixel icon: a line height of 14 puts it 3 pixels below y.
    return y + Round((LineHeight() - 8) / 2.0);
}

bool RatesSubScreen()
{
    return Shell().CurrentScreenType == ScreenType::FinanceValues && Shell().CurrentScreenSubType == 1;
}

// Looks the name up again only when the id or the group changed.
void UpdateCachedName(quint8 group, qint32 id, int equalsWidth)
{
    CurrencyLineRecord& c = g_line;
    // 999 is cached as what it stands for, so that choosing a home currency
    // names it at the next paint.
    if (group != kRateSourceGroup) {
        id = ResolveHomeCurrency(id);
    }
    if (id == c.CachedId && group == c.CachedGroup) {
        return;
    }
    ++c.NameLookups;
    if (group == kRateSourceGroup) {
        const qint32 source = ListFilterValues().RatesSource;
        if (source < kBuiltInLimit) {
            c.CachedId = GetRateSourceName(c.CachedName, source);
        } else {
            c.CachedName = GetItemName(source, 48);
            c.CachedId = source;
        }
    } else {
        // A negative id is shown as a fixed resource text and not looked up as a currency.
        c.CachedName = id < 0 ? GetResourceText(61, 13) : GetCurrencyName(id);
        c.CachedId = id;
    }
    c.CachedNameWidth = GetTextWidth(c.CachedName);
    // The 14 pixels are the room for the icon. With an equals sign of 6 and a name of 30 the span
    // is 50: x 0 to 50, or 350 to 400 in a right-to-left list 400 wide. It is worked out only on a
    // new look-up, so a change of width or font needs ForgetCurrencyLine first.
    const int span = equalsWidth + c.CachedNameWidth + 14;
    if (RightToLeft()) {
        c.CurrencyHitLeft = Shell().ListWidth - span;
        c.CurrencyHitRight = Shell().ListWidth;
    } else {
        c.CurrencyHitLeft = 0;
        c.CurrencyHitRight = span;
    }
    c.CachedGroup = group;
}

// Lays out icon, equals sign and name from the left edge, or from the right edge in right-to-left
// layout. The equals sign uses the platform font, and the current font is set again before the
// name.
void PaintCurrencyPart(OVCanvas& c, int y, int equalsWidth)
{
    const int offset = CurrencyLineTextYOffset();
    const int iconY = IconY(y);
    const int listWidth = Shell().ListWidth;
    c.SetPenColor(Shell().BlackColor);
    if (!RightToLeft()) {
        DrawCurrencyIcon(c, 1, iconY);
        // DrawCurrencyIcon leaves the pen in the colour of its marks, which may be grey, so black
        // is set again for the text.
        c.SetPenColor(Shell().BlackColor);
        c.SetCurrentFont(Shell().PlatformFont);
        c.DrawText(14, iconY + offset - 2, QStringLiteral("="), true);
        c.SetCurrentFont(FoundationUi().CurrentFont);
        c.DrawText(equalsWidth + 14, y + offset, g_line.CachedName, true);
        return;
    }
    // The name grows towards the left edge here, so it is cut to the room that the icon and equals
    // sign leave.
    const QString name = ShortenWithDots(g_line.CachedName, listWidth - equalsWidth - 14);
    const int nameWidth = GetTextWidth(name);
    DrawCurrencyIcon(c, Shell().ScreenSize.width() - 13, iconY);
    c.SetPenColor(Shell().BlackColor);
    c.SetCurrentFont(Shell().PlatformFont);
    c.DrawText(listWidth - equalsWidth - 14, y + offset, QStringLiteral("="), true);
    c.SetCurrentFont(FoundationUi().CurrentFont);
    c.DrawText(listWidth - equalsWidth - nameWidth - 14, y + offset, name, true);
}

}  // namespace

CurrencyLineRecord& CurrencyLine()
{
    return g_line;
}

// Clears the whole record, including the look-up count and the label and sync positions, which
// ForgetCurrencyLine keeps.
void ResetCurrencyLine()
{
    g_line = CurrencyLineRecord();
}

void ForgetCurrencyLine()
{
    CurrencyLineRecord& c = g_line;
    c.CachedId = 0;
    // DrawCurrencyLine skips the name for group 0, so this value cannot match a real group and the
    // next paint has to look the name up.
    c.CachedGroup = 0;
    c.CachedName.clear();
    c.CachedNameWidth = 0;
    c.CurrencyHitLeft = 0;
    c.CurrencyHitRight = 0;
}

int CurrencyLineTextYOffset()
{
    return ListDrawing().TextYOffset;
}

quint8 GetCurrencyLineGroup()
{
    const ListFilters& f = ListFilterValues();
    switch (Shell().CurrentScreenType) {
    case ScreenType::Actions:
        return HaveActions(0) ? kCurrencyGroup : 0;
    case ScreenType::Categories:
        return Shell().CurrentScreenSubType == 2 || Shell().CurrentScreenSubType == 3 ? kCurrencyGroup : 0;
    case ScreenType::Balances: {
        FrmMain* w = MainWindow();
        return w != nullptr && w->PopupList(2).count() > 0 ? kCurrencyGroup : 0;
    }
    case ScreenType::FinanceValues:
        // A rate source is named only for a pair of two different currencies, both with positive
        // ids.
        return RatesSubScreen() && f.RateCurrencyIDs[0] > 0 && f.RateCurrencyIDs[1] > 0 &&
                       f.RateCurrencyIDs[0] != f.RateCurrencyIDs[1]
                   ? kRateSourceGroup
                   : 0;
    case ScreenType::Payments:
        return ListPage().PaymentsAccount > 0 ? kCurrencyGroup : 0;
    case ShellScreen::Forecast:
    case ShellScreen::CategoriesPie:
    case ShellScreen::PersonsPie:
    case ShellScreen::CategoriesBar:
    case ShellScreen::PersonsBar:
        return kCurrencyGroup;
    default:
        return 0;
    }
}

// What the id means depends on the group: a rate source on the rates sub-screen, elsewhere a
// currency, which may still be the home currency's 999.
qint32 GetLineCurrencyID()
{
    switch (Shell().CurrentScreenType) {
    case ScreenType::Actions:
    case ScreenType::Balances:
        return Settings().SecondAmountCurrencyID;
    case ScreenType::Payments:
        return ListsState().PaymentsDisplayCurrencyID;
    default:
        return RatesSubScreen() ? ListFilterValues().RatesSource : Settings().DisplayCurrencyID;
    }
}

bool IsSyncableView()
{
    const ListFilters& f = ListFilterValues();
    const qint32 screen = Shell().CurrentScreenType;
    if (screen == ScreenType::FinanceValues) {
        const int sub = Shell().CurrentScreenSubType;
        if (sub == 1) {
            return f.RateCurrencyIDs[0] != 0 && f.RateCurrencyIDs[1] != 0;
        }
        // The range of sub is checked before it is used as an index, and an item id of 0 means
        // none is chosen.
        return sub >= 2 && sub <= ProvidentFundYieldsSubScreen && f.FinanceItemIDs[std::size_t(sub)] != 0;
    }
    if (screen == ScreenType::Payments && ListPage().PaymentsAccount > 0) {
        quint8 cardFlag = 0;
        // An account of the cash type is the one kind that does not count as syncable.
        return FindAccountType(ListPage().PaymentsAccount, cardFlag) != kCashAccount;
    }
    return false;
}

void ClearCurrencyLine(int y)
{
    OVCanvas* c = Canvas();
    if (c == nullptr) {
        return;
    }
    c->SetPenColor(kWhite);
    c->SetPenWidth(1);
    c->SetBrushStyle(0);
    c->SetBrushColor(kWhite);
    // Starts one pixel below y and is one pixel shorter than the line, so the pixel row at y
    // itself is kept.
    c->DrawRectangle(0, y + 1, Shell().ScreenSize.width(), LineHeight() - 1);
}

// Clears the band first, then paints the parts over it. With withSync set on a syncable view,
// DrawSyncIndicator calls back here with false, which repaints the currency part and stops the two
// from calling each other endlessly.
void DrawCurrencyLine(int y, bool withSync)
{
    const quint8 group = GetCurrencyLineGroup();
    g_line.CurrencyLineY = y;
    ClearCurrencyLine(y);
    if (group != 0) {
        const qint32 id = GetLineCurrencyID();
        const int equalsWidth = GetTextWidth(QStringLiteral("="));
        UpdateCachedName(group, id, equalsWidth);
        if (OVCanvas* c = Canvas()) {
            PaintCurrencyPart(*c, y, equalsWidth);
        }
    }
    if (withSync && IsSyncableView()) {
        DrawSyncIndicator(y, ListServices().QuerySyncState());
    }
    // The label and the sync box use the same end of the band. They do not meet, because
    // IsSyncableView is false on Actions.
    if (Shell().CurrentScreenType == ScreenType::Actions) {
        DrawDataSetLabel(y);
    }
}

void DrawCurrencyIcon(OVCanvas& canvas, int x, int y)
{
    // DisplayColorLevel is tested for being set before it is called; without it the icon is drawn
    // in black and white.
    const bool colour = Shell().DisplayColorLevel && Shell().DisplayColorLevel() > 2 && Settings().ColorDisplay;
    const qint32 box = colour ? kMagenta : kWhite;
    const qint32 marks = colour ? Shell().DarkGreyColor : Shell().BlackColor;
    canvas.SetPenColor(Shell().BlackColor);
    canvas.SetPenWidth(1);
    canvas.SetBrushStyle(0);
    canvas.SetBrushColor(box);
    canvas.DrawRectangle(x, y, 12, 8);
    canvas.SetPenColor(marks);
    canvas.SetBrushColor(marks);
    canvas.DrawEllipse(x + 4, y + 2, 4, 4);
    canvas.DrawLine(x + 2, y + 2, x + 2, y + 4);
    canvas.DrawLine(x + 9, y + 4, x + 9, y + 6);
}

void DrawDataSetLabel(int y)
{
    OVCanvas* c = Canvas();
    const QString text = GetResourceText(171, Settings().SecondSetActive[0] ? 2 : 1);
    const int width = GetTextWidth(text);
    // Stored before the canvas check and used as the press zone: a text 40 wide gives 55, so in a
    // list 400 wide the zone is x > 345, where the text begins.
    g_line.DataSetLabelWidth = width + 15;
    if (c == nullptr) {
        return;
    }
    const int iconY = IconY(y);
    const int offset = CurrencyLineTextYOffset();
    const int listWidth = Shell().ListWidth;
    const bool rtl = RightToLeft();
    DrawCurrencyIcon(*c, rtl ? 1 : listWidth - 12, iconY);
    c->SetPenColor(Shell().BlackColor);
    c->SetCurrentFont(FoundationUi().CurrentFont);
    c->DrawText(rtl ? 15 : listWidth - width - 15, y + offset, text, true);
}

// A negative state shows the text www in the platform font with an empty box; 0 or more shows the
// status text and a tick in the box.
void DrawSyncIndicator(int y, qint32 state)
{
    if (!IsSyncableView()) {
        return;
    }
    const bool registered = state >= 0;
    QString text = QStringLiteral("www");
    int textOffset = 0;
    if (registered) {
        text = ListServices().GetRequestStatusText(state, 0);
        textOffset = CurrencyLineTextYOffset();
    }
    // Repainting the band first removes the previous status text, which may have been longer than
    // the new one.
    DrawCurrencyLine(y, false);
    OVCanvas* c = Canvas();
    if (c == nullptr) {
        return;
    }
    const int textWidth = GetTextWidth(text);
    const int listWidth = Shell().ListWidth;
    const bool rtl = RightToLeft();
    g_line.SyncBoxX = rtl ? 2 : listWidth - 12;
    g_line.SyncTextX = rtl ? 15 : listWidth - textWidth - 14;
    const int textY = registered ? y + textOffset : y + Round((LineHeight() - 11) / 2.0);
    c->SetPenColor(kWhite);
    c->SetBrushStyle(0);
    c->SetBrushColor(kWhite);
    c->DrawRectangle(g_line.SyncTextX, textY, textWidth + 1, 11);
    c->SetPenColor(Shell().BlackColor);
    const int d = Round((LineHeight() - 9) / 2.0);
    c->DrawRectangle(g_line.SyncBoxX, y + d, 11, 9);
    c->SetCurrentFont(registered ? FoundationUi().CurrentFont : Shell().PlatformFont);
    c->DrawText(g_line.SyncTextX, textY, text, true);
    // Text drawn later relies on the current font, so it is put back after the platform font may
    // have been used.
    c->SetCurrentFont(FoundationUi().CurrentFont);
    if (registered) {
        DrawTick(*c, g_line.SyncBoxX, y + d);
    }
}

void CurrencyLinePress(int x)
{
    const CurrencyLineRecord& c = g_line;
    const int listWidth = Shell().ListWidth;
    const bool rtl = RightToLeft();
    if (Shell().CurrentScreenType == ScreenType::Actions &&
        (rtl ? x < c.DataSetLabelWidth : x > listWidth - c.DataSetLabelWidth)) {
        ShowDataSetList();
        return;
    }
    // The range may be left over from an earlier screen, so the group is asked for again; with
    // group 0 the press is used up and no list opens.
    if (c.CurrencyHitLeft <= x && x <= c.CurrencyHitRight) {
        const quint8 group = GetCurrencyLineGroup();
        if (group > 0) {
            ShowDisplayCurrencyList(group);
        }
        return;
    }
    // Only the box reacts, not the text beside it: drawn at 388 it takes x 388 to 398. The test
    // for 0 or more keeps out the -1 that stands until a box has been drawn.
    if (c.SyncBoxX >= 0 && c.SyncBoxX <= x && x <= c.SyncBoxX + 10 && IsSyncableView()) {
        ListServices().SyncIndicatorClick();
    }
}
