// The main window's menu bar, able to show one top-level menu highlighted
// while no menu is open: the menu pointer's blink. The highlight is painted
// over the item where it stands, so the captions and the bar's layout never
// change with it.
#pragma once

#include <QMenuBar>
#include <QPointer>

class PointerMenuBar : public QMenuBar {
    Q_OBJECT
public:
    explicit PointerMenuBar(QWidget* parent = nullptr);

    // The top-level item shown highlighted (nullptr: none).
    void SetHighlighted(QAction* item);
    QAction* Highlighted() const { return highlighted_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QAction> highlighted_;
};
