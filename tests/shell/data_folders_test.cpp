// Changing the data folder from the File menu: Open folder, New folder and
// the recent folders, chosen on the menu bar with the folder dialog
// answered; the refusals and their notices, the recent list, a switch that
// leaves no table of the other folder open, a folder another program holds.
#include "program_fixture.h"

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "foundation/registry.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/menu_captions.h"
#include "money/account_tables.h"
#include "money/account_tables_cache.h"
#include "money/money_state.h"
#include "platform/tablestore/tablestore.h"
#include "shell/canvas_accessors.h"
#include "shell/data_folders.h"
#include "shell/message_panel.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>

namespace db = AFCoreDatabase;

namespace {

// How long the test waits for the process holding a folder to answer or to
// end: far above what that takes on a loaded machine.
constexpr int kHolderWaitMs = 120000;

QStringList TableFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.pdb")}, QDir::Files, QDir::Name);
}

}  // namespace

class DataFoldersTest : public StartedProgramTest {
protected:
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        Window().resize(700, Window().height());
        Settle();
        Shell().ChooseFolder = [this](const QString& caption, const QString& root) {
            captions_ << caption;
            roots_ << root;
            return answer_;
        };
        start_ = DataStore().DataFolder;
    }

    // The folder dialog answers with the folder (empty: cancelled).
    void ChooseFolderFromMenu(const QString& itemName, const QString& answer)
    {
        answer_ = answer;
        ChooseMenuItem(itemName);
    }

    QString Folder(const QString& name)
    {
        const QString path = TempPath() + QLatin1Char('/') + name;
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    QString Caption(int n) { return Window().MenuItem(QStringLiteral("Folder%1").arg(n))->text(); }
    QStringList Captions() { return {Caption(1), Caption(2), Caption(3), Caption(4)}; }
    QStringList RegistryCaptions()
    {
        QStringList values;
        for (int n = 1; n <= 4; ++n) {
            values << GetRegValue(QStringLiteral("Folder%1").arg(n));
        }
        return values;
    }

    // Every table file of the folder can be deleted: this process holds none
    // of them open.
    void ExpectNoTableOpenIn(const QString& folder)
    {
        const QStringList files = TableFiles(folder);
        ASSERT_FALSE(files.isEmpty()) << folder.toStdString();
        for (const QString& file : files) {
            bool deleted = false;
            db::DeleteDatabase(folder + QLatin1Char('/') + file.chopped(4), deleted);
            EXPECT_TRUE(deleted) << file.toStdString() << " still open, error " << db::LastOpenError();
        }
    }

    // Sync is open on the folder in use, and held open there.
    void ExpectSyncOpenIn(const QString& folder)
    {
        EXPECT_TRUE(DataStore().SyncTableOpen);
        EXPECT_NE(DataStore().SyncTableHandle, 0);
        const QString sync = DataStore().TableFileNames[std::size_t(TableNumber::Sync)];
        ASSERT_FALSE(sync.isEmpty());
        bool deleted = true;
        db::DeleteDatabase(folder + QLatin1Char('/') + sync, deleted);
        EXPECT_FALSE(deleted);
        EXPECT_EQ(db::LastOpenError(), db::ErrInUse);
    }

    // Whether another process can take the folder's lock at once.
    static bool LockFree(const QString& folder)
    {
        return QProcess::execute(QStringLiteral("flock"), {QStringLiteral("-n"), folder + QStringLiteral("/.coinharbor.lock"),
                                                           QStringLiteral("true")}) == 0;
    }

    QString answer_;
    QStringList captions_;
    QStringList roots_;
    QString start_;
};

