// The P800/P900 through the phone link: the window's connection object and
// its states, the send with its progress line counting completions, the
// receives and the fetch of one file, all on the manual clock.
#include "handheld_fixture.h"
#include "language_table_support.h"

#include "handheld/phone_link.h"

#include "foundation/registry.h"

#include <QDir>

#include <algorithm>

namespace {

using device_folders::FileBytes;
using device_folders::TableFilesIn;

// Moves files between a staging folder and the phone's folder while copies take time on a manual
// clock and fault switches delay, lose or fail their completions. The sends use the connection
// that StartMSymbian makes and keeps in the shared state; the receives and the single fetch work
// without that call. A test judges a copy by the count returned, the files on disk and the log of
// progress calls. Sorted brings expected names into the order in which TableFilesIn lists them.
QStringList Sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

class PhoneLinkTest : public HandheldTest {
protected:
    void SetUp() override
    {
        HandheldTest::SetUp();
        // The small x gives way to the count, so the send shows "1/12 files copied" and so on.
        table_test::OpenLanguageTable(QStringLiteral("English"), {{61212, QStringLiteral("x files copied")}});
        phoneApp_ = device_folders::FillPhone();
        staging_ = TempPath() + QStringLiteral("/staging");
        QDir().mkpath(staging_);
        HandheldStateRecord& st = HandheldState();
        st.page = kTransferPage;
        st.SelectedDevice = SyncDevice::P800;
        st.SyncType = SyncDirection::Send;
    }

    // The program's folder as the phone names it; phoneApp_ is the same folder as a path on the
    // local disk. The copy calls take the first, the file checks the second.
    static QString PhoneApp() { return QStringLiteral("C:\\system\\APPS\\Coinharbor\\"); }
    platform::SymbianFaults& PhoneFaults() { return HandheldState().Symbian->Faults(); }

    // Twelve table files to send, in the staging folder.
    QStringList StageDozen()
    {
        QStringList names;
        for (int i = 1; i <= 12; ++i) {
            // Two digits with a leading zero keep the order of names equal to the order of
            // numbers: T09 comes before T10.
            const QString name = QStringLiteral("T%1.pdb").arg(i, 2, 10, QLatin1Char('0'));
            // Each file holds its own name, so one file's content under another's name would be
            // noticed.
            WriteFile(staging_ + QLatin1Char('/') + name, "table " + name.toLatin1());
            names << name;
        }
        return names;
    }
    qint16 Send(qint32 set = 0)
    {
        // The log is emptied before each send, so CountLines and DotSteps see the last send only.
        PlaceholderProgressCalls().clear();
        return CopyFilesToP800(staging_, PhoneApp(), set);
    }
    // The progress lines the send showed after its file names.
    static QStringList CountLines()
    {
        QStringList lines;
        for (const QString& call : PlaceholderProgressCalls()) {
            // File names are logged as "ShowProgressLine T01.pdb"; the ending "copied" leaves just
            // the counts.
            if (call.startsWith(QLatin1String("ShowProgressLine ")) && call.endsWith(QLatin1String("copied"))) {
                // 17 is the length of "ShowProgressLine " with its blank.
                lines << call.mid(17);
            }
        }
        return lines;
    }
    // Counting(1, 3, 12) gives the lines from "1/12" to "3/12"; with "to" below "from" the list is
    // empty.
    static QStringList Counting(int from, int to, int total)
    {
        QStringList lines;
        for (int n = from; n <= to; ++n) {
            lines << QStringLiteral("%1/%2 files copied").arg(n).arg(total);
        }
        return lines;
    }

    QString phoneApp_;
    QString staging_;
};

TEST_F(PhoneLinkTest, TheWindowsLinkStateFollowsEachActivation)
{
    struct Step {
        const char* name;
        bool runtime;  // false: the runtime is missing; the row's call is StartMSymbian unless stop
        bool stop;
        // As the rows show: 1 connected, 2 failed with no success so far, 3 failed after an
        // earlier success, 4 released. A failure after a release gives 3, not 2, because the
        // earlier success still counts.
        quint8 state;
    };
    const Step steps[] = {
        {"first failure", false, false, 2}, {"failure again", false, false, 2}, {"success", true, false, 1},
        {"success again", true, false, 1},  {"failure after success", false, false, 3},
        {"failure after that", false, false, 3}, {"success after failures", true, false, 1},
        {"release", true, true, 4},         {"failure after release", false, false, 3},
        {"success after release", true, false, 1},
    };
    HandheldStateRecord& st = HandheldState();
    ASSERT_EQ(st.IsSymbianInstalled, 0);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        PhoneFaults().noRuntime = !s.runtime;
        if (s.stop) {
            StopMSymbian();
        } else {
            StartMSymbian();
        }
        EXPECT_EQ(st.IsSymbianInstalled, s.state);
        // The connection object is held in state 1 only; a failure drops the one from before.
        EXPECT_EQ(st.m_SymbianConnect != nullptr, s.state == 1);
        // The previous object is released whenever a new one is made.
        EXPECT_EQ(st.Symbian->LiveConnections(), s.state == 1 ? 1 : 0);
    }
    // The table begins with a failure, so a success as the very first attempt is tried here from a
    // fresh state.
    ResetHandheldState();
    PhoneFaults().noRuntime = false;
    StartMSymbian();
    EXPECT_EQ(HandheldState().IsSymbianInstalled, 1);
}

