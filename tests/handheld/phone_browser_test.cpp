// The phone folder browser on the phone folder: drives as roots, folders
// read as they are opened, OK, Refresh and Cancel, the message when the link
// cannot be used, and the browser drawn in both directions.
#include "handheld_fixture.h"
#include "language_table_support.h"

#include "handheld/phone_browser.h"
#include "handheld/phone_link.h"

#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Works the browser through its own widgets and compares what it shows with folders made on disk.
// BrowsePhoneFolder opens the window, Expand and Select find a node by its key, and Tree writes
// the nodes out as lines. A key is a mark and a path: '-' for a folder not opened yet, '+' for one
// that was opened, '.' for the ".." child that stands in for unread subfolders. Opening a node
// therefore changes its key, and later steps must ask for the new one.
const QString kNotConnected = QStringLiteral("The phone is not connected.");

class PhoneBrowserTest : public HandheldTest {
protected:
    void SetUp() override
    {
        HandheldTest::SetUp();
        // The numbers join the two arguments of GetResourceText: 61215 is the text that
        // GetResourceText(61, 215) returns.
        table_test::OpenLanguageTable(QStringLiteral("English"),
                                      {{61215, kNotConnected},
                                       {61394, QStringLiteral("Refresh")},
                                       {255004, QStringLiteral("OK")},
                                       {255005, QStringLiteral("Cancel")}});
        // Called after the table is opened, so that the common texts come from this table. The
        // Hebrew part below keeps the same order.
        LoadCommonTexts();
        device_folders::FillPhone();
        root_ = DeviceFolder(SyncDevice::P800);
        // A folder without subfolders beside "system", so the tree shows both kinds: one with a
        // ".." child and one without.
        QDir().mkpath(root_ + QStringLiteral("/C/Documents"));
    }

