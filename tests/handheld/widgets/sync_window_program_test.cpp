// The sync window on the running program: the File menu's receive and send,
// the device page, page 2 of every device and the Palm, the options dialog,
// the window's events, and the transfer page's picture.
#include "device_folders.h"
#include "language_table_support.h"
#include "program_fixture.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "foundation/registry.h"
#include "foundation/ui_state.h"
#include "handheld/bulk_copies.h"
#include "handheld/device_folders.h"
#include "handheld/handheld_state.h"
#include "handheld/phone_browser.h"
#include "handheld/pocket_pc.h"
#include "handheld/remembered_folders.h"
#include "handheld/sync_options.h"
#include "handheld/sync_window.h"
#include "handheld/transfer_start.h"
#include "language/language_tables.h"
#include "platform/runtime/folder_lock.h"
#include "platform/runtime/shutdown_signals.h"
#include "shell/startup.h"
#include "wiring/layer_wiring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <QStyleOptionViewItem>

#include <csignal>
#include <functional>

namespace {

// Runs the started program with its transfer flows swapped for recorders, so that clicks and menu
// items can be followed up to the start of a transfer without copying anything. Tests set registry
// values first, open the window by its menu item, then compare the window, HandheldState and the
// last recorded line.
class SyncWindowTest : public ProgramTest {
protected:
    void InstallLayers() override { InstallProgramLayers(); }
    // The recorders go in last, replacing what the seams held once the program is up. A fatal
    // failure here keeps the test body from running, so the tests can rely on a started program.
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(StartAndSettle());
        Window().setFixedSize(1000, 700);
        RecordFlows();
    }

    // The flows recorded in place of running them (the page tests): the
    // flow, device, direction, folder or Palm user and options; the window
    // on its transfer page as a flow leaves it.
    void RecordFlows()
    {
        // A factory: given a flow's name it returns the function to put in the seam. The name is
        // kept as a pointer, which is sound for the string literals passed below.
        const auto record = [this](const char* flow) {
            return [this, flow] {
                const HandheldStateRecord& s = S();
                // State is read when the flow is called, not when the recorder is made, so the
                // line shows what the clicks led to. The user is left blank unless the Palm is
                // selected, which keeps a name from an earlier case out of the line. The last
                // three values are filled in by one arg call, so a percent sign in a folder is not
                // taken for a placeholder.
                flowCalls_ << QStringLiteral("%1 device=%2 direction=%3 folder=%4 user=%5 options=%6")
                                  .arg(QLatin1String(flow))
                                  .arg(s.SelectedDevice)
                                  .arg(s.SyncType)
                                  .arg(s.SelectedDir, s.SelectedDevice == SyncDevice::Palm ? s.PalmUser : QString(),
                                       s.SelectedOptionsStr);
                // This brings up page 3, which is why tests expect that page right after Next. The
                // arrow is enabled again so that later clicks can use it.
                PrepareTransferPage();
                W().RightArrow->setEnabled(true);
            };
        };
        HandheldFlowSeams& flows = HandheldFlows();
        // The network seams take two arguments that the record does not need, so a wrapper drops
        // them, then makes a recorder and runs it at once.
        flows.ToNetwork = [record](quint8, const QString&) { record("ToNetwork")(); };
        flows.FromNetwork = [record](quint8, const QString&) { record("FromNetwork")(); };
        flows.ToMyWindowsMobile = record("ToMyWindowsMobile");
        flows.FromMyWindowsMobile = record("FromMyWindowsMobile");
        flows.ToMyPalm = record("ToMyPalm");
        flows.FromMyPalm = record("FromMyPalm");
    }
    // One line per started flow, oldest first. Tests clear it before a case, so that an empty
    // LastFlow means that no flow began.
    QStringList flowCalls_;

    FrmSync& W() { return SyncWindow(); }
    static HandheldStateRecord& S() { return HandheldState(); }

    // Clicks the middle of the control as a user could, hence the checks that it is shown and
    // enabled. The ASSERTs leave only this helper, so a refused click is reported but the test
    // continues. Settle then lets the results of the click take effect before the caller looks.
    void Click(QWidget* control)
    {
        ASSERT_TRUE(control->isVisible()) << control->metaObject()->className();
        ASSERT_TRUE(control->isEnabled());
        QTest::mouseClick(control, Qt::LeftButton);
        Settle();
    }
    // A registry value as the program reads it (written while it runs).
    static void Set(const char* name, const char* value)
    {
        SetRegValue(QString::fromLatin1(name), QString::fromLatin1(value));
    }
    // Slots count from 1. Folder and options are two separate registry values, and both are
    // written each time, so leaving out the options clears those of an earlier case.
    static void Remember(quint8 device, int slot, const QString& folder, const QString& options = QString())
    {
        SetRegValue(SavedDirValueName(device, slot), folder);
        SetRegValue(SavedOptionsValueName(device, slot), options);
    }
    // Column 2 holds the folder. Of the others, the tests read the raw options in 0, the Palm user
    // in 1 and the readable options in 3.
    QStringList GridFolders()
    {
        QStringList folders;
        for (int row = 0; row < W().UserGrid->rowCount(); ++row) {
            folders << W().UserGrid->item(row, 2)->text();
        }
        return folders;
    }
    QString LastFlow() const
    {
        return flowCalls_.isEmpty() ? QString() : flowCalls_.last();
    }
};

