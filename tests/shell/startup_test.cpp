// Starting the real program: first and second start, the data folder named
// by the registry, unusable, lost and taken folders, the start-up password.
#include "../wizards/wizard_presses.h"
#include "table_test_support.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/startup_password.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "foundation/registry.h"
#include "language/language_state.h"
#include "money/rates.h"
#include "platform/tablestore/tablestore.h"
#include "platform/ui/messagebox.h"
#include "shell/backup_restore.h"
#include "shell/canvas_accessors.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/startup.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

namespace db = AFCoreDatabase;

namespace {

// How long the test waits for the process holding a folder to answer or to
// end: far above what that takes on a loaded machine.
constexpr int kHolderWaitMs = 120000;

// Every file of the folder with its size and modification time.
QStringList FolderSnapshot(const QString& folder)
{
    QStringList entries;
    // Without the Subdirectories flag only files lying directly in the folder are listed, so
    // anything under Backup or Restored stays out. QDir::Hidden brings in dot files such as the
    // lock file.
    QDirIterator it(folder, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // The name comes first and a space ends it: tests get it back with section(' ', 0, 0) and
        // pick tables by searching the whole entry for a piece of a name. Size and time follow, so
        // a rewrite with equal bytes still shows through its newer time.
        entries << info.fileName() + QLatin1Char(' ') + QString::number(info.size()) + QLatin1Char(' ') +
                       QString::number(info.lastModified().toMSecsSinceEpoch());
    }
    // The iterator promises no order; sorted lists let two snapshots be compared with ==.
    entries.sort();
    return entries;
}

// Gives -1 when the table does not open, which keeps that apart from an open table with no records
// (0). The name is passed without ".pdb", and the table is opened for reading only.
int RecordsOf(const QString& fileName)
{
    db::Handle h = 0;
    if (!OpenPDBFile(fileName, h, db::ModeRead, 0)) {
        return -1;
    }
    const int count = db::RecordCount(h);
    db::CloseDatabase(h);
    return count;
}

}  // namespace

// The start road with every layer, as main() runs it: the data-folder and
// first-run wizards answer on their pages.
class StartupTest : public ProgramTest {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    // A press on the step dialog's Next button.
    void ClickNext()
    {
        Act([this] { PressWizardNext(Window()); });
    }

    // What the text box holds replaced by typing, as a user selects it all
    // and types over it.
    void TypeFolder(const QString& folder)
    {
        // The data-folder page opens with a path already in the box, so the old text has to go
        // before the new one is typed.
        QTest::keyClick(Window().AFTextboxDetailed, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Window().AFTextboxDetailed, Qt::Key_Delete);
        TypeIntoWizardTextBox(Window(), folder);
    }
};

