// Menu captions whose access key is a letter of a joining script (Arabic,
// Persian). Qt underlines an access key by laying its letter out apart
// from the rest of the word, which breaks the letters' joining; such a
// caption is drawn whole instead and its first word, the one that holds
// the key, underlined. Other captions are drawn as the style draws them.
// A menu's captions are aligned by the menu's direction.
#pragma once

#include <QProxyStyle>

class QWidget;

class JoinedAccessKeyStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

private:
    void DrawCaption(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const;
};

// Whether the caption's access key is a letter that joins its neighbours.
bool AccessKeyJoins(const QString& caption);
// The caption without its access-key marks ("&&" stays one "&").
QString WithoutAccessKeyMarks(const QString& caption);
// Gives the widget (a menu bar or a menu) the style above, over the style
// it has now.
void UseJoinedAccessKeys(QWidget& widget);
