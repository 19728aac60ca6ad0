// The pages of the import and export wizards that decide what is
// transferred, started from the Tools menu and driven by presses: the table
// page by wizard and file type, the selection pages of each table code,
// the memo page, the file-type page and the field page's two lists with
// the field ids of every table code and their titles.
#include "exchange_fixture.h"

#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "lookups/screen_records.h"

namespace {

using namespace exchange_test;

// Each test writes a remembered answer to the shared state, starts a wizard and compares the lists
// its pages fill. LS(0) holds the rows of the page on show, LS(1) the chosen fields and LS(2) the
// accounts. An answer has to be written before the page that reads it is shown.
class TransferPagesTest : public ExchangeTest {
protected:
    // The import wizard on its table page for a file of the type.
    void ImportTablePage(qint32 type)
    {
        // Only type 3 gets a .qif name; every other type passed here is given in.txt. The steps of
        // ImportOf end on page 4, the import's table page, while the export has its table page as
        // page 1.
        const QString file = MakeFile(type == 3 ? QStringLiteral("in.qif") : QStringLiteral("in.txt"));
        StartFromMenu(kImportWizardKind);
        Run(ImportOf(file, type));
    }

    // A memo table in the program folder with the texts; their record ids.
    static std::vector<qint32> WriteMemos(const QStringList& texts)
    {
        // The helper returns a value, so it can use EXPECT but not ASSERT, which returns from a
        // void function. After a failed step it therefore runs on with the failure recorded.
        const QString path = TablePath(QStringLiteral("MemoDB"), true);
        bool removed = false;
        // The outcome in removed is not looked at, since there may be no table yet to delete.
        db::DeleteDatabase(path, removed);
        const db::Handle h = db::CreateDatabase(path, db::TypeDATA, db::CreatorSave);
        EXPECT_GT(h, 0);
        EXPECT_TRUE(db::CreateTable(h, QStringLiteral("MemoDB"), QStringLiteral("Text string")));
        std::vector<qint32> ids;
        for (const QString& text : texts) {
            EXPECT_TRUE(db::AddNew(h));
            EXPECT_TRUE(db::SetField(h, 0, text));
            EXPECT_TRUE(db::UpdateRecord(h));
        }
        // The ids are read back in a second pass, in table order. Callers index them like the
        // texts, so ids[1] has to be the record of the second text. A table without records gives
        // an empty vector.
        for (bool on = db::MoveFirst(h); on && !db::IsEOF(h); on = db::MoveNext(h)) {
            ids.push_back(db::CurrentRecordID(h));
        }
        // Closed here because the memo page opens the table by itself.
        db::CloseDatabase(h);
        return ids;
    }
};

// The order counts, as it is compared with the rows from top to bottom. The reports 216, 240, 241,
// 242 and 256 are absent because only the export offers them.
const Ids kImportCodes = {203, 201, 202, 204, 205, 206, 208, 209, 251, 252, 253, 254, 255};

TEST_F(TransferPagesTest, TheTablePageListsTheCodesOfTheWizardAndItsFileType)
{
    // A QIF import offers every table of the file first; the last choice
    // is selected when the page comes again.
    ExportState().TransferTableCode = ImportExportTableCode::QifEverything;
    ImportTablePage(3);
    EXPECT_TRUE(Drew(GetResourceText(61, 74)));
    EXPECT_EQ(IdsOf(0), Concat({{200}, kImportCodes}));
    EXPECT_EQ(LS(0).text(0), GetResourceText(212, 0));
    EXPECT_EQ(SelectedIds(0), Ids{200});
    Finish();

    ExportState().TransferTableCode = ImportExportTableCode::Payments;
    ImportTablePage(1);
    // Payments is code 209, so the remembered choice is found again although the list now starts
    // with 203 instead of 200.
    EXPECT_EQ(IdsOf(0), kImportCodes) << "code 200 belongs to a QIF file";
    EXPECT_EQ(SelectedIds(0), Ids{209});
    EXPECT_EQ(LS(0).text(0), GetResourceText(100, 203));
    Finish();

    // The export turns the remembered 200 into none and adds its reports.
    ExportState().TransferTableCode = ImportExportTableCode::QifEverything;
    StartFromMenu(kExportWizardKind);
    // The code is already reset when the wizard starts, before the table page is shown; that is
    // why no row is selected there later.
    EXPECT_EQ(ExportState().TransferTableCode, ImportExportTableCode::None);
    // Forgets the texts drawn so far, so that the heading looked for below can only come from the
    // steps that follow.
    drawn_.clear();
    Run({Row(10), N(1)});
    EXPECT_TRUE(Drew(GetResourceText(61, 75)));
    // The export is not the import's list with a tail: 216 stands right after 203, and the other
    // four reports come at the end.
    EXPECT_EQ(IdsOf(0), (Ids{203, 216, 201, 202, 204, 205, 206, 208, 209, 251, 252, 253, 254, 255, 256, 240, 241, 242}));
    EXPECT_TRUE(SelectedIds(0).empty());
    const std::vector<std::pair<qint32, QString>> reports = {{216, GetResourceText(0, 25)},
                                                             {256, GetResourceText(0, 46)},
                                                             {240, GetResourceText(200, 6)},
                                                             {241, GetResourceText(0, 22)},
                                                             {242, GetResourceText(0, 28)}};
    // The reports take their titles from sections other than 100, so each is looked up by its id
    // and not by its position.
    for (const auto& [id, text] : reports) {
        EXPECT_EQ(LS(0).text(RowOf(0, id)), text) << id;
    }
}

TEST_F(TransferPagesTest, TheAccountPageAddsTheAllAccountsRowForBalancesPerAccountOnly)
{
    // The account list is filled before any wizard starts; its length is the baseline for telling
    // whether the extra row was added.
    const int accounts = LS(2).count();
    ASSERT_GT(accounts, 0);
    SetAccountFilter(kBank);
    StartFromMenu(kExportWizardKind);
    drawn_.clear();
    Run({Row(10), N(1), Row(209), N(2)});
    EXPECT_TRUE(Drew(GetResourceText(61, 38)));
    EXPECT_EQ(LS(2).count(), accounts);
    EXPECT_EQ(SelectedIds(2), Ids{kBank}) << "the last answer";
    // Goes back to the table page and changes the table within the same wizard run, so the account
    // list of the payments is reused and must gain the row.
    Run({B(1), Row(240), N(2)});
    ASSERT_EQ(LS(2).count(), accounts + 1);
    // Rows count from zero, so the old length is the index of the added last row: with 3 accounts
    // the list has 4 rows and the new one is row 3.
    EXPECT_EQ(LS(2).itemData(accounts), -999);
    EXPECT_EQ(LS(2).text(accounts), QStringLiteral("--") + GetResourceText(212, 0) + QStringLiteral("--"));
    // Shown again, the row is not added twice.
    Run({B(1), N(2)});
    EXPECT_EQ(LS(2).count(), accounts + 1);
    Finish();

    StartFromMenu(kImportWizardKind);
    const QString file = MakeFile(QStringLiteral("in.txt"));
    drawn_.clear();
    Run(ImportOf(file, 1));
    // The import asks for the account on page 5, where the export uses page 2.
    Run({Row(209), N(5)});
    EXPECT_TRUE(Drew(GetResourceText(61, 37)));
    // RowOf gives -1 for an id that is not listed. The row the export added to this same list must
    // be gone again.
    EXPECT_EQ(RowOf(2, -999), -1);
}

TEST_F(TransferPagesTest, TheCurrencyPagesEndWithTheMainCurrencyRowAndSelectTheLastAnswer)
{
    // Filled by the same reader with the main-currency row at its end, so the page is compared
    // with the data at hand and not with fixed names.
    platform::ListControl expected;
    ReadCurrencies(expected, true, false, 0);
    ASSERT_GT(expected.count(), 2);
    ASSERT_EQ(expected.itemData(expected.count() - 1), 0);

    // The first currency is answered with id 2, the second is still 0. Since 0 is also the id of
    // the main-currency row, the second page selects that row.
    ListFilterValues().RateCurrencyIDs = {2, 0};
    StartFromMenu(kExportWizardKind);
    Run({Row(10), N(1), Row(251), N(2)});
    ASSERT_EQ(LS(0).count(), expected.count());
    for (int i = 0; i < expected.count(); ++i) {
        EXPECT_EQ(LS(0).text(i), expected.text(i));
        EXPECT_EQ(LS(0).itemData(i), expected.itemData(i));
    }
    EXPECT_EQ(SelectedIds(0), Ids{2});
    // No second currency yet: the main-currency row is the answer shown.
    Run({N(3)});
    EXPECT_EQ(SelectedIds(0), Ids{0});
    EXPECT_EQ(LS(0).text(LS(0).count() - 1), GetResourceText(58, 0));
}

TEST_F(TransferPagesTest, TheFinanceKindPageListsEveryKindWithTheLastOneSelected)
{
    ListPage().MyFavoritesSubScreen = 3;
    StartFromMenu(kExportWizardKind);
    Run({Row(10), N(1), Row(205), N(2)});
    WizardRows expected;
    // Text and number are both kept, so a kind listed under the wrong id fails as well as a
    // missing one.
    ForEachSectionText(189, [&](qint32 number, const QString& text) {
        expected.emplace_back(text, number);
        return true;
    });
    EXPECT_EQ(RowsOf(0), expected);
    EXPECT_EQ(SelectedIds(0), Ids{3});
    // The pressed row replaces the remembered 3; the step to the file type must not put the old
    // kind back.
    Run({Row(4), N(4)});
    EXPECT_EQ(ListPage().MyFavoritesSubScreen, 4);
}

TEST_F(TransferPagesTest, TheFinancePagesListTheSeriesOfTheirKind)
{
    // Indices and interest rates of the user's country, stocks and goods
    // from the user's items and the built-in ones.
    struct Case {
        qint32 code;
        qint32 country;
    };
    int listed = 0;
    for (const Case& c : {Case{252, 4}, Case{252, 1}, Case{253, 4}, Case{253, 1}, Case{254, 4}, Case{255, 1}}) {
        SCOPED_TRACE(testing::Message() << c.code << " in country " << c.country);
        Settings().CountryID = c.country;
        // The kind is the code less 250, so 252 gives 2 and 255 gives 5. It selects the series to
        // read and is also the index of the remembered item in FinanceItemIDs.
        const int kind = int(c.code - 250);
        platform::ListControl expected;
        // Kinds 2 and 3 are read by country; kinds 4 and 5 take no country, so the one set above
        // plays no part in their expected rows.
        if (c.code <= 253) {
            FillFinanceDataList(kind, c.country, expected, true, 0, false);
        } else {
            FillFinanceItemsList(kind, expected, true, true, 0);
        }
        // Guards against a run in which every list is empty: the comparisons in the loop would
        // then all pass without having compared a row.
        listed += expected.count();
        // The second row is remembered, so a page that simply selects its first row fails. With
        // fewer than two rows there is no answer to look for and the selection is not checked.
        const qint32 current = expected.count() > 1 ? expected.itemData(1) : 0;
        ListFilterValues().FinanceItemIDs[std::size_t(kind)] = current;
        StartFromMenu(kExportWizardKind);
        Run({Row(10), N(1), Row(c.code), N(2)});
        EXPECT_EQ(RowsOf(0), [&] {
            WizardRows rows;
            for (int i = 0; i < expected.count(); ++i) {
                rows.emplace_back(expected.text(i), expected.itemData(i));
            }
            return rows;
        }());
        if (current != 0) {
            EXPECT_EQ(SelectedIds(0), Ids{current});
        }
        // No series chosen still goes on to the file type.
        LS(0).clearSelection();
        Run({N(4)});
        Finish();
    }
    EXPECT_GT(listed, 0) << "some series to list";
}

TEST_F(TransferPagesTest, AFinanceSeriesPageWithoutSeriesGoesBackToTheTablePage)
{
    // Balances per account is the export's: an import that reaches its
    // selection is told to choose again, and the program goes on.
    const QString file = MakeFile(QStringLiteral("in.txt"));
    StartFromMenu(kImportWizardKind);
    Run(ImportOf(file, 1));
    // The import's table list has no row for 240, so the code is written to the state directly and
    // the selection cleared before Next.
    ExportState().TransferTableCode = ImportExportTableCode(240);
    LS(0).clearSelection();
    Next();
    EXPECT_EQ(Page(), 4);
    ExpectMessage(GetResourceText(61, 76));
    // The table list must still be filled and visible behind the message, so that another table
    // can be chosen.
    EXPECT_TRUE(LS(0).count() > 0 && Window().LS[0]->isVisible());
    EXPECT_FALSE(programEnded_);
}

TEST_F(TransferPagesTest, TheMemoPageSelectsTheChosenMemoAndForgetsADeletedOne)
{
    StartFromMenu(kImportWizardKind);
    // Without a memo table.
    ShowImportExportSelectMemo(true);
    Settle();
    ExpectMessage(QStringLiteral("Unable to open memo database"));

    const std::vector<qint32> ids =
        WriteMemos({QStringLiteral("Groceries\nmilk, bread"), QStringLiteral("A memo whose first line is long")});
    ASSERT_EQ(ids.size(), 2u);
    TransferAnswers().ChosenMemoRecord = ids[1];
    ShowImportExportSelectMemo(true);
    const QString empty = QLatin1Char('<') + GetResourceText(255, 0) + QLatin1Char('>');
    // Only the first line of a memo is listed, cut to 30 characters: the second text has 31 and
    // loses its final g.
    EXPECT_EQ(RowsOf(0), (WizardRows{{empty, 0},
                                     {QStringLiteral("Groceries"), ids[0]},
                                     {QStringLiteral("A memo whose first line is lon"), ids[1]}}));
    EXPECT_EQ(SelectedIds(0), Ids{ids[1]});
    EXPECT_EQ(DataStore().MemoTableHandle, 0) << "the table is closed again";

    // The chosen memo deleted: nothing of it selected, the choice forgotten.
    const db::Handle h = db::OpenDatabase(TablePath(QStringLiteral("MemoDB"), true), db::ModeReadWrite);
    ASSERT_GT(h, 0);
    // Steps to the second record, the one whose id is still remembered as the chosen memo.
    ASSERT_TRUE(db::MoveFirst(h) && db::MoveNext(h));
    ASSERT_TRUE(db::DeleteRecord(h));
    db::CloseDatabase(h);
    ShowImportExportSelectMemo(false);
    EXPECT_EQ(RowsOf(0), (WizardRows{{QStringLiteral("Groceries"), ids[0]}}));
    EXPECT_TRUE(SelectedIds(0).empty());
    EXPECT_EQ(TransferAnswers().ChosenMemoRecord, 0);
    // The call before has reset the choice to 0, so the deleted id is set once more. With the
    // empty entry listed, the selection falls on that row instead of on none.
    TransferAnswers().ChosenMemoRecord = ids[1];
    ShowImportExportSelectMemo(true);
    EXPECT_EQ(SelectedIds(0), Ids{0}) << "the empty entry";
    EXPECT_EQ(TransferAnswers().ChosenMemoRecord, 0);
}

TEST_F(TransferPagesTest, TheFileTypePageOffersTheWizardsTypesWithTheLastOneSelected)
{
    struct Case {
        int kind;
        const char* language;
        // The number of the page's heading in section 61. Hebrew changes it for the import only,
        // from 39 to 360.
        int text;
        Ids types;
    };
    const std::vector<Case> cases = {
        // The import reads no word-processor document (4).
        {kImportWizardKind, "English", 39, {1, 9, 2, 3, 5, 6}},
        {kImportWizardKind, "Hebrew", 360, {1, 9, 2, 3, 5, 6}},
        {kExportWizardKind, "Hebrew", 39, {1, 9, 2, 3, 4, 5, 6, 7, 8}},
    };
    const QString file = MakeFile(QStringLiteral("in.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.language);
        Settings().LanguageName = QString::fromLatin1(c.language);
        // Qif is type 3, offered by both wizards, so the same row is expected to be selected in
        // each case.
        ExportState().ExportFormatType = ImportExportFileType::Qif;
        StartFromMenu(c.kind);
        if (c.kind == kImportWizardKind) {
            Run({Row(2), N(1), Type(file)});
            // Cleared just before the last Next, so that the heading must be drawn by the file
            // type page itself.
            drawn_.clear();
            Run({N(3)});
        } else {
            Run({Row(10), N(1), Row(203)});
            drawn_.clear();
            Run({N(4)});
        }
        EXPECT_TRUE(Drew(GetResourceText(61, c.text)));
        EXPECT_EQ(IdsOf(0), c.types);
        for (std::size_t i = 0; i < c.types.size(); ++i) {
            EXPECT_EQ(LS(0).text(int(i)), GetResourceText(160, c.types[i]));
        }
        EXPECT_EQ(SelectedIds(0), Ids{3});
        Finish();
    }
}

// The field ids each table code offers, by wizard, in list order.
struct FieldCase {
    qint32 code;
    Ids import;
    // The name export is a C++ keyword, so this member cannot be named to match import.
    Ids exportIds;
};

std::vector<FieldCase> FieldCases()
{
    const Ids actions = Concat({Range(0, 6), Range(8, 21), Range(24, 27), {32, 33}});
    // Kept apart from the other action fields because the export places 34 between the two groups,
    // while the import joins them directly.
    const Ids actionsEnd = {120, 121, 130, 131, 132};
    // Id 3 is skipped: it is no field of the payments and its title is a dash.
    const Ids payments = {0, 1, 2, 4, 5, 6, 7, 8, 13};
    // For the rates and series listed here the second id is the code less 240: 251 has 11, 253 has
    // 13 and 255 has 15. A new field has to be entered at its place in the list, not in numerical
    // order, as 216 shows.
    return {
        {201, Range(0, 8), Concat({Range(0, 8), {9}})},
        {202, Range(0, 2), {0, 1, 2, 4}},
        // A statement's Debit and Credit columns are the import's alone.
        {203, Concat({actions, actionsEnd, {70, 71}}), Concat({actions, {34}, actionsEnd})},
        {204, Range(0, 7), Concat({Range(0, 7), {9}})},
        {205, Range(0, 2), {0, 1, 2, 4}},
        {206, {0, 1, 2}, {0, 1, 2}},
        {208, Range(0, 2), {0, 1, 2, 4}},
        {209, Concat({payments, {70, 71}}), Concat({payments, {20, 21, 22}})},
        {216, {12, 35, 19, 8, 151}, {12, 35, 19, 8, 151}},
        {240, Range(0, 8), Range(0, 8)},
        {241, {1, 2, 3, 5}, {1, 2, 3, 5}},
        {242, {2, 4, 5}, {2, 4, 5}},
        {251, {0, 11}, {0, 11}},
        {253, {0, 13}, {0, 13}},
        {255, {0, 15}, {0, 15}},
        {256, {0, 1, 2, 3}, {0, 1, 2, 3}},
        // Codes without fields of their own.
        {200, {}, {}},
        {212, {}, {}},
    };
}

TEST_F(TransferPagesTest, TheFieldPageOffersTheFieldsOfTheTableCodeTitledAsTheirNamesSay)
{
    for (int kind : {kImportWizardKind, kExportWizardKind}) {
        StartFromMenu(kind);
        for (const FieldCase& c : FieldCases()) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " code " << c.code);
            ExportState().TransferTableCode = ImportExportTableCode(c.code);
            // A stray row in the list of chosen fields, which showing the page has to remove.
            LS(1).addItem(QStringLiteral("left from before"), 1);
            ShowImportExportSelectFields();
            const bool importing = kind == kImportWizardKind;
            // The import ends each list with the extra id 255, even for 200 and 212, which have no
            // fields; the export's list is then empty.
            EXPECT_EQ(IdsOf(0), importing ? Concat({c.import, {255}}) : c.exportIds);
            EXPECT_EQ(LS(1).count(), 0) << "the mapping is chosen again";
            // The rows of these three reports have titles, but GetImportExportFieldName does not
            // know them and answers with a dash for each id.
            const bool titled = c.code != 240 && c.code != 241 && c.code != 242;
            for (int i = 0; i < LS(0).count(); ++i) {
                const qint32 id = LS(0).itemData(i);
                if (id == 255 && importing) {
                    EXPECT_EQ(LS(0).text(i), GetResourceText(61, 77));
                } else if (titled) {
                    EXPECT_EQ(GetImportExportFieldName(id), LS(0).text(i)) << "field " << id;
                } else {
                    EXPECT_EQ(GetImportExportFieldName(id), QStringLiteral("-")) << "field " << id;
                }
            }
        }
        Finish();
    }
    // The joined titles and the titles of ids without a field.
    StartFromMenu(kExportWizardKind);
    ExportState().TransferTableCode = ImportExportTableCode(240);
    ShowImportExportSelectFields();
    EXPECT_EQ(LS(0).text(RowOf(0, 4)), GetResourceText(9, 2) + QLatin1Char('-') + GetResourceText(9, 11));
    EXPECT_EQ(LS(0).text(RowOf(0, 7)), GetResourceText(3, 11) + QLatin1Char('-') + GetResourceText(7, 11));
    // A # is the title of the extra id that the export adds for 201, 204 and 205; a dash stands
    // for an id the table code does not have.
    const std::vector<std::tuple<qint32, qint32, QString>> names = {
        {201, 9, QStringLiteral("#")},     {204, 9, QStringLiteral("#")},     {205, 4, QStringLiteral("#")},
        {206, 3, QStringLiteral("-")},     {216, 1, QStringLiteral("-")},     {209, 3, QStringLiteral("-")},
        {203, 22, QStringLiteral("-")},    {212, 0, QStringLiteral("-")},     {0, 0, QStringLiteral("-")},
        {203, 33, GetResourceText(1, 6)},  {209, 22, GetResourceText(3, 32)}, {256, 0, GetResourceText(200, 27)},
        {203, 70, GetResourceText(61, 720)}, {209, 71, GetResourceText(61, 721)},
    };
    for (const auto& [code, id, name] : names) {
        // The lookup takes only the field id and reads the table code from the shared state, so
        // the code must be set before each call.
        ExportState().TransferTableCode = ImportExportTableCode(code);
        EXPECT_EQ(GetImportExportFieldName(id), name) << code << " " << id;
    }
}

