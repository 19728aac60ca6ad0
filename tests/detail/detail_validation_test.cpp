// The rules checked before a record of the detail window is saved, screen
// by screen in their order, and the walk up a tree that may already loop.
#include "detail_fixture.h"
#include "save_support.h"

#include "detail/detail_save.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/detail_validation.h"

#include "datastore/datastore_state.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace save_test;

namespace {

QString T(int year, int month, int day)
{
    // Dates go through the program's own formatter, so the cases do not depend on the order of day
    // and month in use.
    return FormatDate(D(year, month, day));
}

void Screen(qint32 screen, quint8 sub = 0)
{
    // Writes the screen type straight into the shell's state, together with the sub-type. The
    // default of 0 clears a sub-type that an earlier case set.
    Shell().CurrentScreenType = screen;
    Shell().CurrentScreenSubType = sub;
}

QString Text(int section, int number)
{
    // Expected messages come from the same language tables by section and number, so the cases
    // name a rule and not its wording.
    return GetResourceText(section, number);
}

void AddVendor(qint32 id, const QString& name, qint32 father)
{
    // ASSERT needs a function that returns void, which is why the helper gives no result. The
    // table is closed again at the end, so each call stands alone.
    ASSERT_TRUE(OpenUserVendorsDatabase(OpenModeReadWrite));
    VendorRecord v;
    v.VendorID = id;
    v.VendorName = name;
    // A father of 0 makes the vendor a root; another value hangs it under that vendor.
    v.VendorFatherID = father;
    db::AddNew(DataStore().UserVendorsHandle);
    WriteRecordFrom(DataStore().UserVendorsHandle, v);
    db::UpdateRecord(DataStore().UserVendorsHandle);
    CloseUserVendorsDatabase();
}

// Every file of the folder with its bytes' hash.
std::map<std::string, std::string> FolderPicture(const QString& folder)
{
    std::map<std::string, std::string> out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) {
        QFile file(f.filePath());
        // A file that cannot be opened gets no entry, so the picture covers only the files that
        // could be read.
        if (file.open(QIODevice::ReadOnly)) {
            out[f.fileName().toStdString()] =
                QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex().toStdString();
        }
    }
    return out;
}

// Each test puts a record into the detail fields and asks DetailRecordProblem for the first rule
// it breaks; an empty answer means the record may be saved.
class ValidationTest : public DetailTest {
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        // Lines left in the tables could count as lines of the action under test and hide the
        // message about the missing one.
        ClearLineTables();
    }

    void Fresh(qint32 screen, quint8 mode)
    {
        SetScreen(screen);
        // Blanks the code and text of every field, so a refusal comes from what the case sets up.
        // Mode 1 stands for an existing record and 2 for a new one, and entry kind 1 is the one
        // that needs a category line.
        for (DetailField& f : DetailState().DetailFieldTable) {
            f.Code = 0;
            f.Text.clear();
        }
        DetailState().DetailMode = mode;
        DetailState().ActionEntryKind = 1;
    }

    // A valid action of the kind in the window (a new one with a line).
    void ValidAction()
    {
        // Fresh has to come first, since it would wipe the values set below it.
        Fresh(3, 2);
        Lookups().ScreenRecordBuffer.Action.ActionID = 0;
        AddLine(1, {0, 1, 1003, 10});
        Fld(3).Code = 5;
        Fld(1).Text = T(2026, 12, 14);
        Fld(67).Text = T(2026, 12, 14);
        // Code 0 means no repetition. The end date in field 65 can then stay empty, while the
        // repeating cases below are refused without one.
        Fld(61).Code = 0;
    }
};

// A case starts from a valid record, and its change makes just the difference that is tested. The
// name in what goes into the trace, so a failure says which case it was.
struct Case {
    const char* what;
    std::function<void()> change;
    QString expected;  // empty: accepted
};

