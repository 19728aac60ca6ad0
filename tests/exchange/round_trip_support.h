// The round trips' wizard answers: a table exported or imported in one
// format as the wizard's pages leave it, and the household's tables emptied
// as a new profile has them.
#pragma once

#include "exchange_fixture.h"

#include "datastore/settings_state.h"
#include "money/account_tables.h"
#include "platform/office/office_stages.h"

#include <initializer_list>
#include <vector>

namespace exchange_test {

inline void EmptyTable(int table)
{
    AFCoreDatabase::Handle h = 0;
    ASSERT_TRUE(OpenTableByNumber(table, h, OpenModeReadWrite));
    AFCoreDatabase::DeleteAllRecords(h);
    AFCoreDatabase::CloseDatabase(h);
}

class RoundTripFixture : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        Settings().ExportPeriodStart = save_test::D(2025, 1, 1);
        Settings().ExportPeriodEnd = save_test::D(2026, 12, 31);
        Settings().TextFieldSeparator = QStringLiteral(",");
        Settings().ExportDatePattern = QStringLiteral("dd/mm/yyyy");
        Settings().ImportDatePattern = QStringLiteral("dd/mm/yyyy");
        Settings().ActionsMonthMode = 0;
        ListFilterValues().AccountFilter = 0;
    }

    void TearDown() override
    {
        platform::SetOfficeFailureHook({});
        ExchangeTest::TearDown();
    }

    QString Target(const QString& name) const { return TempPath() + QLatin1Char('/') + name; }

    // The answers of a wizard, as its pages leave them, and the run.
    QStringList Transfer(bool importing, T type, Code code, const std::vector<qint32>& columns, const QString& file)
    {
        WizardState().Kind = importing ? kImportWizardKind : kExportWizardKind;
        ExportStateRecord& s = ExportState();
        s.ExportFormatType = type;
        s.TransferTableCode = code;
        s.ExportFilePath = Target(file);
        s.XmlRootName = code == Code::Accounts ? QStringLiteral("Accounts") : QStringLiteral("Actions");
        s.AccessSourceTable = s.XmlRootName;
        s.ExcelImportRange.clear();
        s.ImportActionsAccount = 0;
        platform::ListControl& chosen = LS(1);
        chosen.clear();
        // Titled as the field page titles them: XML elements and database
        // fields are named by them.
        for (const qint32 id : columns) {
            chosen.addItem(TransferWizardServices().GetImportExportFieldName(id), id);
        }
        return RunOnPage(importing ? TransferWizardServices().RunImport : TransferWizardServices().RunExport);
    }

    // The household's tables emptied, as a new profile has them, and those
    // tables besides.
    void EmptyHousehold(std::initializer_list<int> besides = {})
    {
        for (const AccountRecord& a : RecordsOf<AccountRecord>(TableNumber::Accounts)) {
            DeleteAccountTables(a.AccountID, true);
        }
        for (const int table : {TableNumber::Accounts, TableNumber::Actions, TableNumber::ActionCategories}) {
            EmptyTable(table);
        }
        for (const int table : besides) {
            EmptyTable(table);
        }
    }
};

}  // namespace exchange_test
