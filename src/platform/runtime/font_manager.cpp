#include "platform/runtime/font_manager.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QRawFont>

#include <cmath>
#include <array>
#include <map>
#include <tuple>

namespace platform {

qint32 FontList::FirstFont()
{
    next_ = 0;
    return NextFont();
}

qint32 FontList::NextFont()
{
    if (next_ >= handles_.size()) {
        return 0;
    }
    return handles_[next_++];
}

namespace {

constexpr double kDefaultPoints = 12;
// 96 dots per inch, the canvases' resolution.
constexpr int kDotsPerMeter = 3780;

// Whole pixels, halves to even (the default rounding mode of the FPU).
int WholePixels(double value)
{
    return int(std::nearbyint(value));
}

QImage MeasuringDevice()
{
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(kDotsPerMeter);
    device.setDotsPerMeterY(kDotsPerMeter);
    return device;
}

int ClassOf(const QString& family)
{
    if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol)) {
        return 2;
    }
    return QFontDatabase::isFixedPitch(family) ? 1 : 0;
}

class QtFontManager final : public FontManager {
public:
    qint32 CreateFont(const QString& faceName, double pointSize, qint32, qint32) override
    {
        QFont font(faceName);
        font.setPointSizeF(pointSize > 0 ? pointSize : kDefaultPoints);
        // The family fontconfig really gives (a substitute for an unknown
        // name), held from now on so measures and coverage agree with it.
        const QFontInfo info(font);
        Entry entry;
        entry.face = info.family();
        entry.bold = info.bold();
        entry.font = font;
        entry.font.setFamilies({entry.face});
        entry.font.setBold(entry.bold);
        FillFaceFacts(entry, info.styleName());
        if (!entry.scalable) {
            entry.font.setPointSizeF(info.pointSizeF());
        }
        return Add(std::move(entry));
    }

    QString GetFontName(qint32 font) override
    {
        const Entry* entry = Find(font);
        return entry != nullptr ? entry->face : QString();
    }

    int GetFontClass(qint32 font) override
    {
        const Entry* entry = Find(font);
        return entry != nullptr ? entry->fontClass : -1;
    }

    int GetFontWeight(qint32 font) override
    {
        const Entry* entry = Find(font);
        return entry == nullptr ? -1 : (entry->bold ? 1 : 0);
    }

    bool GetFontSize(qint32 font, double& points) override
    {
        const Entry* entry = Find(font);
        points = entry != nullptr ? entry->font.pointSizeF() : 0;
        return entry != nullptr;
    }

    void SetFontSize(qint32& font, double points) override
    {
        Entry* entry = Find(font);
        if (entry == nullptr || !entry->scalable || points <= 0) {
            return;
        }
        if (entry->enumerated) {
            // Enumerated fonts are shared by every list that offers them: a
            // size is set on a handle of the caller's own.
            Entry own = *entry;
            own.enumerated = false;
            font = Add(std::move(own));
            entry = Find(font);
        }
        entry->font.setPointSizeF(points);
        entry->raw = QRawFont();
    }

    bool MeasureText(qint32 font, const QString& text, int start, int length, int& width, int& height) override
    {
        width = 0;
        height = 0;
        const Entry* entry = Find(font);
        if (entry == nullptr) {
            return false;
        }
        const QImage device = MeasuringDevice();
        const QFontMetricsF metrics(entry->font, &device);
        width = WholePixels(metrics.horizontalAdvance(text.mid(start, length)));
        height = WholePixels(metrics.height());
        return true;
    }

    bool HasGlyphRange(qint32 font, char32_t first, char32_t last) override
    {
        Entry* entry = Find(font);
        if (entry == nullptr) {
            return false;
        }
        if (!entry->raw.isValid()) {
            // The face's own file: QRawFont never falls back to another font.
            entry->raw = QRawFont::fromFont(entry->font);
        }
        if (!entry->raw.isValid()) {
            return false;
        }
        for (char32_t code = first; code <= last; ++code) {
            if (!entry->raw.supportsCharacter(uint(code))) {
                return false;
            }
        }
        return true;
    }

