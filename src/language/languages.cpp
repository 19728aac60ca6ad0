/*
 * Chooses, opens and swaps the single language table that the program keeps open. The functions
 * share two values: Settings().LanguageName, from which the table's file name is made, and
 * LanguageTableHandle, which is 0 while no table is open. Before a table is opened the name must
 * be set and the old table closed. OpenLanguageOrEnglish does this with English as the fallback,
 * CheckChosenLanguage only tests a pick and explains a refusal, and UseEnglishResources is paired
 * with RestoreLanguageResources around a short stay in English.
 */
#include "language/languages.h"

#include "datastore/settings_state.h"
#include "foundation/error_report.h"
#include "foundation/foundation_state.h"
#include "foundation/site_address.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/list_helpers.h"
#include "platform/tablestore/tablestore.h"
#include "platform/ui/messagebox.h"

#include <QLocale>

namespace {

const QString kEnglish = QStringLiteral("English");
constexpr int kExitMissingEnglish = 1;

// CheckRscVersion's answers.
constexpr int kTableCurrent = 0;
// An answer other than these two is handled as an old or invalid table.
constexpr int kTableMissing = 1;

void ShowMessage(const QString& text)
{
    platform::MsgBox(text, platform::MbOk, kProgramName);
}

// The English table, read-only; the program ends when there is none.
void OpenEnglishOrEnd()
{
    // The name comes before the open, which builds the file name from it. The old table is closed
    // first because the open would replace its handle without closing it.
    Settings().LanguageName = kEnglish;
    CloseLanguageTable();
    if (!OpenRscDatabase(AFCoreDatabase::ModeRead)) {
        ShowMessage(QStringLiteral("RscEnglish.pdb is missing"));
        ShowMessage(QStringLiteral("Please reinstall the complete version of Coinharbor."));
        platform::EndProgramNow(kExitMissingEnglish);
    }
}

// Every language of the list ships its table (Korean too); a name outside
// the list has none.
bool HasLanguageTable(const QString& languageName)
{
    return LanguageNames().contains(languageName);
}

}  // namespace

// The handle goes back to 0 so that a second call closes nothing and later lookups see that no
// table is open.
void CloseLanguageTable()
{
    LanguageState& language = Language();
    if (language.LanguageTableHandle != 0) {
        AFCoreDatabase::CloseDatabase(language.LanguageTableHandle);
    }
    language.LanguageTableHandle = 0;
}

// The list is built on the first call and the reference stays valid until the program exits.
// HasLanguageTable tests against the same list, so adding a name here both offers the language and
// claims that its table exists.
const QStringList& LanguageNames()
{
    static const QStringList names = {
        QStringLiteral("Arabic"),     QStringLiteral("Chinese"),  QStringLiteral("ChineseSim"),
        QStringLiteral("Dutch"),      QStringLiteral("English"),  QStringLiteral("Finnish"),
        QStringLiteral("French"),     QStringLiteral("German"),   QStringLiteral("Greek"),
        QStringLiteral("Hebrew"),     QStringLiteral("Italian"),  QStringLiteral("Japanese"),
        QStringLiteral("Korean"),     QStringLiteral("Persian"),  QStringLiteral("Polish"),
        QStringLiteral("Portuguese"), QStringLiteral("Russian"),  QStringLiteral("Serbian"),
        QStringLiteral("Spanish"),    QStringLiteral("Swedish"),
    };
    return names;
}

bool IsRightToLeftLanguage(const QString& languageName)
{
    return languageName == QStringLiteral("Arabic") || languageName == QStringLiteral("Hebrew") ||
           languageName == QStringLiteral("Persian");
}

// Keeps just the invisible format characters of the locale's negative sign and drops the minus
// itself: a sign made of a left-to-right mark and a minus gives the mark alone.
QString NegativeSignMarks(const QString& languageName)
{
    if (!IsRightToLeftLanguage(languageName)) {
        return QString();
    }
    // Persian needs no test of its own because the check above lets only the three names through;
    // a further right-to-left language would be treated as Persian here.
    const QLocale::Language language = languageName == u"Arabic"   ? QLocale::Arabic
                                       : languageName == u"Hebrew" ? QLocale::Hebrew
                                                                   : QLocale::Persian;
    QString marks;
    for (const QChar c : QLocale(language).negativeSign()) {
        if (c.category() == QChar::Other_Format) {
            marks += c;
        }
    }
    return marks;
}

void FillLanguagesList(platform::ListControl& list, bool clear, const QString& currentLanguage)
{
    if (clear) {
        list.clear();
    }
    for (const QString& name : LanguageNames()) {
        AddListItemSelected(list, name, currentLanguage);
        list.setItemData(list.newIndex(), -1);
    }
}

void LanguageUnavailableMsg(const QString& languageName)
{
    const QString site = MakerSiteAddress();
    QString text;
    if (languageName == QStringLiteral("ChineseSim")) {
        text = QStringLiteral("The Simplified Chinese language is still unavailable.") +
               QStringLiteral(" Meanwhile you may use Traditional Chinese.");
    } else if (languageName == QStringLiteral("Persian") ||
               languageName == QStringLiteral("Korean")) {
        text = QStringLiteral("The ") + languageName +
               QStringLiteral(" language is still unavailable.") +
               QStringLiteral(" Please check our site ") + site + QStringLiteral(" for more details.");
    } else {
        text = QStringLiteral("The ") + languageName +
               QStringLiteral(" language is still unavailable.") + QStringLiteral(" Please check our ") +
               languageName + QStringLiteral(" site ") + site + QLatin1Char('/') + languageName +
               QStringLiteral(" for more details.");
    }
    ShowMessage(text);
}