TEST_F(PhoneLinkTest, ADozenFilesSentCountUpToTheTotalAndASecondSendCountsFromZero)
{
    StartMSymbian();
    const QStringList names = StageDozen();
    // The older copy must be replaced in the first run; in the second run all twelve files are
    // already there and are replaced again.
    WriteFile(phoneApp_ + QStringLiteral("/T07.pdb"), "an older copy");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const qint64 start = timers_.Now();
        EXPECT_EQ(Send(), 12);
        EXPECT_EQ(CountLines(), Counting(1, 12, 12));
        EXPECT_EQ(HandheldState().WriteToP800TargetNumOfFiles, 12);
        // Each file waits only for its own completion.
        EXPECT_LT(timers_.Now() - start, 12 * 2 * platform::kSymbianCopyMs);
        for (const QString& name : names) {
            EXPECT_EQ(FileBytes(phoneApp_ + QLatin1Char('/') + name), FileBytes(staging_ + QLatin1Char('/') + name));
        }
    }
    // The log holds the second run only. The dot goes from 4 down to 0 and starts over, so twelve
    // files make two rounds of five and then 4, 3. The receive steps the other way, upwards.
    EXPECT_EQ(DotSteps(), (QList<int>{4, 3, 2, 1, 0, 4, 3, 2, 1, 0, 4, 3}));
    const QStringList& calls = PlaceholderProgressCalls();
    // The order for one file: its name, the dot, a repaint, and the count only once its completion
    // has come.
    EXPECT_EQ(calls.mid(0, 5), (QStringList{QStringLiteral("PrepareTransferDot"), QStringLiteral("ShowProgressLine T01.pdb"),
                                            QStringLiteral("MoveTransferDot 4"), QStringLiteral("RepaintWindow"),
                                            QStringLiteral("ShowProgressLine 1/12 files copied")}));
    EXPECT_EQ(calls.count(QStringLiteral("RunPendingEvents")), 12);
}

TEST_F(PhoneLinkTest, ASendCountsOnlyTheCompletionsThatCameInTimeWithoutError)
{
    struct Case {
        const char* name;
        std::function<void(platform::SymbianFaults&)> fault;
        int sent;
        qint64 atLeastMs;   // the clock's move during the send
    };
    // The count shown is that of good completions, not the position in the list: with T03 lost,
    // the last line is "11/12". Two files with an error leave 10. Requests are numbered from zero,
    // so failRequestAt = 3 lets three through and ends the send at the fourth.
    const Case cases[] = {
        {"a completion that never comes",
         [](platform::SymbianFaults& f) {
             f.neverComplete = true;
             // One lost completion costs one full wait, which is the least time this row expects.
             f.neverCompleteNames = Names({"T03.pdb"});
         },
         11, kPhoneCopyWaitMs},
        {"a completion with an error code",
         [](platform::SymbianFaults& f) {
             f.completionError = 7;
             f.completionErrorNames = Names({"T05.pdb", "T06.pdb"});
         },
         10, 0},
        {"a completion for another id before each", [](platform::SymbianFaults& f) { f.foreignCompletion = true; },
         12, 0},
        {"a runtime error at the fourth request", [](platform::SymbianFaults& f) { f.failRequestAt = 3; }, 3, 0},
    };
    StageDozen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset also drops the faults and the request count of the row before; otherwise T03
        // would stay lost in the next row. Page and direction go with it and are set again.
        ResetHandheldState();
        HandheldState().page = kTransferPage;
        HandheldState().SyncType = SyncDirection::Send;
        QDir(phoneApp_).removeRecursively();
        QDir().mkpath(phoneApp_);
        StartMSymbian();
        // Set after the connection is made, so the fault strikes the send alone.
        c.fault(PhoneFaults());
        const qint64 start = timers_.Now();
        EXPECT_EQ(Send(), c.sent);
        EXPECT_EQ(CountLines(), Counting(1, c.sent, 12));
        EXPECT_GE(timers_.Now() - start, c.atLeastMs);
        // Only a completion that never comes may use up the full wait; an error code or another
        // file's id must not.
        EXPECT_LT(timers_.Now() - start, c.atLeastMs + 12 * 2 * platform::kSymbianCopyMs);
    }
}