// Two full runs in one folder. The first must leave a complete set of tables; the second is judged
// by which file names it adds, not by sizes or times.
TEST_F(StartupTest, FirstStartMakesAWholeDataSetAndASecondStartOpensIt)
{
    ASSERT_TRUE(StartAndSettle());
    // 11 is the stage these tests expect of a start that ran to its end; a start waiting on the
    // data-folder or password page still has 0. Both are exact as floats, so plain equality works.
    EXPECT_EQ(Window().StartupStage, 11.0f);
    EXPECT_EQ(Shell().CurrentScreenType, 3);
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    // The shipped files are in the program folder, which is the data folder.
    EXPECT_TRUE(QFileInfo::exists(ProgramFolder() + QStringLiteral("/RscEnglish.pdb")));
    EXPECT_EQ(DataStore().DataFolder, ProgramFolder());
    EXPECT_TRUE(DataStore().SyncTableOpen);
    // Every table of the new folder opens.
    const QStringList tables = QDir(ProgramFolder()).entryList({QStringLiteral("*.pdb")}, QDir::Files);
    for (const QString& name : {QStringLiteral("Def"), QStringLiteral("Actions"), QStringLiteral("Accounts"),
                                QStringLiteral("Sync"), QStringLiteral("Currencies"), QStringLiteral("NActions")}) {
        EXPECT_TRUE(tables.contains(name + QStringLiteral(".pdb"))) << name.toStdString();
    }
    for (const QString& table : tables) {
        // chopped(4) takes off ".pdb", so "Def.pdb" is opened as "Def". An empty table passes with
        // 0; only one that fails to open gives -1.
        EXPECT_GE(RecordsOf(table.chopped(4)), 0) << table.toStdString();
    }
    // A fixed count: a change to the categories a new folder starts with has to change this number
    // too.
    EXPECT_EQ(RecordsOf(QStringLiteral("Categories")), 68);
    EXPECT_EQ(Settings().LanguageName, QStringLiteral("English"));
    const QString png = SaveWindowPicture(QStringLiteral("first-start.png"));
    EXPECT_TRUE(QFileInfo::exists(png));

    Restart();
    // Taken between the two runs, so it shows what the first run left before the second touches
    // anything.
    const QStringList before = FolderSnapshot(ProgramFolder());
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(Window().StartupStage, 11.0f);
    EXPECT_TRUE(messages_.Texts().isEmpty());
    // The window has to go before the next snapshot: the journals are folded by the end of the
    // run, and a snapshot taken earlier could still list them.
    DestroyMainWindow();
    // The orderly end folded every journal: nothing new, nothing beside a table.
    const QStringList after = FolderSnapshot(ProgramFolder());
    QStringList names;
    for (const QString& entry : after) {
        names << entry.section(QLatin1Char(' '), 0, 0);
    }
    EXPECT_EQ(names.filter(QStringLiteral(".jnl")), QStringList());
    QStringList namesBefore;
    for (const QString& entry : before) {
        namesBefore << entry.section(QLatin1Char(' '), 0, 0);
    }
    // Beside the tables only their locks and the values kept from them
    // (docs/formats.md, "Kept values"): the damage checks' are written by
    // the first start that finds tables to read.
    for (const QString& name : names) {
        EXPECT_TRUE(namesBefore.contains(name) || name.endsWith(QStringLiteral(".lock")) ||
                    name == QStringLiteral("Checks.kept"))
            << name.toStdString();
    }
}