    FrmSymbianBrowse& Browser() { return SymbianBrowser(); }
    // The tree as lines of "key|text", children indented by two blanks.
    QStringList Tree()
    {
        QStringList lines;
        // The iterator visits a parent before its children and also visits nodes under a collapsed
        // parent, so the lines show all that was read, not just what is in view.
        for (QTreeWidgetItemIterator it(Browser().FilesTreeView); *it != nullptr; ++it) {
            int depth = 0;
            for (QTreeWidgetItem* up = (*it)->parent(); up != nullptr; up = up->parent()) {
                ++depth;
            }
            lines << QString(2 * depth, QLatin1Char(' ')) + FrmSymbianBrowse::KeyOf(*it) + QLatin1Char('|') +
                         (*it)->text(0);
        }
        return lines;
    }
    // The ASSERT ends this helper only; the test that called it goes on with the failure recorded.
    void Expand(const QString& key)
    {
        QTreeWidgetItem* node = Browser().FindNode(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        // Qt reports an expansion only when the state changes. Collapsing first makes the next
        // line a real opening even for a node that is already open.
        node->setExpanded(false);
        node->setExpanded(true);
    }
    void Select(const QString& key)
    {
        QTreeWidgetItem* node = Browser().FindNode(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        Browser().FilesTreeView->setCurrentItem(node);
    }
    QString SavePicture(const QString& name)
    {
        // With the variable set the pictures stay in that folder; otherwise they go to the test's
        // temporary folder.
        const QString keep = qEnvironmentVariable("COINHARBOR_KEEP_PNG");
        const QString folder = keep.isEmpty() ? TempPath() : keep;
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name;
        // Pending layout and paint events run first, so the picture shows the window in its
        // present state.
        QApplication::processEvents();
        EXPECT_TRUE(Browser().grab().save(path)) << path.toStdString();
        return path;
    }

    QString root_;
};

TEST_F(PhoneBrowserTest, DrivesAreRootsAndAFolderIsReadOnceWhenOpened)
{
    BrowsePhoneFolder();
    EXPECT_TRUE(Browser().isVisible());
    EXPECT_FALSE(Browser().isModal());
    EXPECT_EQ(Browser().windowTitle(), QStringLiteral("Browser"));
    EXPECT_FALSE(Browser().FilesTreeView->isHidden());
    EXPECT_TRUE(Browser().Label1->isHidden());
    EXPECT_TRUE(Browser().FilesTreeView->rootIsDecorated());
    // D has no subfolders, so no ".." to open.
    EXPECT_EQ(Tree(), (QStringList{"-C:\\|C:\\", "  .C:\\|..", "-D:\\|D:\\"}));

    // The ".." child gives way to the real subfolders. "system" brings a ".." of its own because
    // it holds APPS; Documents has nothing below it and brings none.
    Expand(QStringLiteral("-C:\\"));
    EXPECT_EQ(Tree(), (QStringList{"+C:\\|C:\\", "  -C:\\Documents\\|Documents", "  -C:\\system\\|system",
                                   "    .C:\\system\\|..", "-D:\\|D:\\"}));

    // Opened again (a new folder meanwhile): nothing is read.
    QDir().mkpath(root_ + QStringLiteral("/C/Music"));
    // The key now starts with '+' because C was opened above. A second reading would add Music as
    // a sixth line.
    Expand(QStringLiteral("+C:\\"));
    EXPECT_EQ(Tree().size(), 5);

    Expand(QStringLiteral("-C:\\system\\"));
    Expand(QStringLiteral("-C:\\system\\APPS\\"));
    EXPECT_EQ(Tree(), (QStringList{"+C:\\|C:\\", "  -C:\\Documents\\|Documents", "  +C:\\system\\|system",
                                   "    +C:\\system\\APPS\\|APPS", "      -C:\\system\\APPS\\Coinharbor\\|Coinharbor",
                                   "-D:\\|D:\\"}));
    // The window is still open here, yet no connection is held: each reading has given its own
    // back.
    EXPECT_EQ(HandheldState().Symbian->LiveConnections(), 0);
}

TEST_F(PhoneBrowserTest, OkPutsTheSelectedFolderIntoTheFolderBoxAndCancelLeavesIt)
{
    struct Case {
        const char* name;
        const char* select;  // nullptr: nothing selected
        const char* button;
        const char* folder;
    };
    const Case cases[] = {
        {"OK on a folder", "-C:\\system\\", "ok", "C:\\system\\"},
        {"OK on a '..' node: its parent's folder", ".C:\\system\\", "ok", "C:\\system\\"},
        {"OK on a drive", "-D:\\", "ok", "D:\\"},
        {"OK with nothing selected", nullptr, "ok", "before"},
        {"Cancel", "-C:\\system\\", "cancel", "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "before" is both the starting value and the mark for rows in which nothing may be
        // written; the last check of the loop derives from it whether ShowSelectedDir is expected.
        HandheldState().SelectedDir = QStringLiteral("before");
        // Without this, a ShowSelectedDir logged by an earlier OK row would fail the rows that
        // expect none.
        PlaceholderProgressCalls().clear();
        BrowsePhoneFolder();
        // The "system" nodes exist only after C was opened. OK then takes the path without its
        // mark, so "-C:\system\" and its child ".C:\system\" give the same folder.
        Expand(QStringLiteral("-C:\\"));
        if (c.select != nullptr) {
            Select(QString::fromLatin1(c.select));
        }
        (QByteArray(c.button) == "ok" ? Browser().ButtonOK : Browser().ButtonCancel)->click();
        EXPECT_FALSE(Browser().isVisible());
        EXPECT_EQ(HandheldState().SelectedDir, QString::fromLatin1(c.folder));
        EXPECT_EQ(PlaceholderProgressCalls().contains(QStringLiteral("ShowSelectedDir")),
                  QByteArray(c.folder) != "before");
    }
}

TEST_F(PhoneBrowserTest, RefreshReadsTheDrivesAgain)
{
    BrowsePhoneFolder();
    Expand(QStringLiteral("-C:\\"));
    QDir().mkpath(root_ + QStringLiteral("/E/Data"));
    Browser().ButtonRefresh->click();
    EXPECT_TRUE(Browser().isVisible());
    // Refresh builds the tree anew: C was open but is back to '-' with only its ".." child, and E,
    // made while the window was open, now appears.
    EXPECT_EQ(Tree(), (QStringList{"-C:\\|C:\\", "  .C:\\|..", "-D:\\|D:\\", "-E:\\|E:\\", "  .E:\\|.."}));

    // The phone taken away: the message line in place of the tree.
    ASSERT_TRUE(QDir(root_).removeRecursively());
    Browser().ButtonRefresh->click();
    EXPECT_TRUE(Browser().FilesTreeView->isHidden());
    EXPECT_FALSE(Browser().Label1->isHidden());
    EXPECT_EQ(Browser().Label1->text(), kNotConnected);
    // The lost phone is told in the window's own label, not in a message box.
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(PhoneBrowserTest, AnErrorWhileOpeningAFolderStopsTheReadingQuietly)
{
    BrowsePhoneFolder();
    // Set after the browser has listed the drives, so only the reading of a folder fails.
    HandheldState().Symbian->Faults().failListing = true;
    Expand(QStringLiteral("-C:\\"));
    // C counts as opened although nothing was read: its mark is '+', and the ".." child stays.
    EXPECT_EQ(Tree(), (QStringList{"+C:\\|C:\\", "  .C:\\|..", "-D:\\|D:\\"}));
    EXPECT_TRUE(Browser().isVisible());
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(PhoneBrowserTest, WithoutTheRuntimeTheMessageNamesThePhoneAndTheNotice)
{
    struct Case {
        quint8 device;
        const char* phone;
    };
    // The laptop is no phone and shows the general name used when the device has none of its own.
    const Case cases[] = {{SyncDevice::P800, "P800/P900"}, {SyncDevice::Nokia, "Nokia"}, {SyncDevice::Laptop, "Symbian Phone"}};
    HandheldState().Symbian->Faults().noRuntime = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phone);
        // The whole list is compared with a single message, so the one from the row before must
        // go.
        messages_.Clear();
        HandheldState().SelectedDevice = c.device;
        BrowsePhoneFolder();
        EXPECT_EQ(messages_.Texts(), QStringList{QStringLiteral("Could not open ") + QString::fromLatin1(c.phone) +
                                                 QStringLiteral(" browser. ") + SymbianRuntimeNotice()});
        EXPECT_FALSE(Browser().isVisible());
    }
}

TEST_F(PhoneBrowserTest, DrawnInBothDirections)
{
    // Left to right, opened down to the program's folder.
    BrowsePhoneFolder();
    Expand(QStringLiteral("-C:\\"));
    Expand(QStringLiteral("-C:\\system\\"));
    Select(QStringLiteral("-C:\\system\\APPS\\"));
    EXPECT_EQ(Browser().ButtonOK->text(), QStringLiteral("OK"));
    EXPECT_EQ(Browser().ButtonCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(Browser().ButtonRefresh->text(), QStringLiteral("Refresh"));
    EXPECT_EQ(Browser().layoutDirection(), Qt::LeftToRight);
    // The saved file is read back, which also proves that a readable picture was written.
    const QImage ltr(SavePicture(QStringLiteral("phone_browser_ltr.png")));
    ASSERT_FALSE(ltr.isNull());

    // Right to left in Hebrew, with no phone: the message line, right-aligned.
    table_test::OpenFixtureLanguage(QStringLiteral("Hebrew"));
    LoadCommonTexts();
    Language().UITexts[95] = QStringLiteral("\u05d0\u05d9\u05e9\u05d5\u05e8");
    Language().UITexts[96] = QStringLiteral("\u05d1\u05d9\u05d8\u05d5\u05dc");
    // Set before the browser is opened again, so that this opening lays the window out mirrored.
    FoundationUi().RightToLeftLayout = true;
    HandheldState().Symbian->Faults().noDevice = true;
    BrowsePhoneFolder();
    EXPECT_EQ(Browser().layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(Browser().Label1->layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(Browser().Label1->alignment() & Qt::AlignRight);
    EXPECT_EQ(Browser().Label1->text(), GetResourceText(61, 215));
    // The comparison above would also hold if both texts were empty; this rules that out.
    EXPECT_FALSE(GetResourceText(61, 215).isEmpty());
    EXPECT_EQ(Browser().ButtonRefresh->text(), GetResourceText(61, 394));
    // The buttons stand mirrored: Refresh at the right, OK left of Cancel's place.
    EXPECT_GT(Browser().ButtonRefresh->x(), Browser().ButtonOK->x());
    EXPECT_GT(Browser().ButtonOK->x(), Browser().ButtonCancel->x());
    const QImage rtl(SavePicture(QStringLiteral("phone_browser_rtl.png")));
    ASSERT_FALSE(rtl.isNull());
    EXPECT_NE(ltr, rtl);

    // And with the tree, right to left.
    HandheldState().Symbian->Faults().noDevice = false;
    // With the phone back, Refresh alone brings the tree in place of the message, in the same
    // window.
    Browser().ButtonRefresh->click();
    Expand(QStringLiteral("-C:\\"));
    EXPECT_FALSE(Browser().FilesTreeView->isHidden());
    // The paths keep their left-to-right order: a mark ends each shown name.
    EXPECT_EQ(Tree().first(), QStringLiteral("+C:\\|C:\\\u200e"));
    SavePicture(QStringLiteral("phone_browser_rtl_tree.png"));
    // The flag lives outside this fixture and is put back so that later tests start left to right.
    FoundationUi().RightToLeftLayout = false;
}

TEST(GetLastPathPart, TakesWhatFollowsTheLastBackslash)
{
    // One closing backslash is dropped before the last part is taken. "C:\" becomes "C:" with no
    // backslash left, while "C:\a\\" still ends in one after the drop, and nothing follows it.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\system\\APPS\\", "APPS"}, {"C:\\system\\APPS", "APPS"}, {"C:\\", "C:"},
        {"Coinharbor", "Coinharbor"},   {"C:\\a\\\\", ""},           {"", ""},
    };
    for (const auto& [path, part] : cases) {
        EXPECT_EQ(GetLastPathPart(QString::fromLatin1(path)), QString::fromLatin1(part)) << path;
    }
}

}  // namespace
