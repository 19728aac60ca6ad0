// The bulk copies of table files to and from a device, on the fixture's
// device folders, with the progress they show and the ways they stop.
#include "handheld_fixture.h"

#include "handheld/bulk_copies.h"
#include "handheld/pocket_pc.h"

#include "datastore/settings_state.h"
#include "shell/program_state.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace {

using device_folders::FileBytes;
using device_folders::TableFilesIn;

// Forwards to a transfer and runs a test's action during the n-th copy, as a
// click handled while the file is on its way would.
class DuringCopy : public IFileTransfer {
public:
    // Keeps a reference to the inner transfer, which must outlive this object. Copies are counted
    // from 1, so an n of 0 never matches and the object merely watches.
    DuringCopy(IFileTransfer& inner, int n, std::function<void()> action)
        : inner_(inner), n_(n), action_(std::move(action))
    {
    }
    // The step comes before the forwarding, so whatever the action changes is already in force
    // while the file is copied. The inner transfer's answer is passed on unchanged.
    qint32 CopyToDesktop(const QString& Source, const QString& dest, const bool& Overwrite) override
    {
        Step();
        return inner_.CopyToDesktop(Source, dest, Overwrite);
    }
    qint32 CopyToDevice(const QString& Source, const QString& dest, const bool& Overwrite) override
    {
        Step();
        return inner_.CopyToDevice(Source, dest, Overwrite);
    }
    void Terminate() override { inner_.Terminate(); }
    void Initialize() override { inner_.Initialize(); }
    // Counts copies in both directions, failed ones included, because the count goes up before the
    // inner transfer is asked.
    int copies = 0;
    // Starts true and turns false for good at the first copy made outside the read loop. With no
    // copies at all it stays true, so it proves something only when copies were made.
    bool inReadLoopSeen = true;

private:
    // The flag is sampled before the action runs, so the action cannot influence what is recorded
    // for its own copy. The action runs once at most, since the count passes n_ a single time.
    void Step()
    {
        inReadLoopSeen = inReadLoopSeen && HandheldState().InReadLoop;
        if (++copies == n_) {
            action_();
        }
    }
    IFileTransfer& inner_;
    int n_;
    std::function<void()> action_;
};

// Sets up a connected transfer between a filled device folder and an empty staging folder on the
// desktop. Tests go through Receive and Send, which supply the folders so that a test names only
// what varies.
class BulkCopiesTest : public HandheldTest {
protected:
    void SetUp() override
    {
        HandheldTest::SetUp();
        remote_ = device_folders::FillPocketPc();
        staging_ = TempPath() + QStringLiteral("/staging");
        QDir().mkpath(staging_);
        // Receiving stops when the page is left, so the page has to be 3 before any copy starts.
        HandheldState().page = 3;
        transfer_.Initialize();
        ASSERT_TRUE(IsRAPIConnected());
        // Cleared last, so that the calls a test compares come from its own copies and not from
        // the set-up.
        PlaceholderProgressCalls().clear();
    }

    // Builds the device pattern with a backslash, while staging_ is a desktop path with slashes.
    // The answer is the number of files copied, or -1 without a transfer object; names of files
    // that failed go to the optional list.
    qint16 Receive(const QString& mask, const QString& extraName, qint32 set, IFileTransfer* ft,
                   QStringList* failed = nullptr)
    {
        return CopyFilesFromCE(RemoteFolder() + QLatin1Char('\\') + mask, RemoteFolder(), staging_, ft, extraName, set,
                               failed);
    }
    qint16 Send(qint32 set, IFileTransfer* ft)
    {
        return CopyFilesToCE(staging_ + QStringLiteral("/*.pdb"), staging_, RemoteFolder(), ft, set);
    }

    // The desktop path of the folder that plays the device, used to look at the files directly.
    // The copies themselves address the same place through RemoteFolder().
    QString remote_;
    QString staging_;
    clsPPCFileTransfer transfer_;
};