TEST_F(PhoneLinkTest, ACompletionAfterItsThreeSecondsIsNotCounted)
{
    StartMSymbian();
    WriteFile(staging_ + QStringLiteral("/Accounts.pdb"), "a");
    WriteFile(staging_ + QStringLiteral("/Persons.pdb"), "p");
    // Half a second more than the wait, so both files are given up before their copies end.
    PhoneFaults().copyMs = kPhoneCopyWaitMs + 500;
    EXPECT_EQ(Send(), 0);
    // The clock stands at zero before the send, and each of the two files uses its whole wait.
    EXPECT_EQ(timers_.Now(), 2 * kPhoneCopyWaitMs);
    // The copies end later; their completions count for nothing.
    timers_.Advance(kPhoneCopyWaitMs);
    EXPECT_EQ(HandheldState().WriteTpP800NumOfFiles, 0);
    EXPECT_TRUE(CountLines().isEmpty());
    // The file does arrive in full; only the count leaves it out.
    EXPECT_EQ(FileBytes(phoneApp_ + QStringLiteral("/Persons.pdb")), QByteArray("p"));
}

TEST_F(PhoneLinkTest, TheSendTakesTheTransferSetAndStopsWhenCancelled)
{
    StartMSymbian();
    QDir(phoneApp_).removeRecursively();
    QDir().mkpath(phoneApp_);
    for (const char* name : {"Accounts.pdb", "NActions.pdb", "CBNActionFields.pdb", "Persons.pdb", "notes.txt"}) {
        WriteFile(staging_ + QLatin1Char('/') + QString::fromLatin1(name), "x");
    }
    EXPECT_EQ(Send(1), 2);
    // The total takes in the four table files in the folder and not notes.txt, although set 1
    // sends only two of them.
    EXPECT_EQ(HandheldState().WriteToP800TargetNumOfFiles, 4);
    EXPECT_EQ(TableFilesIn(phoneApp_), Names({"CBNActionFields.pdb", "NActions.pdb"}));

    // Cancel pressed while the second file is on its way.
    HandheldProgress().RepaintWindow = [] {
        if (PlaceholderProgressCalls().count(QStringLiteral("PrepareTransferDot")) == 1 &&
            PlaceholderProgressCalls().filter(QStringLiteral("ShowProgressLine ")).size() >= 3) {
            HandheldState().AskToCancel = true;
        }
    };
    HandheldState().AskToCancel = true;  // left from an earlier run: cleared at the start
    EXPECT_EQ(Send(0), 2);
}

TEST_F(PhoneLinkTest, ReceivesTakeThePhonesTableFilesOfTheSetAndWaitForEachCompletion)
{
    struct Case {
        const char* name;
        qint32 set;
        QStringList received;
    };
    // Capitals sort before small letters, so b7 and p7 stand last, as in the sorted listing.
    const QStringList setTwo = Names({"Accounts.pdb", "Actions.pdb", "CBAccountFields.pdb", "DataDef.pdb", "Def.pdb",
                                      "G4.pdb", "H2.pdb", "I3.pdb", "KupotFI.pdb", "KupotGemel.pdb", "Persons.pdb",
                                      "R1.pdb", "S5.pdb", "Sync.pdb", "b7.pdb", "p7.pdb"});
    const QStringList setOne = Names({"CBNActionFields.pdb", "NActions.pdb"});
    const Case cases[] = {
        {"set 0: every table file but the language files", 0, Sorted(setTwo + setOne)},
        {"set 1", 1, setOne},
        {"set 2", 2, setTwo},
    };
    // Files no receive takes: not ".pdb", and names that could leave the
    // staging folder.
    WriteFile(phoneApp_ + QStringLiteral("/readme.txt"), "r");
    WriteFile(phoneApp_ + QStringLiteral("/a:b.pdb"), "colon");
    // On this disk the backslash is part of the file's name. Read as a separator, it would lead to
    // the folder above staging, which is checked after the loop.
    WriteFile(phoneApp_ + QStringLiteral("/..\\Evil.pdb"), "up");
    WriteFile(phoneApp_ + QStringLiteral("/bell\a.pdb"), "control");
    // Copies slow enough that only a wait finds them done.
    PhoneFaults().copyMs = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(staging_).removeRecursively();
        QDir().mkpath(staging_);
        QStringList failed;
        EXPECT_EQ(CopyFilesFromP800(PhoneApp(), staging_, c.set, &failed), c.received.size());
        EXPECT_EQ(TableFilesIn(staging_), Sorted(c.received));
        EXPECT_TRUE(failed.isEmpty()) << failed.join(' ').toStdString();
        for (const QString& name : c.received) {
            EXPECT_EQ(FileBytes(staging_ + QLatin1Char('/') + name), FileBytes(phoneApp_ + QLatin1Char('/') + name));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(TempPath() + QStringLiteral("/Evil.pdb")));
    EXPECT_FALSE(QFileInfo::exists(staging_ + QStringLiteral("/Evil.pdb")));
    // No test step called StartMSymbian: each receive made a connection of its own and must have
    // released it.
    EXPECT_EQ(HandheldState().Symbian->LiveConnections(), 0);
}

