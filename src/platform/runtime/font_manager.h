// The runtime library's font manager: fonts as Long handles (0 is none) over
// Qt's font database. The program asks for the manager anew before every
// font call (FontManagerService), so tests can install one with fixed sizes
// or missing glyphs.
//
// Font classes (GetFontClass, EnumerateFonts): 0 a proportional font, 1 a
// fixed-pitch font, 2 a symbol font. Weights: 0 normal, 1 bold.
//
// The real manager:
// - A face name is what fontconfig makes of it: a name no installed font
//   carries gives its substitute, and GetFontName reports the substitute's
//   own family (from QFontInfo), so a caller can tell.
// - Sizes are points; measures are whole pixels at the canvases' resolution
//   (96 dots per inch), halves to even, so a measure here is what a canvas
//   draws.
// - Glyph coverage is the font's own glyphs, never the fallback fonts Qt
//   draws missing characters with.
// - A scalable font takes any size; a bitmap-only face keeps the one size it
//   was made at (Qt cannot draw it at another).
#pragma once

#include <QFont>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace platform {

// The fonts an enumeration found, handed out one by one.
class FontList {
public:
    explicit FontList(std::vector<qint32> handles = {}) : handles_(std::move(handles)) {}
    // The first font, or 0 when the list is empty.
    qint32 FirstFont();
    // The next font, 0 at the end.
    qint32 NextFont();

private:
    std::vector<qint32> handles_;
    std::size_t next_ = 0;
};

class FontManager {
public:
    virtual ~FontManager() = default;
    // A font of the face at the size in points, normal weight (a size of 0
    // or less takes 12). The two last numbers of the classic call (character
    // set and quality hints) are accepted and ignored. Never 0.
    virtual qint32 CreateFont(const QString& faceName, double pointSize, qint32 hint1, qint32 hint2) = 0;
    // Empty, -1, -1 for a handle the manager does not know.
    virtual QString GetFontName(qint32 font) = 0;
    virtual int GetFontClass(qint32 font) = 0;
    virtual int GetFontWeight(qint32 font) = 0;
    // False when the manager cannot tell (an unknown handle).
    virtual bool GetFontSize(qint32 font, double& points) = 0;
    // May replace the handle: a font from an enumeration, which every
    // enumeration hands out again, is never resized itself; the caller gets
    // a handle of its own at the size. A fixed-size font keeps its size.
    virtual void SetFontSize(qint32& font, double points) = 0;
    // The extent of length characters of the text from start (0-based):
    // false, and 0 x 0, for an unknown handle.
    virtual bool MeasureText(qint32 font, const QString& text, int start, int length, int& width,
                             int& height) = 0;
    // True when the font has a glyph of its own for every code point of
    // first .. last.
    virtual bool HasGlyphRange(qint32 font, char32_t first, char32_t last) = 0;
    // Every installed font of the class (-1: every class), one per face and
    // weight (normal and bold), plain style; a bitmap-only face once per size.
    virtual FontList EnumerateFonts(int fontClass) = 0;
    // The font as Qt draws it, for widgets and canvases; the application
    // font for an unknown handle.
    virtual QFont QtFont(qint32 font) = 0;
};

// The manager in use: the real one unless a test installed another.
FontManager& FontManagerService();
// Installs a manager (nullptr: back to the real one); returns the one it
// replaces (nullptr when that was the real one). The caller keeps ownership.
FontManager* SetFontManager(FontManager* manager);

}  // namespace platform