TEST_F(BulkCopiesTest, ReceiveTakesTheTableFilesOfTheTransferSetByTheNameTest)
{
    struct Case {
        const char* name;
        const char* mask;
        const char* extraName;
        qint32 set;
        QStringList received;
    };
    // Sets 1 and 2 split these ten tables between them, two and eight. Set 4 is set 2 without
    // Actions, b7 and p7, which leaves five.
    const QStringList everyTable = Names({"Accounts.pdb", "Actions.pdb", "CBAccountFields.pdb", "CBNActionFields.pdb",
                                          "DataDef.pdb", "Def.pdb", "NActions.pdb", "Persons.pdb", "b7.pdb", "p7.pdb"});
    // The extra name adds one file to those the set allows, and it matches regardless of case:
    // rschebrew.pdb lets RscHebrew.pdb through. The mask still applies, and without the extra name
    // the language file is refused even when the mask names it exactly.
    const Case cases[] = {
        // Sync, rate and series (R, H, I, G, S), fund and language files stay.
        {"set 0", "*.pdb", "", 0, everyTable},
        {"set 0 with the language file", "*.pdb", "rschebrew.pdb", 0,
         everyTable + Names({"RscHebrew.pdb"})},
        {"set 1", "*.pdb", "", 1, Names({"CBNActionFields.pdb", "NActions.pdb"})},
        {"set 2", "*.pdb", "", 2,
         Names({"Accounts.pdb", "Actions.pdb", "CBAccountFields.pdb", "DataDef.pdb", "Def.pdb", "Persons.pdb",
                "b7.pdb", "p7.pdb"})},
        {"set 4: master data", "*.pdb", "", 4,
         Names({"Accounts.pdb", "CBAccountFields.pdb", "DataDef.pdb", "Def.pdb", "Persons.pdb"})},
        {"an unknown set", "*.pdb", "", 3, {}},
        {"the language file alone", "RscHebrew.pdb", "rschebrew.pdb", 0, Names({"RscHebrew.pdb"})},
        {"the language file without its extra name", "RscHebrew.pdb", "", 0, {}},
        {"a pattern matching nothing", "*.xyz", "", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, because the check below compares everything found
        // there.
        QDir(staging_).removeRecursively();
        QDir().mkpath(staging_);
        QStringList failed;
        EXPECT_EQ(Receive(QString::fromLatin1(c.mask), QString::fromLatin1(c.extraName), c.set, &transfer_, &failed),
                  c.received.size());
        // The language file is appended at the end of its list but sorts before b7.pdb, as
        // capitals come before small letters.
        QStringList sorted = c.received;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(TableFilesIn(staging_), sorted);
        EXPECT_TRUE(failed.isEmpty());
        for (const QString& name : c.received) {
            EXPECT_EQ(FileBytes(staging_ + QLatin1Char('/') + name), FileBytes(remote_ + QLatin1Char('/') + name));
        }
    }
    EXPECT_TRUE(IsRAPIConnected());
}

TEST_F(BulkCopiesTest, ReceiveShowsEachFileAndMovesTheDotFromTheDevice)
{
    HandheldState().AskToCancel = true;  // left from an earlier run: cleared at the start
    EXPECT_EQ(Receive(QStringLiteral("*ons.pdb"), QString(), 0, &transfer_), 3);
    // The dot is placed at step 0 once before the first file. After that each file shows its name,
    // repaints, moves the dot and lets events run, so step 0 appears twice in a row.
    const QStringList expected = {
        QStringLiteral("PrepareTransferDot"),
        QStringLiteral("MoveTransferDot 0"),
        QStringLiteral("ShowProgressLine Actions.pdb"), QStringLiteral("RepaintWindow"),
        QStringLiteral("MoveTransferDot 0"), QStringLiteral("RunPendingEvents"),
        QStringLiteral("ShowProgressLine NActions.pdb"), QStringLiteral("RepaintWindow"),
        QStringLiteral("MoveTransferDot 1"), QStringLiteral("RunPendingEvents"),
        QStringLiteral("ShowProgressLine Persons.pdb"), QStringLiteral("RepaintWindow"),
        QStringLiteral("MoveTransferDot 2"), QStringLiteral("RunPendingEvents"),
        QStringLiteral("HideTransferDot"),
    };
    EXPECT_EQ(PlaceholderProgressCalls(), expected);
    EXPECT_TRUE(messages_.Texts().isEmpty());

    // Ten files: the dot starts again after five; a skipped file still lets
    // pending events run.
    PlaceholderProgressCalls().clear();
    EXPECT_EQ(Receive(QStringLiteral("*.pdb"), QString(), 0, &transfer_), 10);
    // Eleven steps for ten files: the opening 0, then 0 to 4 twice.
    EXPECT_EQ(DotSteps(), (QList<int>{0, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4}));
    EXPECT_EQ(PlaceholderProgressCalls().count(QStringLiteral("RunPendingEvents")),
              device_folders::DataSetFileNames().size());
}

TEST_F(BulkCopiesTest, ReceiveReportsEachFileInAMessageBoxWhenTheDiagnosticSettingIsThirtyThree)
{
    // With this value each file gets a message holding its device path and the copy's answer, 0
    // for success. Persons.pdb answers 1, so it is reported but not counted, which leaves 2 of 3.
    Settings().DebugText = QStringLiteral("33");
    Faults().failCreate = true;
    Faults().failCreateName = QStringLiteral("Persons.pdb");
    EXPECT_EQ(Receive(QStringLiteral("*ons.pdb"), QString(), 0, &transfer_), 2);
    const QString folder = RemoteFolder() + QLatin1Char('\\');
    EXPECT_EQ(messages_.Texts(), (QStringList{folder + QStringLiteral("Actions.pdb 0"),
                                              folder + QStringLiteral("NActions.pdb 0"),
                                              folder + QStringLiteral("Persons.pdb 1")}));
}

TEST_F(BulkCopiesTest, ReceiveCountsOnlyCopiesThatAnsweredZeroAndNamesTheOthers)
{
    // A file the device cannot open (no device error): the rest goes on.
    Faults().failCreate = true;
    Faults().failCreateName = QStringLiteral("Persons.pdb");
    QStringList failed;
    EXPECT_EQ(Receive(QStringLiteral("*.pdb"), QString(), 0, &transfer_, &failed), 9);
    EXPECT_EQ(failed, Names({"Persons.pdb"}));
    EXPECT_FALSE(TableFilesIn(staging_).contains(QStringLiteral("Persons.pdb")));
    EXPECT_TRUE(IsRAPIConnected());

    // A device error closes the connection: every later file fails fast.
    QDir(staging_).removeRecursively();
    QDir().mkpath(staging_);
    Faults().failCreateName = QStringLiteral("CBAccountFields.pdb");
    Faults().createError = 31;
    // The list still holds Persons.pdb from the first run and is emptied so that the next check
    // sees the second run alone.
    failed.clear();
    // Accounts and Actions arrive before CBAccountFields breaks the connection. That file and the
    // seven after it are all listed as failed, so 2 and 8 make up the ten.
    EXPECT_EQ(Receive(QStringLiteral("*.pdb"), QString(), 0, &transfer_, &failed), 2);
    EXPECT_EQ(failed, Names({"CBAccountFields.pdb", "CBNActionFields.pdb", "DataDef.pdb", "Def.pdb", "NActions.pdb",
                             "Persons.pdb", "b7.pdb", "p7.pdb"}));
    EXPECT_EQ(TableFilesIn(staging_), Names({"Accounts.pdb", "Actions.pdb"}));
    EXPECT_FALSE(IsRAPIConnected());
}

TEST_F(BulkCopiesTest, ReceiveSkipsListedNamesThatCouldLeaveTheDesktopFolder)
{
    const QByteArray bytes = FileBytes(remote_ + QStringLiteral("/Accounts.pdb"));
    // The backslash, the colon and the control character are ordinary characters in a Linux file
    // name, so these files can be made in the device folder there.
    for (const QString& hostile :
         {QStringLiteral("..\\..\\Escape.pdb"), QStringLiteral("C:Evil.pdb"), QStringLiteral("Bell\x07.pdb"),
          QStringLiteral("a\\Sub.pdb")}) {
        WriteFile(remote_ + QLatin1Char('/') + hostile, bytes);
    }
    QStringList failed;
    // The four added files are passed over without being counted, reported as failed or shown in
    // the progress, so the result is the usual ten.
    EXPECT_EQ(Receive(QStringLiteral("*.pdb"), QString(), 0, &transfer_, &failed), 10);
    EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char(',')).toStdString();
    // Counts every file in the folder whatever its name, not just the expected tables.
    EXPECT_EQ(QDir(staging_).entryList(QDir::Files).size(), 10);
    EXPECT_FALSE(QFileInfo::exists(TempPath() + QStringLiteral("/Escape.pdb")));
    EXPECT_FALSE(QFileInfo::exists(ProgramPath() + QStringLiteral("/Escape.pdb")));
    EXPECT_EQ(PlaceholderProgressCalls().filter(QStringLiteral("ShowProgressLine")).size(), 10);
}

