// Reads the words a canvas shows on the X server: every text the canvas
// draws is noted with its box, font and colour, and a text counts as shown
// only while every pixel of its glyphs, drawn again on the box's ground, is
// in the server's picture of its box. A text painted over or never reaching
// the window is not read.
#pragma once

#include "foundation/widgets/canvas.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMetaObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

struct ShownText {
    QRect box;  // in the canvas's pixels
    QString text;
};

class ScreenReader {
public:
    explicit ScreenReader(OVCanvas& canvas);
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // The texts the server's picture of the window shows now, top to
    // bottom and left to right; the canvas stands at origin in it. Texts
    // no longer shown are forgotten.
    std::vector<ShownText> Read(const QImage& server, QPoint origin);

private:
    struct Drawn {
        QRect box;
        QString text;
        QFont font;
        QColor colour;
        bool rightToLeft = false;
    };
    bool IsShown(const Drawn& d, const QImage& server, QPoint origin) const;

    OVCanvas& canvas_;
    QMetaObject::Connection connection_;
    std::vector<Drawn> drawn_;
};

// The texts of the band from top (inclusive) to bottom (exclusive), left
// to right.
QStringList TextsWithin(const std::vector<ShownText>& texts, int top, int bottom);
