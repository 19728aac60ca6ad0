#include "language/widgets/joined_access_keys.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QWidget>

#include <limits>

namespace {

bool IsJoiningScript(QChar c)
{
    const QChar::Script script = QChar::script(c.unicode());
    return script == QChar::Script_Arabic || script == QChar::Script_Syriac || script == QChar::Script_Nko ||
           script == QChar::Script_Mongolian;
}

// Where the access key stands: the index of the letter after its mark, or -1.
qsizetype AccessKeyAt(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (caption[i + 1] != u'&') {
                return i + 1;
            }
            ++i;
        }
    }
    return -1;
}

// The span of pixels the caption's glyphs cover: where the element drawn
// with its text in two colours differs (the glyphs' smoothed edges too,
// which no single colour finds), by a painter of the real one's direction
// (a menu's painter aligns the caption by its own, not the menu's).
QRect InkSpan(QStyle::ControlElement element, const QStyleOptionMenuItem& drawn, const QStyle& base,
              const QWidget* widget, Qt::LayoutDirection direction)
{
    const auto picture = [&](QRgb colour) {
        QStyleOptionMenuItem probe = drawn;
        // Only the caption: no icon, check mark, shortcut or submenu arrow.
        probe.icon = QIcon();
        probe.checkType = QStyleOptionMenuItem::NotCheckable;
        probe.menuItemType = QStyleOptionMenuItem::Normal;
        probe.text = probe.text.section(u'\t', 0, 0);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText,
                                                   QPalette::HighlightedText, QPalette::BrightText}) {
                probe.palette.setColor(group, role, QColor(colour));
            }
        }
        QImage image(probe.rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(drawn.font);
        painter.setLayoutDirection(direction);
        painter.translate(-probe.rect.topLeft());
        base.drawControl(element, &probe, &painter, widget);
        return image;
    };
    const QImage first = picture(qRgb(0, 255, 0));
    const QImage second = picture(qRgb(255, 0, 255));
    int left = std::numeric_limits<int>::max();
    int right = -1;
    for (int y = 0; y < first.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            if (a[x] != b[x]) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return right < 0 ? QRect() : QRect(left, 0, right - left + 1, first.height());
}

}  // namespace

bool AccessKeyJoins(const QString& caption)
{
    const qsizetype at = AccessKeyAt(caption);
    return at >= 0 && IsJoiningScript(caption[at]);
}

QString WithoutAccessKeyMarks(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) {
            ++i;
        }
        out += caption[i];
    }
    return out;
}

void JoinedAccessKeyStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                       const QWidget* widget) const
{
    // A menu paints with the application's direction, not its own: the
    // captions of a right-to-left menu would stand at its left.
    const bool turned = element == CE_MenuItem && painter->layoutDirection() != option->direction;
    if (turned) {
        painter->save();
        painter->setLayoutDirection(option->direction);
    }
    DrawCaption(element, option, painter, widget);
    if (turned) {
        painter->restore();
    }
}

void JoinedAccessKeyStyle::DrawCaption(ControlElement element, const QStyleOption* option, QPainter* painter,
                                       const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if ((element != CE_MenuBarItem && element != CE_MenuItem) || item == nullptr || !AccessKeyJoins(item->text)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const qsizetype key = AccessKeyAt(item->text);
    QStyleOptionMenuItem whole = *item;
    whole.text = WithoutAccessKeyMarks(item->text);
    QProxyStyle::drawControl(element, &whole, painter, widget);
    if (!proxy()->styleHint(SH_UnderlineShortcut, item, widget)) {
        return;
    }

    // The word that holds the key, from the word's start to its end: a
    // joining script reads right to left, so the word stands at the right
    // of the caption's run when it is the first.
    const QString caption = whole.text.section(u'\t', 0, 0);
    const qsizetype keyAt = WithoutAccessKeyMarks(item->text.left(key)).size();
    qsizetype start = keyAt;
    while (start > 0 && !caption[start - 1].isSpace()) {
        --start;
    }
    qsizetype end = keyAt;
    while (end < caption.size() && !caption[end].isSpace()) {
        ++end;
    }
    const QRect ink = InkSpan(element, whole, *baseStyle(), widget, painter->layoutDirection());
    if (ink.isEmpty()) {
        return;
    }
    const QFontMetrics metrics(whole.font);
    const int before = metrics.horizontalAdvance(caption.left(start));
    const int word = metrics.horizontalAdvance(caption.mid(start, end - start));
    const int runRight = item->rect.left() + ink.right() + 1;
    const int baseline = item->rect.top() + (item->rect.height() - metrics.height()) / 2 + metrics.ascent();
    const bool enabled = (item->state & State_Enabled) != 0;
    const QPalette::ColorRole role =
        (item->state & State_Selected) != 0 ? QPalette::HighlightedText
                                            : (element == CE_MenuBarItem ? QPalette::ButtonText : QPalette::Text);
    const QColor colour = item->palette.color(enabled ? QPalette::Active : QPalette::Disabled, role);
    painter->save();
    painter->fillRect(QRect(runRight - before - word, baseline + metrics.underlinePos(), word,
                            std::max(1, metrics.lineWidth())),
                      colour);
    painter->restore();
}

void UseJoinedAccessKeys(QWidget& widget)
{
    if (dynamic_cast<JoinedAccessKeyStyle*>(widget.style()) != nullptr) {
        return;
    }
    auto* style = new JoinedAccessKeyStyle(widget.style()->name());
    style->setParent(&widget);
    widget.setStyle(style);
}