    FontList EnumerateFonts(int fontClass) override
    {
        std::vector<qint32> handles;
        for (const QString& family : QFontDatabase::families()) {
            if (QFontDatabase::isPrivateFamily(family)) {
                continue;
            }
            if (fontClass >= 0 && ClassOf(family) != fontClass) {
                continue;
            }
            for (const bool bold : {false, true}) {
                const QString style = PlainStyle(family, bold);
                if (style.isNull()) {
                    continue;
                }
                if (QFontDatabase::isSmoothlyScalable(family, style)) {
                    handles.push_back(Enumerated(family, style, bold, 0));
                } else {
                    for (const int size : QFontDatabase::pointSizes(family, style)) {
                        handles.push_back(Enumerated(family, style, bold, size));
                    }
                }
            }
        }
        return FontList(std::move(handles));
    }

    QFont QtFont(qint32 font) override
    {
        const Entry* entry = Find(font);
        return entry != nullptr ? entry->font : QGuiApplication::font();
    }

private:
    struct Entry {
        QFont font;
        QString face;
        bool bold = false;
        bool scalable = true;
        int fontClass = 0;
        bool enumerated = false;  // handed out by EnumerateFonts, never resized
        QRawFont raw;  // made when coverage is first asked
    };

    static void FillFaceFacts(Entry& entry, const QString& style)
    {
        entry.scalable = QFontDatabase::isSmoothlyScalable(entry.face, style) ||
                         QFontDatabase::isSmoothlyScalable(entry.face);
        entry.fontClass = ClassOf(entry.face);
    }

    // The upright style of the weight: normal is Normal, else Medium; bold is
    // Bold, else DemiBold or ExtraBold. A null text when the face has none.
    static QString PlainStyle(const QString& family, bool bold)
    {
        static constexpr std::array<int, 3> kBold{QFont::Bold, QFont::DemiBold, QFont::ExtraBold};
        static constexpr std::array<int, 3> kNormal{QFont::Normal, QFont::Medium, QFont::Medium};
        const std::array<int, 3>& wanted = bold ? kBold : kNormal;
        const QStringList styles = QFontDatabase::styles(family);
        for (const int weight : wanted) {
            for (const QString& style : styles) {
                if (!QFontDatabase::italic(family, style) && QFontDatabase::weight(family, style) == weight) {
                    return style;
                }
            }
        }
        return QString();
    }

    // One handle per face, weight and bitmap size, kept across
    // enumerations so a list filled twice offers the same handles.
    qint32 Enumerated(const QString& family, const QString& style, bool bold, int bitmapSize)
    {
        const auto key = std::make_tuple(family, bold, bitmapSize);
        const auto found = enumerated_.find(key);
        if (found != enumerated_.end() && fonts_.count(found->second) != 0) {
            return found->second;
        }
        Entry entry;
        entry.face = family;
        entry.bold = bold;
        entry.enumerated = true;
        entry.font = QFontDatabase::font(family, style, bitmapSize > 0 ? bitmapSize : int(kDefaultPoints));
        entry.font.setFamilies({family});
        FillFaceFacts(entry, style);
        const qint32 handle = Add(std::move(entry));
        enumerated_[key] = handle;
        return handle;
    }

    qint32 Add(Entry entry)
    {
        const qint32 handle = nextHandle_++;
        fonts_.emplace(handle, std::move(entry));
        return handle;
    }

    Entry* Find(qint32 handle)
    {
        const auto found = fonts_.find(handle);
        return found != fonts_.end() ? &found->second : nullptr;
    }

    std::map<qint32, Entry> fonts_;
    std::map<std::tuple<QString, bool, int>, qint32> enumerated_;
    qint32 nextHandle_ = 1;
};

// Made on first use (it needs the application's font database) and kept to
// the end, so no handle dies while a widget may still use its font.
QtFontManager* g_real = nullptr;
FontManager* g_installed = nullptr;

QtFontManager& RealManager()
{
    if (g_real == nullptr) {
        g_real = new QtFontManager;
    }
    return *g_real;
}

}  // namespace

FontManager& FontManagerService()
{
    return g_installed != nullptr ? *g_installed : RealManager();
}

FontManager* SetFontManager(FontManager* manager)
{
    FontManager* previous = g_installed;
    g_installed = manager;
    return previous;
}

}  // namespace platform
