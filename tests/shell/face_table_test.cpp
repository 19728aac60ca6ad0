// The faces the started program really draws in, among whatever look-alikes
// the machine has (scripts/setup.sh installs the URW and Noto faces too):
// every row of the face table, the window, its canvases and each language's
// text; and a face missing at run time.
#include "program_fixture.h"

#include "datastore/settings_state.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/fonts.h"
#include "language/fonts_state.h"
#include "platform/runtime/font_manager.h"
#include "shell/language_change.h"
#include "shell/shell_state.h"
#include "language_table_support.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLineEdit>
#include <QRawFont>
#include <QTextLayout>

#include <set>

namespace {

QString Drawn(const QFont& font)
{
    return QFontInfo(font).family();
}

// The faces Qt draws the text's characters in, in the font.
std::set<QString> FacesOfGlyphs(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::set<QString> faces;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        faces.insert(run.rawFont().familyName());
    }
    return faces;
}

bool EveryFaceButLiberationSans(const QString& face)
{
    return face.compare(QLatin1String("Liberation Sans"), Qt::CaseInsensitive) != 0 &&
           QFontDatabase::families().contains(face, Qt::CaseInsensitive);
}

}  // namespace

class FaceTableTest : public ProgramTest {
protected:
    void TearDown() override
    {
        SetFaceCheckForTest(nullptr);
        ProgramTest::TearDown();
    }

};

TEST_F(FaceTableTest, EveryNamedFaceIsDrawnInItsFirstChoiceAmongLookAlikes)
{
    ASSERT_FALSE(FaceTable().empty());
    for (const FaceTableRow& row : FaceTable()) {
        const QString named = QString::fromLatin1(row.named);
        const QString first = QString::fromLatin1(row.choices.front());
        SCOPED_TRACE(named.toStdString());
        ASSERT_TRUE(QFontDatabase::families().contains(first))
            << first.toStdString() << " is missing: scripts/setup.sh installs it";
        EXPECT_EQ(PlatformFaceName(named), first);
        EXPECT_EQ(Drawn(PlatformFont(named, 11.25)), first);
        // The font manager's fonts (the languages' and the user's) too.
        const qint32 handle = CreateNamedFont(named, 12);
        EXPECT_EQ(platform::FontManagerService().GetFontName(handle), first);
        EXPECT_EQ(Drawn(platform::FontManagerService().QtFont(handle)), first);
        EXPECT_TRUE(FontExists(named, 12));
    }
    // The metric-compatible faces the layouts' widths rely on.
    EXPECT_EQ(PlatformFaceName(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(PlatformFaceName(QStringLiteral("Times New Roman")), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(PlatformFaceName(QStringLiteral("Courier New")), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(PlatformFaceName(QStringLiteral("david")), QStringLiteral("David CLM"));
    // A face the table does not name is asked for as it stands.
    EXPECT_EQ(PlatformFaceName(QStringLiteral("Nimbus Sans")), QStringLiteral("Nimbus Sans"));
    EXPECT_TRUE(MissingFaces().isEmpty()) << MissingFaces().join(u',').toStdString();
}

TEST_F(FaceTableTest, TheWindowItsCanvasesAndEachLanguageDrawInTheTablesFaces)
{
    ASSERT_TRUE(StartAndSettle());
    for (const char* language : {"Hebrew", "Russian", "Arabic", "Persian"}) {
        table_test::CopyFixtureLanguage(QString::fromLatin1(language));
    }
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join(u'|').toStdString();

    // The language, the face of its own fonts, a text of it and the faces
    // that text is drawn in on the canvases ("Arial": Liberation Sans has
    // no Arabic, which DejaVu Sans draws, never a face fontconfig picks).
    struct Case {
        const char* language;
        const char* scriptFace;
        const char16_t* text;
        std::set<QString> canvasFaces;
    };
    const QString sans = QStringLiteral("Liberation Sans");
    const QString dejaVu = QStringLiteral("DejaVu Sans");
    const Case cases[] = {
        {"English", "DejaVu Sans", u"Balance 12.50", {sans}},
        {"Hebrew", "David CLM", u"\u05e9\u05dc\u05d5\u05dd 12", {sans}},
        {"Russian", "Liberation Sans", u"\u0421\u0447\u0451\u0442 12", {sans}},
        {"Arabic", "DejaVu Sans", u"\u0631\u0635\u064a\u062f 12", {sans, dejaVu}},
        {"Persian", "DejaVu Sans", u"\u0645\u0627\u0646\u062f\u0647 12", {sans, dejaVu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        if (Settings().LanguageName != QLatin1String(c.language)) {
            Settings().LanguageName = QString::fromLatin1(c.language);
            ApplyLanguageChange();
            Settle();
        }
        ASSERT_EQ(Settings().LanguageName, QString::fromLatin1(c.language));

        EXPECT_EQ(Drawn(Window().font()), sans);
        EXPECT_EQ(Drawn(FoundationUi().MainWindowFont), sans);
        EXPECT_EQ(Drawn(Window().Text1->font()), sans);
        const QList<OVCanvas*> canvases = Window().findChildren<OVCanvas*>();
        ASSERT_FALSE(canvases.empty());
        for (OVCanvas* canvas : canvases) {
            EXPECT_EQ(Drawn(canvas->SurfaceFont()), sans) << canvas->objectName().toStdString();
        }
        EXPECT_EQ(FacesOfGlyphs(Window().MainCanvas->SurfaceFont(), QString::fromUtf16(c.text)), c.canvasFaces);

        platform::FontManager& manager = platform::FontManagerService();
        for (const qint32 font : {Fonts().ScriptFont, Fonts().CurrentFont, Fonts().ListFont}) {
            EXPECT_EQ(manager.GetFontName(font), QString::fromLatin1(c.scriptFace));
            EXPECT_EQ(Drawn(manager.QtFont(font)), QString::fromLatin1(c.scriptFace));
        }
    }
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join(u'|').toStdString();
}

TEST_F(FaceTableTest, AMissingFaceIsReportedOnceAndTheTablesNextChoiceStandsIn)
{
    SetFaceCheckForTest(EveryFaceButLiberationSans);
    ASSERT_TRUE(StartAndSettle());

    ASSERT_EQ(messages_.Texts().size(), 1) << messages_.Texts().join(u'|').toStdString();
    EXPECT_TRUE(messages_.Texts().front().contains(QStringLiteral("Liberation Sans")));
    EXPECT_FALSE(messages_.Texts().front().contains(QStringLiteral("Liberation Serif")));
    // DejaVu Sans, the table's next choice, not the look-alike fontconfig
    // would give for "Arial" or "Liberation Sans".
    const QString dejaVu = QStringLiteral("DejaVu Sans");
    EXPECT_EQ(Drawn(Window().font()), dejaVu);
    EXPECT_EQ(Drawn(Window().MainCanvas->SurfaceFont()), dejaVu);
    EXPECT_EQ(PlatformFaceName(QStringLiteral("AGHlvCyrillic CMF")), dejaVu);
    EXPECT_EQ(PlatformFaceName(QStringLiteral("Times New Roman")), QStringLiteral("Liberation Serif"));

    // Drawing on, the program says nothing more of it.
    messages_.Clear();
    Window().MainCanvas->SetFontName(QStringLiteral("Arial"));
    EXPECT_EQ(platform::FontManagerService().GetFontName(CreateNamedFont(QStringLiteral("Arial"), 12)), dejaVu);
    Settle();
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join(u'|').toStdString();
}