// Four runs: two let the folder settle, the third must leave both settings tables alone, and the
// fourth changes one setting to prove that the comparison can notice a write at all.
TEST_F(StartupTest, AStartThatChangesNoSettingLeavesTheSettingsTablesAsTheyAre)
{
    ASSERT_TRUE(StartAndSettle());
    DestroyMainWindow();
    // The second start may still settle what the first left to it.
    Restart();
    ASSERT_TRUE(StartAndSettle());
    DestroyMainWindow();
    // A file that cannot be opened reads as an empty array, the same as an empty file.
    const auto bytes = [this](const QString& table) {
        QFile f(ProgramFolder() + QLatin1Char('/') + table + QStringLiteral(".pdb"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray def = bytes(QStringLiteral("Def"));
    const QByteArray dataDef = bytes(QStringLiteral("DataDef"));
    // If Def could not be read, both readings would be empty and compare equal; this stops the
    // test before that can pass for "unchanged".
    ASSERT_FALSE(def.isEmpty());
    // The filter searches within the entry, so "Def.pdb" picks up DataDef.pdb as well as Def.pdb.
    // Sizes and times are compared besides the bytes, to catch a rewrite with the same content.
    const QStringList before = FolderSnapshot(ProgramFolder()).filter(QStringLiteral("Def.pdb"));

    Restart();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(Window().StartupStage, 11.0f);
    DestroyMainWindow();
    EXPECT_EQ(bytes(QStringLiteral("Def")), def) << "Def was written again";
    EXPECT_EQ(bytes(QStringLiteral("DataDef")), dataDef) << "DataDef was written again";
    EXPECT_EQ(FolderSnapshot(ProgramFolder()).filter(QStringLiteral("Def.pdb")), before);

    // A setting that does change is written.
    Restart();
    ASSERT_TRUE(StartAndSettle());
    // The new value differs from the present one whatever that is: 3 becomes 4, anything else
    // becomes 3. Saving an equal value would prove nothing here.
    ASSERT_TRUE(SaveDefault(18, Settings().WeeklyDayOff == 3 ? 4 : 3));
    DestroyMainWindow();
    EXPECT_NE(bytes(QStringLiteral("Def")), def);
}

// An account in another currency needs the pair's exchange rates. Their
// table missing is named at the start once the schedule shows rates were
// fetched into it; a folder that never had rates for it starts without a word.
TEST_F(StartupTest, AMissingRatesTableIsNamedOnlyWhenRatesWereFetchedIntoIt)
{
    ASSERT_TRUE(StartAndSettle());
    ASSERT_TRUE(SaveDefault(16, 1));  // the home currency
    // The name is built from the pair 1 and 2 and the rates source in the settings, so the test
    // follows the program's own naming instead of spelling the file out.
    const QString rates = RatesTableName(1, 2, Settings().RatesSource);
    DestroyMainWindow();
    // Adds one record to a table of the program folder, between runs while no window is up. The &&
    // chain keeps the order new record, fields, update, and stops at the first step that fails. A
    // failed ASSERT leaves only this lambda, not the test.
    const auto add = [this](const QString& table, const auto& record) {
        const db::Handle h = db::OpenDatabase(ProgramFolder() + QLatin1Char('/') + table, db::ModeReadWrite);
        ASSERT_NE(h, 0);
        ASSERT_TRUE(db::AddNew(h) && WriteRecordFrom(h, record) && db::UpdateRecord(h));
        db::CloseDatabase(h);
    };
    AccountRecord account;
    account.AccountID = 2001;
    // The home currency was set to 1, so an account in currency 2 is what makes the pair's rates
    // needed.
    account.CurrencyID = 2;
    account.AccountTypeID = 1;
    account.Name = QStringLiteral("Abroad");
    add(QStringLiteral("Accounts"), account);
    // Both halves rest on the table being absent; were it there, the silence below would say
    // nothing.
    ASSERT_FALSE(QFileInfo::exists(ProgramFolder() + QLatin1Char('/') + rates + QStringLiteral(".pdb")));

    Restart();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(Window().StartupStage, 11.0f);
    // First half: the account needs rates, but no fetch for the pair has been recorded yet, so the
    // start must be silent.
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    DestroyMainWindow();

    SyncRecord fetched;
    fetched.SyncType = SiteRequestType::FinanceBase + 1;  // exchange rates
    // The codes are the same pair that named the rates table; the fetch has to belong to that
    // table for its absence to count as a loss.
    fetched.Code1 = 1;
    fetched.Code2 = 2;
    fetched.Freq = SyncDefaultFrequency;
    fetched.LastSyncOK = 46000;
    add(QStringLiteral("Sync"), fetched);
    Restart();
    messages_.Clear();
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(Window().StartupStage, 11.0f) << "the program goes on without the rates";
    // All messages are joined, so the file name may stand in any of them.
    const QString said = messages_.Texts().join(QLatin1Char('|'));
    EXPECT_TRUE(said.contains(rates + QStringLiteral(".pdb"))) << said.toStdString();
    // Naming the missing table must not create it: an empty one would hide the loss at the next
    // start.
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + QLatin1Char('/') + rates + QStringLiteral(".pdb")));
}

// The settings table lost from a folder that holds accounts is named before
// anything reads or makes it, so before the first-run questions; the user
// restores a backup (whose copy is then started) or starts with new settings
// (a damaged file kept aside, the household's tables as they were).
TEST_F(StartupTest, ALostSettingsTableIsNamedFirstAndTheUserRestoresOrStartsAnew)
{
    // This run only serves to produce a full set of tables, which are copied to "origin" and from
    // there to each case.
    ASSERT_TRUE(StartAndSettle());
    DestroyMainWindow();
    const QString origin = TempPath() + QStringLiteral("/origin");
    ASSERT_TRUE(QDir().mkpath(origin));
    for (const QString& name : QDir(ProgramFolder()).entryList({QStringLiteral("*.pdb")}, QDir::Files)) {
        if (!name.startsWith(QStringLiteral("Rsc"))) {
            ASSERT_TRUE(QFile::copy(ProgramFolder() + QLatin1Char('/') + name, origin + QLatin1Char('/') + name));
        }
    }
    // The one account makes this a folder in use, and it is the single record the Accounts table
    // must still hold after a start with new settings.
    table_test::AddCurrentAccount(origin + QStringLiteral("/Accounts"));
    // The folder's name "kept" comes back in the path of the restored copy, which is checked under
    // Restored further down.
    const QString backup = ProgramFolder() + QStringLiteral("/Backup/kept");
    QStringList failed;
    ASSERT_TRUE(BackupDataFolder(origin, backup, failed)) << failed.join(QLatin1Char(' ')).toStdString();
    QFile def(origin + QStringLiteral("/Def.pdb"));
    ASSERT_TRUE(def.open(QIODevice::ReadOnly));
    // These bytes serve twice: a damaged case alters a copy of them, and a restored Def.pdb must
    // equal them exactly.
    const QByteArray settings = def.readAll();
    def.close();

    // Missing leaves no file, Damaged has one byte altered, and OtherTable puts the bytes of
    // Persons.pdb under the name Def.pdb, so that the content is a sound table but the wrong one.
    enum class Lost { Missing, Damaged, OtherTable };
    const struct {
        const char* what;
        Lost lost;
        int answer;  // Yes: restore a backup; No: new settings; Cancel: end
        const char* state;
    } cases[] = {
        {"missing, new settings", Lost::Missing, platform::IdNo, "it is missing"},
        {"damaged, new settings", Lost::Damaged, platform::IdNo, "it is damaged"},
        {"another table's file, restored", Lost::OtherTable, platform::IdYes, "it holds another table"},
        {"missing, restored", Lost::Missing, platform::IdYes, "it is missing"},
        {"damaged, the program ends", Lost::Damaged, platform::IdCancel, "it is damaged"},
    };
    int n = 0;
    // Each case gets its own folder, case1 to case5, copied afresh from origin, so settings made
    // or restored in one round cannot reach the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = TempPath() + QStringLiteral("/case%1").arg(++n);
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& name : QDir(origin).entryList(QDir::Files)) {
            ASSERT_TRUE(QFile::copy(origin + QLatin1Char('/') + name, folder + QLatin1Char('/') + name));
        }
        const QString file = folder + QStringLiteral("/Def.pdb");
        QFile::remove(file);
        QByteArray lostBytes;
        if (c.lost == Lost::Damaged) {
            lostBytes = settings;
            // XOR with 0x5A turns over four bits of the middle byte, so the byte differs whatever
            // it was (0x00 becomes 0x5A) while the file keeps its length. The cast is needed
            // because ^ works on int.
            lostBytes[lostBytes.size() / 2] = char(lostBytes[lostBytes.size() / 2] ^ 0x5A);
        } else if (c.lost == Lost::OtherTable) {
            QFile other(folder + QStringLiteral("/Persons.pdb"));
            ASSERT_TRUE(other.open(QIODevice::ReadOnly));
            lostBytes = other.readAll();
        }
        if (c.lost != Lost::Missing) {
            // The file object lives only in this block; its destructor flushes and closes it, so
            // the bytes are on disk before the program starts.
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(lostBytes);
        }
        Restart();
        SetRegValue(QStringLiteral("Folder1"), QStringLiteral("&1 ") + folder);
        // Stands in for the folder dialog: whatever it is asked, it answers with the backup made
        // above. Only the restoring cases depend on it.
        Shell().ChooseFolder = [&backup](const QString&, const QString&) { return backup; };
        // The two lists grow together, one entry for each message box, so index 0 in both belongs
        // to the first question.
        QStringList shown;
        QStringList settingsWhenAsked;
        // The handler refers to this round's own lists and bytes, so each round installs a new one
        // before it starts the program.
        platform::SetMsgBoxHandler([&](const platform::MsgBoxRequest& request) {
            shown << request.text;
            // What the settings file holds while the user is asked.
            QFile now(file);
            // Existence is tested first because in the Missing cases lostBytes is empty: an empty
            // Def.pdb made too early would read "as lost", not "none", and so fail the check
            // below.
            settingsWhenAsked << (!now.exists() ? QStringLiteral("none")
                                  : now.open(QIODevice::ReadOnly) && now.readAll() == lostBytes
                                      ? QStringLiteral("as lost")
                                      : QStringLiteral("changed"));
            // A box with only an OK button is a report and gets OK; every other box is a question
            // and gets the case's answer. That lets the report after a restore pass without a
            // choice.
            return request.buttons == platform::MbOk ? int(platform::IdOk) : c.answer;
        });
        const auto before = FolderSnapshot(folder);
        const bool started = StartAndSettle();
        // Guards the shown[0] and settingsWhenAsked[0] below, which need at least one message.
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown[0].contains(QStringLiteral("Def.pdb, the settings of this data folder: ") + c.state))
            << shown[0].toStdString();
        EXPECT_EQ(settingsWhenAsked[0], c.lost == Lost::Missing ? QStringLiteral("none") : QStringLiteral("as lost"));
        // Cancel must end the start after a single question. The round stops here, since what
        // follows expects a running program.
        if (c.answer == platform::IdCancel) {
            EXPECT_FALSE(started);
            EXPECT_EQ(shown.size(), 1);
            // Nothing written, the lock file aside.
            EXPECT_EQ(FolderSnapshot(folder).filter(QStringLiteral(".pdb")), before.filter(QStringLiteral(".pdb")));
            continue;
        }
        ASSERT_TRUE(started) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Window().StartupStage, 11.0f);
        if (c.answer == platform::IdYes) {
            ASSERT_EQ(shown.size(), 2) << shown.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(shown[1].contains(QStringLiteral("The backup was restored"))) << shown[1].toStdString();
            // Only the beginning of the path is compared, leaving open what may follow the
            // backup's name. The start must go on in this restored copy, not in the folder that
            // lost its settings.
            EXPECT_TRUE(DataStore().DataFolder.startsWith(ProgramFolder() + QStringLiteral("/Restored/kept")))
                << DataStore().DataFolder.toStdString();
            QFile restored(DataStore().DataFolder + QStringLiteral("/Def.pdb"));
            ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
            EXPECT_EQ(restored.readAll(), settings);
        } else {
            // Asked once: the later report does not name it again.
            EXPECT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
            // With new settings the same folder stays in use: Def has records again and the
            // account is still there.
            EXPECT_EQ(DataStore().DataFolder, folder);
            EXPECT_GT(RecordsOf(QStringLiteral("Def")), 0);
            EXPECT_EQ(RecordsOf(QStringLiteral("Accounts")), 1);
            if (c.lost == Lost::Damaged) {
                // The damaged file has to survive beside the new one, byte for byte, under the
                // name Def.pdb.damaged.
                QFile kept(file + QStringLiteral(".damaged"));
                ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
                EXPECT_EQ(kept.readAll(), lostBytes);
            }
        }
        DestroyMainWindow();
    }
}

