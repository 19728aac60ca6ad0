/*
 * Works out how the texts of a transferred data set must be recoded and runs that recoding.
 * Explicit options win over the probes; where one is left on automatic, some flows look at the
 * first character of a text in the language file lying in the staging folder. The decision
 * functions change no table: they return an EncodingDecision, which the caller hands to
 * ConvertFolderTexts. A probe must therefore run while the language file is still in staging,
 * before the folder is emptied for the data set.
 */
#include "handheld/transfer_encoding.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "language/languages.h"
#include "language/text_direction.h"
#include "platform/tablestore/tablestore.h"
#include "textconversion/stored_texts.h"

namespace db = AFCoreDatabase;

namespace {

const QString kHebrew = QStringLiteral("Hebrew");
const QString kRussian = QStringLiteral("Russian");
const QString kArabic = QStringLiteral("Arabic");
const QString kPersian = QStringLiteral("Persian");
constexpr char16_t kShin = 0x05E9;
constexpr char16_t kFinalMem = 0x05DD;
constexpr int kCodePageShin = 249;

// NotOpened and NotFound stay apart because IsHebrewRscFile answers 1 for a Hebrew file that won't
// open, but 0 for one that lacks the record.
enum class Probe { NotOpened, NotFound, Found };

// The text 1000 of the folder's language file; the file is closed again.
Probe ReadProbeText(const QString& folder, const QString& language, QString& text)
{
    text.clear();
    const db::Handle h = db::OpenDatabase(folder + QStringLiteral("/Rsc") + language, db::ModeRead);
    if (h == 0) {
        return Probe::NotOpened;
    }
    db::FindFirst(h, 0, QVariant(qint32(kProbeResourceId)));
    Probe result = Probe::NotFound;
    if (db::LastError(h) == 0) {
        text = db::GetField(h, 1).toString();
        result = Probe::Found;
    }
    // Closed whether or not the record was found: StageSendSet deletes the staging tables right
    // after the probe.
    db::CloseDatabase(h);
    return result;
}

const QString& Language()
{
    return Settings().LanguageName;
}

// Sets convert even for change 2 with reverse 0; "no conversion" is only the default
// EncodingDecision.
EncodingDecision Convert(int change, int reverse)
{
    return {true, change, reverse};
}

}  // namespace

quint8 IsHebrewRscFile(const QString& folder, const QString& language)
{
    QString text;
    const Probe probe = ReadProbeText(folder, language, text);
    if (probe == Probe::NotOpened) {
        return language == kHebrew ? 1 : 0;
    }
    if (probe == Probe::NotFound || text.isEmpty() || language != kHebrew) {
        return 0;
    }
    const char16_t first = text.at(0).unicode();
    // Two tests are needed: the low byte of 0x05E9 is 233, not 249, so the masked comparison
    // misses the Unicode letter.
    return (first & 0xFF) == kCodePageShin || first == kShin ? 1 : 0;
}

quint8 GetHebrewRscEncoding(const QString& folder)
{
    QString text;
    if (ReadProbeText(folder, Language(), text) != Probe::Found || text.isEmpty()) {
        return 1;
    }
    const char16_t first = text.at(0).unicode();
    return first == kShin || first == kFinalMem ? 2 : 1;
}

quint8 GetRscEncoding(const QString& folder)
{
    QString text;
    if (ReadProbeText(folder, Language(), text) != Probe::Found || text.isEmpty()) {
        return 1;
    }
    // 0x0416 (1046) gives 2 and 0x00C6 (198) gives 1; codes from 0x8000 up turn negative as qint16
    // and also give 1.
    return qint16(text.at(0).unicode()) >= 256 ? 2 : 1;
}

// Hebrew skips the fetch only when both options are 1 or 2, so opText 1 with eText 0 still
// fetches; Russian looks at eText alone.
QString SendLanguageFileToFetch(qint32 opText, qint32 eText)
{
    const bool eTextSet = eText == 1 || eText == 2;
    if (Language() == kHebrew && !((opText == 1 || opText == 2) && eTextSet)) {
        return QStringLiteral("RscHebrew.pdb");
    }
    if (Language() == kRussian && !eTextSet) {
        return QStringLiteral("RscRussian.pdb");
    }
    return {};
}

EncodingDecision SendDecision(const QString& stagingFolder, bool fetched, qint32 opText, qint32 eText)
{
    const bool fetches = !SendLanguageFileToFetch(opText, eText).isEmpty();
    if (Language() == kHebrew) {
        int reverse = 0;
        int change = 0;
        if (fetches) {
            reverse = fetched ? IsHebrewRscFile(stagingFolder, kHebrew) : 1;
            change = fetched ? GetHebrewRscEncoding(stagingFolder) : 1;
        }
        // Options override the probed values one by one. With opText 2, eText 0 and no file
        // fetched, reverse goes from 1 to 0 while change stays 1, so the set is converted with (1,
        // 0).
        if (opText == 1) {
            reverse = 1;
        } else if (opText == 2) {
            reverse = 0;
        }
        if (eText == 1 || eText == 2) {
            change = eText;
        }
        // Change 2 without reversal needs no run, so opText 2 with eText 2 sends the tables as
        // they are.
        return reverse == 1 || change == 1 ? Convert(change, reverse) : EncodingDecision{};
    }
    if (Language() == kRussian) {
        const int change = !fetches ? eText : (fetched ? GetRscEncoding(stagingFolder) : 1);
        return change == 1 ? Convert(1, 0) : EncodingDecision{};
    }
    return {};
}

EncodingDecision PalmSendDecision(qint32 opText, qint32 eText)
{
    // Russian gets 2 whatever eText says; the other languages get it only when eText is 2.
    const int change = eText == 2 || Language() == kRussian ? 2 : 1;
    if (IsRightToLeftLanguage(Language())) {
        return Convert(change, opText == 2 ? 0 : 1);
    }
    if (Language() == kRussian) {
        return Convert(change, 0);
    }
    return {};
}

EncodingDecision ReceiveDecision(const QString& stagingFolder, qint32 opText)
{
    if (Language() == kHebrew) {
        // Only automatic opens the language file, and if that fails the answer is 1, so the texts
        // are reversed.
        const int reverse = opText == 1 ? 1 : opText == 2 ? 0 : IsHebrewRscFile(stagingFolder, kHebrew);
        return Convert(2, reverse);
    }
    if (Language() == kArabic || Language() == kPersian) {
        return Convert(2, opText == 1 ? 1 : 0);
    }
    if (Language() == kRussian) {
        return Convert(2, 0);
    }
    return {};
}

EncodingDecision PalmReceiveDecision(qint32 opText)
{
    // Automatic reverses as the Palm send does: a Palm's texts are stored
    // in visual order unless the user said otherwise.
    if (IsRightToLeftLanguage(Language())) {
        return Convert(2, opText == 2 ? 0 : 1);
    }
    if (Language() == kRussian) {
        return Convert(2, 0);
    }
    return {};
}

void ConvertFolderTexts(const QString& folder, const EncodingDecision& decision, bool withLanguageTable)
{
    if (!decision.convert || !TextDirectionServices().ChangeFilesEncoding) {
        return;
    }
    // A reference to the shared setting, with its value copied to kept: ChangeFilesEncoding is
    // given no folder, so DataFolder has to name the one to convert. Callers close the data
    // folder's tables beforehand.
    QString& dataFolder = DataStore().DataFolder;
    const QString kept = dataFolder;
    dataFolder = folder;
    TextDirectionServices().ChangeFilesEncoding(EncodingTableSet::All, decision.change, decision.reverse,
                                                withLanguageTable);
    dataFolder = kept;
}