TEST_F(DataFoldersTest, NewFolderStartsAFreshDataSetAndOpenFolderReturns)
{
    const QString a = Folder(QStringLiteral("A"));
    ChooseFolderFromMenu(QStringLiteral("NewFolder"), a);
    EXPECT_EQ(captions_, QStringList{GetResourceText(0, 102)});
    EXPECT_EQ(roots_, QStringList{DataStore().ProgramFolder});
    EXPECT_EQ(DataStore().DataFolder, a);
    // The whole start road ran on it: its tables were made, its last stage
    // reached.
    EXPECT_EQ(Window().StartupStage, 11.0f);
    EXPECT_TRUE(FolderHoldsData(a));
    EXPECT_TRUE(QFileInfo::exists(a + QStringLiteral("/.coinharbor.lock")));
    ExpectSyncOpenIn(a);
    EXPECT_EQ(Captions(), (QStringList{"&1 " + a, "&2 " + start_, "&3 ", "&4 "}));
    EXPECT_EQ(RegistryCaptions(), Captions());

    captions_.clear();
    roots_.clear();
    ChooseFolderFromMenu(QStringLiteral("OpenFolder"), start_);
    EXPECT_EQ(captions_, QStringList{GetResourceText(0, 101)});
    // The chooser starts at the folder in use, not the desktop.
    EXPECT_EQ(roots_, QStringList{a});
    EXPECT_EQ(DataStore().DataFolder, start_);
    EXPECT_EQ(Window().StartupStage, 11.0f);
    EXPECT_EQ(Captions(), (QStringList{"&1 " + start_, "&2 " + a, "&3 ", "&4 "}));
    EXPECT_EQ(RegistryCaptions(), Captions());
    // The next start opens the folder last used.
    Restart();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(DataStore().DataFolder, start_);
}

