// How texts reach Qt, which orders every text it lays out by the Unicode
// bidirectional rules. Texts in logical order are left to those rules. A
// right-to-left interface that keeps its texts in visual order (stored as
// they must appear) has them drawn unreordered: from the left, or character
// by character from the right on a right-to-left surface.
#pragma once

#include <QString>

namespace platform {

// Whether the program's texts are in visual order (set by the language's
// text order; false until then).
bool TextsInVisualOrder();
void SetTextsInVisualOrder(bool visual);

// The text as a canvas hands it to Qt: unchanged in logical order; in
// visual order wrapped in a left-to-right override (a right-to-left one on
// a right-to-left surface) so that Qt draws it as it stands.
QString TextForDrawing(const QString& text, bool rightToLeftSurface);
// The text wrapped so that Qt draws it as it stands, whatever the order.
QString Unreordered(const QString& text, bool rightToLeftSurface);

}  // namespace platform