// Only "&1 " followed by a path selects that path; with another digit or no prefix the program
// folder is used, although the path itself exists and would do.
TEST_F(StartupTest, TheRegistryNamesTheDataFolderOnlyAfterItsPrefix)
{
    const QString elsewhere = TempPath() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const struct {
        QString value;
        QString folder;
    } cases[] = {
        {QStringLiteral("&1 ") + elsewhere, elsewhere},
        {QStringLiteral("&2 ") + elsewhere, ProgramFolder()},
        {elsewhere, ProgramFolder()},
        {QString(), ProgramFolder()},
    };
    for (const auto& c : cases) {
        // The round before left a program running, so it is taken down first and the new value is
        // read by a fresh start.
        Restart();
        SetRegValue(QStringLiteral("Folder1"), c.value);
        ASSERT_TRUE(StartAndSettle()) << c.value.toStdString();
        EXPECT_EQ(DataStore().DataFolder, c.folder) << c.value.toStdString();
        EXPECT_EQ(Window().StartupStage, 11.0f);
    }
}

TEST_F(StartupTest, AnUnusableFolderShowsTheDataFolderPageWhichMakesATypedFolder)
{
    // A regular file cannot be the data folder.
    const QString file = TempPath() + QStringLiteral("/not-a-folder");
    // Opening for writing creates the file; the unnamed QFile is destroyed at the end of the
    // statement, which closes it.
    QFile(file).open(QIODevice::WriteOnly);
    SetRegValue(QStringLiteral("Folder1"), QStringLiteral("&1 ") + file);
    ASSERT_TRUE(StartAndSettle());
    // Screen 20 together with wizard kind 25 is how these tests recognise the data-folder page.
    // The start itself counts as successful, since it waits there for an answer.
    EXPECT_EQ(Shell().CurrentScreenType, 20);
    EXPECT_EQ(WizardState().Kind, 25);
    EXPECT_TRUE(IsDetailedCanvasVisible());
    // The page offers the program folder, not the unusable path from the registry.
    EXPECT_EQ(Window().AFTextboxDetailed->toPlainText(), ProgramFolder());
    EXPECT_TRUE(Window().AFTextboxDetailed->hasFocus());
    EXPECT_EQ(Window().StartupStage, 0.0f);
    EXPECT_TRUE(QFileInfo::exists(SaveWindowPicture(QStringLiteral("data-folder-page.png"))));

    // Keys do nothing on this page.
    QTest::keyClick(&Window(), Qt::Key_PageDown);
    EXPECT_TRUE(PlaceholderShellCalls().filter(QStringLiteral("ShowPaymentsMonth")).isEmpty());

    // A folder that cannot be made, named by paths around the length limit.
    const QString below = file + QLatin1Char('/');
    const struct {
        int length;
        QString message;
    } refusals[] = {
        {199, QStringLiteral("Cannot open or create this folder")},
        {200, QStringLiteral("The data folder length should be less than 200 characters")},
        {201, QStringLiteral("The data folder length should be less than 200 characters")},
    };
    for (const auto& r : refusals) {
        messages_.Clear();
        // Pads with x to the exact length: if the part below has 40 characters, 159 are added to
        // reach 199. That length still passes the limit and fails on creation, while 200 is
        // already refused for its length. The temporary path must be shorter than 199 for this to
        // work.
        TypeFolder(below + QString(r.length - below.size(), QLatin1Char('x')));
        ClickNext();
        EXPECT_EQ(messages_.Texts(), QStringList{r.message}) << r.length;
        EXPECT_EQ(WizardState().Kind, 25);
        EXPECT_EQ(Shell().CurrentScreenType, 20);
    }

    // Neither the folder nor its two parents exist, so accepting it means making the whole path.
    const QString fresh = TempPath() + QStringLiteral("/new/parents/data");
    TypeFolder(fresh);
    ClickNext();
    EXPECT_TRUE(QFileInfo(fresh).isDir());
    EXPECT_EQ(DataStore().DataFolder, fresh);
    // The accepted folder is stored with the "&1 " prefix, without which the next start would fall
    // back to the program folder.
    EXPECT_EQ(GetRegValue(QStringLiteral("Folder1")), QStringLiteral("&1 ") + fresh);
    // The rest of the start runs within the press on Next; the test does not start the program a
    // second time.
    EXPECT_EQ(Window().StartupStage, 11.0f);
    EXPECT_EQ(Shell().CurrentScreenType, 3);
    EXPECT_FALSE(IsDetailedCanvasVisible());
}