TEST_F(TransferPagesTest, TheFieldPageShowsTheChosenFieldsLeftAndTheAvailableOnesRight)
{
    StartFromMenu(kExportWizardKind);
    Run({Row(10), N(1), Row(203), N(4), Row(1), N(6)});
    EXPECT_TRUE(Drew(GetResourceText(61, 40)));
    const QListWidget& chosen = *Window().LS[1];
    const QListWidget& available = *Window().LS[0];
    // The lists share the width less 12: 4 to the left, 2 between them and about 6 to the right. A
    // width of 412 gives 200 each, at offsets 4 and 206. An odd width ends in a half that is
    // rounded to the even number: 413 gives 200, 415 gives 202.
    const int half = int(RoundHalfEven((DetailedCanvasWidth() - 12) / 2.0));
    EXPECT_TRUE(chosen.isVisible() && available.isVisible());
    EXPECT_EQ(chosen.x(), DetailedCanvasLeft() + 4);
    EXPECT_EQ(available.x(), DetailedCanvasLeft() + half + 6);
    EXPECT_EQ(chosen.width(), half);
    EXPECT_EQ(available.width(), half);
    EXPECT_EQ(chosen.height(), available.height());
    EXPECT_EQ(chosen.y(), available.y());
    // Pressed out of numerical order, because the chosen list must keep the order of the presses.
    PressId(0, 11);
    PressId(0, 0);
    PressId(0, 34);
    EXPECT_EQ(IdsOf(1), (Ids{11, 0, 34}));
    SaveWindowPicture(QStringLiteral("exchange_fields.png"));
}

