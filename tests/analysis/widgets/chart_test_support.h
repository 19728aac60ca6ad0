// The started program of the chart screens' tests, 700 pixels wide with the
// year 2026 as both periods, and the tables the tests write into its data
// folder.
#pragma once

#include "program_fixture.h"

#include "wiring/layer_wiring.h"

#include "datastore/settings_state.h"
#include "foundation/dates.h"

#include "datastore/datastore_state.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "datastore/table_schemas.h"
#include "foundation/widgets/canvas.h"
#include "lists/lists_state.h"
#include "shell/shell_seams.h"
#include "table_test_support.h"

#include <QRect>

#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace chart_test {

namespace db = AFCoreDatabase;

// Rows added to the monthly-sum table of the kind (made when missing), which
// is sorted by date and ID again.
inline void AddSums(int kind, const QList<MSumRecord>& rows)
{
    if (!OpenMSumDatabase(kind)) {
        QString name = kind == 1 ? QStringLiteral("CategoriesMSum") : QStringLiteral("PersonsMSum");
        CreatePDBFile(name, CategoriesMSumSchema, true);
        SetTableNames();
        LocateDatabaseFiles(DataStore().DataFolder);
        ASSERT_TRUE(OpenMSumDatabase(kind));
    }
    const db::Handle h = DataStore().MonthlySumsHandle;
    for (const MSumRecord& r : rows) {
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(WriteRecordFrom(h, r));
        ASSERT_TRUE(db::UpdateRecord(h));
    }
    ASSERT_TRUE(db::SortTable(h, MSumSortKeys));
    CloseMSumDatabase();
}

// A user category's name.
inline void AddCategoryName(qint32 id, const QString& name)
{
    db::Handle h = 0;
    ASSERT_TRUE(OpenTableByNumber(TableNumber::UserCategories, h, OpenModeReadWrite));
    ASSERT_TRUE(db::AddNew(h));
    ASSERT_TRUE(db::WriteRecord(h, {id, name, QString(), qint32(0), qint32(0)}));
    ASSERT_TRUE(db::UpdateRecord(h));
    db::CloseDatabase(h);
}

// The texts a canvas drew while the call ran, with where.
inline QList<std::pair<QString, QRect>> TextsOn(OVCanvas* canvas, const std::function<void()>& run)
{
    QList<std::pair<QString, QRect>> texts;
    const auto c = QObject::connect(canvas, &OVCanvas::TextDrawn, canvas,
                                    [&texts](const QRect& r, const QString& t) { texts.push_back({t, r}); });
    run();
    QObject::disconnect(c);
    return texts;
}

inline bool Has(const QList<std::pair<QString, QRect>>& texts, const QString& text)
{
    return std::any_of(texts.begin(), texts.end(), [&text](const auto& t) { return t.first == text; });
}

class ChartProgramTest : public ProgramTest {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(StartAndSettle());
        Window().resize(700, Window().height());
        Settle();
        SettingsState& s = Settings();
        s.ListPeriodStart = s.AnalysisPeriodStart = DateSerial(2026, 1, 1);
        s.ListPeriodEnd = s.AnalysisPeriodEnd = DateSerial(2026, 12, 31);
        s.ViewScalePercent = 100;
        s.ColorDisplay = true;
        currency_ = s.DisplayCurrencyID;
    }

    // The category with its own January total and sub-categories of the
    // amounts ("Sub 1", ... unless named; sub-category n has n actions),
    // chosen in the filter.
    void WritePie(qint32 category, double own, const std::vector<double>& subs, const QStringList& names = {})
    {
        CategoryRecord c;
        c.CategoryID = category;
        table_test::AddToTable(TableNumber::Categories, c);
        AddCategoryName(category, QStringLiteral("Household"));
        QList<MSumRecord> sums = {MSumRecord{DateSerial(2026, 1, 1), category, 0, Amount(own), 1}};
        for (std::size_t i = 0; i < subs.size(); ++i) {
            CategoryRecord sub;
            sub.CategoryID = category * 100 + qint32(i) + 1;
            sub.CategoryFatherID = category;
            sub.Order = qint16(i + 1);
            table_test::AddToTable(TableNumber::Categories, sub);
            AddCategoryName(sub.CategoryID, qsizetype(i) < names.size() ? names[qsizetype(i)]
                                                                        : QStringLiteral("Sub %1").arg(i + 1));
            sums << MSumRecord{DateSerial(2026, 1, 1), sub.CategoryID, 0, Amount(subs[i]), qint32(i) + 1};
        }
        AddSums(1, sums);
        ListFilterValues().CategoryFilter = category;
    }

    // An amount in the display currency as a monthly sum holds it.
    QString Amount(double v) const { return QStringLiteral("c %1 t0 %2").arg(currency_).arg(v); }

    qint32 currency_ = 0;
};

}  // namespace chart_test