// The two skip values decide how far the window opens on its own. Skipping the folder page counts
// only if the device page is skipped as well, and starting at once also needs a remembered folder:
// without one, "1" and "1" stop at page 2.
TEST_F(SyncWindowTest, TheMenuItemsOpenTheWindowByTheSkipValues)
{
    struct Case {
        const char* name;
        const char* item;
        const char* skipDevice;
        const char* skipFolder;
        bool remembered;
        quint8 page;
        const char* flow;
    };
    const Case cases[] = {
        {"receive, nothing skipped", "GetFromPDA", "0", "0", true, 1, ""},
        {"send, page 1 skipped", "WriteToPDA", "1", "0", true, 2, ""},
        {"receive, both skipped: starts at once", "GetFromPDA", "1", "1", true, 3,
         "FromNetwork device=3 direction=2 folder=/r1 user= options=<OPTEXT>2</OPTEXT>"},
        {"send, both skipped: starts at once", "WriteToPDA", "1", "1", true, 3,
         "ToNetwork device=3 direction=1 folder=/r1 user= options=<OPTEXT>2</OPTEXT>"},
        {"both skipped without a folder: page 2", "WriteToPDA", "1", "1", false, 2, ""},
        {"only page 2 skipped: page 1", "GetFromPDA", "0", "1", true, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a closed window again, and the registry is filled before the menu item
        // because opening is what reads it.
        W().hide();
        flowCalls_.clear();
        Set("MyPDA", "3");
        Set("RegShowSelectDevice", c.skipDevice);
        Set("RegShowSelectDirectory", c.skipFolder);
        // An empty folder is written on purpose when nothing is remembered; otherwise /r1 from the
        // case before would still stand in slot 1.
        Remember(3, 1, c.remembered ? QStringLiteral("/r1") : QString(),
                 c.remembered ? QStringLiteral("<OPTEXT>2</OPTEXT>") : QString());
        ChooseMenuItem(QString::fromLatin1(c.item));
        EXPECT_TRUE(W().isVisible());
        EXPECT_EQ(S().page, c.page);
        EXPECT_EQ(S().SyncType, QByteArray(c.item) == "GetFromPDA" ? 2 : 1);
        EXPECT_EQ(LastFlow(), QString::fromLatin1(c.flow));
        if (c.page == 1) {
            EXPECT_TRUE(W().Selected[3]->isVisible());
            // The check box is shared by the pages: on page 1 it mirrors the device skip and on
            // page 2, below, the folder skip.
            EXPECT_EQ(W().DontShowAgain->isChecked(), QByteArray(c.skipDevice) == "1");
        }
        if (c.page == 2) {
            EXPECT_EQ(W().SelectedDir->text(), c.remembered ? QStringLiteral("/r1") : QString());
            EXPECT_EQ(W().RightArrow->isEnabled(), c.remembered);
            EXPECT_EQ(W().DontShowAgain->isChecked(), QByteArray(c.skipFolder) == "1");
        }
    }
}

// Devices are numbered 0 to 4. An empty or non-numeric value becomes 0, a valid device, so the
// skip is honoured and page 2 opens. 5 and 200 are numbers out of range: the state also falls back
// to 0, but page 1 opens with no device marked and the check box hidden, so the user has to
// choose.
TEST_F(SyncWindowTest, ABadRememberedDeviceOpensThePhoneUnmarked)
{
    struct Case {
        const char* myPda;
        bool marked;
    };
    for (const Case& c : {Case{"", true}, Case{"x", true}, Case{"5", false}, Case{"200", false}}) {
        SCOPED_TRACE(c.myPda);
        Set("MyPDA", c.myPda);
        Set("RegShowSelectDevice", "1");
        ChooseMenuItem(QStringLiteral("GetFromPDA"));
        EXPECT_EQ(S().page, c.marked ? 2 : 1);
        EXPECT_EQ(S().SelectedDevice, 0);
        if (!c.marked) {
            EXPECT_FALSE(W().Selected[0]->isVisible());
            EXPECT_FALSE(W().DontShowAgain->isVisible());
        }
        W().hide();
    }
}

// Every device, both directions, by clicks from the device picture through
// page 2 to Next, which reaches the flow.
TEST_F(SyncWindowTest, EveryDeviceReachesItsFlowByClicks)
{
    device_folders::FillPhone();
    device_folders::FillNokia();
    device_folders::FillPalmUser(QStringLiteral("Dana"));
    const QString laptop = TempPath() + QStringLiteral("/laptop share");
    QDir().mkpath(laptop);
    // Stands in for the folder dialog, which would otherwise wait for a user; the Laptop's browse
    // button gets this folder back.
    Shell().ChooseFolder = [laptop](const QString&, const QString&) { return laptop; };
    const QString palmFolder = DeviceFolder(SyncDevice::Palm) + QStringLiteral("/Dana");
    struct Case {
        int device;
        const char* how;
        QString folder;
        const char* flow;
        const char* user;
    };
    // The second field tells how the folder is entered: "browse" by a folder dialog, "type" by
    // keys, "options" by a grid row whose options are then changed. The fourth is the tail of the
    // flow's name, completed with To or From.
    const Case cases[] = {
        {0, "browse", QStringLiteral("C:\\system\\"), "Network", ""},
        {1, "options", kPocketPcDefaultFolder, "MyWindowsMobile", ""},
        {2, "options", palmFolder, "MyPalm", "Dana"},
        {3, "browse", laptop, "Network", ""},
        {4, "type", QStringLiteral("\\Coinharbor"), "Network", ""},
    };
    for (const Case& c : cases) {
        // The send runs first for each device, so the receive that follows opens with the folder
        // and options the send has left in the registry.
        for (const char* item : {"WriteToPDA", "GetFromPDA"}) {
            const bool send = QByteArray(item) == "WriteToPDA";
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.device).arg(QLatin1String(item)).toStdString());
            W().hide();
            Set("RegShowSelectDevice", "0");
            flowCalls_.clear();
            ChooseMenuItem(QString::fromLatin1(item));
            ASSERT_EQ(S().page, 1);
            Click(W().Image1[std::size_t(c.device)]);
            // A click on the picture stores the device at once, before Next is pressed.
            EXPECT_EQ(GetRegValue(QStringLiteral("MyPDA")), QString::number(c.device));
            EXPECT_TRUE(W().Selected[std::size_t(c.device)]->isVisible());
            Click(W().RightArrow);
            ASSERT_EQ(S().page, 2);
            QString options;
            if (QByteArray(c.how) == "browse" && c.device == 0) {
                Click(W().ButtonBrowse1);
                FrmSymbianBrowse& browser = SymbianBrowser();
                ASSERT_TRUE(browser.isVisible());
                QTreeWidgetItem* drive = browser.FindNode(QStringLiteral("-C:\\"));
                ASSERT_NE(drive, nullptr);
                // The drive is opened before its subfolder is looked up, the order in which a user
                // would reach the node.
                drive->setExpanded(true);
                QTreeWidgetItem* node = browser.FindNode(QStringLiteral("-C:\\system\\"));
                ASSERT_NE(node, nullptr);
                browser.FilesTreeView->setCurrentItem(node);
                browser.ButtonOK->click();
            } else if (QByteArray(c.how) == "browse") {
                Click(W().ButtonBrowse1);
            } else if (QByteArray(c.how) == "type") {
                // On the receive pass the box already holds the folder typed during the send, so
                // it is emptied before typing. That also shows that Next depends on the box having
                // text.
                W().SelectedDir->clear();
                EXPECT_FALSE(W().RightArrow->isEnabled());
                QTest::keyClicks(W().SelectedDir, c.folder);
            } else {
                ASSERT_TRUE(W().UserGrid->isVisible());
                W().SelectGridRow(0);
                Click(W().OptionsButton);
                // The dialog is fetched after the click that opens it, since before the first
                // opening there may be none to point to.
                FrmSyncOptions& dialog = *W().OptionsIfMade();
                ASSERT_TRUE(dialog.isVisible());
                // SYNCTYPE is stored as the combo's index, so index 3 becomes 3. BACKUP is stored
                // one higher than its index, so index 1 becomes 2.
                dialog.ComboSyncType->setCurrentIndex(3);
                dialog.ComboBackup->setCurrentIndex(1);
                Click(dialog.ButtonOK);
                EXPECT_FALSE(dialog.isVisible());
                options = QStringLiteral("<SYNCTYPE>3</SYNCTYPE><BACKUP>2</BACKUP>");
                EXPECT_EQ(W().SelectedOptions->text(), BuildOptions(options));
            }
            EXPECT_EQ(W().SelectedDir->text(), c.folder);
            Click(W().RightArrow);
            // For the Palm's receive pass the line reads FromMyPalm, device=2, direction=2, Dana's
            // folder, user=Dana and both option tags. Comparing plain strings makes a failure
            // print the two lines readably.
            EXPECT_EQ(LastFlow().toStdString(),
                      QStringLiteral("%1%2 device=%3 direction=%4 folder=%5 user=%6 options=%7")
                          .arg(send ? QStringLiteral("To") : QStringLiteral("From"))
                          .arg(QLatin1String(c.flow))
                          .arg(c.device)
                          .arg(send ? 1 : 2)
                          .arg(c.folder, QLatin1String(c.user), options)
                          .toStdString());
            EXPECT_EQ(S().page, 3);
            // The folder is remembered newest first.
            EXPECT_EQ(GetRegValue(SavedDirValueName(quint8(c.device), 1)), c.folder);
        }
    }
    // The Palm passes store the chosen user by name, which the Palm page later uses to preselect a
    // row.
    EXPECT_EQ(GetRegValue(QStringLiteral("PalmDefUser")), QStringLiteral("Dana"));
}