// The first case breaks two rules at once, no type and no name, and expects the message about the
// type. That is what proves the order of the checks.
TEST_F(ValidationTest, AccountsInTheirOrder)
{
    const QString limit = DateLimitMessage();
    // The billing day is a rule for cards only, so the bank passes without one while the card is
    // refused for an empty day, for 0 and for 29. The year limit falls between 2039, accepted, and
    // 2040, refused.
    const std::vector<Case> cases = {
        {"no type", [] { Fld(134).Code = -1; Fld(128).Text.clear(); }, Text(1, 20)},
        {"no name", [] { Fld(128).Text.clear(); }, Text(1, 21)},
        {"a bank with a name, no billing day", [] { Fld(134).Code = 2; Fld(149).Text.clear(); }, QString()},
        {"a card without billing day", [] { Fld(149).Text.clear(); }, Text(1, 22)},
        {"a card billed on the 29th", [] { Fld(149).Text = "29"; }, Text(1, 24)},
        {"a card billed on day 0", [] { Fld(149).Text = "0"; }, Text(1, 24)},
        {"no paying account", [] { Fld(147).Code = -1; }, Text(1, 23)},
        {"valid-until month 13", [] { Fld(153).Code = 13; }, Text(1, 25)},
        {"valid until 2040", [] { Fld(154).Code = 2040; }, limit},
        {"valid until 2039", [] { Fld(154).Code = 2039; }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A complete card is built again for each case, so the change of one case cannot reach the
        // next.
        Fresh(1, 1);
        Fld(134).Code = 1;
        Fld(128).Text = "Card";
        Fld(149).Text = "10";
        Fld(147).Code = 4;
        Fld(153).Code = 5;
        Fld(154).Code = 2030;
        c.change();
        EXPECT_EQ(DetailRecordProblem(), c.expected);
    }
}

TEST_F(ValidationTest, ActionsInTheirOrder)
{
    const QString limit = DateLimitMessage();
    // A missing account is reported before the bad date that the same case sets. Repeating cases
    // use 1 payment, because repeating with 3 is a refusal of its own. An empty count and 0 both
    // pass, whereas "1a" and 99999 get different messages.
    const std::vector<Case> cases = {
        {"valid", [] {}, QString()},
        {"no category line", [] { ClearLineTables(); }, Text(3, 46)},
        {"a transfer needs no line", [] { ClearLineTables(); DetailState().ActionEntryKind = 2; }, QString()},
        {"no account", [] { Fld(3).Code = -1; Fld(1).Text = "x"; }, Text(3, 47)},
        {"a bad date", [] { Fld(1).Text = "31.2.x"; }, Text(3, 40)},
        {"repeating without end", [] { Fld(61).Code = 2; Fld(7).Text = "1"; }, Text(3, 41)},
        {"end before start",
         [] { Fld(61).Code = 2; Fld(7).Text = "1"; Fld(65).Text = T(2026, 12, 13); },
         Text(3, 42)},
        {"bad first payment date", [] { Fld(67).Text.clear(); }, Text(3, 48)},
        {"payments empty", [] { Fld(7).Text.clear(); }, QString()},
        {"payments 0", [] { Fld(7).Text = "0"; }, QString()},
        {"payments 1a", [] { Fld(7).Text = "1a"; }, Text(3, 58)},
        {"payments too many to count", [] { Fld(7).Text = "99999"; }, Text(3, 59)},
        {"repeating with 3 payments",
         [] { Fld(61).Code = 255; Fld(65).Text = T(2027, 12, 14); Fld(7).Text = "3"; },
         Text(3, 65)},
        {"date past the horizon", [] { Fld(1).Text = T(2040, 1, 1); Fld(67).Text = T(2040, 1, 1); }, limit},
        {"end past the horizon",
         [] { Fld(61).Code = 2; Fld(7).Text = "1"; Fld(65).Text = T(2040, 1, 1); },
         limit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ValidAction adds a line on each call, so the tables are emptied first; otherwise the
        // lines would pile up from case to case.
        ClearLineTables();
        ValidAction();
        c.change();
        EXPECT_EQ(DetailRecordProblem(), c.expected);
    }
}

// A record may not hang under itself or under one of its descendants. Putting 1000 under 1002 is
// refused because the walk up from 1002 goes through 1001 and comes back to 1000.
TEST_F(ValidationTest, CategoriesAndVendorsRefuseCycles)
{
    // 1000 > 1001 > 1002.
    WriteCategoryTree({{1000, 0}, {1001, 1000}, {1002, 1001}});
    AddVendor(2000, "Top", 0);
    AddVendor(2001, "Middle", 2000);
    AddVendor(2002, "Bottom", 2001);
    struct CatCase {
        const char* what;
        qint32 screen;
        quint8 mode;
        qint32 self;
        qint32 father;
        QString name;
        QString expected;
    };
    // Being its own father gives text 22 and being under a descendant gives 24, for vendors with
    // the texts of section 4 as well. A new category with the same ids passes. A taken vendor name
    // is refused for a new vendor, but the existing vendor 2001 may keep its own name.
    const std::vector<CatCase> cases = {
        {"category fine", 4, 1, 1001, 1000, "Food", QString()},
        {"category named <--", 4, 1, 1001, 1000, "<--", Text(4, 23)},
        {"category named -->", 4, 2, 0, 0, "-->", Text(4, 23)},
        {"category under itself", 4, 1, 1001, 1001, "Food", Text(4, 22)},
        {"category under its grandchild", 4, 1, 1000, 1002, "Food", Text(4, 24)},
        {"a new category is never tested for cycles", 4, 2, 1000, 1002, "Food", QString()},
        {"category without a name", 4, 1, 1001, 1000, "", Text(4, 21)},
        {"vendor under itself", 2, 1, 2001, 2001, "Middle", Text(4, 22)},
        {"vendor under its grandchild", 2, 1, 2000, 2002, "Top", Text(4, 24)},
        {"vendor moved to another root", 2, 1, 2001, 0, "Middle", QString()},
        {"new vendor of a taken name", 2, 2, 0, 0, "Bottom", Text(3, 57)},
        {"new vendor without a name", 2, 2, 0, 0, "", Text(2, 20)},
    };
    for (const CatCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh(c.screen, c.mode);
        // The two screens keep the id of the edited record in different places: the category in
        // the data store's buffer, the vendor in the lookups' screen buffer. The cycle check needs
        // that id to know which record is being moved.
        if (c.screen == 4) {
            DataStore().CategoryBuffer.CategoryID = c.self;
            Fld(204).Code = 1;
            Fld(198).Text = c.name;
            Fld(200).Code = c.father;
        } else {
            Lookups().ScreenRecordBuffer.Vendor.VendorID = c.self;
            Fld(226).Text = c.name;
            Fld(230).Code = c.father;
        }
        EXPECT_EQ(DetailRecordProblem(), c.expected);
    }
    Fresh(4, 1);
    // Fresh has left the name empty too, which alone would give text 21; getting 20 shows that the
    // sign is checked before it.
    Fld(204).Code = -1;
    EXPECT_EQ(DetailRecordProblem(), Text(4, 20)) << "no sign comes first";
}

TEST_F(ValidationTest, OtherScreens)
{
    const QString limit = DateLimitMessage();
    // Each change sets its own screen. The first payment case has no date and no account and
    // reports the date, so the date is checked first. A rate of 0 is refused on sub-screen 1 only,
    // and option row 6 accepts 14 but not 15.
    const std::vector<Case> cases = {
        {"person without a name", [] { Screen(8); }, Text(8, 20)},
        {"person with a name", [] { Screen(8); Fld(235).Text = "Dana"; }, QString()},
        {"payment with a bad date", [] { Screen(9); Fld(180).Code = -1; }, Text(9, 22)},
        {"payment without account", [] { Screen(9); Fld(182).Text = T(2026, 2, 1); Fld(180).Code = -1; },
         Text(9, 20)},
        {"payment past the horizon", [] { Screen(9); Fld(182).Text = T(2040, 1, 1); }, limit},
        {"rate of 0", [] { Screen(7, 1); Fld(176).Text = T(2026, 1, 1); Fld(178).Text = "0"; }, Text(7, 30)},
        {"rate on another sub-screen", [] { Screen(7, 2); Fld(178).Text = "0"; }, QString()},
        {"finance value past the horizon", [] { Screen(7, 1); Fld(176).Text = T(2040, 1, 2); }, limit},
        {"balances have no rules", [] { Screen(6); }, QString()},
        {"option row 6 at 15", [] { Screen(10); ListPage().SelectedRecordID = 6; Fld(174).Text = "15"; },
         Text(61, 53)},
        {"option row 6 at 14", [] { Screen(10); ListPage().SelectedRecordID = 6; Fld(174).Text = "14"; },
         QString()},
        {"date pattern without a day",
         [] {
             Screen(10);
             MainWindow()->EditedOptionID = 129;
             // The replaced service answers 1 for whatever pattern it gets, and that result
             // selects the second half of the message, text 262, behind the common text 261.
             DetailServices().CheckDatePattern = [](const QString&) { return 1; };
         },
         Text(61, 261) + " " + Text(61, 262)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh(0, 1);
        // Fresh leaves these two alone. Without the reset, row 6 would still be selected when the
        // date pattern case runs.
        ListPage().SelectedRecordID = 0;
        MainWindow()->EditedOptionID = 0;
        c.change();
        EXPECT_EQ(DetailRecordProblem(), c.expected);
    }
}

TEST_F(ValidationTest, EveryMessageHasItsText)
{
    // In the tables above an empty expectation means accepted. A message missing from the language
    // tables would be empty as well, and a refusal would then look like a pass.
    for (const auto& [s, n] : std::vector<std::pair<int, int>>{
             {1, 20}, {1, 21}, {1, 22}, {1, 23}, {1, 24}, {1, 25}, {2, 20}, {3, 40}, {3, 41}, {3, 42},
             {3, 46}, {3, 47}, {3, 48}, {3, 57}, {3, 58}, {3, 59}, {3, 65}, {4, 20}, {4, 21}, {4, 22},
             {4, 23}, {4, 24}, {5, 20}, {5, 21}, {7, 30}, {8, 20}, {9, 20}, {9, 22}, {61, 53}, {61, 131},
             {61, 261}, {61, 262}, {61, 263}, {61, 264}, {61, 265}}) {
        EXPECT_FALSE(Text(s, n).isEmpty()) << s << "/" << n;
    }
    EXPECT_EQ(DateLimitMessage(), Text(61, 131) + " " + FormatDate(51135));
}

TEST_F(ValidationTest, IsFatherEndsOnALoopingTree)
{
    // 1010 and 1011 father each other; 1020 sits under the loop.
    WriteCategoryTree({{1010, 1011}, {1011, 1010}, {1020, 1010}, {1030, 0}});
    // The screen decides which tree is walked; screen 4 is the one for categories.
    SetScreen(4);
    struct FCase {
        qint32 ancestor;
        qint32 start;
        bool expected;
    };
    // From 1020 the walk goes to 1010 and then 1011, so 1011 is found. 1030 is not on that path,
    // and only a limit on the number of steps ends the circle between 1010 and 1011. From 1030 the
    // father is 0 and the walk stops at once.
    for (const FCase& c : std::vector<FCase>{{1011, 1020, true},
                                             {1030, 1020, false},  // walks the loop to its bound
                                             {1020, 1020, false},  // the start itself is not compared
                                             {1010, 9999, false},  // not in the tree
                                             {1010, 1030, false}}) {
        EXPECT_EQ(IsFather(c.ancestor, c.start), c.expected) << c.ancestor << " " << c.start;
    }
}

TEST_F(ValidationTest, ARefusedOkShowsOneMessageAndWritesNothing)
{
    ValidAction();
    Fld(1).Text = "not a date";
    ReadLines(1);  // the first opening with a line puts the table in key order
    // Taken after the lines have been read, since that first opening may itself rewrite the table
    // and would look like a change made by the OK.
    const auto before = FolderPicture(DataStore().DataFolder);
    // The window has to be visible beforehand, or its staying open could not be seen.
    Window().DetailedCanvas->show();
    AFButtonDetailedOK_Click();
    EXPECT_TRUE(Window().AboutCanvas->isVisible());
    EXPECT_TRUE(Window().DetailedCanvas->isVisible()) << "the window stays open";
    EXPECT_EQ(Fld(1).Text, "not a date") << "the values stay";
    const auto after = FolderPicture(DataStore().DataFolder);
    // Comparing file by file names the one that changed, and a new file is compared with "(none)".
    // A file that has vanished does not turn up in this loop, so the sizes are compared as well.
    for (const auto& [name, hash] : after) {
        EXPECT_EQ(before.count(name) ? before.at(name) : std::string("(none)"), hash) << name;
    }
    EXPECT_EQ(after.size(), before.size());
}

}  // namespace
