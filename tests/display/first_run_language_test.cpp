// The first-run wizard's language page on the X server, for a user whose
// system names a country with a language of its own: the page preselects a
// language it then takes, and a refused language leaves the list as tall
// and readable as before.
#include "display_fixture.h"

#include "wizard_presses.h"

#include "datastore/datastore_state.h"
#include "language/language_tables.h"
#include "platform/tablestore/tablestore.h"
#include "language/languages.h"
#include "shell/shell_state.h"
#include "shell/shell_seams.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace {

class FirstRunLanguageTest : public DisplayTest {
protected:
    void BeforeStart() override
    {
        answerFirstRun_ = false;
        Shell().SystemCountryName = [] { return QStringLiteral("Algeria"); };
    }

    QListWidget& List() { return *Window().LS[0]; }
    bool OnPage(int page) { return WizardState().Kind == 1 && WizardState().Page == page; }
    QString SelectedText()
    {
        const auto selected = List().selectedItems();
        return selected.size() == 1 ? selected.front()->text() : QString();
    }
    void Next() { Act([this] { PressWizardNext(Window()); }); }
    void PressRow(int row)
    {
        List().scrollToItem(List().item(row));
        PressWizardListRow(Window(), 0, row);
        Settle();
    }
    // The height of every row the list shows.
    std::vector<int> ShownRowHeights()
    {
        std::vector<int> out;
        for (int row = 0; row < List().count(); ++row) {
            const QRect box = List().visualItemRect(List().item(row));
            if (box.intersects(List().viewport()->rect())) {
                out.push_back(box.height());
            }
        }
        return out;
    }
};

TEST_F(FirstRunLanguageTest, ARefusedLanguageLeavesTheListReadableAndThePreselectionIsTaken)
{
    ASSERT_TRUE(OnPage(1));
    Next();
    ASSERT_TRUE(OnPage(3));
    Next();
    ASSERT_TRUE(OnPage(4));
    ASSERT_EQ(SelectedText(), QStringLiteral("Algeria"));
    Next();
    ASSERT_TRUE(OnPage(5));
    ASSERT_TRUE(Shows(QStringLiteral("language page")));
    SaveServerPicture(QStringLiteral("first_run_language"));
    const QString preselected = SelectedText();
    EXPECT_FALSE(preselected.isEmpty());
    const std::vector<int> heights = ShownRowHeights();
    ASSERT_GE(heights.size(), 5u);
    const int rowHeight = heights.front();
    ASSERT_GE(rowHeight, 10);

    // A language without its table: refused with the reason, the list as it
    // was. Every language ships its table, so one is taken away.
    const QString gone = preselected == u"Dutch" ? QStringLiteral("Polish") : QStringLiteral("Dutch");
    bool removed = false;
    AFCoreDatabase::DeleteDatabase(DataStore().ProgramFolder + QStringLiteral("/Rsc") + gone, removed);
    ASSERT_TRUE(removed) << gone.toStdString();
    int refused = -1;
    for (int row = 0; row < List().count() && refused < 0; ++row) {
        if (CheckRscVersion(List().item(row)->text()) != 0) {
            refused = row;
        }
    }
    ASSERT_GE(refused, 0);
    messages_.Clear();
    PressRow(refused);
    EXPECT_EQ(messages_.Texts().size(), 1);
    EXPECT_TRUE(Shows(QStringLiteral("refused")));
    SaveServerPicture(QStringLiteral("first_run_language_refused"));
    EXPECT_EQ(ShownRowHeights(), std::vector<int>(heights.size(), rowHeight));

    // Next with no language: the list again keeps its rows.
    messages_.Clear();
    Next();
    EXPECT_TRUE(OnPage(5));
    EXPECT_TRUE(Shows(QStringLiteral("none chosen")));
    EXPECT_EQ(ShownRowHeights(), std::vector<int>(heights.size(), rowHeight));

    // The preselected language is one the page takes.
    messages_.Clear();
    PressRow(List().row(List().findItems(preselected, Qt::MatchExactly).front()));
    Next();
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(OnPage(7)) << "the preselected " << preselected.toStdString() << " was refused";
}

}  // namespace
