// The folders remembered per device in the registry store.
#include "handheld_fixture.h"

#include "foundation/registry.h"
#include "handheld/remembered_folders.h"

namespace {

// Each test seeds a device's list in the registry with SetSlots, calls the code under test through
// the shared handheld state, then reads the list back with Slots. One list is four
// "folder|options" strings, so a single table row can show it before and after a store.
class RememberedFoldersTest : public HandheldTest {
protected:
    // The four entries of the device as "folder|options", empty entries as "".
    static QStringList Slots(quint8 device)
    {
        QStringList entries;
        // Slot numbers in the value names start at 1, while the returned list starts at 0.
        for (int slot = 1; slot <= kRememberedSlots; ++slot) {
            const QString folder = GetRegValue(SavedDirValueName(device, slot));
            const QString options = GetRegValue(SavedOptionsValueName(device, slot));
            // Only a slot with both values empty becomes "". A folder without options keeps its
            // bar, as in "/a|", so the two states stay distinct in a comparison.
            entries << (folder.isEmpty() && options.isEmpty() ? QString() : folder + QLatin1Char('|') + options);
        }
        return entries;
    }
    // Writes all four slots, so nothing from an earlier case survives. An empty entry splits into
    // one empty part, and value() answers an empty string for the part that is not there, which
    // clears both registry values. Options given here must not contain a bar, because only the
    // first two parts are used.
    static void SetSlots(quint8 device, const QStringList& entries)
    {
        for (int slot = 1; slot <= kRememberedSlots; ++slot) {
            const QStringList parts = entries.value(slot - 1).split(QLatin1Char('|'));
            SetRegValue(SavedDirValueName(device, slot), parts.value(0));
            SetRegValue(SavedOptionsValueName(device, slot), parts.value(1));
        }
    }
    static void Store(quint8 device, const char* folder, const char* options, bool isPalm = false)
    {
        // StoreSyncDirectoryToReg takes just the Palm flag; the device, folder and options reach
        // it through the shared state, so they must be set before the call.
        HandheldState().SelectedDevice = device;
        HandheldState().SelectedDir = QString::fromLatin1(folder);
        HandheldState().SelectedOptionsStr = QString::fromLatin1(options);
        StoreSyncDirectoryToReg(isPalm);
    }
};

TEST_F(RememberedFoldersTest, StoringKeepsTheFourMostRecentNewestFirst)
{
    struct Case {
        const char* name;
        quint8 device;
        QStringList before;
        const char* folder;
        const char* options;
        bool isPalm;
        QStringList after;
    };
    // Storing "/e" on "/a|", "/b|x", "/c|", "/d|y" shifts each entry by one slot and drops "/d|y".
    // With slot 2 empty, "/a|" moves into the gap and slots 3 and 4 stay as they are. A folder
    // already in the list is not moved to the front: just its options change.
    const Case cases[] = {
        {"first folder", 3, Names({"", "", "", ""}), "/a", "", false, Names({"/a|", "", "", ""})},
        {"a fifth folder on a full list", 3, Names({"/a|", "/b|x", "/c|", "/d|y"}), "/e", "<ETEXT>1</ETEXT>", false,
         Names({"/e|<ETEXT>1</ETEXT>", "/a|", "/b|x", "/c|"})},
        {"a gap: only the entries before it move", 1, Names({"/a|", "", "/c|z", "/d|"}), "/e", "", false,
         Names({"/e|", "/a|", "/c|z", "/d|"})},
        {"an empty first slot", 4, Names({"", "/b|", "", "/d|"}), "/e", "", false, Names({"/e|", "/b|", "", "/d|"})},
        {"a known folder with new options", 3, Names({"/a|", "/b|x", "/c|", ""}), "/b", "<OPTEXT>1</OPTEXT>", false,
         Names({"/a|", "/b|<OPTEXT>1</OPTEXT>", "/c|", ""})},
        {"a known folder after a gap stays put", 3, Names({"/a|", "", "/c|", ""}), "/c", "new", false,
         Names({"/a|", "", "/c|new", ""})},
        {"a folder differing in letter case is new", 0, Names({"C:\\Apps|", "", "", ""}), "c:\\apps", "", false,
         Names({"c:\\apps|", "C:\\Apps|", "", ""})},
        {"a new Palm user with empty options is not stored", 2, Names({"/p1|q", "", "", ""}), "/p2", "", true,
         Names({"/p1|q", "", "", ""})},
        {"a known Palm user with empty options is emptied", 2, Names({"/p1|q", "/p2|r", "", ""}), "/p2", "", true,
         Names({"/p1|q", "/p2|", "", ""})},
        {"a new Palm user with options", 2, Names({"/p1|q", "", "", ""}), "/p2", "s", true,
         Names({"/p2|s", "/p1|q", "", ""})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSlots(c.device, c.before);
        Store(c.device, c.folder, c.options, c.isPalm);
        EXPECT_EQ(Slots(c.device), c.after);
    }
}

TEST_F(RememberedFoldersTest, TheDevicesKeepSeparateLists)
{
    Store(1, "/same", "a");
    Store(3, "/same", "b");
    EXPECT_EQ(Slots(1), Names({"/same|a", "", "", ""}));
    EXPECT_EQ(Slots(3), Names({"/same|b", "", "", ""}));
    // Slots builds its value names with the same functions as the code under test, so it would not
    // notice a changed name. The literal names pin the format: device first, then slot, so "11" is
    // device 1, slot 1 and "31" is device 3, slot 1.
    EXPECT_EQ(GetRegValue(QStringLiteral("RegSavedDir11")), QStringLiteral("/same"));
    EXPECT_EQ(GetRegValue(QStringLiteral("RegSavedOptions31")), QStringLiteral("b"));
}

TEST_F(RememberedFoldersTest, OptionsOfARememberedFolderRewriteOnlyItsSlot)
{
    SetSlots(3, Names({"/a|", "/b|old", "/c|", ""}));
    HandheldState().SelectedDevice = 3;
    HandheldState().SelectedDir = QStringLiteral("/b");
    HandheldState().SelectedOptionsStr = QStringLiteral("old");
    // The folder is in slot 2 with these same options, so there is nothing to rewrite and the
    // answer is false.
    EXPECT_FALSE(StoreRememberedFolderOptions());
    HandheldState().SelectedOptionsStr = QStringLiteral("new");
    EXPECT_TRUE(StoreRememberedFolderOptions());
    EXPECT_EQ(Slots(3), Names({"/a|", "/b|new", "/c|", ""}));
    // A folder that is not remembered gets its options when a transfer starts.
    HandheldState().SelectedDir = QStringLiteral("/z");
    EXPECT_FALSE(StoreRememberedFolderOptions());
    EXPECT_EQ(Slots(3), Names({"/a|", "/b|new", "/c|", ""}));
}

TEST_F(RememberedFoldersTest, RememberedOptionsComeFromTheLastMatchingSlot)
{
    // "/u" is put in slots 1 and 3 directly, because storing a known folder rewrites its slot and
    // would not produce the duplicate. The answer has to come from slot 3. The lookup is
    // case-sensitive, so "/U" finds nothing.
    SetSlots(2, Names({"/u|first", "/v|other", "/u|last", ""}));
    EXPECT_EQ(RememberedOptionsOf(2, QStringLiteral("/u")), QStringLiteral("last"));
    EXPECT_EQ(RememberedOptionsOf(2, QStringLiteral("/U")), QString());
    EXPECT_EQ(RememberedOptionsOf(2, QString()), QString());
}

}  // namespace
