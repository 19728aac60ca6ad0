// The title line: the top band of the main canvas naming the screen and
// showing, as clickable items, the values that choose what the list or chart
// shows (account, category, finance item, currencies, option group, dates,
// the period). It is rebuilt from the list-view state at every drawing and
// keeps only the texts and bounds of its last drawing, which the click uses.
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

struct TitleLineRecord {
    // Items 1 to 8 (entry 0 unused): five general slots laid out left to
    // right, then the period's start month, the dash and the end month.
    std::array<QString, 9> TitleItems;
    // The widths of items 1 to 5 (entry 0 unused).
    std::array<int, 6> TitleItemWidths{};
    // Item n spans bound n - 1 to bound n; absent period slots are -1. An
    // item 1 to 5 followed by another part takes its width and then the gap
    // (kTitleGap) before the next part.
    std::array<int, 9> TitleItemBounds{};
};

TitleLineRecord& TitleLine();
void ResetTitleLine();

// The width of one period slot ("00/00") and of "0000" in the current font.
int DateTextWidth();
int FourDigitsWidth();
// The dash's room between the period's two slots (clear of both), and the
// whole period's: both slots and the dash.
int PeriodDashWidth();
int PeriodWidth();

// The room kept between the title line's parts, at most: texts laid side by
// side at their bare widths read as one word.
inline constexpr int kTitleGap = 6;

// The drawing area's width, or 300 in a small font on a wider area.
int GetTitleLineWidth();

// Fills the items for the screen shown, lays them out and draws them; the
// open flag widens that selector while its popup list is open.
void DrawTitleLine(bool openItem2, bool openItem4);
void RedrawTitleLine();
// Drawn again while a selector's popup list is open, so it loses its width.
void RefreshTitleLineIfPopup();
void TitleLineClick(int x);
void LayoutTitleLine(bool withStart, bool withEnd);
void SetTitleDateRange(double start, double end);
// The slot that shows period item n (6 the start, 8 the end): right to
// left the start stands at the right, in slot 8, so the period reads from
// the reading start. The mapping is its own inverse.
int PeriodSlot(int n);
// Item n from an item id of a language section (ids from 1000 are the
// user's own items), shortened to the drawing width less reserve; a missing
// name shows "choose" and sets id back to 0.
void SetTitleItemFromId(int n, qint32& id, qint32 section, int reserve);
// The text cut from its end until it is at most maxWidth wide; width gets
// its width (0 when nothing is left).
QString FitTitleText(const QString& text, int maxWidth, int& width);

// The title and currency lines behind the shell's and the canvas's calls.
void InstallTitleLineServices();
