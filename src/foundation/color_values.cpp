#include "foundation/color_values.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

struct SystemColorEntry {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    QRgb classic;  // used where the palette has no such role
    bool fromPalette;
};

// Indexes 0 to 30 of the system colour table, each mapped to the palette
// role that plays the same part; the rest keep their classic values.
constexpr SystemColorEntry kSystemColors[] = {
    {QPalette::Active, QPalette::Button, 0xC8C8C8, true},            // 0 scroll bar
    {QPalette::Active, QPalette::Window, 0x3A6EA5, false},           // 1 desktop
    {QPalette::Active, QPalette::Highlight, 0x0A246A, true},         // 2 active caption
    {QPalette::Inactive, QPalette::Highlight, 0x808080, true},       // 3 inactive caption
    {QPalette::Active, QPalette::Window, 0xD4D0C8, true},            // 4 menu
    {QPalette::Active, QPalette::Base, 0xFFFFFF, true},              // 5 window
    {QPalette::Active, QPalette::Shadow, 0x000000, true},            // 6 window frame
    {QPalette::Active, QPalette::WindowText, 0x000000, true},        // 7 menu text
    {QPalette::Active, QPalette::Text, 0x000000, true},              // 8 window text
    {QPalette::Active, QPalette::HighlightedText, 0xFFFFFF, true},   // 9 caption text
    {QPalette::Active, QPalette::Button, 0xD4D0C8, true},            // 10 active border
    {QPalette::Inactive, QPalette::Button, 0xD4D0C8, true},          // 11 inactive border
    {QPalette::Active, QPalette::Dark, 0x808080, true},              // 12 application workspace
    {QPalette::Active, QPalette::Highlight, 0x0A246A, true},         // 13 highlight
    {QPalette::Active, QPalette::HighlightedText, 0xFFFFFF, true},   // 14 highlight text
    {QPalette::Active, QPalette::Button, 0xD4D0C8, true},            // 15 button face
    {QPalette::Active, QPalette::Dark, 0x808080, true},              // 16 button shadow
    {QPalette::Disabled, QPalette::Text, 0x808080, true},            // 17 grey text
    {QPalette::Active, QPalette::ButtonText, 0x000000, true},        // 18 button text
    {QPalette::Inactive, QPalette::HighlightedText, 0xD4D0C8, true}, // 19 inactive caption text
    {QPalette::Active, QPalette::Light, 0xFFFFFF, true},             // 20 button highlight
    {QPalette::Active, QPalette::Shadow, 0x404040, true},            // 21 3D dark shadow
    {QPalette::Active, QPalette::Midlight, 0xD4D0C8, true},          // 22 3D light
    {QPalette::Active, QPalette::ToolTipText, 0x000000, true},       // 23 tooltip text
    {QPalette::Active, QPalette::ToolTipBase, 0xFFFFE1, true},       // 24 tooltip background
    {QPalette::Active, QPalette::Window, 0xB5B5B5, false},           // 25 (unused index)
    {QPalette::Active, QPalette::Link, 0x000080, true},              // 26 hot-tracked item
    {QPalette::Active, QPalette::Highlight, 0xA6CAF0, false},        // 27 active caption gradient
    {QPalette::Inactive, QPalette::Highlight, 0xC0C0C0, false},      // 28 inactive caption gradient
    {QPalette::Active, QPalette::Highlight, 0x316AC5, true},         // 29 menu highlight
    {QPalette::Active, QPalette::Window, 0xD4D0C8, true},            // 30 menu bar
};

QRgb SystemColorRgb(int index)
{
    if (index < 0 || index >= int(std::size(kSystemColors))) {
        return qRgb(0, 0, 0);
    }
    const SystemColorEntry& entry = kSystemColors[index];
    if (entry.fromPalette && QGuiApplication::instance() != nullptr) {
        return QGuiApplication::palette().color(entry.group, entry.role).rgb() | 0xFF000000u;
    }
    return entry.classic | 0xFF000000u;
}

}  // namespace

QRgb ColorToRgb(qint32 colour)
{
    const quint32 value = quint32(colour);
    if (IsSystemColor(colour)) {
        return SystemColorRgb(int(value & 0xFFu));
    }
    return qRgb(int(value & 0xFFu), int((value >> 8) & 0xFFu), int((value >> 16) & 0xFFu));
}

QColor ColorToQColor(qint32 colour)
{
    return QColor::fromRgb(ColorToRgb(colour));
}

qint32 RgbToColor(QRgb rgb)
{
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}
