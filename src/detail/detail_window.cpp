/*
 * Sizes the detail window for the current screen, finds its title and draws its frame, background
 * and action sign. The pictures are read from the program folder into DetailState, and
 * DrawDetailFrame loads the background itself when none is held yet. A failed load leaves the held
 * picture as it was, so drawing goes on with the former one or, if there was none, without tiles.
 */
#include "detail/detail_window.h"

#include "detail/detail_fields.h"
#include "detail/detail_paint.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "foundation/widgets/text_drawing.h"
#include "language/language_tables.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QDir>
#include <QFileInfo>

// Works only when the screen type or ScreenSize differs from the pair remembered last time. The
// pair is stored before the switch, so a screen type without a case is remembered too and keeps
// the present size.
void SetDetailWindowSize()
{
    DetailEditorState& s = DetailState();
    const qint32 screen = Shell().CurrentScreenType;
    if (screen == s.RememberedScreenType && Shell().ScreenSize == s.RememberedScreenSize) {
        return;
    }
    s.RememberedScreenType = screen;
    s.RememberedScreenSize = Shell().ScreenSize;
    const int rh = DetailRowHeight();
    // Taller rows mean fewer of them: a height of 30 gives 10 rows, 40 gives 9 and 41 gives 8.
    s.DetailRowCount = rh <= 30 ? 10 : (rh <= 40 ? 9 : 8);
    int rows = 0;
    int extra = 0;
    switch (screen) {
    case 1: rows = 9; extra = 4; break;
    case 2:
    case 5:
    case 7:
    case 8: rows = 8; extra = 20; break;
    case 3:
    case 6:
    case 9: rows = s.DetailRowCount; extra = 20; break;
    case 4: rows = 10; extra = 8; break;
    case 10:
    case 11: rows = 3; extra = 5; break;
    default: return;
    }
    // With rows of 30, an edit row of 24 and a line height of 20, screen 1 gets 9 * 30 + 24 + 20 +
    // 4 = 318 pixels.
    const qint16 height =
        qint16(rows * rh + FoundationUi().EditRowHeight + LayoutMetrics().DetailLineHeight + extra);
    int width = 350;
    const int scaleWidth = int(RoundHalfEven(MainWindow()->centralWidget()->width()));
    // 350 is the upper limit; a narrower main window sets the width instead.
    if (scaleWidth < width) {
        width = scaleWidth;
    }
    DetailServices().PlaceDetailCanvas(width, height, true);
}

// The first match wins, so the special cases have to stay ahead of the general text at the end.
// Titles of new records lie 100 above those of existing ones: screen 3 uses text 103 for a new
// record and 3 for an edited one.
QString GetDetailWindowTitle()
{
    const DetailEditorState& s = DetailState();
    const int base = s.DetailMode == 2 ? 100 : 0;
    const qint32 screen = Shell().CurrentScreenType;
    if (screen == 9 && s.DetailCursor == 1) {
        return GetResourceText(100, base + 6);
    }
    if (screen == 5) {
        return GetResourceText(100, base + 50 + ListPage().MyFavoritesSubScreen);
    }
    if (screen == 7) {
        return GetResourceText(100, base + 60 + Shell().CurrentScreenSubType);
    }
    if (screen == 3 && s.ActionEntryKind == 2) {
        return GetResourceText(61, 156);
    }
    if (screen == ShellScreen::Options) {
        // The box edits one option: its name says which.
        const ListPageState& page = ListPage();
        // Without a selected row that has a record id the title is empty.
        const bool known = page.SelectedRow >= 0 && std::size_t(page.SelectedRow) < page.RowRecordIds.size();
        return known ? GetResourceText(screen, page.RowRecordIds[std::size_t(page.SelectedRow)]) : QString();
    }
    return GetResourceText(100, base + screen);
}