TEST_F(StartupTest, TheDataFolderPagesCloseBoxEndsTheProgramWhenTheFolderStaysUnusable)
{
    const QString file = TempPath() + QStringLiteral("/not-a-folder");
    QFile(file).open(QIODevice::WriteOnly);
    SetRegValue(QStringLiteral("Folder1"), QStringLiteral("&1 ") + file);
    ASSERT_TRUE(StartAndSettle());
    ASSERT_EQ(WizardState().Kind, 25);
    messages_.Clear();
    // What the close box's press runs: an end unwinding through Qt's own
    // event handling would leave Qt's state behind for the leak checker.
    Act([] { ShellServices().WizardFinished(true, true); });
    EXPECT_TRUE(programEnded_);
    EXPECT_EQ(exitCode_, 1);
    // The message names the folder the registry asked for, not the program folder that the page's
    // box offered.
    EXPECT_EQ(messages_.Texts(), QStringList{QStringLiteral("Could not use directory ") + file});
    EXPECT_EQ(Window().StartupStage, 0.0f);
}

TEST_F(StartupTest, AFolderLostBeforeItOpensShowsTheDataFolderPage)
{
    ASSERT_TRUE(StartAndSettle());
    const QString gone = TempPath() + QStringLiteral("/gone");
    // Puts a path that does not exist in place of the folder already chosen, then calls the
    // opening step directly, as if the folder had vanished between the two.
    DataStore().DataFolder = gone;
    // Clears the screen left by the finished start, so the 20 expected below has to come from this
    // call.
    Shell().CurrentScreenType = 0;
    OpenDataAndStartWizard();
    EXPECT_FALSE(programEnded_);
    EXPECT_EQ(WizardState().Kind, 25);
    EXPECT_EQ(Shell().CurrentScreenType, 20);
    EXPECT_TRUE(IsDetailedCanvasVisible());
    // A lost folder must not be quietly made again, or the user would find an empty data set where
    // the old one was.
    EXPECT_FALSE(QFileInfo::exists(gone));
}

