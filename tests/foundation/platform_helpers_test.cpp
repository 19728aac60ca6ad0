// The platform helpers: list copying, host look-up, version names and
// special folders.
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <gtest/gtest.h>

#include <vector>

#include "foundation/platform_helpers.h"
#include "platform/ui/list_control.h"

namespace {

// The third argument is matched against item data, not row numbers. "Kept" pushes the copied rows
// down by one, so "Bank", which is source row 1 with data 2, lands on target row 2.
TEST(CopyListItems, AppendsEveryRowAndSelectsTheCurrentOne)
{
    platform::ListControl source;
    source.addItem(QStringLiteral("Cash"), 1);
    source.addItem(QStringLiteral("Bank"), 2);
    source.addItem(QStringLiteral("Card"), -100);
    platform::ListControl target;
    target.addItem(QStringLiteral("Kept"), 9);

    CopyListItems(source, target, 2);
    ASSERT_EQ(target.count(), 4);
    const QStringList texts{"Kept", "Cash", "Bank", "Card"};
    const std::vector<qint32> data{9, 1, 2, -100};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(target.text(row), texts[row]);
        EXPECT_EQ(target.itemData(row), data[std::size_t(row)]);
        EXPECT_EQ(target.isSelected(row), row == 2) << row;
    }
    EXPECT_EQ(source.count(), 3);  // the source is left as it was
    EXPECT_FALSE(source.isSelected(1));
}

TEST(CopyListItems, EmptySourceLeavesTheTargetAsItWas)
{
    platform::ListControl source;
    platform::ListControl target;
    target.addItem(QStringLiteral("One"), 1);
    target.addItem(QStringLiteral("Two"), 2);
    target.setSelected(1, true);
    // The value 1 is also the data of "One", which was in the target beforehand. With nothing
    // copied, that row stays unselected and the selection of "Two" is not cleared.
    CopyListItems(source, target, 1);
    EXPECT_EQ(target.count(), 2);
    EXPECT_FALSE(target.isSelected(0));
    EXPECT_TRUE(target.isSelected(1));
}

TEST(CopyListItems, SortedTargetTakesEachRowInItsPlaceAndEveryMatchIsSelected)
{
    platform::ListControl source;
    source.addItem(QStringLiteral("Pear"), 5);
    source.addItem(QStringLiteral("apple"), 6);
    source.addItem(QStringLiteral("Fig"), 5);
    platform::ListControl target;
    target.setSorted(true);
    // Both "Pear" and "Fig" carry 5. "Pear" goes in first at row 0 and is pushed to row 2 as
    // "apple" and "Fig" take their places before it, so a row number remembered from its insertion
    // would select the wrong row. The order ignores case: by character code "Fig" would come
    // before "apple".
    CopyListItems(source, target, 5);
    ASSERT_EQ(target.count(), 3);
    EXPECT_EQ(target.text(0), QStringLiteral("apple"));
    EXPECT_EQ(target.text(1), QStringLiteral("Fig"));
    EXPECT_EQ(target.text(2), QStringLiteral("Pear"));
    EXPECT_FALSE(target.isSelected(0));
    EXPECT_TRUE(target.isSelected(1));
    EXPECT_TRUE(target.isSelected(2));
}

TEST(CopyListItems, ListCopiedOntoItselfDoublesOnce)
{
    platform::ListControl list;
    list.addItem(QStringLiteral("A"), 1);
    list.addItem(QStringLiteral("B"), 2);
    // The number of rows to copy must not grow with the target: a loop that asked the list for its
    // count again after each append would never reach the end. Two rows become four, and row 3 is
    // the copy of "B".
    CopyListItems(list, list, 0);
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(list.text(3), QStringLiteral("B"));
}

// The look-up set by SetHostLookup outlives a test. TearDown replaces it with an empty function,
// because the one installed below refers to local variables that are gone once its test returns.
class HostLookupTest : public ::testing::Test {
protected:
    void TearDown() override { SetHostLookup({}); }
};