void DrawDetailFrame(const QString& title)
{
    OVCanvas& c = DetailCanvas();
    const int w = c.MyWidth();
    const int h = c.MyHeight();
    DrawTitleBox(c, PaletteColour(Settings().DetailFrameColorIndex), Settings().DetailBackColor, title,
                 FoundationUi().RightToLeftLayout ? 1 : 0, w, h, Shell().CurrentScreenType == 3 ? 5 : 0, true);
    if (Settings().DetailBackgroundMode == 2) {
        // If the load fails the image stays null and has no size, and TileImage then draws
        // nothing.
        if (DetailState().IMGDetailWin.isNull()) {
            LoadDetailWindowBackground();
        }
        TileImage(c, w, h, DetailState().IMGDetailWin, 1, FoundationUi().EditRowHeight + 1, w - 2, h - 2);
    }
}

// Lays copies of the image from the canvas corner on and cuts each to the area between the margins
// and the limits, so the pattern keeps its origin whatever the margins are.
void TileImage(OVCanvas& canvas, int width, int height, const QImage& image, int marginX, int marginY, int limitX,
               int limitY)
{
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0) {
        return;
    }
    for (int y = 0; y < height; y += h) {
        for (int x = 0; x < width; x += w) {
            if (x >= limitX || y >= limitY) {
                continue;
            }
            // With a tile width of 100, marginX 1 and limitX 348, the tile at 0 starts at source
            // column 1 and is 99 wide, and the one at 300 is cut to 48.
            const int sx = std::clamp(marginX - x, 0, w);
            const int sy = std::clamp(marginY - y, 0, h);
            int dw = w - sx;
            if (x + sx + dw > limitX) {
                dw = limitX - x - sx;
            }
            int dh = h - sy;
            if (y + sy + dh > limitY) {
                dh = limitY - y - sy;
            }
            // A tile lying wholly inside a margin has no width or height left and is skipped.
            if (dw > 0 && dh > 0) {
                canvas.DrawImage(x + sx, y + sy, dw, dh, image, sx, sy, 0);
            }
        }
    }
}

// An amount of 0 counts as happy. The sign is centred in the title row, at y 8 for a row of 24,
// and moves to the right end in a right-to-left layout.
void DrawActionSign()
{
    const DetailEditorState& s = DetailState();
    const int x = FoundationUi().RightToLeftLayout ? DetailCanvasW() - 11 : 2;
    const int y = int(RoundHalfEven((FoundationUi().EditRowHeight - 8) / 2.0));
    const bool happy = SafeCDbl(Fld(17).Text) >= 0;
    DetailCanvas().DrawImage(x, y, 8, 8, happy ? s.ActionSignHappy : s.ActionSignSad, 0, 0, 0);
}

// Two dots are refused anywhere in the name, so "a..bmp" fails too, and both kinds of slash are
// refused on every platform.
bool IsPlainPictureName(const QString& name)
{
    if (name.isEmpty() || name == QStringLiteral(".") || name.contains(QStringLiteral(".."))) {
        return false;
    }
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

bool IsPlainPictureNumber(const QString& text)
{
    QString cleaned;
    return !text.isEmpty() && ValidateDigitsText(text, cleaned);
}

bool LoadPictureFile(QImage& image, const QString& name)
{
    QString file = name;
    // The ending is added before the check, so that the name checked is the one opened: "sky"
    // becomes "sky.bmp".
    if (!file.contains(QLatin1Char('.'))) {
        file += QStringLiteral(".bmp");
    }
    if (!IsPlainPictureName(file)) {
        return false;
    }
    // Loaded into a local image first, because a failed QImage load invalidates the image it is
    // called on.
    QImage loaded;
    if (!loaded.load(QDir(DataStore().ProgramFolder).filePath(file))) {
        return false;
    }
    image = loaded;
    return true;
}

void LoadDetailWindowBackground()
{
    LoadPictureFile(DetailState().IMGDetailWin, Settings().DetailBackgroundImage);
}

void LoadKeyboardBackground()
{
    LoadPictureFile(DetailState().ImgKeyboardBack, Settings().KeyboardBackgroundImage);
}

void LoadPictures()
{
    LoadDetailWindowBackground();
    LoadKeyboardBackground();
}