// Next on page 2 must stop with one message, start no flow and stay on the page. The value 2 gives
// the connection message, while 0, 3 and 4 share the initialization one. With nothing remembered,
// the phone's default folder fills the box, which is what lets Next be clicked at all.
TEST_F(SyncWindowTest, APhoneWithoutItsRuntimeIsRefusedOnPage2)
{
    struct Case {
        quint8 installed;
        const char* message;
    };
    const Case cases[] = {
        {2, "Could not connect Symbian phone. "},
        {0, "Could not initialize the connection with Symbian phone."},
        {3, "Could not initialize the connection with Symbian phone."},
        {4, "Could not initialize the connection with Symbian phone."},
    };
    Set("MyPDA", "0");
    Set("RegShowSelectDevice", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installed);
        ChooseMenuItem(QStringLiteral("WriteToPDA"));
        ASSERT_EQ(S().page, 2);
        // Set after the window has opened, right before the click, so that this is the value Next
        // meets.
        S().IsSymbianInstalled = c.installed;
        messages_.Clear();
        flowCalls_.clear();
        Click(W().RightArrow);
        ASSERT_EQ(messages_.Texts().size(), 1);
        // Only the start of the message is compared, leaving room for further text after it.
        EXPECT_TRUE(messages_.Texts()[0].startsWith(QString::fromLatin1(c.message))) << messages_.Texts()[0].toStdString();
        EXPECT_TRUE(flowCalls_.isEmpty());
        EXPECT_EQ(S().page, 2);
    }
}

