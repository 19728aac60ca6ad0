#include "shell/pointer_menu_bar.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionMenuItem>

PointerMenuBar::PointerMenuBar(QWidget* parent) : QMenuBar(parent) {}

void PointerMenuBar::SetHighlighted(QAction* item)
{
    if (highlighted_ == item) {
        return;
    }
    const QRect before = highlighted_ ? actionGeometry(highlighted_) : QRect();
    highlighted_ = item;
    update(before);
    if (item != nullptr) {
        update(actionGeometry(item));
    }
}

void PointerMenuBar::paintEvent(QPaintEvent* event)
{
    QMenuBar::paintEvent(event);
    // The item the user is on draws itself; an open menu needs no pointer.
    if (!highlighted_ || !highlighted_->isVisible() || activeAction() != nullptr) {
        return;
    }
    const QRect where = actionGeometry(highlighted_);
    if (where.isEmpty() || !event->rect().intersects(where)) {
        return;
    }
    QPainter painter(this);
    QStyleOptionMenuItem option;
    initStyleOption(&option, highlighted_);
    option.rect = where;
    // Selected and pressed: the look every style gives an open menu's title.
    option.state |= QStyle::State_Selected | QStyle::State_Sunken;
    style()->drawControl(QStyle::CE_MenuBarItem, &option, &painter, this);
}
