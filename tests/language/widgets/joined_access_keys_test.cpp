// Menu captions whose access key joins its word: drawn as the same caption
// without a key, the key's word underlined.
#include "language/widgets/joined_access_keys.h"

#include <QImage>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <type_traits>

namespace {

TEST(JoinedAccessKeysTest, WhichKeysJoinAndTheCaptionWithoutMarks)
{
    struct Case {
        const char16_t* caption;
        bool joins;
        const char16_t* plain;
    };
    const Case cases[] = {
        {u"&\u0645\u0644\u0641", true, u"\u0645\u0644\u0641"},                       // Arabic
        {u"&\u06AF\u0632\u0627\u0631\u0634", true, u"\u06AF\u0632\u0627\u0631\u0634"}, // Persian
        {u"&\u05E7\u05D5\u05D1\u05E5", false, u"\u05E7\u05D5\u05D1\u05E5"},          // Hebrew letters do not join
        {u"&File", false, u"File"},
        {u"&&\u0645\u0644\u0641", false, u"&\u0645\u0644\u0641"},                     // a shown "&", no key
        {u"Save && &\u0645\u0644\u0641", true, u"Save & \u0645\u0644\u0641"},
        {u"\u0645\u0644\u0641", false, u"\u0645\u0644\u0641"},
        {u"&", false, u"&"},
    };
    for (const Case& c : cases) {
        const QString caption = QString::fromUtf16(c.caption);
        SCOPED_TRACE(caption.toStdString());
        EXPECT_EQ(AccessKeyJoins(caption), c.joins);
        EXPECT_EQ(WithoutAccessKeyMarks(caption), QString::fromUtf16(c.plain));
    }
}

// The pixels where two pictures of one size differ.
QRect Differing(const QImage& a, const QImage& b, int& count)
{
    QRect out;
    count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                out |= QRect(x, y, 1, 1);
                ++count;
            }
        }
    }
    return out;
}

template <typename Widget>
QImage Picture(Widget& widget, const QString& caption, bool joinedKeys)
{
    if (joinedKeys) {
        UseJoinedAccessKeys(widget);
    }
    widget.setLayoutDirection(Qt::RightToLeft);
    if constexpr (std::is_same_v<Widget, QMenuBar>) {
        widget.addMenu(caption);
        widget.resize(300, widget.sizeHint().height());
    } else {
        widget.addAction(caption);
        widget.resize(widget.sizeHint());
    }
    return widget.grab().toImage();
}

// The caption with its key draws every glyph as the caption without one
// (the word's letters joined), and adds only a thin line under the word.
template <typename Widget>
void ExpectJoinedAndUnderlined(const QString& caption, const QString& word)
{
    SCOPED_TRACE(caption.toStdString());
    Widget keyed;
    Widget plain;
    const QImage withKey = Picture(keyed, caption, true);
    const QImage withoutKey = Picture(plain, WithoutAccessKeyMarks(caption), true);
    ASSERT_EQ(withKey.size(), withoutKey.size());
    if (qEnvironmentVariableIsSet("COINHARBOR_KEEP_PNG")) {
        withKey.save(QStringLiteral("joined_key_%1.png").arg(caption.size()));
    }
    int count = 0;
    const QRect line = Differing(withKey, withoutKey, count);
    const QFontMetrics metrics(keyed.font());
    ASSERT_FALSE(line.isEmpty()) << "no underline drawn";
    EXPECT_LE(line.height(), std::max(1, metrics.lineWidth()) + 1);
    const int wordWidth = metrics.horizontalAdvance(word);
    // Across the word (its ends may meet the glyphs' own ink), no further.
    EXPECT_GE(line.width(), wordWidth * 9 / 10);
    EXPECT_LE(line.width(), wordWidth + 2);
    EXPECT_GE(count, line.width() * line.height() * 8 / 10);
    // Right to left, the first word stands at the right of the caption.
    EXPECT_GT(line.center().x(), metrics.horizontalAdvance(WithoutAccessKeyMarks(caption)) / 2 - 1);
}

TEST(JoinedAccessKeysTest, AMenuBarTitleKeepsItsLettersJoined)
{
    ExpectJoinedAndUnderlined<QMenuBar>(QString::fromUtf16(u"&\u0645\u0644\u0641"), QString::fromUtf16(u"\u0645\u0644\u0641"));
    ExpectJoinedAndUnderlined<QMenuBar>(QString::fromUtf16(u"&\u0645\u0633\u0627\u0639\u062F\u0629"),
                                        QString::fromUtf16(u"\u0645\u0633\u0627\u0639\u062F\u0629"));
}

TEST(JoinedAccessKeysTest, AMenuItemOfSeveralWordsUnderlinesTheFirst)
{
    ExpectJoinedAndUnderlined<QMenu>(
        QString::fromUtf16(u"&\u062A\u0642\u0631\u064A\u0631 \u062D\u0633\u0628 \u0627\u0644\u0641\u0626\u0627\u062A"),
        QString::fromUtf16(u"\u062A\u0642\u0631\u064A\u0631"));
}

// The first item of a menu that a longer item widens, drawn with the caption
// given (empty: no text).
QImage WideMenuPicture(const QString& caption)
{
    QMenu menu;
    UseJoinedAccessKeys(menu);
    menu.setLayoutDirection(Qt::RightToLeft);
    menu.addAction(caption);
    menu.addAction(QString::fromUtf16(u"\u0645\u0633\u062D \u0639\u0648\u0627\u0645\u0644 \u0627\u0644\u062A\u0635\u0641\u064A\u0629 \u0648\u0627\u0644\u0628\u064A\u0627\u0646\u0627\u062A"));
    menu.resize(menu.sizeHint());
    const QImage whole = menu.grab().toImage();
    return whole.copy(menu.actionGeometry(menu.actions().front()));
}

// In a menu wider than the caption the line stands under the caption,
// wherever the style aligns it in the item.
TEST(JoinedAccessKeysTest, TheUnderlineStandsUnderTheCaptionInAWiderMenu)
{
    const QString caption = QString::fromUtf16(u"&\u0627\u0644\u0639\u0645\u0644\u064A\u0627\u062A");
    const QImage empty = WideMenuPicture(QString());
    const QImage plain = WideMenuPicture(WithoutAccessKeyMarks(caption));
    const QImage keyed = WideMenuPicture(caption);
    int count = 0;
    const QRect ink = Differing(empty, plain, count);
    const QRect line = Differing(plain, keyed, count);
    ASSERT_FALSE(ink.isEmpty());
    ASSERT_FALSE(line.isEmpty()) << "no underline drawn";
    EXPECT_GE(line.left(), ink.left() - 2) << "line " << line.left() << ".." << line.right() << ", caption "
                                           << ink.left() << ".." << ink.right();
    EXPECT_LE(line.right(), ink.right() + 2) << "line " << line.left() << ".." << line.right() << ", caption "
                                             << ink.left() << ".." << ink.right();
}

// A caption whose key does not join is the style's own drawing.
TEST(JoinedAccessKeysTest, OtherCaptionsAreDrawnAsTheStyleDrawsThem)
{
    for (const char16_t* caption : {u"&File", u"&\u05E7\u05D5\u05D1\u05E5"}) {
        QMenuBar styled;
        QMenuBar own;
        const QString text = QString::fromUtf16(caption);
        EXPECT_EQ(Picture(styled, text, true), Picture(own, text, false)) << text.toStdString();
    }
}

}  // namespace
