/*
 * Wraps texts in Unicode directional overrides so that Qt keeps their stored order, which
 * TextForDrawing does only while one flag shared by all surfaces is set.
 */
#include "platform/ui/text_order.h"

namespace platform {

namespace {
bool g_visual = false;  // the UI thread's only

constexpr char16_t kLeftToRightOverride = u'\u202d';
constexpr char16_t kRightToLeftOverride = u'\u202e';
constexpr char16_t kPopDirectionalFormatting = u'\u202c';
}  // namespace

bool TextsInVisualOrder()
{
    return g_visual;
}

void SetTextsInVisualOrder(bool visual)
{
    g_visual = visual;
}

QString Unreordered(const QString& text, bool rightToLeftSurface)
{
    // Wrapping an empty text would give two invisible characters that no longer test as empty.
    if (text.isEmpty()) {
        return text;
    }
    return QChar(rightToLeftSurface ? kRightToLeftOverride : kLeftToRightOverride) + text +
           QChar(kPopDirectionalFormatting);
}

QString TextForDrawing(const QString& text, bool rightToLeftSurface)
{
    return g_visual ? Unreordered(text, rightToLeftSurface) : text;
}

}  // namespace platform