TEST_F(TransferPagesTest, EveryExportTableReachesItsFieldPageThroughItsPages)
{
    struct Case {
        qint32 code;
        // The presses between the table and the file type. Tables without a question go straight
        // from page 1 to 4, and 251 passes pages 2 and 3 for its two currencies. Code 256 is not
        // among the cases, as its table leads to page 15.
        std::vector<Step> selection;
    };
    const std::vector<Case> cases = {
        {201, {N(4)}}, {202, {N(4)}}, {203, {N(4)}}, {204, {N(4)}}, {206, {N(4)}}, {208, {N(4)}},
        {216, {N(4)}}, {241, {N(4)}}, {242, {N(4)}},
        {205, {N(2), Row(2), N(4)}},
        {209, {N(2), Account(kCash), N(4)}},
        {240, {N(2), Account(-999), N(4)}},
        {251, {N(2), Row(1), N(3), Row(2), N(4)}},
        {252, {N(2), N(4)}}, {253, {N(2), N(4)}}, {254, {N(2), N(4)}}, {255, {N(2), N(4)}},
    };
    const auto fields = FieldCases();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        StartFromMenu(kExportWizardKind);
        Run({Row(10), N(1), Row(c.code)});
        Run(c.selection);
        Run({Row(1), N(6)});
        // Codes 252 and 254 have no entry in FieldCases; for them it is only checked that some
        // field is offered.
        const auto it = std::find_if(fields.begin(), fields.end(), [&](const FieldCase& f) { return f.code == c.code; });
        if (it != fields.end()) {
            EXPECT_EQ(IdsOf(0), it->exportIds);
        } else {
            EXPECT_FALSE(IdsOf(0).empty());
        }
        Finish();
    }
    // The name comes from the case of 240, the last one that asks for an account. It replaced the
    // cash account of 209, so this check depends on the order of the cases.
    EXPECT_EQ(ExchangeState().ImportExportAccountName, QStringLiteral("--") + GetResourceText(212, 0) + QStringLiteral("--"));
}

TEST_F(TransferPagesTest, TheToolsMenuStartsBothWizardsOnTheirFirstPage)
{
    StartFromMenu(kImportWizardKind);
    // The count is not the highest page number: steps of these wizards also lead to pages 15 and
    // 16.
    EXPECT_EQ(WizardState().PageCount, 11);
    EXPECT_TRUE(IsDetailedCanvasVisible());
    EXPECT_EQ(IdsOf(0), (Ids{2, 3, 4}));
    Finish();
    StartFromMenu(kExportWizardKind);
    EXPECT_EQ(WizardState().PageCount, 11);
    EXPECT_EQ(IdsOf(0), (Ids{10, 11}));
}

}  // namespace