TEST_F(DataFoldersTest, RefusedAndCancelledChoicesChangeNothing)
{
    const QString withData = Folder(QStringLiteral("WithData"));
    ChooseFolderFromMenu(QStringLiteral("NewFolder"), withData);
    ChooseFolderFromMenu(QStringLiteral("OpenFolder"), start_);
    ASSERT_EQ(DataStore().DataFolder, start_);
    // A file that merely looks like a table elsewhere holds no data.
    const QString empty = Folder(QStringLiteral("Empty"));
    const QString sub = Folder(QStringLiteral("WithData/Sub"));
    QFile notes(empty + QStringLiteral("/notes.pdb"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();

    const QImage noData = NoticePicture(GetResourceText(61, 204) + " " + GetResourceText(61, 206));
    const QImage hasData = NoticePicture(GetResourceText(61, 205) + " " + GetResourceText(61, 206));
    ASSERT_NE(noData, hasData);

    const struct {
        const char* item;
        QString answer;
        const QImage* notice;  // null: no notice
    } cases[] = {
        {"OpenFolder", QString(), nullptr},
        {"OpenFolder", start_, nullptr},
        {"OpenFolder", start_ + QLatin1Char('/'), nullptr},
        {"OpenFolder", empty, &noData},
        {"OpenFolder", sub, &noData},
        {"NewFolder", QString(), nullptr},
        {"NewFolder", start_, nullptr},
        {"NewFolder", withData, &hasData},
    };
    const auto catalogue = DataStore().TableFileNames;
    const db::Handle sync = DataStore().SyncTableHandle;
    const QStringList captions = Captions();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.answer.toStdString());
        ChooseFolderFromMenu(QString::fromLatin1(c.item), c.answer);
        EXPECT_EQ(DataStore().DataFolder, start_);
        EXPECT_EQ(DataStore().TableFileNames, catalogue);
        EXPECT_EQ(DataStore().SyncTableHandle, sync);
        EXPECT_EQ(Captions(), captions);
        EXPECT_EQ(IsAboutCanvasVisible(), c.notice != nullptr);
        if (c.notice != nullptr) {
            EXPECT_EQ(MessagePanel().MsgButtonCount, 1);
            EXPECT_FALSE(MessagePanel().DontAskShown);
            EXPECT_EQ(Window().AboutCanvas->Surface(), *c.notice);
            if (c.notice == &noData && c.answer == empty) {
                SaveWindowPicture(QStringLiteral("data_folders_no_data.png"));
            }
            CloseMessagePanel();
        }
    }
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(DataFoldersTest, TheRecentListKeepsTheLastFourFoldersMostRecentFirst)
{
    const QString b = Folder(QStringLiteral("B"));
    const QString c = QStringLiteral("/nowhere/C");
    const QString d = QStringLiteral("/nowhere/D");
    const QString e = Folder(QStringLiteral("E"));
    const QStringList paths = {start_, b, c, d};
    // The list as a former run left it: saved, and on the menu as the start
    // captions it.
    for (int n = 1; n <= 4; ++n) {
        SetRegValue(QStringLiteral("Folder%1").arg(n), QStringLiteral("&%1 ").arg(n) + paths[n - 1]);
    }
    SetMenuCaptions();
    // The folder in use already on top: nothing moves.
    AddRecentFolder();
    EXPECT_EQ(Captions(), (QStringList{"&1 " + start_, "&2 " + b, "&3 " + c, "&4 " + d}));

    // A recent item needs no data test: the start road makes the tables.
    ChooseMenuItem(QStringLiteral("Folder2"));
    EXPECT_EQ(DataStore().DataFolder, b);
    EXPECT_EQ(Window().StartupStage, 11.0f);
    EXPECT_EQ(Captions(), (QStringList{"&1 " + b, "&2 " + start_, "&3 " + c, "&4 " + d}));

    ChooseFolderFromMenu(QStringLiteral("NewFolder"), e);
    EXPECT_EQ(DataStore().DataFolder, e);
    EXPECT_EQ(Captions(), (QStringList{"&1 " + e, "&2 " + b, "&3 " + start_, "&4 " + c}));
    EXPECT_EQ(RegistryCaptions(), Captions());

    // The folder in use chosen from the list: nothing happens.
    Shell().NavigationLog.clear();
    const float stage = Window().StartupStage;
    Window().StartupStage = 0;
    ChooseMenuItem(QStringLiteral("Folder1"));
    EXPECT_EQ(Window().StartupStage, 0.0f);
    Window().StartupStage = stage;
    EXPECT_EQ(Captions(), (QStringList{"&1 " + e, "&2 " + b, "&3 " + start_, "&4 " + c}));

    // A folder that is gone brings up the data-folder page; the list names it
    // on top already.
    ChooseMenuItem(QStringLiteral("Folder4"));
    EXPECT_EQ(DataStore().DataFolder, c);
    EXPECT_EQ(WizardState().Kind, 25);
    EXPECT_EQ(Captions(), (QStringList{"&1 " + c, "&2 " + e, "&3 " + b, "&4 " + start_}));
}

TEST_F(DataFoldersTest, ASwitchLeavesNoTableOfTheOtherFolderOpen)
{
    const QString a = Folder(QStringLiteral("A"));
    const QString b = Folder(QStringLiteral("B"));
    ChooseFolderFromMenu(QStringLiteral("NewFolder"), a);
    ASSERT_EQ(DataStore().DataFolder, a);

    // Tables a run holds between operations: the Actions screen's table, an
    // account's payments and balances in the cache.
    const auto holdTables = [this] {
        Show(ScreenType::Actions);
        OpenActionsForScreen();
        ASSERT_TRUE(DataStore().ActionsOpenedForScreen);
        CreateAccountTables(8);
        quint8 slot = 0;
        double last = 0;
        double lastDate = 0;
        ASSERT_GT(GetPaymentsHandle(8, OpenModeReadWrite, slot), 0);
        ASSERT_GT(GetBalancesHandle(8, OpenModeRead, last, lastDate, slot), 0);
        Money().PaymentsTableHandle = Money().CacheSlots[slot].paymentsHandle;
        ASSERT_GT(Money().CacheSlotCount, 0);
    };
    holdTables();

    ChooseFolderFromMenu(QStringLiteral("NewFolder"), b);
    ASSERT_EQ(DataStore().DataFolder, b);
    EXPECT_EQ(Money().CacheSlotCount, 0);
    EXPECT_EQ(Money().PaymentsTableHandle, 0);
    ExpectSyncOpenIn(b);
    // The hold moved with the switch.
    EXPECT_TRUE(LockFree(a));
    EXPECT_FALSE(LockFree(b));
    EXPECT_TRUE(TableFiles(a).contains(QStringLiteral("P8.pdb"))) << TableFiles(a).join(' ').toStdString();
    ExpectNoTableOpenIn(a);

    // And back through the recent list: the start road makes A's tables
    // again, and none of B's stays open.
    holdTables();
    ASSERT_EQ(Caption(2), "&2 " + a);
    ChooseMenuItem(QStringLiteral("Folder2"));
    ASSERT_EQ(DataStore().DataFolder, a);
    ExpectSyncOpenIn(a);
    ExpectNoTableOpenIn(b);
}

TEST_F(DataFoldersTest, AFolderAnotherProgramHoldsIsRefusedAndNothingChanges)
{
    const QString held = Folder(QStringLiteral("Held"));
    ChooseFolderFromMenu(QStringLiteral("NewFolder"), held);
    ChooseFolderFromMenu(QStringLiteral("OpenFolder"), start_);
    ASSERT_EQ(DataStore().DataFolder, start_);
    ASSERT_EQ(Caption(2), "&2 " + held);

    QProcess holder;
    holder.start(QStringLiteral("flock"), {held + QStringLiteral("/.coinharbor.lock"), QStringLiteral("-c"),
                                           QStringLiteral("echo held; exec cat")});
    ASSERT_TRUE(holder.waitForReadyRead(kHolderWaitMs));

    const auto catalogue = DataStore().TableFileNames;
    const db::Handle sync = DataStore().SyncTableHandle;
    const QStringList captions = Captions();
    for (const char* item : {"OpenFolder", "Folder2"}) {
        SCOPED_TRACE(item);
        messages_.Clear();
        ChooseFolderFromMenu(QString::fromLatin1(item), held);
        EXPECT_EQ(messages_.Texts(), QStringList{QStringLiteral("This folder is in use by another running Coinharbor.")});
        EXPECT_EQ(DataStore().DataFolder, start_);
        EXPECT_EQ(DataStore().TableFileNames, catalogue);
        EXPECT_EQ(DataStore().SyncTableHandle, sync);
        EXPECT_TRUE(DataStore().SyncTableOpen);
        EXPECT_EQ(Captions(), captions);
    }
    holder.closeWriteChannel();
    holder.waitForFinished(kHolderWaitMs);

    // Let go, it opens.
    ChooseMenuItem(QStringLiteral("Folder2"));
    EXPECT_EQ(DataStore().DataFolder, held);
    ExpectSyncOpenIn(held);
}

TEST_F(DataFoldersTest, ProgramDataFilesAreTheAccountRateAndCatalogueTables)
{
    for (const char* name : {"P12.pdb", "b7.pdb", "R0001x0002x1.pdb", "Actions.pdb", "DataDefCB1.pdb", "s3.pdb",
                             "accounts.pdb", "G9.pdb", "h0x.pdb"}) {
        EXPECT_TRUE(IsProgramDataFile(QString::fromLatin1(name))) << name;
    }
    for (const char* name : {"RscEnglish.pdb", "Sx.pdb", "notes.pdb", "x1.pdb", "P", ""}) {
        EXPECT_FALSE(IsProgramDataFile(QString::fromLatin1(name))) << name;
    }
}

TEST_F(DataFoldersTest, MakeDirectoryPathMakesEveryMissingFolder)
{
    const QString deep = TempPath() + QStringLiteral("/x/y/z");
    MakeDirectoryPath(deep);
    EXPECT_TRUE(QFileInfo(deep).isDir());
    // Existing folders do no harm.
    MakeDirectoryPath(deep);
    EXPECT_TRUE(QFileInfo(deep).isDir());
}