TEST_F(StartupTest, AFolderAnotherProgramHoldsIsRefusedWithTheReason)
{
    const QString held = TempPath() + QStringLiteral("/held");
    ASSERT_TRUE(QDir().mkpath(held));
    QProcess holder;
    // A separate process takes the lock with the flock utility, which must be installed. It prints
    // "held" once it has the lock, then becomes cat, which keeps the lock until its input is
    // closed.
    holder.start(QStringLiteral("flock"), {held + QStringLiteral("/.coinharbor.lock"), QStringLiteral("-c"),
                                           QStringLiteral("echo held; exec cat")});
    // Waiting for the printed word makes sure the lock is taken; otherwise the program could get
    // to the folder first.
    ASSERT_TRUE(holder.waitForReadyRead(kHolderWaitMs));
    SetRegValue(QStringLiteral("Folder1"), QStringLiteral("&1 ") + held);
    ASSERT_TRUE(StartAndSettle());
    EXPECT_EQ(WizardState().Kind, 25);
    TypeFolder(held);
    ClickNext();
    // value(0) gives an empty string when there is no message, so the test fails here instead of
    // reading past the list.
    EXPECT_EQ(messages_.Texts().value(0), QStringLiteral("This folder is in use by another running Coinharbor."));
    // Closing the input ends cat and with it the lock. The wait after it keeps the next press from
    // coming while the folder is still held.
    holder.closeWriteChannel();
    holder.waitForFinished(kHolderWaitMs);
    // Nothing is typed again: the refused path is still in the box, and a second press is enough
    // once the folder is free.
    ClickNext();
    EXPECT_EQ(Window().StartupStage, 11.0f);
    EXPECT_EQ(DataStore().DataFolder, held);
}

