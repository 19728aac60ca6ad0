#include "export/import_group.h"

#include "export/export_state.h"

#include "foundation/abandonable_work.h"
#include "language/language_tables.h"
#include "money/abandonable_command.h"
#include "money/account_tables.h"
#include "money/balance_cache.h"
#include "platform/tablestore/group_abandon.h"

#include <exception>
#include <set>
#include <utility>

namespace db = AFCoreDatabase;

namespace {

// The group of the import: abandoned when it is left before it ended.
class ImportGroup {
public:
    ImportGroup() { db::BeginCommitGroup(); }
    ~ImportGroup()
    {
        if (!ended_) {
            db::AbandonCommitGroup();
        }
    }
    ImportGroup(const ImportGroup&) = delete;
    ImportGroup& operator=(const ImportGroup&) = delete;

    // A group that took effect but could not be made durable counts, as a
    // save's would: only a power loss can still cost it.
    bool End()
    {
        ended_ = true;
        return db::EndCommitGroup() || db::LastCommitGroupCounted();
    }

private:
    bool ended_ = false;
};

// Where the import stood: the line of a text source, else the record.
QString Where()
{
    const ExportStateRecord& s = ExportState();
    switch (s.ExportFormatType) {
    case ImportExportFileType::DelimitedText:
    case ImportExportFileType::Qif:
    case ImportExportFileType::Xml:
    case ImportExportFileType::FixedWidthText:
    case ImportExportFileType::SiteDocument:
        return QStringLiteral("Line %1").arg(s.LinesReadCount);
    default:
        return QStringLiteral("Record %1").arg(s.TransferRecordCount);
    }
}

// The cause as the page shows it: the readers name their line or row
// themselves; a failure raised within a record's commit is placed here.
QString PlacedCause(const QString& cause)
{
    const QString text = cause.isEmpty() ? QStringLiteral("the record could not be stored") : cause;
    if (text.startsWith(QLatin1String("Line ")) || text.contains(QLatin1String("row"))) {
        return text;
    }
    return Where() + QStringLiteral(": ") + text;
}

// Every account the import stored or filled has both of its tables when the
// group ends, made within it: the start-up takes an account with actions
// and a table missing for one whose table was lost, and an import that does
// not count takes the new files with it.
void MakeImportedAccountTables()
{
    for (const qint32 account : ExportState().ImportAccounts) {
        CreateAccountTables(account);
    }
}

// The balances of the accounts the import changed are valued once more
// when it has ended, at the Balances page's date: the page after the import
// takes them kept instead of valuing every payment of those accounts then.
void KeepImportedBalances()
{
    const std::set<qint32> accounts = std::exchange(ExportState().ImportAccounts, {});
    const std::function<double()>& balanceDate = ExportServices().BalanceDate;
    if (!balanceDate) {
        return;
    }
    const double date = balanceDate();
    if (date <= 0) {
        return;
    }
    for (const qint32 account : accounts) {
        double balance = 0;
        CachedFindBalance(date, account, balance);
    }
}

}  // namespace

bool RunImportGroup(const std::function<bool()>& work, QString& failure)
{
    ExportStateRecord& s = ExportState();
    failure.clear();
    s.ImportAccounts.clear();
    QString cause;
    const bool done = RunAbandonableCommand([&] {
        ImportGroup group;
        bool read = false;
        try {
            read = work();
        } catch (const WorkAbandoned&) {
            cause = PlacedCause(s.TransferFailure);
            throw;
        } catch (const std::exception& e) {
            cause = PlacedCause(QString::fromLocal8Bit(e.what()));
            throw WorkAbandoned{};
        }
        if (!read) {
            cause = PlacedCause(s.TransferFailure);
            throw WorkAbandoned{};
        }
        MakeImportedAccountTables();
        if (!group.End()) {
            cause = QStringLiteral("The tables could not be written; nothing of the import was stored.");
            throw WorkAbandoned{};
        }
    });
    if (done) {
        KeepImportedBalances();
        return true;
    }
    s.ImportAccounts.clear();
    // The abandoned group may have dropped interface texts the import had
    // written into the language table.
    LoadCommonTexts();
    failure = cause;
    s.TransferFailure = cause;
    return false;
}

void NoteImportAccount(qint32 accountId)
{
    if (accountId > 0) {
        ExportState().ImportAccounts.insert(accountId);
    }
}
