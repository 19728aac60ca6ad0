// Device paths below the folder that stands for the device, and the names a
// device listing may hand over.
#include "platform/devices/device_paths.h"

#include <gtest/gtest.h>

namespace {

using platform::DriveRule;
using platform::MapDevicePath;

// Checks the pure text rules that keep device paths and names inside the folder standing for the
// device. MapDevicePath turns a device path into a local one below a root, or gives an empty
// optional when it refuses. IsPlainDeviceName and MatchesDevicePattern cover single file names,
// the first rejecting unfit ones and the second comparing with wildcards. The tables of cases
// touch no files.
TEST(DevicePaths, MapBelowTheRootOrRefuseWhatWouldLeaveIt)
{
    const QString root = QStringLiteral("/dev-root");
    struct Case {
        const char* path;
        DriveRule drives;
        const char* expected;  // nullptr: refused
    };
    // Empty and "." parts drop out, so Folder\\Sub\.\x.pdb becomes Folder/Sub/x.pdb. In
    // \a\..\..\etc\passwd the first ".." cancels a and the second would climb above the root, so
    // the path is refused. A drive is accepted only at the start and only under AsTopFolder, where
    // d: becomes the folder D.
    const Case cases[] = {
        {"\\Program Files\\Orvantec\\Coinharbor\\Accounts.pdb", DriveRule::Refused,
         "/dev-root/Program Files/Orvantec/Coinharbor/Accounts.pdb"},
        {"Folder\\\\Sub\\.\\x.pdb", DriveRule::Refused, "/dev-root/Folder/Sub/x.pdb"},
        {"\\", DriveRule::Refused, "/dev-root"},
        {"\\a\\..\\..\\etc\\passwd", DriveRule::Refused, nullptr},
        {"..", DriveRule::Refused, nullptr},
        {"a/../../x", DriveRule::Refused, nullptr},
        {"/etc/passwd", DriveRule::Refused, nullptr},
        {"\\\\server\\share\\x.pdb", DriveRule::Refused, nullptr},
        {"C:\\system\\APPS\\Coinharbor\\x.pdb", DriveRule::Refused, nullptr},
        {"C:\\system\\APPS\\Coinharbor\\x.pdb", DriveRule::AsTopFolder, "/dev-root/C/system/APPS/Coinharbor/x.pdb"},
        {"d:\\x.pdb", DriveRule::AsTopFolder, "/dev-root/D/x.pdb"},
        {"\\a\\C:x.pdb", DriveRule::AsTopFolder, nullptr},
        {"\\a\\b\x01.pdb", DriveRule::Refused, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QString> mapped = MapDevicePath(root, QString::fromLatin1(c.path), c.drives);
        if (c.expected == nullptr) {
            EXPECT_FALSE(mapped.has_value()) << c.path << " -> " << mapped.value_or(QString()).toStdString();
        } else {
            // Stops the test here, because the next line dereferences the optional.
            ASSERT_TRUE(mapped.has_value()) << c.path;
            EXPECT_EQ(mapped->toStdString(), c.expected) << c.path;
        }
    }
    // An empty root is refused, since the result would otherwise start at the root of this
    // computer's file system.
    EXPECT_FALSE(MapDevicePath(QString(), QStringLiteral("\\x.pdb")).has_value());
}

TEST(DevicePaths, PlainNamesAndPatterns)
{
    EXPECT_TRUE(platform::IsPlainDeviceName(QStringLiteral("NActions.pdb")));
    // Two dots in a row are refused even inside a name, as in x..pdb, and so are separators,
    // colons and control characters.
    for (const char* hostile : {"", ".", "..\\x.pdb", "a\\b.pdb", "a/b.pdb", "C:x.pdb", "x..pdb", "bell\x07.pdb"}) {
        EXPECT_FALSE(platform::IsPlainDeviceName(QString::fromLatin1(hostile))) << hostile;
    }
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // Case is ignored and the pattern has to cover the whole name: *.pdb fails on Accounts.pdbx. A
    // ? stands for exactly one character, so p?.pdb takes p7.pdb but not p17.pdb, while * may also
    // stand for nothing.
    const Case cases[] = {
        {"Accounts.pdb", "*.pdb", true},   {"ACCOUNTS.PDB", "*.pdb", true},  {"Accounts.pdbx", "*.pdb", false},
        {"RscHebrew.pdb", "rschebrew.pdb", true}, {"p7.pdb", "p?.pdb", true}, {"p17.pdb", "p?.pdb", false},
        {"a.pdb.pdb", "*.pdb", true},      {"Persons.pdb", "*s.pdb", true},  {"Def.pdb", "*s.pdb", false},
        {"x", "*", true},                  {"", "*", true},                  {"x", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::MatchesDevicePattern(QString::fromLatin1(c.name), QString::fromLatin1(c.pattern)),
                  c.matches)
            << c.name << " ~ " << c.pattern;
    }
}

}  // namespace