TEST_F(StartupTest, TheStartupPasswordGuardsTheFolder)
{
    ASSERT_TRUE(StartAndSettle());
    ASSERT_TRUE(SetStartupPassword(QStringLiteral("secret")));
    ASSERT_TRUE(SaveDefault(39, 1));

    // Each case lists the entries, whether the program starts, and the exact messages. "Secret" is
    // refused, so case matters; two wrong entries still leave a third try, and a third wrong one
    // brings the ending message in place of "Wrong password!".
    const struct {
        QStringList typed;
        bool starts;
        QStringList messages;
    } cases[] = {
        {{QStringLiteral("secret")}, true, {}},
        {{QStringLiteral("wrong"), QStringLiteral("Secret"), QStringLiteral("secret")},
         true,
         {QStringLiteral("Wrong password!"), QStringLiteral("Wrong password!")}},
        {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
         false,
         {QStringLiteral("Wrong password!"), QStringLiteral("Wrong password!"),
          QStringLiteral("You have entered 3 times a wrong password. Program will terminate now.")}},
    };
    for (const auto& c : cases) {
        Restart();
        messages_.Clear();
        // Cleared so that the flag read inside and after the entry loop speaks of this round
        // alone.
        programEnded_ = false;
        // Taken before the start, so the refused case can show that the whole attempt left the
        // folder untouched.
        const QStringList before = FolderSnapshot(ProgramFolder());
        ASSERT_TRUE(StartAndSettle());
        // The password page alone: its line, an empty masked box, Back inactive.
        ASSERT_EQ(WizardState().Kind, 1);
        EXPECT_EQ(WizardState().Page, 8);
        EXPECT_FALSE(WizardState().BackShown);
        EXPECT_TRUE(Window().AFTextboxDetailedMasked->isVisible());
        EXPECT_TRUE(Window().AFTextboxDetailed->toPlainText().isEmpty());
        EXPECT_EQ(Window().StartupStage, 0.0f);
        if (c.starts && c.typed.size() == 1) {
            EXPECT_TRUE(QFileInfo::exists(SaveWindowPicture(QStringLiteral("first-run-8-password.png"))));
        }
        for (const QString& typed : c.typed) {
            ASSERT_FALSE(programEnded_);
            QTest::keyClicks(Window().AFTextboxDetailedMasked, typed);
            // Keys go to the masked box, but the plain box must follow with the same text, while
            // the masked one displays only one star for each character.
            EXPECT_EQ(Window().AFTextboxDetailed->toPlainText(), typed);
            EXPECT_EQ(Window().AFTextboxDetailedMasked->displayText(), QString(typed.size(), QLatin1Char('*')));
            // The addresses are compared, not the texts, so an equal entry earlier in the list
            // would not be taken for the last one.
            if (!c.starts && &typed == &c.typed.back()) {
                // The entry that ends the program: what Next's press runs,
                // since an end unwinding through Qt's event handling would
                // leave Qt's state behind for the leak checker.
                Act([] { ShellServices().WizardNext(); });
            } else {
                ClickNext();
            }
            // The typed text is not kept, right or wrong.
            if (!programEnded_) {
                EXPECT_TRUE(Window().AFTextboxDetailed->toPlainText().isEmpty());
                EXPECT_TRUE(Window().AFTextboxDetailedMasked->text().isEmpty());
            }
        }
        EXPECT_EQ(messages_.Texts(), c.messages);
        EXPECT_EQ(programEnded_, !c.starts);
        if (c.starts) {
            EXPECT_EQ(Window().StartupStage, 11.0f);
            // The count is back at 0 after the right password, also in the second case, where two
            // wrong entries came before it.
            EXPECT_EQ(Shell().WrongPasswordCount, 0);
        } else {
            EXPECT_EQ(exitCode_, 1);
            // No stage ran and nothing was written.
            EXPECT_EQ(Window().StartupStage, 0.0f);
            EXPECT_EQ(FolderSnapshot(ProgramFolder()), before);
        }
        for (const QString& typed : c.typed) {
            // Single letters such as "a" would turn up in a log by chance; only the longer entries
            // can show that a password was written there.
            if (typed.size() > 3) {
                EXPECT_FALSE(Shell().NavigationLog.contains(typed)) << typed.toStdString();
            }
        }
    }
}

