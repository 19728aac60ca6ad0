/*
 * Tests whether an installed font can draw a language's script, and shows a message with a
 * download page when none can. LanguageFontPresent picks the check by language name. Hebrew goes
 * through FontExists and the face table, while the other scripts share CheckScriptFace, which
 * looks for the glyphs of a sample word.
 */
#include "language/font_checks.h"

#include "language/fonts.h"
#include "language/languages.h"

#include "foundation/site_address.h"
#include "platform/ui/messagebox.h"

#include <QFont>
#include <QRawFont>

#include <algorithm>

bool CheckHebFont()
{
    // FontExists accepts the installed face that stands in for either name, so neither has to be
    // present itself.
    if (FontExists(QStringLiteral("David"), 12) || FontExists(QStringLiteral("Arial CMF"), 14)) {
        return true;
    }
    platform::MsgBox(CheckFontMsg(QStringLiteral("Hebrew"), QStringLiteral("HebFont.asp")), platform::MbOk,
                     QString());
    return false;
}

namespace {

// The face is installed, is the one Qt gives for its name, and has a glyph
// of every character of the sample (a missing glyph would draw as a box).
bool FaceDrawsText(const QString& face, const QString& sample)
{
    // Asked before a QFont is made, because Qt answers a request for an absent family with another
    // one.
    if (face.isEmpty() || !SystemHasFace(face)) {
        return false;
    }
    QFont font(face);
    font.setPointSize(12);
    const QRawFont raw = QRawFont::fromFont(font);
    // The raw font is the one Qt really picked; under another family name its glyphs would say
    // nothing about this face.
    if (!raw.isValid() || raw.familyName().compare(face, Qt::CaseInsensitive) != 0) {
        return false;
    }
    // Whole code points, so a character beyond 16 bits would not be tested as two surrogate
    // halves.
    const QList<uint> characters = sample.toUcs4();
    return std::all_of(characters.begin(), characters.end(),
                       [&](uint character) { return raw.supportsCharacter(char32_t(character)); });
}

// A face of the script draws it; otherwise the missing-font message.
bool CheckScriptFace(const QString& face, const QString& sample, const QString& languageName,
                     const QString& page)
{
    if (FaceDrawsText(face, sample)) {
        return true;
    }
    platform::MsgBox(CheckFontMsg(languageName, page), platform::MbOk, QString());
    return false;
}

}  // namespace

bool CheckArabicFont()
{
    // DejaVu Sans, the fallback of every face, draws Arabic and Persian.
    return CheckScriptFace(QStringLiteral("DejaVu Sans"), QStringLiteral("\u062D\u0633\u0627\u0628"),
                           QStringLiteral("Arabic"), QStringLiteral("ArabicFont.asp"));
}

bool CheckJapaneseFont()
{
    return CheckScriptFace(CjkFaceOf(QStringLiteral("Japanese")), QStringLiteral("\u53E3\u5EA7\u6B8B\u9AD8"),
                           QStringLiteral("Japanese"), QStringLiteral("JapaneseFont.asp"));
}

bool CheckChineseFont(const QString& languageName)
{
    // Both names share the sample and the message; only the face differs, SC for "ChineseSim" and
    // TC for "Chinese".
    return CheckScriptFace(CjkFaceOf(languageName), QStringLiteral("\u8D26\u6237\u4F59\u989D"),
                           QStringLiteral("Chinese"), QStringLiteral("ChineseFont.asp"));
}

bool CheckKoreanFont()
{
    return CheckScriptFace(CjkFaceOf(QStringLiteral("Korean")), QStringLiteral("\uACC4\uC88C\uC794\uC561"),
                           QStringLiteral("Korean"), QStringLiteral("KoreanFont.asp"));
}

QString CheckFontMsg(const QString& languageName, const QString& page)
{
    // Only a leading "a" takes "an": "an Arabic font", but "a Hebrew font".
    const QString article =
        languageName.left(1).toLower() == QStringLiteral("a") ? QStringLiteral("an") : QStringLiteral("a");
    return QStringLiteral("The ") + languageName + QStringLiteral(" font was not found. To download ") + article +
           QLatin1Char(' ') + languageName + QStringLiteral(" font please refer to ") + MakerSiteAddress() +
           QLatin1Char('/') + page;
}

bool LanguageFontPresent(const QString& languageName)
{
    if (languageName == QStringLiteral("Chinese") || languageName == QStringLiteral("ChineseSim")) {
        return CheckChineseFont(languageName);
    }
    if (languageName == QStringLiteral("Japanese")) {
        return CheckJapaneseFont();
    }
    if (languageName == QStringLiteral("Korean")) {
        return CheckKoreanFont();
    }
    if (languageName == QStringLiteral("Hebrew")) {
        return CheckHebFont();
    }
    // Persian uses the Arabic check, so its refusal names Arabic too.
    if (languageName == QStringLiteral("Arabic") || languageName == QStringLiteral("Persian")) {
        return CheckArabicFont();
    }
    // Any other name, known or not, passes without a test.
    return true;
}

bool LanguageCanBeShown(const QString& languageName)
{
    // The order matters: a language refused by the first check does not get a second message about
    // its font.
    return CheckChosenLanguage(languageName) && LanguageFontPresent(languageName);
}