TEST_F(HostLookupTest, LocalNamesResolveToTheLoopbackAddress)
{
    EXPECT_EQ(GetIPFromHostName(QStringLiteral("127.0.0.1")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(GetIPFromHostName(QStringLiteral("localhost")), QStringLiteral("127.0.0.1"));
}

TEST_F(HostLookupTest, FirstIPv4AddressOrNothing)
{
    QStringList asked;
    QList<QHostAddress> answer;
    // Both locals are captured by reference, so assigning to answer changes what the next look-up
    // returns, and asked collects the names in order.
    SetHostLookup([&](const QString& name) {
        asked << name;
        return answer;
    });

    EXPECT_EQ(GetIPFromHostName(QStringLiteral("nowhere.example")), QString());

    answer = {QHostAddress(QStringLiteral("2001:db8::1"))};
    EXPECT_EQ(GetIPFromHostName(QStringLiteral("six.example")), QString());

    answer = {QHostAddress(QStringLiteral("2001:db8::1")), QHostAddress(QStringLiteral("10.1.2.3")),
              QHostAddress(QStringLiteral("192.168.0.9"))};
    EXPECT_EQ(GetIPFromHostName(QStringLiteral("both.example")), QStringLiteral("10.1.2.3"));

    answer = {QHostAddress(QStringLiteral("255.0.10.200"))};
    EXPECT_EQ(GetIPFromHostName(QStringLiteral("edge.example")), QStringLiteral("255.0.10.200"));

    EXPECT_EQ(asked, (QStringList{"nowhere.example", "six.example", "both.example", "edge.example"}));
    EXPECT_EQ(GetIPFromHostName(QString()), QString());
    EXPECT_EQ(asked.size(), 4);  // an empty name is not looked up
}

// The platform flag separates versions with equal numbers: 4.0 is "WindowsNT4" with it and
// "Windows95" without. 5.2 gives an empty name, which differs from the "Unknown Windows Version"
// given for 6.0.
TEST(WindowsVersion, NamesByMajorMinorAndPlatform)
{
    struct Case {
        int major;
        int minor;
        bool nt;
        const char* name;
    };
    const Case cases[] = {
        {3, 51, true, "Windows NT3"}, {3, 10, false, "Windows3"},   {4, 0, true, "WindowsNT4"},
        {4, 0, false, "Windows95"},   {4, 10, false, "Windows98"},  {4, 90, false, "Windows98"},
        {5, 0, true, "Windows2000"},  {5, 1, true, "WindowsXP"},    {5, 2, true, ""},
        {6, 0, true, "Unknown Windows Version"}, {10, 0, true, "Unknown Windows Version"},
        {0, 0, false, "Unknown Windows Version"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowsVersionName(c.major, c.minor, c.nt), QString::fromLatin1(c.name))
            << c.major << "." << c.minor;
    }
    // On a Windows kernel the answer depends on the machine, so the fixed text is expected just on
    // other systems.
    if (QSysInfo::kernelType() != QLatin1String("winnt")) {
        EXPECT_EQ(GetWindowsVersion(), QStringLiteral("Unknown Windows Version"));
    }
}

TEST(SpecialFolders, UserFoldersEndInASlashAndAreNotCreated)
{
    // The test main points these at a temporary folder.
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(data.isEmpty());
    // The folder may already exist when this test runs, so its state is noted before the calls and
    // compared afterwards, instead of expecting it to be absent.
    const bool dataExisted = QFileInfo::exists(data);
    // The expected path is cleaned before the slash is added, so a variable that itself ends in a
    // slash must not lead to two.
    EXPECT_EQ(GetSpecialFolder(0x1C), QDir::cleanPath(data) + QLatin1Char('/'));
    EXPECT_EQ(GetSpecialFolder(0x1A), QDir::cleanPath(config) + QLatin1Char('/'));
    EXPECT_EQ(GetSpecialFolder(0x801C), GetSpecialFolder(0x1C));  // flags in the high byte
    EXPECT_EQ(QFileInfo::exists(data), dataExisted);
    EXPECT_EQ(GetSpecialFolder(0x28), QDir::homePath() + QLatin1Char('/'));
    EXPECT_TRUE(GetSpecialFolder(0x05).endsWith(QLatin1Char('/')));
    EXPECT_EQ(GetSpecialFolder(0x24), QString());  // the system folder: none here
    EXPECT_EQ(GetSpecialFolder(0x7F), QString());
}

}  // namespace
