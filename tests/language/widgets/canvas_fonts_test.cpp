// The fonts on the canvases: the seams' canvases and fonts compared by their
// drawn pixels (the pinned DejaVu Sans).
#include "language/widgets/canvas_fonts.h"

#include "foundation/widgets/canvas.h"
#include "language/fonts.h"
#include "language/fonts_state.h"
#include "testenv.h"

#include <QFontDatabase>

namespace {

class CanvasFontsTest : public DataFolderTest {};

TEST_F(CanvasFontsTest, TheSeamsReachEveryCanvasListedAtTheTimeOfTheCall)
{
    OVCanvas first;
    OVCanvas second;
    OVCanvas main;
    std::vector<OVCanvas*> listed{&first, nullptr};
    OVCanvas* shown = nullptr;
    // Both lambdas capture by reference, so later changes to listed and shown reach the installed
    // seams without installing them again. The null entry in the list has to be passed over when
    // the charset is set.
    InstallCanvasFontSeams([&] { return listed; }, [&] { return shown; });

    // Read before the call, so the check below holds whatever charset a new canvas starts with.
    const qint32 unlisted = second.FontCharset();
    Fonts().Services.SetCanvasesCharset(161);
    Fonts().Services.SetMainCanvasFont(4242);  // no main canvas yet: nothing happens
    EXPECT_EQ(first.FontCharset(), 161);
    EXPECT_EQ(second.FontCharset(), unlisted);
    EXPECT_EQ(main.CurrentFont(), 0);

    listed = {&first, &second};
    shown = &main;
    Fonts().Services.SetCanvasesCharset(204);
    Fonts().Services.SetMainCanvasFont(4242);
    EXPECT_EQ(first.FontCharset(), 204);
    EXPECT_EQ(second.FontCharset(), 204);
    EXPECT_EQ(main.CurrentFont(), 4242);
    // The placeholders no longer hear of it.
    EXPECT_TRUE(PlaceholderFontCalls().canvasCharsets.empty());
    EXPECT_TRUE(PlaceholderFontCalls().mainCanvasFonts.empty());
}

TEST_F(CanvasFontsTest, TextsLookAlikeComparesTheDrawnPixels)
{
    // Without this family Qt would draw with a substitute font, and the pixel comparisons below
    // would say nothing about the pinned one.
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
        << "DejaVu Sans is missing: scripts/setup.sh installs fonts-dejavu-core";
    OVCanvas canvas;
    canvas.resize(100, 100);
    const qint32 font = CreateNamedFont(QStringLiteral("DejaVu Sans"), 20);
    // The second text goes on with an x and still counts as alike, so ink beyond the first text
    // does not tell them apart.
    EXPECT_TRUE(TextsLookAlike(canvas, font, QStringLiteral("1"), QStringLiteral("1x")));
    EXPECT_FALSE(TextsLookAlike(canvas, font, QStringLiteral("1"), QStringLiteral("2")));  // same width
    EXPECT_FALSE(TextsLookAlike(canvas, font, QStringLiteral("l"), QStringLiteral("W")));
    // The comparison leaves its font selected on the canvas.
    EXPECT_EQ(canvas.CurrentFont(), font);
}

}  // namespace