TEST_F(BulkCopiesTest, ReceiveStopsBeforeTheNextFileOnCancelOrALeftPage)
{
    struct Case {
        const char* name;
        std::function<void()> action;
    };
    const Case cases[] = {
        {"cancel", [] { HandheldState().AskToCancel = true; }},
        {"back to page 2", [] { HandheldState().page = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(staging_).removeRecursively();
        QDir().mkpath(staging_);
        // The second case leaves the page at 2, so it is set again in each round. The cancel flag
        // needs no such care, because receiving clears it at the start.
        HandheldState().page = 3;
        // Arrives while the second file is on its way: that file finishes.
        DuringCopy during(transfer_, 2, c.action);
        EXPECT_EQ(Receive(QStringLiteral("*.pdb"), QString(), 0, &during), 2);
        EXPECT_EQ(during.copies, 2);
        EXPECT_EQ(TableFilesIn(staging_), Names({"Accounts.pdb", "Actions.pdb"}));
        EXPECT_EQ(FileBytes(staging_ + QStringLiteral("/Actions.pdb")), FileBytes(remote_ + QStringLiteral("/Actions.pdb")));
        EXPECT_EQ(PlaceholderProgressCalls().last(), QStringLiteral("HideTransferDot"));
    }
    // A click handled among the pending events between files stops it too.
    QDir(staging_).removeRecursively();
    QDir().mkpath(staging_);
    HandheldState().page = 3;
    int passes = 0;
    // Events run once after each file, so the third pass follows the third copy and the fourth
    // never starts. The hook refers to the local counter and must not be called once this test has
    // ended.
    HandheldProgress().RunPendingEvents = [&passes] {
        if (++passes == 3) {
            HandheldState().AskToCancel = true;
        }
    };
    EXPECT_EQ(Receive(QStringLiteral("*.pdb"), QString(), 0, &transfer_), 3);
}

TEST_F(BulkCopiesTest, WithoutATransferObjectNothingIsCopied)
{
    // The answer -1 sets a missing transfer object apart from a run that found nothing to copy,
    // which answers 0.
    EXPECT_EQ(Receive(QStringLiteral("*.pdb"), QString(), 0, nullptr), -1);
    device_folders::FillDataSet(staging_, QStringLiteral("Desktop"));
    QDir(remote_).removeRecursively();
    QDir().mkpath(remote_);
    EXPECT_EQ(Send(0, nullptr), -1);
    EXPECT_TRUE(TableFilesIn(remote_).isEmpty());
    EXPECT_FALSE(HandheldState().InReadLoop);
    // Each call gets as far as preparing the dot and then gives up, before any file is shown and
    // without hiding the dot.
    EXPECT_EQ(PlaceholderProgressCalls(), (QStringList{QStringLiteral("PrepareTransferDot"),
                                                       QStringLiteral("PrepareTransferDot")}));
}

// Turns the fixture round for sending: the data set lies in staging_ and the device folder is
// empty. The base set-up fills the device folder, so emptying it has to come afterwards.
class SendTest : public BulkCopiesTest {
protected:
    void SetUp() override
    {
        BulkCopiesTest::SetUp();
        device_folders::FillDataSet(staging_, QStringLiteral("Desktop"));
        EmptyRemote();
        PlaceholderProgressCalls().clear();
    }
    // Removing the folder's contents takes the folder away too, so it is made again for the copies
    // to have a target.
    void EmptyRemote()
    {
        QDir(remote_).removeRecursively();
        QDir().mkpath(remote_);
    }
};

TEST_F(SendTest, SendLeavesOutLanguageSyncAndSettingsFilesAndKeepsToTheSet)
{
    // Sending differs from receiving: the G, H, I, R and S files and both Kupot files go out,
    // while Def.pdb, which can be received, does not.
    const QStringList setTwo = Names({"Accounts.pdb", "Actions.pdb", "CBAccountFields.pdb", "DataDef.pdb", "G4.pdb",
                                      "H2.pdb", "I3.pdb", "KupotFI.pdb", "KupotGemel.pdb", "Persons.pdb", "R1.pdb",
                                      "S5.pdb", "b7.pdb", "p7.pdb"});
    QStringList all = setTwo + Names({"CBNActionFields.pdb", "NActions.pdb"});
    // The expected names are compared as they stand, so the two joined lists must be sorted first;
    // the lists written out by hand are already in order.
    std::sort(all.begin(), all.end());
    struct Case {
        qint32 set;
        QStringList sent;
    };
    const Case cases[] = {
        {0, all},
        {1, Names({"CBNActionFields.pdb", "NActions.pdb"})},
        {2, setTwo},
        {9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        EmptyRemote();
        EXPECT_EQ(Send(c.set, &transfer_), c.sent.size());
        EXPECT_EQ(TableFilesIn(remote_), c.sent);
        for (const QString& name : c.sent) {
            EXPECT_EQ(FileBytes(remote_ + QLatin1Char('/') + name), FileBytes(staging_ + QLatin1Char('/') + name));
        }
        // The flag must be off again after every run, also after set 9, where no file is sent.
        EXPECT_FALSE(HandheldState().InReadLoop);
    }
}

TEST_F(SendTest, SendMovesTheDotTowardsTheDeviceAndRunsPendingEventsAfterEachFile)
{
    // Position 0 is never reached, so this only records whether each copy ran inside the read
    // loop.
    DuringCopy watch(transfer_, 0, [] {});
    EXPECT_EQ(Send(1, &watch), 2);
    EXPECT_TRUE(watch.inReadLoopSeen);
    // Here the dot moves before the repaint, there is no opening step, and the steps count down
    // from 4, the reverse of receiving.
    EXPECT_EQ(PlaceholderProgressCalls(),
              (QStringList{QStringLiteral("PrepareTransferDot"),
                           QStringLiteral("ShowProgressLine CBNActionFields.pdb"), QStringLiteral("MoveTransferDot 4"),
                           QStringLiteral("RepaintWindow"), QStringLiteral("RunPendingEvents"),
                           QStringLiteral("ShowProgressLine NActions.pdb"), QStringLiteral("MoveTransferDot 3"),
                           QStringLiteral("RepaintWindow"), QStringLiteral("RunPendingEvents"),
                           QStringLiteral("HideTransferDot")}));
    PlaceholderProgressCalls().clear();
    EmptyRemote();
    EXPECT_EQ(Send(0, &transfer_), 16);
    // Sixteen files give three full rounds from 4 to 0 and a last step back at 4.
    EXPECT_EQ(DotSteps(), (QList<int>{4, 3, 2, 1, 0, 4, 3, 2, 1, 0, 4, 3, 2, 1, 0, 4}));
}

TEST_F(SendTest, SendCountsOnlyCopiesThatAnsweredZero)
{
    // Persons cannot be made on the device: the connection closes, and the
    // files after it fail fast.
    Faults().failCreate = true;
    Faults().failCreateName = QStringLiteral("Persons.pdb");
    // Eleven names sort before Persons.pdb and are sent. Persons and the four after it, R1, S5, b7
    // and p7, make up the rest of the sixteen.
    EXPECT_EQ(Send(0, &transfer_), 11);
    EXPECT_FALSE(IsRAPIConnected());
    EXPECT_EQ(TableFilesIn(remote_).size(), 11);
    EXPECT_FALSE(TableFilesIn(remote_).contains(QStringLiteral("Persons.pdb")));
}

TEST_F(SendTest, SendStopsBeforeTheNextFileOnCancelAndTheCurrentFileFinishes)
{
    DuringCopy during(transfer_, 2, [] { HandheldState().AskToCancel = true; });
    EXPECT_EQ(Send(0, &during), 2);
    EXPECT_EQ(TableFilesIn(remote_), Names({"Accounts.pdb", "Actions.pdb"}));
    EXPECT_EQ(FileBytes(remote_ + QStringLiteral("/Actions.pdb")), FileBytes(staging_ + QStringLiteral("/Actions.pdb")));
    EXPECT_FALSE(HandheldState().InReadLoop);
    // The request is still set when sending returns, so a caller can tell a cancelled run from a
    // completed one.
    EXPECT_TRUE(HandheldState().AskToCancel);
}

class HandheldResetTest : public HandheldTest {};

TEST_F(HandheldResetTest, StateGoesBackWithTheProgramState)
{
    // Every field gets a value unlike the one expected after the reset, so a field the reset
    // passes over fails its check. The connection flag is set by hand, with no real connection
    // behind it.
    HandheldState().AskToCancel = true;
    HandheldState().IsRAPIConnected = true;
    HandheldState().page = 3;
    PlaceholderProgressCalls() << QStringLiteral("left over");
    ResetAllProgramState();
    EXPECT_FALSE(HandheldState().AskToCancel);
    EXPECT_FALSE(HandheldState().IsRAPIConnected);
    EXPECT_EQ(HandheldState().page, 0);
    EXPECT_TRUE(PlaceholderProgressCalls().isEmpty());
}

}  // namespace
