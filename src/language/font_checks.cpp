#include "language/font_checks.h"

#include "language/fonts.h"
#include "language/languages.h"

#include "foundation/site_address.h"
#include "platform/ui/messagebox.h"

bool CheckHebFont()
{
    if (FontExists(QStringLiteral("David"), 12) || FontExists(QStringLiteral("Arial CMF"), 14)) {
        return true;
    }
    platform::MsgBox(CheckFontMsg(QStringLiteral("Hebrew"), QStringLiteral("HebFont.asp")), platform::MbOk,
                     QString());
    return false;
}

bool CheckArabicFont()
{
    return true;
}

bool CheckJapaneseFont()
{
    return true;
}

bool CheckChineseFont()
{
    return true;
}

QString CheckFontMsg(const QString& languageName, const QString& page)
{
    const QString article =
        languageName.left(1).toLower() == QStringLiteral("a") ? QStringLiteral("an") : QStringLiteral("a");
    return QStringLiteral("The ") + languageName + QStringLiteral(" font was not found. To download ") + article +
           QLatin1Char(' ') + languageName + QStringLiteral(" font please refer to ") + MakerSiteAddress() +
           QLatin1Char('/') + page;
}

bool LanguageFontPresent(const QString& languageName)
{
    if (languageName == QStringLiteral("Chinese") || languageName == QStringLiteral("ChineseSim")) {
        return CheckChineseFont();
    }
    if (languageName == QStringLiteral("Japanese")) {
        return CheckJapaneseFont();
    }
    if (languageName == QStringLiteral("Hebrew")) {
        return CheckHebFont();
    }
    if (languageName == QStringLiteral("Arabic") || languageName == QStringLiteral("Persian")) {
        return CheckArabicFont();
    }
    return true;
}

bool LanguageCanBeShown(const QString& languageName)
{
    return CheckChosenLanguage(languageName) && LanguageFontPresent(languageName);
}