// Remembered folders come in slot order with empty slots left out; the device's default is added
// last if it is not listed already and fewer than four are remembered. So /a, /b, /c become four
// rows, while /a to /d stay four without the default. The Laptop and Nokia have no default, so
// their grid can be empty.
TEST_F(SyncWindowTest, Page2OffersTheRememberedFoldersAndTheDefault)
{
    struct Case {
        const char* name;
        quint8 device;
        QStringList remembered;  // slots 1 to 4, "" empty
        QStringList rows;
    };
    const QString ppc = kPocketPcDefaultFolder;
    const QString phone = kPhoneDefaultFolder;
    const Case cases[] = {
        {"Pocket PC, three remembered", 1, {"/a", "/b", "/c", ""}, {"/a", "/b", "/c", ppc}},
        {"Pocket PC, one is the default", 1, {"/a", ppc, "", ""}, {"/a", ppc}},
        {"Pocket PC, four remembered", 1, {"/a", "/b", "/c", "/d"}, {"/a", "/b", "/c", "/d"}},
        {"Pocket PC, a gap keeps the slot order", 1, {"", "/b", "", "/d"}, {"/b", "/d", ppc}},
        {"phone, nothing remembered", 0, {"", "", "", ""}, {phone}},
        {"Laptop, nothing remembered", 3, {"", "", "", ""}, {}},
        {"Nokia, two remembered", 4, {"\\x", "\\y", "", ""}, {"\\x", "\\y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All four slots are rewritten per case, empty ones too, so nothing remains from the one
        // before. The slot number inside ETEXT later tells which slot a row came from.
        for (int slot = 1; slot <= 4; ++slot) {
            Remember(c.device, slot, c.remembered.value(slot - 1), QStringLiteral("<ETEXT>%1</ETEXT>").arg(slot));
        }
        S().SelectedDevice = c.device;
        // The page is set up directly without showing the window, so the checks ask isVisibleTo,
        // which tells whether a control would show once its window does.
        W().Page2Navigate();
        EXPECT_EQ(GridFolders(), c.rows);
        EXPECT_EQ(W().UserGrid->isVisibleTo(&W()), !c.rows.isEmpty());
        EXPECT_EQ(W().SelectedDir->text(), c.rows.value(0));
        EXPECT_EQ(W().RightArrow->isEnabled(), !c.rows.isEmpty());
        EXPECT_EQ(W().ButtonBrowse1->isVisibleTo(&W()), c.device != 1);
    }
    // Typing a folder enables Next; emptying the box disables it.
    W().SelectedDir->clear();
    EXPECT_FALSE(W().RightArrow->isEnabled());
    QTest::keyClicks(W().SelectedDir, QStringLiteral("\\z"));
    EXPECT_TRUE(W().RightArrow->isEnabled());
    // The state follows the box as it is typed into, with no need to press Next.
    EXPECT_EQ(S().SelectedDir, QStringLiteral("\\z"));
    W().SelectedDir->clear();
    EXPECT_FALSE(W().RightArrow->isEnabled());
    // A grid row gives its folder and options.
    S().SelectedDevice = 1;
    W().Page2Navigate();
    // The last Pocket PC case left slots 2 and 4 filled, giving rows /b, /d and the default. Row 1
    // is therefore /d from slot 4, and its options must be ETEXT 4: the row carries its slot's
    // options, not those at its own position.
    W().SelectGridRow(1);
    EXPECT_EQ(W().SelectedDir->text(), QStringLiteral("/d"));
    EXPECT_EQ(S().SelectedOptionsStr, QStringLiteral("<ETEXT>4</ETEXT>"));
    EXPECT_EQ(W().SelectedOptions->text(), BuildOptions(S().SelectedOptionsStr));
}

TEST_F(SyncWindowTest, ThePalmPageListsTheHotSyncUsers)
{
    S().SelectedDevice = SyncDevice::Palm;
    W().Page2Navigate();
    EXPECT_EQ(W().UserGrid->rowCount(), 0);  // no users: the header only
    EXPECT_TRUE(W().UserGrid->isVisibleTo(&W()));
    const QString dana = device_folders::FillPalmUser(QStringLiteral("Dana"));
    const QString noa = device_folders::FillPalmUser(QStringLiteral("Noa"));
    // The options are remembered for a folder, not a user: they reach Noa's row because its folder
    // matches slot 1. PalmDefUser is what makes row 1 current.
    Remember(2, 1, noa, QStringLiteral("<OPTEXT>1</OPTEXT>"));
    Set("PalmDefUser", "Noa");
    W().Page2Navigate();
    ASSERT_EQ(W().UserGrid->rowCount(), 2);
    EXPECT_EQ(W().UserGrid->item(0, 1)->text(), QStringLiteral("Dana"));
    EXPECT_EQ(W().UserGrid->item(1, 2)->text(), noa);
    EXPECT_EQ(W().UserGrid->item(1, 0)->text(), QStringLiteral("<OPTEXT>1</OPTEXT>"));
    EXPECT_EQ(W().UserGrid->currentRow(), 1);
    EXPECT_EQ(S().SelectedDir, noa);
    EXPECT_EQ(W().SelectedOptions->text(), BuildOptions(QStringLiteral("<OPTEXT>1</OPTEXT>")));
    EXPECT_TRUE(W().Label1->text().endsWith(GetResourceText(61, 216)));
    // Both users' folders still exist, so the empty grid comes from the reported count alone.
    HandheldState().Palm->ForcedUserCount = 0;
    W().Page2Navigate();
    EXPECT_EQ(W().UserGrid->rowCount(), 0);
    (void)dana;
}

// Row 1 is slot 2, which starts without options. OK on an untouched dialog must leave the registry
// file the same to the last character, which is why its whole text is compared and not single
// values.
TEST_F(SyncWindowTest, TheOptionsDialogWritesOnlyWhatChanged)
{
    Set("RegShowSelectDevice", "1");
    Set("MyPDA", "3");
    Remember(3, 1, QStringLiteral("/a"), QStringLiteral("<OPTEXT>1</OPTEXT>"));
    Remember(3, 2, QStringLiteral("/b"), QString());
    ChooseMenuItem(QStringLiteral("WriteToPDA"));
    W().SelectGridRow(1);
    const QString registry = [this] {
        QFile f(RegistryPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }();
    Click(W().OptionsButton);
    FrmSyncOptions& dialog = *W().OptionsIfMade();
    // With no stored options the combos stand at index 0, and confirming that must not write the
    // defaults out as if they had been chosen.
    EXPECT_EQ(dialog.ComboOpText->currentIndex(), 0);
    EXPECT_EQ(dialog.ComboBackup->currentIndex(), 0);
    Click(dialog.ButtonOK);
    QFile f(RegistryPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), registry);
    // A change writes only that slot, the order kept, the row still chosen.
    Click(W().OptionsButton);
    // Index 2 is stored as ETEXT 2. The combos left at 0 add no tags, so the slot holds this one
    // tag.
    dialog.ComboEncodingText->setCurrentIndex(2);
    Click(dialog.ButtonOK);
    EXPECT_EQ(GetRegValue(SavedOptionsValueName(3, 2)), QStringLiteral("<ETEXT>2</ETEXT>"));
    EXPECT_EQ(GetRegValue(SavedDirValueName(3, 1)), QStringLiteral("/a"));
    EXPECT_EQ(GetRegValue(SavedOptionsValueName(3, 1)), QStringLiteral("<OPTEXT>1</OPTEXT>"));
    EXPECT_EQ(W().UserGrid->currentRow(), 1);
    EXPECT_EQ(W().UserGrid->item(1, 3)->text(), BuildOptions(QStringLiteral("<ETEXT>2</ETEXT>")));
    // Reopened, the dialog shows the stored choice; Cancel changes nothing.
    Click(W().OptionsButton);
    EXPECT_EQ(dialog.ComboEncodingText->currentIndex(), 2);
    dialog.ComboEncodingText->setCurrentIndex(0);
    // The combo was moved before Cancel, so the check after this proves that the change is
    // dropped, not just that nothing was changed.
    Click(dialog.ButtonCancel);
    EXPECT_EQ(GetRegValue(SavedOptionsValueName(3, 2)), QStringLiteral("<ETEXT>2</ETEXT>"));
}

// Walks one window through its pages in a fixed order; each step builds on the page and registry
// values the previous one left, so steps can't be moved or removed singly.
TEST_F(SyncWindowTest, TheWindowsEvents)
{
    Set("RegShowSelectDevice", "0");
    ChooseMenuItem(QStringLiteral("WriteToPDA"));
    // Page 1: the check box writes the device skip; Back does nothing.
    Click(W().Image1[3]);
    Click(W().DontShowAgain);
    EXPECT_EQ(GetRegValue(QStringLiteral("RegShowSelectDevice")), QStringLiteral("1"));
    Click(W().RightArrow);
    ASSERT_EQ(S().page, 2);
    Click(W().DontShowAgain);
    EXPECT_EQ(GetRegValue(QStringLiteral("RegShowSelectDirectory")), QStringLiteral("1"));
    // The same check box on page 2 wrote the folder skip; the device skip from page 1 must still
    // stand.
    EXPECT_EQ(GetRegValue(QStringLiteral("RegShowSelectDevice")), QStringLiteral("1"));
    Click(W().LeftArrow);
    EXPECT_EQ(S().page, 1);
    // Choosing a device empties the folder box.
    S().SelectedDir = QStringLiteral("/kept");
    Click(W().Image1[1]);
    EXPECT_EQ(S().SelectedDir, QString());
    Click(W().RightArrow);
    // The first Next opens page 2, where the Pocket PC's default folder already enables the arrow;
    // the second starts the recorded flow, which leaves page 3.
    Click(W().RightArrow);
    ASSERT_EQ(S().page, 3);
    // Page 3: the check box writes nothing; Back goes to page 2, which stops a
    // copy loop before its next file.
    Set("RegShowSelectDirectory", "7");
    // Click refuses a hidden control, so the box is shown by hand and hidden again afterwards.
    W().DontShowAgain->show();
    Click(W().DontShowAgain);
    EXPECT_EQ(GetRegValue(QStringLiteral("RegShowSelectDirectory")), QStringLiteral("7"));
    W().DontShowAgain->hide();
    EXPECT_FALSE(TransferStopped());
    Click(W().LeftArrow);
    EXPECT_EQ(S().page, 2);
    EXPECT_TRUE(TransferStopped());
    // Cancel inside the Pocket PC send loop keeps the window open.
    Click(W().RightArrow);
    ASSERT_EQ(S().page, 3);
    // Plays a running send loop by its flag. Cancel then just leaves a request in AskToCancel and
    // disables itself, because the loop is still using the window and has to end first.
    S().InReadLoop = true;
    Click(W().CommandCancel);
    EXPECT_TRUE(S().AskToCancel);
    EXPECT_TRUE(W().isVisible());
    EXPECT_FALSE(W().CommandCancel->isEnabled());
    S().InReadLoop = false;
    // With the flag down the same button closes the window; it has to be enabled by hand, as no
    // loop ran that would end and restore it.
    W().CommandCancel->setEnabled(true);
    Click(W().CommandCancel);
    EXPECT_FALSE(W().isVisible());
    // The finish button hides the window.
    ChooseMenuItem(QStringLiteral("WriteToPDA"));
    W().RightArrowText->show();
    Click(W().RightArrowText);
    EXPECT_FALSE(W().isVisible());
}

TEST_F(SyncWindowTest, BackDuringACopyStopsItBeforeItsNextFile)
{
    // A Pocket PC send on the transfer page, three table files staged.
    Set("RegShowSelectDevice", "0");
    Set("MyPDA", "1");
    ChooseMenuItem(QStringLiteral("WriteToPDA"));
    Click(W().RightArrow);
    ASSERT_EQ(S().page, 2);
    const QString remote = device_folders::FillPocketPc();
    // The device's own table files are removed first, so whatever is there at the end was sent by
    // this copy.
    for (const QString& name : device_folders::TableFilesIn(remote)) {
        QFile::remove(remote + QLatin1Char('/') + name);
    }
    const QString staging = TempPath() + QStringLiteral("/staged");
    device_folders::FillDataSet(staging, QStringLiteral("Desktop"));
    PrepareTransferPage();
    clsPPCFileTransfer transfer;
    transfer.Initialize();
    ASSERT_TRUE(IsRAPIConnected());
    // Back is clicked while the first file is on its way: the click waits for
    // the loop's pending events.
    const QPoint centre = W().LeftArrow->rect().center();
    const QPointF global = W().LeftArrow->mapToGlobal(QPointF(centre));
    // Posted events wait in the queue until something processes events, here the copy loop itself;
    // QTest's click would be handled at once, before the copy. Qt takes ownership of posted events
    // and deletes them, so they must come from new.
    QCoreApplication::postEvent(W().LeftArrow, new QMouseEvent(QEvent::MouseButtonPress, QPointF(centre), global,
                                                               Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(W().LeftArrow, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(centre), global,
                                                               Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    // The click is handled during the first file, which is still finished: the count is 1 and
    // Accounts.pdb arrives whole in the listing. The stop is noticed before the second file, so
    // the other two stay behind.
    const qint16 sent = CopyFilesToCE(staging + QStringLiteral("/*.pdb"), staging, kPocketPcDefaultFolder, &transfer, 0);
    transfer.Terminate();
    EXPECT_EQ(S().page, 2);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(device_folders::TableFilesIn(remote), QStringList{QStringLiteral("Accounts.pdb")});
    // The flag has to fall on an early stop too, or Cancel would go on leaving requests for a loop
    // that has ended.
    EXPECT_FALSE(S().InReadLoop);
}

// Checks the dot's path first, then lets the timer drive it. Positions are in twips, d being the
// middle of the device picture and t a fixed offset into the computer's.
TEST_F(SyncWindowTest, TheDotFollowsTheFormulaAndTheHotSyncPollMovesIt)
{
    S().SelectedDevice = SyncDevice::Palm;
    PrepareTransferPage();
    W().show();
    const QRect device = W().TwipsRect(W().Image1[2]);
    const QRect computer = W().TwipsRect(W().Computer);
    const QPoint d(device.x() + device.width() / 2, device.y() + device.height() / 2);
    const QPoint t(computer.x() + 950, computer.y() + 650);
    for (int step = 0; step <= 4; ++step) {
        SCOPED_TRACE(step);
        W().MoveTransferDot(step);
        // The dot is 255 wide and keeps 100 from both ends. With d.x 1000 and t.x 5000 the span is
        // 4000 - 200 - 255 = 3545: step 0 gives 1100, step 2 gives 1100 + 7090 / 4 = 2872, and
        // step 4 gives 4645, whose right edge is 4900. Multiplying before the integer division
        // keeps the last step exact. The 127 below centres the dot in height.
        EXPECT_EQ(W().Shape1.x(), d.x() + 100 + step * ((t.x() - d.x() - 200) - 255) / 4);
        EXPECT_EQ(W().Shape1.y(), d.y() + step * (t.y() - d.y()) / 4 - 127);
    }
    EXPECT_EQ(W().Shape1.topLeft(), TransferDotPosition(d, t, QSize(255, 255), 4));

    // The poll: never ran (the HotSync picture), running (the dot walks from
    // the computer), ended (the finish picture).
    device_folders::FillPalmUser(QStringLiteral("Dana"));
    // AlreadySync false means no HotSync has been seen yet. 21 is one above the first drawn
    // position, and the tick without a HotSync leaves it alone, so the first running tick lands on
    // 20.
    S().AlreadySync = false;
    S().PalmAnimationLoc = 21;
    W().Shape1Visible = false;
    timers_.Advance(100);
    EXPECT_TRUE(W().PalmSync->isVisible());
    EXPECT_FALSE(W().Computer->isVisible());
    // The marker file stands for a running HotSync: the poll sees it start when the file appears
    // and end when it is removed.
    QFile marker(PalmOfDevice().HotSyncMarker());
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    timers_.Advance(100);  // 20: step 4
    EXPECT_TRUE(S().AlreadySync);
    EXPECT_FALSE(W().PalmSync->isVisible());
    EXPECT_TRUE(W().Computer->isVisible());
    EXPECT_EQ(W().Shape1.topLeft(), TransferDotPosition(d, t, QSize(255, 255), 4));
    EXPECT_EQ(W().Label1->text(), GetResourceText(61, 221));
    // Each tick of 100 ms lowers the location by one, so five ticks lead from 20 to 15.
    timers_.Advance(500);  // 15: step 3
    EXPECT_EQ(S().PalmAnimationLoc, 15);
    EXPECT_EQ(W().Shape1.topLeft(), TransferDotPosition(d, t, QSize(255, 255), 3));
    // Twenty ticks from 15: nineteen reach -4 and the twentieth wraps to 20.
    timers_.Advance(2000);  // -4, then back to 20
    EXPECT_EQ(S().PalmAnimationLoc, 20);
    // The marker is absent just as at the start, but AlreadySync is now true, so the poll shows
    // the finish picture and not the HotSync one.
    QFile::remove(PalmOfDevice().HotSyncMarker());
    timers_.Advance(100);
    EXPECT_TRUE(W().Finish->isVisible());
    EXPECT_FALSE(W().Shape1Visible);
    EXPECT_EQ(W().Label1->text(), GetResourceText(61, 222));
    // A failed status call changes nothing.
    HandheldState().Palm->ForcedStatusCallResult = -1;
    W().Finish->hide();
    timers_.Advance(100);
    EXPECT_FALSE(W().Finish->isVisible());
}

TEST_F(SyncWindowTest, ConnectingDrawsTheLinesAndMakesAPocketPcTransfer)
{
    S().SelectedDevice = SyncDevice::PocketPC;
    device_folders::FillPocketPc();
    std::unique_ptr<IFileTransfer> transfer;
    // Each step of the animation is drawn as it is made: the start of Line1
    // in 5-twip steps down the device, up, down and up again.
    PrepareTransferPage();
    // Measured after the transfer page is laid out, since the sweep runs over the device picture
    // as it stands on that page.
    const QRect page3Device = W().TwipsRect(W().Image1[1]);
    const int top = page3Device.y();
    const int bottom = top + page3Device.height();
    const int before = W().Line1.from.y();
    // Builds the sweep by the same steps. From 100 to 112 it goes 100, 105, 110 down, then 112,
    // 107, 102 up: the way up starts from the bottom itself, not from the last step down. The
    // first entry is where the line stands before it moves.
    QList<int> expected{before};
    for (int round = 0; round < 2; ++round) {
        for (int y = top; y <= bottom; y += 5) {
            expected << y;
        }
        for (int y = bottom; y >= top; y -= 5) {
            expected << y;
        }
    }
    // Where Line1 starts at every repaint while the lines are shown.
    QList<int> starts;
    // The original repaint is kept, still called from the wrapper, and put back straight after
    // ConnectPDA, because the wrapper refers to locals of this test.
    const auto repaint = HandheldProgress().RepaintWindow;
    HandheldProgress().RepaintWindow = [&] {
        if (W().Line1.visible) {
            starts << W().Line1.from.y();
        }
        repaint();
    };
    ConnectPDA(transfer);
    HandheldProgress().RepaintWindow = repaint;
    EXPECT_EQ(starts, expected);
    // Guards the comparison above: with a picture of almost no height it would hold without
    // showing a real sweep.
    ASSERT_GT(expected.size(), 20);
    ASSERT_NE(transfer, nullptr);
    // The caller gets the base interface, so the cast shows that the selected device led to the
    // Pocket PC kind.
    EXPECT_NE(dynamic_cast<clsPPCFileTransfer*>(transfer.get()), nullptr);
    EXPECT_TRUE(IsRAPIConnected());
    EXPECT_FALSE(W().Line1.visible);
    const QRect device = W().TwipsRect(W().Image1[1]);
    // The sweep ends where it started, at the device's top.
    EXPECT_EQ(W().Line1.from, QPoint(1920, device.y()));
    EXPECT_EQ(W().Line2.to, W().Line1.to);
    EXPECT_TRUE(W().Label1->text().endsWith(GetResourceText(61, 210)));
    transfer->Terminate();

    // The program folder: the default, a change, an unchanged answer, an
    // empty (cancelled) one.
    QString path;
    EXPECT_TRUE(FindRemotePath(path));
    EXPECT_EQ(path, kPocketPcDefaultFolder);
    QString asked;
    // Answers the question in place of the user and keeps the prompt, which is two resource texts
    // joined by a line break.
    Shell().AskText = [&asked](const QString& prompt, const QString&, const QString&) {
        asked = prompt;
        return QStringLiteral("\\Other");
    };
    EXPECT_TRUE(ChangeRemotePath(path));
    EXPECT_EQ(asked, GetResourceText(61, 335) + QStringLiteral("\r\n") + GetResourceText(61, 336));
    FindRemotePath(path);
    EXPECT_EQ(path, QStringLiteral("\\Other"));
    // The same answer again is no change and returns false. An empty answer below returns true: it
    // clears RemotePass, after which FindRemotePath gives the default folder again.
    EXPECT_FALSE(ChangeRemotePath(path));
    Shell().AskText = [](const QString&, const QString&, const QString&) { return QString(); };
    EXPECT_TRUE(ChangeRemotePath(path));
    EXPECT_EQ(GetRegValue(QStringLiteral("RemotePass")), QString());
    FindRemotePath(path);
    EXPECT_EQ(path, kPocketPcDefaultFolder);
}

TEST_F(SyncWindowTest, SmallHelpers)
{
    // Both letter cases are replaced, at each place they occur.
    EXPECT_EQ(TextX(QStringLiteral("x of X, x"), 12), QStringLiteral("12 of X, 12"));
    EXPECT_EQ(StepX(2), QStringLiteral("Step 2"));
    const QString folder = TempPath() + QStringLiteral("/kill");
    QDir().mkpath(folder);
    for (const char* name : {"a.pdb", "b.PDB", "c.txt"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The pattern may use a backslash and ignores case, so b.PDB goes along with a.pdb. A folder
    // that does not exist must pass quietly, as the next call shows.
    SafeKill(folder + QStringLiteral("\\*.pdb"));
    SafeKill(TempPath() + QStringLiteral("/missing/*.pdb"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("c.txt")});
    EXPECT_NE(NewFileTransfer(3), nullptr);
    EXPECT_NE(NewFileTransfer(2), nullptr);
    messages_.Clear();
    // An unknown type gives null and a message, so a caller has to test the result before using
    // it.
    EXPECT_EQ(NewFileTransfer(9), nullptr);
    EXPECT_EQ(messages_.Texts(), QStringList{QStringLiteral("Unsupported File Transfer type")});
}

// Goes through the same pages twice, left to right and then right to left, saving a picture of
// each and checking a few positions. The order matters: the second pass opens the Hebrew fixture
// language, and the charset check at the end reads what that pass left.
TEST_F(SyncWindowTest, PicturesOfThePagesInBothDirections)
{
    device_folders::FillPalmUser(QStringLiteral("Dana"));
    const QString card = QStringLiteral("\\Storage Card\\Coinharbor\\");
    Remember(1, 1, card, QStringLiteral("<SYNCTYPE>1</SYNCTYPE><ETEXT>2</ETEXT>"));
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        const QString suffix = rtl ? QStringLiteral("_rtl.png") : QStringLiteral("_ltr.png");
        if (rtl) {
            // Language and direction are switched before the menu item, so that the window opens
            // with both in force.
            table_test::OpenFixtureLanguage(QStringLiteral("Hebrew"));
            FoundationUi().RightToLeftLayout = true;
        }
        Set("RegShowSelectDevice", "0");
        Set("MyPDA", "1");
        ChooseMenuItem(QStringLiteral("WriteToPDA"));
        EXPECT_EQ(W().layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_FALSE(QImage(SaveWidgetPicture(W(), QStringLiteral("sync_page1") + suffix)).isNull());
        Click(W().RightArrow);
        const QRect box = W().TwipsRect(W().SelectedDir);
        const QRect label = W().TwipsRect(W().LabelDirectory);
        const QRect browse = W().TwipsRect(W().ButtonBrowse1);
        // Comparing with rtl tests both directions in one line: the label must be right of the box
        // when rtl is true and must not be when it is false.
        EXPECT_EQ(rtl, label.x() > box.x());
        EXPECT_EQ(rtl, browse.x() < box.x());
        EXPECT_EQ(rtl, (W().Label1->alignment() & Qt::AlignRight) != 0);
        // The device path is drawn left to right on the reading side's start;
        // the folder read back from the grid is the one stored.
        QStyleOptionViewItem cell;
        cell.initFrom(W().UserGrid);
        const QModelIndex index = W().UserGrid->model()->index(0, FolderColumnDelegate::kFolderColumn);
        // The delegate is asked directly for the style it would draw with, so direction and
        // alignment can be checked without reading pixels. The text must equal the stored path,
        // with nothing added for display.
        static_cast<FolderColumnDelegate*>(W().UserGrid->itemDelegate())->initStyleOption(&cell, index);
        EXPECT_EQ(cell.direction, Qt::LeftToRight);
        EXPECT_EQ(cell.displayAlignment & Qt::AlignHorizontal_Mask, rtl ? Qt::AlignRight : Qt::AlignLeft);
        EXPECT_EQ(cell.text, card);
        W().SelectGridRow(0);
        EXPECT_EQ(S().SelectedDir, card);
        EXPECT_EQ(W().SelectedDir->text(), card);
        SaveWidgetPicture(W(), QStringLiteral("sync_page2_folder") + suffix);
        Click(W().OptionsButton);
        FrmSyncOptions& dialog = *W().OptionsIfMade();
        EXPECT_EQ(dialog.layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(rtl, dialog.LabelBackup->x() > dialog.ComboBackup->x());
        // The stored SYNCTYPE 1 and ETEXT 2 come back as the same combo indexes. The dialog is
        // cancelled later, so the second pass finds these options unchanged.
        EXPECT_EQ(dialog.ComboSyncType->currentIndex(), 1);
        EXPECT_EQ(dialog.ComboEncodingText->currentIndex(), 2);
        SaveWidgetPicture(dialog, QStringLiteral("sync_options") + suffix);
        Click(dialog.ButtonCancel);
        Click(W().LeftArrow);
        Click(W().Image1[2]);
        Click(W().RightArrow);
        SaveWidgetPicture(W(), QStringLiteral("sync_page2_palm") + suffix);
        // The device is set and the page prepared directly, without a flow; the texts, line and
        // dot below are then placed by hand to picture a transfer under way.
        S().SelectedDevice = SyncDevice::PocketPC;
        PrepareTransferPage();
        W().Label1->setText(StepX(3));
        W().Label2->setText(QStringLiteral("Accounts.pdb"));
        W().SetPCLineFilesTransfer();
        W().MoveTransferDot(2);
        SaveWidgetPicture(W(), QStringLiteral("sync_page3") + suffix);
        W().hide();
    }
    EXPECT_EQ(W().SyncCharset, 177) << Settings().LanguageName.toStdString();
}

}  // namespace

namespace {

// Far above what the end of the program takes on a loaded machine; an end
// that comes stops the wait at once.
constexpr int kEndLimitMs = 60000;

// Adds a real run of the event loop to the fixture, because ending the program can be observed
// only as exec returning.
class ProgramEndTest : public SyncWindowTest {
protected:
    // The event loop run as main() runs it, the step taken from inside it;
    // the loop's exit code, 99 when it did not end within the limit.
    static int RunUntilEnded(const std::function<void()>& step)
    {
        // A request to quit made before exec runs has no effect, so the step is queued and fires
        // once the loop is going. The limit timer turns a program that never ends into exit code
        // 99, where a proper end gives 0, so the test fails instead of hanging.
        QTimer::singleShot(0, step);
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        limit.start(kEndLimitMs);
        return QCoreApplication::exec();
    }

    void ExpectEndedInOrder()
    {
        EXPECT_FALSE(W().isVisible());
        EXPECT_FALSE(Window().isVisible());
        // The data folder is let go: another hold on it succeeds.
        platform::FolderLock probe;
        // The lock would be refused while the program still held the folder, so taking it proves
        // that the ending reached that point and did not merely leave the loop.
        EXPECT_TRUE(probe.Acquire(DataStore().DataFolder));
    }
};

}  // namespace

// The main window closed while the sync window is open ends the program,
// not just the main window.
TEST_F(ProgramEndTest, ClosingTheMainWindowEndsTheProgramWithTheSyncWindowOpen)
{
    ChooseMenuItem(QStringLiteral("WriteToPDA"));
    ASSERT_TRUE(W().isVisible());
    // The visible sync window matters: Qt by itself quits when the last window closes, so closing
    // the main one would not be enough.
    EXPECT_EQ(RunUntilEnded([this] { Window().close(); }), 0);
    ExpectEndedInOrder();
}

TEST_F(ProgramEndTest, SigtermEndsTheProgramWithTheSyncWindowOpen)
{
    ChooseMenuItem(QStringLiteral("WriteToPDA"));
    ASSERT_TRUE(W().isVisible());
    // The handler must be in place before the raise, since SIGTERM by default would kill the test
    // process itself.
    platform::InstallShutdownSignals(EndOnShutdownSignal);
    // The code is kept and the handler removed before any check, so later tests run without it
    // whatever the result.
    const int code = RunUntilEnded([] { std::raise(SIGTERM); });
    platform::UninstallShutdownSignals();
    EXPECT_EQ(code, 0);
    ExpectEndedInOrder();
}
