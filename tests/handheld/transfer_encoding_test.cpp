// The conversion each transfer decides on, by language, flow, options and
// the device's language file; the probes on language files of every kind.
#include "handheld_fixture.h"

#include "handheld/transfer_encoding.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "language/text_direction.h"
#include "platform/tablestore/tablestore.h"

#include <optional>
#include <vector>

namespace {

namespace db = AFCoreDatabase;

// What the device's language file holds.
enum class Rsc { Absent, NoRecord, Empty, UnicodeShin, CodePageShin, FinalMem, Latin, Cyrillic, HighCode };

// Absent, NoRecord and Empty fall to the default and give an empty string. WriteRsc stores it for
// NoRecord and Empty but not for Absent, where no file is made at all. The trailing "x" after some
// letters makes the probes pick the telling letter out of a longer text.
QString ProbeText(Rsc rsc)
{
    switch (rsc) {
    case Rsc::UnicodeShin:
        return QString(QChar(0x05E9)) + QStringLiteral("x");
    case Rsc::CodePageShin:
        return QString(QChar(0x00F9)) + QStringLiteral("x");
    case Rsc::FinalMem:
        return QString(QChar(0x05DD));
    case Rsc::Latin:
        return QStringLiteral("Accounts");
    case Rsc::Cyrillic:
        return QString(QChar(0x0421)) + QStringLiteral("x");
    case Rsc::HighCode:
        return QString(QChar(0x8000));
    default:
        return {};
    }
}

// Writes a real language database for the probes to open. WriteRsc uses ASSERT macros, so on a
// failure it returns from the helper alone and the calling test goes on with a half-made file.
class TransferEncodingTest : public HandheldTest {
protected:
    // The folder's "Rsc" + language table as the case says.
    void WriteRsc(const QString& folder, const QString& language, Rsc rsc)
    {
        QDir().mkpath(folder);
        const QString base = folder + QStringLiteral("/Rsc") + language;
        // The cases share one folder, so the file of the case before has to go: otherwise Absent
        // would still find one, and the new database would meet an old file of the same name.
        QFile::remove(base + QStringLiteral(".pdb"));
        if (rsc == Rsc::Absent) {
            return;
        }
        const db::Handle h = db::CreateDatabase(base, db::TypeDATA, db::CreatorSave);
        ASSERT_GT(h, 0);
        ASSERT_TRUE(db::CreateTable(h, QStringLiteral("Rsc") + language, QStringLiteral("ResourceID long,Text string")));
        ASSERT_TRUE(db::AddNew(h));
        // NoRecord still makes a proper table with one row, but under 999, so a lookup of
        // kProbeResourceId finds nothing. That sets it apart from Empty, whose row exists with an
        // empty text.
        ASSERT_TRUE(db::SetField(h, 0, qint32(rsc == Rsc::NoRecord ? 999 : kProbeResourceId)));
        ASSERT_TRUE(db::SetField(h, 1, ProbeText(rsc)));
        // The row begun by AddNew is finished here and the database closed before the test probes
        // the same file.
        ASSERT_TRUE(db::UpdateRecord(h));
        db::CloseDatabase(h);
    }
    QString Folder() const { return TempPath() + QStringLiteral("/device"); }
};

TEST_F(TransferEncodingTest, TheProbesReadText1000)
{
    struct Case {
        Rsc rsc;
        quint8 hebrewOrder;     // IsHebrewRscFile(folder, "Hebrew")
        quint8 hebrewLetters;   // GetHebrewRscEncoding
        quint8 otherLetters;    // GetRscEncoding
    };
    // Order and letters are judged apart. Absent and NoRecord differ in the order alone, 1 against
    // 0. FinalMem has letters 2 but order 0, and Cyrillic counts as 2 for GetRscEncoding while the
    // Hebrew probe stays at 1. 0x8000 is 32768, the first code beyond a signed 16-bit range, and
    // gives 1 in both letter columns.
    const Case cases[] = {
        {Rsc::Absent, 1, 1, 1},      {Rsc::NoRecord, 0, 1, 1}, {Rsc::Empty, 0, 1, 1},
        {Rsc::UnicodeShin, 1, 2, 2}, {Rsc::CodePageShin, 1, 1, 1}, {Rsc::FinalMem, 0, 2, 2},
        {Rsc::Latin, 0, 1, 1},       {Rsc::Cyrillic, 0, 1, 2},  {Rsc::HighCode, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rsc));
        WriteRsc(Folder(), QStringLiteral("Hebrew"), c.rsc);
        // The two letter probes take just a folder, so the language is set here before they are
        // called.
        Settings().LanguageName = QStringLiteral("Hebrew");
        EXPECT_EQ(IsHebrewRscFile(Folder(), QStringLiteral("Hebrew")), c.hebrewOrder);
        EXPECT_EQ(GetHebrewRscEncoding(Folder()), c.hebrewLetters);
        EXPECT_EQ(GetRscEncoding(Folder()), c.otherLetters);
    }
    // The order probe of another language: 0, even without the file.
    WriteRsc(Folder(), QStringLiteral("Russian"), Rsc::Absent);
    EXPECT_EQ(IsHebrewRscFile(Folder(), QStringLiteral("Russian")), 0);
    WriteRsc(Folder(), QStringLiteral("Russian"), Rsc::UnicodeShin);
    // The same shin text gave 1 under Hebrew, so the language passed in decides here, not the
    // file's content.
    EXPECT_EQ(IsHebrewRscFile(Folder(), QStringLiteral("Russian")), 0);
}

