#include "screen_reader.h"

#include "foundation/color_values.h"

#include <QHash>
#include <QPainter>

#include <algorithm>

ScreenReader::ScreenReader(OVCanvas& canvas) : canvas_(canvas)
{
    connection_ = QObject::connect(&canvas, &OVCanvas::TextDrawn, [this](const QRect& box, const QString& text) {
        if (box.isEmpty()) {
            return;
        }
        // The same text in the same box again adds nothing to read.
        drawn_.erase(std::remove_if(drawn_.begin(), drawn_.end(),
                                    [&](const Drawn& d) { return d.box == box && d.text == text; }),
                     drawn_.end());
        drawn_.push_back({box, text, canvas_.SurfaceFont(), ColorToQColor(canvas_.ForeColor()), canvas_.RightToLeft()});
    });
}

ScreenReader::~ScreenReader()
{
    QObject::disconnect(connection_);
}

bool ScreenReader::IsShown(const Drawn& d, const QImage& server, QPoint origin) const
{
    const QRect onServer = d.box.translated(origin);
    if (!server.rect().contains(onServer)) {
        return false;
    }
    const QImage shown = server.copy(onServer);
    // The ground is the box's commonest colour: glyphs cover less of it.
    QHash<QRgb, int> counts;
    QRgb ground = 0;
    int most = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const int n = ++counts[shown.pixel(x, y)];
            if (n > most) {
                most = n;
                ground = shown.pixel(x, y);
            }
        }
    }
    // Drawn again as the canvas drew it, from the box's corner (a single
    // line set from the left does not depend on the room to its right).
    QImage again(d.box.size(), canvas_.Surface().format());
    again.setDevicePixelRatio(1.0);
    again.fill(ground);
    {
        QPainter painter(&again);
        painter.setFont(d.font);
        painter.setLayoutDirection(d.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        painter.setPen(d.colour);
        painter.drawText(QRect(0, 0, canvas_.Surface().width(), canvas_.Surface().height()),
                         Qt::AlignTop | Qt::AlignLeft | Qt::AlignAbsolute | Qt::TextSingleLine,
                         OVCanvas::TextAsDrawn(d.text, d.rightToLeft));
    }
    // The glyphs' pixels must all be there; a mark drawn beside the text
    // into its box does not hide it.
    const QImage glyphs = again.convertToFormat(QImage::Format_RGB32);
    int inked = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (glyphs.pixel(x, y) != ground) {
                ++inked;
                if (glyphs.pixel(x, y) != shown.pixel(x, y)) {
                    return false;
                }
            }
        }
    }
    return inked > 0;
}

std::vector<ShownText> ScreenReader::Read(const QImage& server, QPoint origin)
{
    std::vector<Drawn> still;
    std::vector<ShownText> out;
    for (const Drawn& d : drawn_) {
        if (IsShown(d, server, origin)) {
            still.push_back(d);
            out.push_back({d.box, d.text});
        }
    }
    drawn_ = std::move(still);
    std::sort(out.begin(), out.end(), [](const ShownText& a, const ShownText& b) {
        return a.box.top() != b.box.top() ? a.box.top() < b.box.top() : a.box.left() < b.box.left();
    });
    return out;
}

QStringList TextsWithin(const std::vector<ShownText>& texts, int top, int bottom)
{
    std::vector<ShownText> band;
    for (const ShownText& t : texts) {
        if (t.box.top() >= top && t.box.top() < bottom) {
            band.push_back(t);
        }
    }
    std::sort(band.begin(), band.end(), [](const ShownText& a, const ShownText& b) { return a.box.left() < b.box.left(); });
    QStringList out;
    for (const ShownText& t : band) {
        out << t.text;
    }
    return out;
}
