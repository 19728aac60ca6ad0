// Windows as the program knows them: right-to-left layout and the classic
// window style bits, kept on the widget.
#pragma once

#include <QtGlobal>

class QWidget;

// The window (and the controls in it) laid out right to left, or left to
// right whatever it was before; both repaint the window.
void SetRightToLeftLayout(QWidget* window);
void ClearRightToLeftLayout(QWidget* window);

// Window style bits, as the program knows them: the style becomes
// (style AND NOT clearBits) OR setBits. The minimize (0x20000) and maximize
// (0x10000) boxes act on a top-level window's title bar; the rest are kept.
void SetWindowStyle(QWidget* window, qint32 clearBits, qint32 setBits);
qint32 GetWindowStyle(const QWidget* window);