TEST_F(TransferEncodingTest, TheSendDecisionsByLanguageOptionsAndTargetFile)
{
    const EncodingDecision none;
    // The arguments are the change first and the reversal second; the leading true marks that a
    // conversion is to run, unlike the default decision in none.
    const auto conv = [](int change, int reverse) { return EncodingDecision{true, change, reverse}; };
    struct Case {
        const char* language;
        qint32 opText;
        qint32 eText;
        Rsc target;  // Absent: the fetch failed
        const char* fetch;
        EncodingDecision folder;  // to a folder, phone or Pocket PC
        EncodingDecision palm;
    };
    // OPTEXT 1 reverses and 2 does not; ETEXT gives the change. Hebrew 0, 0 with FinalMem: the
    // probes give order 0 and letters 2, and change 2 without reversal means nothing to do for a
    // folder, so none. With NoRecord they give 0 and 1, so conv(1, 0). The Palm still converts on
    // 2, 2, as conv(2, 0).
    const Case cases[] = {
        // Hebrew: both options set, nothing fetched.
        {"Hebrew", 2, 2, Rsc::Absent, "", none, conv(2, 0)},
        {"Hebrew", 1, 2, Rsc::Absent, "", conv(2, 1), conv(2, 1)},
        {"Hebrew", 2, 1, Rsc::Absent, "", conv(1, 0), conv(1, 0)},
        // Automatic: a failed fetch reverses and takes 8-bit letters.
        {"Hebrew", 0, 0, Rsc::Absent, "RscHebrew.pdb", conv(1, 1), conv(1, 1)},
        {"Hebrew", 0, 0, Rsc::UnicodeShin, "RscHebrew.pdb", conv(2, 1), conv(1, 1)},
        {"Hebrew", 0, 0, Rsc::CodePageShin, "RscHebrew.pdb", conv(1, 1), conv(1, 1)},
        {"Hebrew", 0, 0, Rsc::FinalMem, "RscHebrew.pdb", none, conv(1, 1)},
        {"Hebrew", 0, 0, Rsc::NoRecord, "RscHebrew.pdb", conv(1, 0), conv(1, 1)},
        {"Hebrew", 2, 0, Rsc::UnicodeShin, "RscHebrew.pdb", none, conv(1, 0)},
        {"Hebrew", 0, 2, Rsc::CodePageShin, "RscHebrew.pdb", conv(2, 1), conv(2, 1)},
        // A value outside the choices acts as automatic.
        {"Hebrew", 7, 7, Rsc::FinalMem, "RscHebrew.pdb", none, conv(1, 1)},
        // Russian: ETEXT decides, else the target's letters.
        {"Russian", 0, 2, Rsc::Absent, "", none, conv(2, 0)},
        {"Russian", 0, 1, Rsc::Absent, "", conv(1, 0), conv(2, 0)},
        {"Russian", 1, 0, Rsc::Absent, "RscRussian.pdb", conv(1, 0), conv(2, 0)},
        {"Russian", 0, 0, Rsc::Latin, "RscRussian.pdb", conv(1, 0), conv(2, 0)},
        {"Russian", 0, 0, Rsc::Cyrillic, "RscRussian.pdb", none, conv(2, 0)},
        // Arabic and Persian: only the Palm converts.
        {"Arabic", 0, 0, Rsc::Absent, "", none, conv(1, 1)},
        {"Persian", 2, 2, Rsc::Absent, "", none, conv(2, 0)},
        {"English", 1, 1, Rsc::Absent, "", none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(c.language)).arg(c.opText).arg(c.eText).arg(int(c.target)).toStdString());
        const QString language = QString::fromLatin1(c.language);
        Settings().LanguageName = language;
        // An empty name means the options settle the matter without the target's file. For Hebrew
        // one automatic option is enough to need it; for Russian ETEXT alone counts.
        EXPECT_EQ(SendLanguageFileToFetch(c.opText, c.eText), QString::fromLatin1(c.fetch));
        WriteRsc(Folder(), language, c.target);
        EXPECT_EQ(SendDecision(Folder(), c.target != Rsc::Absent, c.opText, c.eText), c.folder);
        // The Palm decision is given no folder, so rows with the same language and options expect
        // the same result whatever the target file holds.
        EXPECT_EQ(PalmSendDecision(c.opText, c.eText), c.palm);
    }
}