TEST_F(PhoneLinkTest, TheReceiveDotStepsByListPositionAndFailedNamesGoBack)
{
    // The phone's D:\Test on the local disk. The path is given to the receive without a closing
    // backslash, unlike PhoneApp(), and both forms work.
    const QString local = DeviceFolder(SyncDevice::P800) + QStringLiteral("/D/Test");
    // Positions: 1 Accounts, 2 Def, 3 Persons, 4 RscHebrew (language), 5 notes.txt, 6 p7.
    for (const char* name : {"Accounts.pdb", "Def.pdb", "Persons.pdb", "RscHebrew.pdb", "notes.txt", "p7.pdb"}) {
        WriteFile(local + QLatin1Char('/') + QString::fromLatin1(name), name);
    }
    PhoneFaults().completionError = 3;
    PhoneFaults().completionErrorNames = Names({"Persons.pdb"});
    PhoneFaults().neverComplete = true;
    PhoneFaults().neverCompleteNames = Names({"Def.pdb"});
    PlaceholderProgressCalls().clear();
    QStringList failed;
    const qint64 start = timers_.Now();
    EXPECT_EQ(CopyFilesFromP800(QStringLiteral("D:\\Test"), staging_, 0, &failed), 2);
    EXPECT_EQ(failed, Names({"Def.pdb", "Persons.pdb"}));
    EXPECT_EQ(TableFilesIn(staging_), Names({"Accounts.pdb", "p7.pdb"}));
    // Positions 4 and 5 are skipped and move no dot, yet they count: p7 at position 6 shows step
    // 1. Def and Persons move the dot although they fail.
    EXPECT_EQ(DotSteps(), (QList<int>{1, 2, 3, 1}));
    EXPECT_GE(timers_.Now() - start, kPhoneCopyWaitMs);
    // Events run once for each of the six list entries, the skipped ones included.
    EXPECT_EQ(PlaceholderProgressCalls().count(QStringLiteral("RunPendingEvents")), 6);

    // A runtime error on the second request ends the receive; the files not
    // copied are named.
    QDir(staging_).removeRecursively();
    QDir().mkpath(staging_);
    // A fresh record clears the named faults above, so that only the one set next is in force.
    PhoneFaults() = platform::SymbianFaults{};
    // Requests are counted from zero over the life of the Symbian object, so the next one has the
    // number RequestCount() and the second has one more.
    PhoneFaults().failRequestAt = HandheldState().Symbian->RequestCount() + 1;
    failed.clear();
    EXPECT_EQ(CopyFilesFromP800(QStringLiteral("D:\\Test"), staging_, 0, &failed), 1);
    // Accounts was copied. Def, whose request failed, is named together with Persons and p7, which
    // were not reached; the language file and notes.txt were not wanted and are left out.
    EXPECT_EQ(failed, Names({"Def.pdb", "Persons.pdb", "p7.pdb"}));
}

