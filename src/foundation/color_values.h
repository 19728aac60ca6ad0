// Colours as the program keeps them: a Long 0x00BBGGRR (red in the low
// byte). A value with the top bit set names a system colour by its index in
// the low byte; on Linux those come from the application's palette.
#pragma once

#include <QColor>
#include <QRgb>
#include <QtGlobal>

constexpr qint32 RGB(int red, int green, int blue)
{
    return qint32((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

// The two greys of the program's frames, lines and shadows: the shell's
// start-up values and the printed page both read them.
constexpr qint32 kDarkGreyColor = RGB(128, 128, 128);
constexpr qint32 kLightGreyColor = RGB(192, 192, 192);

// System colour codes the program names.
constexpr qint32 kSystemColorFlag = qint32(0x80000000u);
constexpr qint32 kColorWindow = qint32(0x80000005u);      // window background
constexpr qint32 kColorWindowText = qint32(0x80000008u);
constexpr qint32 kColorButtonText = qint32(0x80000012u);
constexpr qint32 kColorInfoText = qint32(0x80000017u);    // tooltip text
constexpr qint32 kColorInfoBackground = qint32(0x80000018u);  // tooltip background

constexpr bool IsSystemColor(qint32 colour)
{
    return (quint32(colour) & 0x80000000u) != 0;
}

// The colour as an opaque QRgb. System colours are looked up now, so a
// change of theme shows on the next drawing.
QRgb ColorToRgb(qint32 colour);
QColor ColorToQColor(qint32 colour);
// The Long of an RGB colour (alpha dropped).
qint32 RgbToColor(QRgb rgb);