TEST_F(TransferEncodingTest, TheReceiveDecisions)
{
    const EncodingDecision none;
    const auto conv = [](int change, int reverse) { return EncodingDecision{true, change, reverse}; };
    struct Case {
        const char* language;
        qint32 opText;
        Rsc staged;
        EncodingDecision folder;
        EncodingDecision palm;
    };
    // Wherever a receive converts, the change is 2 and just the reversal varies. Hebrew with
    // option 2 and a shin file expects conv(2, 0): the probe alone would say reversed, but a set
    // option wins. With Latin staged the folder gives 0, while the Palm, which sees no file, stays
    // reversed.
    const Case cases[] = {
        {"Hebrew", 1, Rsc::Absent, conv(2, 1), conv(2, 1)},
        {"Hebrew", 2, Rsc::UnicodeShin, conv(2, 0), conv(2, 0)},
        // Automatic: the staged language file decides (none: reversed).
        {"Hebrew", 0, Rsc::Absent, conv(2, 1), conv(2, 1)},
        {"Hebrew", 0, Rsc::Latin, conv(2, 0), conv(2, 1)},
        {"Hebrew", 0, Rsc::CodePageShin, conv(2, 1), conv(2, 1)},
        {"Arabic", 0, Rsc::Absent, conv(2, 0), conv(2, 1)},
        {"Persian", 1, Rsc::Absent, conv(2, 1), conv(2, 1)},
        {"Persian", 2, Rsc::Absent, conv(2, 0), conv(2, 0)},
        {"Russian", 1, Rsc::Absent, conv(2, 0), conv(2, 0)},
        {"English", 1, Rsc::Absent, none, none},
        {"German", 0, Rsc::Absent, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(c.language)).arg(c.opText).arg(int(c.staged)).toStdString());
        const QString language = QString::fromLatin1(c.language);
        Settings().LanguageName = language;
        WriteRsc(Folder(), language, c.staged);
        EXPECT_EQ(ReceiveDecision(Folder(), c.opText), c.folder);
        EXPECT_EQ(PalmReceiveDecision(c.opText), c.palm);
    }
}

TEST_F(TransferEncodingTest, TheConversionRunsWithTheDataFolderSwitched)
{
    std::vector<QString> folders;
    std::vector<std::vector<int>> calls;
    // The replacement notes the data folder at the moment of the call, since ConvertFolderTexts
    // switches it just for that time and a look afterwards would miss it.
    TextDirectionServices().ChangeFilesEncoding = [&](int set, int change, int reverse, bool withLanguage) {
        folders.push_back(DataStore().DataFolder);
        calls.push_back({set, change, reverse, withLanguage ? 1 : 0});
    };
    const QString data = DataStore().DataFolder;
    // A default decision must not reach the conversion at all, so the count of 1 further down
    // belongs to the second call alone.
    ConvertFolderTexts(Folder(), EncodingDecision{}, false);
    EXPECT_TRUE(calls.empty());
    ConvertFolderTexts(Folder(), EncodingDecision{true, 2, 1}, false);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(folders[0], Folder());
    EXPECT_EQ(calls[0], (std::vector<int>{99, 2, 1, 0}));
    // The switch has to be undone, or later reads of the data store would go to the device folder.
    EXPECT_EQ(DataStore().DataFolder, data);
}

}  // namespace