void RscFileMissingMsg(const QString& languageName)
{
    ShowMessage(QStringLiteral("The Rsc") + languageName +
                QStringLiteral(" file needed for supporting ") + languageName +
                QStringLiteral(" was not found. Please download it from our site ") +
                MakerSiteAddress() + QLatin1Char('/') + languageName);
}

void RscFileInvalidMsg(const QString& languageName)
{
    QString text = QStringLiteral("Rsc") + languageName +
                   QStringLiteral(".pdb file is from an old version or not valid.");
    // English is the table the program falls back to, so this text offers a reinstall and no other
    // language.
    if (languageName == kEnglish) {
        text += QStringLiteral(" Please reinstall the last version of Coinharbor from ") +
                MakerSiteAddress();
    } else {
        text += QStringLiteral(
                    " Please select another language or reinstall the last version of Coinharbor from ") +
                MakerSiteAddress() + QLatin1Char('/') + languageName;
    }
    ShowMessage(text);
}

void UseEnglishResources()
{
    // The name is saved before OpenEnglishOrEnd overwrites it. There is one slot, so a second call
    // before the restore would save "English" and lose the user's language.
    Language().SavedLanguageName = Settings().LanguageName;
    OpenEnglishOrEnd();
}

bool RestoreLanguageResources()
{
    Settings().LanguageName = Language().SavedLanguageName;
    CloseLanguageTable();
    return OpenRscDatabase(AFCoreDatabase::ModeReadWrite);
}

int InterfaceCodePageOf(const QString& languageName)
{
    struct LanguageCodePage {
        const char* language;
        int codePage;
    };
    static constexpr LanguageCodePage kCodePages[] = {
        {"Hebrew", 1255}, {"Arabic", 1256}, {"Persian", 1256},
        {"Russian", 1251}, {"Greek", 1253},  {"Polish", 1250},
    };
    for (const LanguageCodePage& entry : kCodePages) {
        if (languageName == QLatin1String(entry.language)) {
            return entry.codePage;
        }
    }
    // The table holds just the languages that differ from this value; Japanese or French, for
    // example, passes the loop without a match.
    return 1252;
}

// The code page is set on each call, while the two modes change only from 0, so a value already
// chosen survives a change of language. With both at 0, Russian gets KeyboardMode 2 and
// CharacterWidthMode 1, and Chinese gets 1 and 2.
void SetLanguageDefaults()
{
    SettingsState& settings = Settings();
    const QString& name = settings.LanguageName;
    Foundation().InterfaceCodePage = InterfaceCodePageOf(name);
    if (settings.KeyboardMode == 0) {
        settings.KeyboardMode =
            (name == QStringLiteral("Russian") || name == QStringLiteral("Hebrew")) ? 2 : 1;
    }
    if (settings.CharacterWidthMode == 0) {
        settings.CharacterWidthMode = name == QStringLiteral("Chinese") ? 2 : 1;
    }
}

bool LanguageTableReady(const QString& languageName)
{
    return HasLanguageTable(languageName) && CheckRscVersion(languageName) == kTableCurrent;
}

bool CheckChosenLanguage(const QString& languageName)
{
    if (!HasLanguageTable(languageName)) {
        LanguageUnavailableMsg(languageName);
        return false;
    }
    switch (CheckRscVersion(languageName)) {
    case kTableCurrent:
        return true;
    case kTableMissing:
        RscFileMissingMsg(languageName);
        return false;
    default:
        RscFileInvalidMsg(languageName);
        return false;
    }
}

// A current French table is opened and gives true. A missing one gives its message, then English
// and false. An old English table gives its message, is opened all the same and still gives false,
// so false does not mean that no table is open.
bool OpenLanguageOrEnglish()
{
    const QString chosen = Settings().LanguageName;
    const int state = CheckRscVersion(chosen);
    if (state == kTableMissing) {
        RscFileMissingMsg(chosen);
    } else if (state != kTableCurrent) {
        RscFileInvalidMsg(chosen);
    }
    // An old English table is still better than none.
    const bool useChosen = state == kTableCurrent || (chosen == kEnglish && state != kTableMissing);
    CloseLanguageTable();
    // If the open fails although the check passed, control falls through to the English part below
    // without a further message.
    if (useChosen && OpenRscDatabase(AFCoreDatabase::ModeReadWrite)) {
        SortRscLanguageDatabase();
        Foundation().InterfaceCodePage = InterfaceCodePageOf(chosen);
        return state == kTableCurrent;
    }
    Settings().LanguageName = kEnglish;
    Foundation().InterfaceCodePage = InterfaceCodePageOf(kEnglish);
    if (!OpenRscDatabase(AFCoreDatabase::ModeReadWrite)) {
        ShowMessage(QStringLiteral("RscEnglish.pdb is missing"));
        ShowMessage(QStringLiteral("Please reinstall the complete version of Coinharbor."));
        platform::EndProgramNow(kExitMissingEnglish);
    }
    SortRscLanguageDatabase();
    return false;
}