namespace {
// The probe takes no arguments, so its plan and its count live here. Each half of the test sets
// both before it starts the program.
int g_probeCalls = 0;
int g_probeFailures = 0;
bool CountedProbe()
{
    // The count goes up before the comparison, so exactly the first g_probeFailures calls fail.
    // With 1, call 1 gives false (1 > 1) and call 2 true (2 > 1); with 2, both of the first two
    // calls give false.
    return ++g_probeCalls > g_probeFailures;
}
}  // namespace

TEST_F(StartupTest, AFontManagerRepairedOnceLetsTheStartGoOnAndASecondFailureEndsIt)
{
    g_probeCalls = 0;
    g_probeFailures = 1;
    SetFontProbeForTest(CountedProbe);
    EXPECT_TRUE(StartAndSettle());
    // One failed call and one after the repair: the start must ask again, and no more than once.
    EXPECT_EQ(g_probeCalls, 2);
    EXPECT_TRUE(messages_.Texts().isEmpty());

    Restart();
    g_probeCalls = 0;
    g_probeFailures = 2;
    EXPECT_FALSE(StartAndSettle());
    EXPECT_TRUE(programEnded_);
    EXPECT_TRUE(messages_.Texts().join(QLatin1Char('|')).contains(QStringLiteral("Backup your data and reinstall Coinharbor.")));
    // The probe is process-wide for the tests that follow, so it is put back before this one ends.
    SetFontProbeForTest(nullptr);
}

TEST_F(StartupTest, AProgramFolderThatCannotBeMadeEndsTheStartWithItsName)
{
    const QString blocker = TempPath() + QStringLiteral("/blocker");
    QFile(blocker).open(QIODevice::WriteOnly);
    // The parent is a regular file, so the program folder cannot be created below it.
    DataStore().ProgramFolder = blocker + QStringLiteral("/Coinharbor");
    EXPECT_FALSE(StartAndSettle());
    // The start must give up before a main window exists, leaving the message as the only sign to
    // the user.
    EXPECT_EQ(MainWindow(), nullptr);
    ASSERT_EQ(messages_.Texts().size(), 1);
    EXPECT_TRUE(messages_.Texts()[0].contains(blocker));
}
