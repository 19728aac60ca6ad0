/*
 * Checks the program's store of named text values against a real file, both through the access
 * functions and by reading or writing the file's text directly. A value travels from SetRegValue
 * into the file named by RegistryFile() and back through GetRegValue, and GetWindowsState
 * interprets one such value. The tests share the fixture's store and its messages_, which must
 * stay empty when a write fails. Some tests depend on order: the store has to be absent before the
 * first write, and hand-written content has to be closed before it is read.
 */
#include "foundation/registry.h"
#include "testenv.h"

#include <QFile>
#include <QFileInfo>

namespace {

class RegistryTest : public DataFolderTest {};

// A missing file and a missing name in an existing file give the same empty text, so a caller
// cannot tell them apart. The second case needs the write of "Folder1" first, as that creates the
// file.
TEST_F(RegistryTest, MissingValuesAndAMissingStoreReadEmpty)
{
    ASSERT_FALSE(QFileInfo::exists(RegistryFile()));
    EXPECT_EQ(GetRegValue(QStringLiteral("Folder1")), QString());
    EXPECT_EQ(GetWindowsState(), 0);
    // Reading does not create the store.
    EXPECT_FALSE(QFileInfo::exists(RegistryFile()));

    SetRegValue(QStringLiteral("Folder1"), QStringLiteral("&1 /home/ann/Money"));
    EXPECT_TRUE(QFileInfo::exists(RegistryFile()));
    EXPECT_EQ(GetRegValue(QStringLiteral("Folder2")), QString());
}

// The commas, quotes, outer spaces, backslashes and line breaks here could be taken for syntax in
// an INI-style file, so they must survive being written and parsed.
TEST_F(RegistryTest, ValuesReadBackExactly)
{
    const QString values[] = {
        QStringLiteral("2"),
        QStringLiteral(" 2 "),
        QString(),
        QStringLiteral("a,b"),
        QStringLiteral("1, 2"),
        QStringLiteral("@Variant(x)"),
        QStringLiteral("x;y #z =w"),
        QStringLiteral("\"quoted\""),
        QStringLiteral("line 1\nline 2"),
        QStringLiteral("\\\\server\\share\\folder"),
        QStringLiteral("&1 /home/רות/Кошелёк/مال/家"),
        QString(1023, QLatin1Char('x')),
        QString(5000, QLatin1Char('y')),  // longer values are read whole
    };
    // The whole set is written before anything is read, so a value that spills into its
    // neighbour's entry, as an unescaped line break could, shows up. Both loops count from 0 and
    // so use the same names.
    int n = 0;
    for (const QString& value : values) {
        const QString name = QStringLiteral("Value%1").arg(n++);
        SetRegValue(name, value);
    }
    n = 0;
    for (const QString& value : values) {
        const QString name = QStringLiteral("Value%1").arg(n++);
        // Qt compares a null and an empty string as equal, so this does not tell which of the two
        // comes back for the QString() entry.
        EXPECT_EQ(GetRegValue(name), value) << name.toStdString();
    }
    // A later write replaces the value.
    SetRegValue(QStringLiteral("Value0"), QStringLiteral("3"));
    EXPECT_EQ(GetRegValue(QStringLiteral("Value0")), QStringLiteral("3"));
}

TEST_F(RegistryTest, OneTrailingNulIsDropped)
{
    // Just the last NUL goes: "2" with one NUL reads as "2", while "2" with two keeps the first of
    // them.
    SetRegValue(QStringLiteral("ViewType"), QStringLiteral("2") + QChar(0));
    EXPECT_EQ(GetRegValue(QStringLiteral("ViewType")), QStringLiteral("2"));
    SetRegValue(QStringLiteral("ViewType"), QStringLiteral("2") + QChar(0) + QChar(0));
    EXPECT_EQ(GetRegValue(QStringLiteral("ViewType")), QStringLiteral("2") + QChar(0));
}

// The text is compared as it stands, without trimming or conversion to a number: "02" and " 2"
// would both count as 2 if it were parsed, but give 0.
TEST_F(RegistryTest, WindowsStateIsTwoOnlyForExactlyTwo)
{
    struct Case {
        const char* stored;
        int state;
    };
    const Case cases[] = {{"2", 2}, {"2 ", 0}, {" 2", 0}, {"02", 0}, {"0", 0}, {"1", 0}, {"", 0}, {"22", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        SetRegValue(QStringLiteral("WindowsState"), QString::fromLatin1(c.stored));
        EXPECT_EQ(GetWindowsState(), c.state);
    }
}

TEST_F(RegistryTest, DeleteRemovesOnlyTheNamedValue)
{
    SetRegValue(QStringLiteral("Folder1"), QStringLiteral("&1 /a"));
    SetRegValue(QStringLiteral("Folder2"), QStringLiteral("&2 /b"));
    DeleteRegValue(QStringLiteral("Folder3"));  // missing: no error, nothing changes
    EXPECT_EQ(GetRegValue(QStringLiteral("Folder1")), QStringLiteral("&1 /a"));
    EXPECT_EQ(GetRegValue(QStringLiteral("Folder2")), QStringLiteral("&2 /b"));
    DeleteRegValue(QStringLiteral("Folder1"));
    EXPECT_EQ(GetRegValue(QStringLiteral("Folder1")), QString());
    EXPECT_EQ(GetRegValue(QStringLiteral("Folder2")), QStringLiteral("&2 /b"));
}

TEST_F(RegistryTest, ValuesLieUnderTheProgramsOneGroup)
{
    SetRegValue(QStringLiteral("RegSep1021"), QStringLiteral("140"));
    QFile file(RegistryFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QLatin1String("[Coinharbor]\nRegSep1021=140"))) << text.toStdString();
}

TEST_F(RegistryTest, HandEditedListLineReadsAsOneText)
{
    // The line is written without quotes, as a person would type it. A reader that splits values
    // at commas has to put "Ann, Bob" together again as one text.
    QFile file(RegistryFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Coinharbor]\nPalmDefUser=Ann, Bob\nMyPDA=3\n");
    file.close();
    EXPECT_EQ(GetRegValue(QStringLiteral("PalmDefUser")), QStringLiteral("Ann, Bob"));
    EXPECT_EQ(GetRegValue(QStringLiteral("MyPDA")), QStringLiteral("3"));
}

TEST_F(RegistryTest, RefusedWriteIsLostWithoutAMessage)
{
    // The store's folder cannot be made: a file stands in its place.
    const QString blocker = TempPath() + QStringLiteral("/blocker");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The new store path leads through a plain file, so no folder can be created for it. The
    // failed write must not linger in memory either: the read that follows gives an empty text,
    // and deleting is just as silent.
    SetRegistryFile(blocker + QStringLiteral("/registry.conf"));
    SetRegValue(QStringLiteral("ViewType"), QStringLiteral("1"));
    EXPECT_EQ(GetRegValue(QStringLiteral("ViewType")), QString());
    DeleteRegValue(QStringLiteral("ViewType"));
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

// The result is true for registering and unregistering alike, even for a path that does not exist,
// so it says nothing about whether the component is present.
TEST_F(RegistryTest, ComponentsNeedNoRegistration)
{
    const char* components[] = {"pCom.dll", "AFCore.dll", "comdlg32.ocx", "msFLXGRD.ocx", "/no/such/file"};
    for (const char* component : components) {
        EXPECT_TRUE(RegisterServer(QString::fromLatin1(component), true));
        EXPECT_TRUE(RegisterServer(QString::fromLatin1(component), false));
    }
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

}  // namespace