TEST_F(PhoneLinkTest, TheSingleFetchTakesTheExactNameAndWaitsForIt)
{
    struct Case {
        const char* name;
        const char* file;
        // Used for three checks: the value returned, the number of files in staging, and whether
        // an id was given out.
        qint32 fetched;
    };
    const Case cases[] = {
        {"found", "RscHebrew.pdb", 1},
        {"not found", "RscArabic.pdb", 0},
        {"another letter case", "rschebrew.pdb", 0},
        {"a name that would leave the folder", "../RscHebrew.pdb", 0},
    };
    // Slow, but still inside the wait, so the file is there on return only if the fetch waited for
    // it.
    PhoneFaults().copyMs = 2000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(staging_).removeRecursively();
        QDir().mkpath(staging_);
        // Starts below zero, so a positive id can only have come from the call.
        qint32 id = -5;
        EXPECT_EQ(CopyFileFromP800(PhoneApp(), QString::fromLatin1(c.file), staging_, id), c.fetched);
        EXPECT_EQ(TableFilesIn(staging_).size(), c.fetched);
        EXPECT_EQ(id > 0, c.fetched == 1);
    }
    // The refused name would have landed one folder above staging; FileBytes gives empty bytes
    // when there is no file.
    EXPECT_EQ(FileBytes(staging_ + QStringLiteral("/../RscHebrew.pdb")), QByteArray());

    PhoneFaults().completionError = 4;
    qint32 id = 0;
    EXPECT_EQ(CopyFileFromP800(PhoneApp(), QStringLiteral("RscRussian.pdb"), staging_, id), 0);
    // The request was accepted and got its id before the copy failed, so an id alone does not mean
    // that the file arrived.
    EXPECT_GT(id, 0);
}

TEST_F(PhoneLinkTest, WithoutAPhoneEveryCopyIsZero)
{
    StageDozen();
    for (const bool folderGone : {false, true}) {
        SCOPED_TRACE(folderGone ? "phone folder missing" : "no device listed");
        ResetHandheldState();
        HandheldState().page = kTransferPage;
        HandheldState().SyncType = SyncDirection::Send;
        if (folderGone) {
            ASSERT_TRUE(QDir(DeviceFolder(SyncDevice::P800)).removeRecursively());
        } else {
            PhoneFaults().noDevice = true;
        }
        StartMSymbian();
        // State 1 speaks of the runtime and the connection object only; it does not show that a
        // phone is there.
        EXPECT_EQ(HandheldState().IsSymbianInstalled, 1);
        EXPECT_EQ(Send(), 0);
        qint32 id = 0;
        EXPECT_EQ(CopyFileFromP800(PhoneApp(), QStringLiteral("RscHebrew.pdb"), staging_, id), 0);
        QStringList failed;
        EXPECT_EQ(CopyFilesFromP800(PhoneApp(), staging_, 0, &failed), 0);
        // The zeros above come from making no request at all, not from requests that failed.
        EXPECT_EQ(HandheldState().Symbian->RequestCount(), 0);
    }
    // Without the runtime the copies are 0 as well.
    ResetHandheldState();
    PhoneFaults().noRuntime = true;
    StartMSymbian();
    EXPECT_EQ(Send(), 0);
    qint32 id = 0;
    EXPECT_EQ(CopyFileFromP800(PhoneApp(), QStringLiteral("RscHebrew.pdb"), staging_, id), 0);
    EXPECT_EQ(CopyFilesFromP800(PhoneApp(), staging_, 0), 0);
}

TEST_F(PhoneLinkTest, TheRuntimeNoticeNamesTheVendorsPageAndTheMakersFromSettings)
{
    EXPECT_EQ(SymbianRuntimeNotice(),
              QStringLiteral("Please verify that the 'Symbian Connect Runtime' is properly installed. If it is not you "
                             "can download it for free from Symbian web site: https://www.symbian.com or visit our "
                             "site https://www.orvantec.example/SymbianConnect"));
    // The vendor's address is given with a closing slash and must appear without it; the maker's
    // address gets "/SymbianConnect" added.
    SetRegValue(QStringLiteral("SymbianRuntimeSite"), QStringLiteral("https://vendor.example/runtime/"));
    SetRegValue(QStringLiteral("SiteAddress"), QStringLiteral("https://maker.example"));
    EXPECT_TRUE(SymbianRuntimeNotice().endsWith(
        QStringLiteral("web site: https://vendor.example/runtime or visit our site https://maker.example/SymbianConnect")));
}

TEST(TextXstr, ReplacesEveryLowerCaseXOnly)
{
    // Each small x is replaced, wherever it stands, so a table text may hold one only as the place
    // for the count.
    EXPECT_EQ(TextXstr(QStringLiteral("x of x, X"), QStringLiteral("3/12")), QStringLiteral("3/12 of 3/12, X"));
    EXPECT_EQ(TextXstr(QStringLiteral("none"), QStringLiteral("1")), QStringLiteral("none"));
}

}  // namespace
