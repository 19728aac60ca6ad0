// A font manager with faces the test describes: fixed or free sizes, glyph
// ranges that may be missing, widths proportional to the size. Every size
// change hands out a new handle, as the manager may, so a caller that loses
// a handle passed by reference is caught.
#pragma once

#include "platform/runtime/font_manager.h"

#include <QFont>
#include <QGuiApplication>

#include <map>
#include <vector>

namespace language_test {

struct FakeFace {
    QString name;
    int fontClass = 0;
    int weight = 0;
    bool scalable = true;
    double size = 12;  // the one size of a fixed-size face, the start size else
    bool digits = true;
    bool capitals = true;
    bool smallLetters = true;
    bool hebrew = true;
    // Widths at 15 points; every other character is 8 wide.
    int widthOfA = 9;
    int widthOfAlef = 11;
    // Height of a line at 15 points; "M" and "j" are 10 wide at 15 points.
    int heightAt15 = 18;
    bool sizeUnknown = false;  // GetFontSize fails
};

class FakeFontManager final : public platform::FontManager {
public:
    FakeFontManager() { previous_ = platform::SetFontManager(this); }
    ~FakeFontManager() override { platform::SetFontManager(previous_); }
    FakeFontManager(const FakeFontManager&) = delete;
    FakeFontManager& operator=(const FakeFontManager&) = delete;

    // Installed faces, enumerated in this order.
    std::vector<FakeFace> faces;

    qint32 Add(const FakeFace& face, double size = 0)
    {
        return NewHandle(face, size > 0 ? size : face.size);
    }

    qint32 CreateFont(const QString& faceName, double pointSize, qint32, qint32) override
    {
        createdNames.push_back(faceName);
        for (const FakeFace& face : faces) {
            if (face.name == faceName) {
                return NewHandle(face, pointSize);
            }
        }
        return faces.empty() ? 0 : NewHandle(faces.front(), pointSize);
    }
    QString GetFontName(qint32 font) override { return Known(font) ? fonts_[font].face.name : QString(); }
    int GetFontClass(qint32 font) override { return Known(font) ? fonts_[font].face.fontClass : -1; }
    int GetFontWeight(qint32 font) override { return Known(font) ? fonts_[font].face.weight : -1; }
    bool GetFontSize(qint32 font, double& points) override
    {
        points = 0;
        if (!Known(font) || fonts_[font].face.sizeUnknown) {
            return false;
        }
        points = fonts_[font].size;
        return true;
    }
    void SetFontSize(qint32& font, double points) override
    {
        if (!Known(font)) {
            return;
        }
        const Font old = fonts_[font];
        font = NewHandle(old.face, old.face.scalable ? points : old.size);
    }
    bool MeasureText(qint32 font, const QString& text, int start, int length, int& width, int& height) override
    {
        width = 0;
        height = 0;
        if (!Known(font)) {
            return false;
        }
        const Font& f = fonts_[font];
        double at15 = 0;
        for (const QChar ch : text.mid(start, length)) {
            at15 += ch == u'a' ? f.face.widthOfA
                  : ch == QChar(0x05D0) ? f.face.widthOfAlef
                  : (ch == u'M' || ch == u'j') ? 10
                  : 8;
        }
        width = int(std::nearbyint(at15 * f.size / 15));
        height = int(std::nearbyint(f.face.heightAt15 * f.size / 15));
        return true;
    }
    bool HasGlyphRange(qint32 font, char32_t first, char32_t last) override
    {
        if (!Known(font)) {
            return false;
        }
        const FakeFace& face = fonts_[font].face;
        if (first == U'0' && last == U'9') {
            return face.digits;
        }
        if (first == U'A' && last == U'Z') {
            return face.capitals;
        }
        if (first == U'a' && last == U'z') {
            return face.smallLetters;
        }
        if (first == 0x05D0 && last == 0x05EA) {
            return face.hebrew;
        }
        return false;
    }
    platform::FontList EnumerateFonts(int fontClass) override
    {
        std::vector<qint32> handles;
        for (const FakeFace& face : faces) {
            if (fontClass < 0 || face.fontClass == fontClass) {
                handles.push_back(NewHandle(face, face.size));
            }
        }
        return platform::FontList(std::move(handles));
    }
    QFont QtFont(qint32) override { return QGuiApplication::font(); }

    double SizeOf(qint32 font) { return Known(font) ? fonts_[font].size : -1; }

    std::vector<QString> createdNames;

private:
    struct Font {
        FakeFace face;
        double size = 0;
    };
    bool Known(qint32 font) const { return fonts_.count(font) != 0; }
    qint32 NewHandle(const FakeFace& face, double size)
    {
        const qint32 handle = next_++;
        fonts_[handle] = Font{face, face.scalable ? size : face.size};
        return handle;
    }

    std::map<qint32, Font> fonts_;
    qint32 next_ = 1000;
    platform::FontManager* previous_ = nullptr;
};

}  // namespace language_test
