#include "datastore/datastore_seams.h"

#include "datastore/table_access.h"
#include "datastore/table_schemas.h"

namespace {

QStringList g_waitCaptions;
bool g_waitShown = false;
PlaceholderPanelRequest g_panel;

QString Unchanged(const QString& text)
{
    return text;
}

// Opening for reading is the test for existence. For account 7, a P7 that opens is closed again
// untouched, while a B7 that does not open is created.
void CreateMissingTable(const QString& name, const QString& schema)
{
    AFCoreDatabase::Handle handle = 0;
    if (OpenPDBFile(name, handle, OpenModeRead, 0)) {
        AFCoreDatabase::CloseDatabase(handle);
        return;
    }
    QString fileName = name;
    CreatePDBFile(fileName, schema, true);
}

DataStoreSeams Placeholders()
{
    DataStoreSeams seams;
    seams.FindLanguageText = [](qint32, QString& text, qint32& errorCode) {
        // Cleared so that a caller does not go on with text left from an earlier lookup.
        text.clear();
        errorCode = AFCoreDatabase::ErrBadHandle;
        return false;
    };
    seams.FindLanguageTextNumber = [](qint32, const QString&, qint32&) { return false; };
    seams.CreateAccountTables = [](qint32 accountId) {
        CreateMissingTable(QStringLiteral("P%1").arg(accountId), PaymentsSchema);
        CreateMissingTable(QStringLiteral("B%1").arg(accountId), BalancesSchema);
    };
    seams.DeleteAccountTables = [](qint32 accountId, bool alsoBalances) {
        DeletePDBFile(QStringLiteral("P%1").arg(accountId), false);
        if (alsoBalances) {
            DeletePDBFile(QStringLiteral("B%1").arg(accountId), false);
        }
    };
    seams.ShowStatusLabel = [](const QString&) {};
    seams.ShowWaitLabel = [](const QString& caption) {
        g_waitCaptions.append(caption);
        g_waitShown = true;
    };
    seams.HideWaitLabel = [] { g_waitShown = false; };
    seams.OpenMessagePanel = [](const QString& msgAction, const QString& text,
                                const QString& title, int buttons, bool dontAskBox) {
        // Taken before the assignment replaces the whole request, count included; the third
        // request thus carries 3.
        const int count = g_panel.count + 1;
        g_panel = PlaceholderPanelRequest{msgAction, text, title, buttons, dontAskBox, count};
    };
    seams.ShowNoticePanel = [](const QString&, const QString&) {};
    seams.HideNoticePanel = [] {};
    seams.DrawProgressBar = [](int, const QString&) {};
    seams.FitAndShowList = [](platform::ListControl&) {};
    seams.ReverseIfRTL = Unchanged;
    seams.UnicodeToHebrew = Unchanged;
    seams.HebrewToUnicode = Unchanged;
    seams.ShapeArabic = Unchanged;
    seams.UnicodeToRussian = Unchanged;
    seams.RussianToUnicode = Unchanged;
    return seams;
}

DataStoreSeams g_seams = Placeholders();

}  // namespace

DataStoreSeams& DataStoreServices()
{
    return g_seams;
}

void ResetDataStoreSeams()
{
    // Assigns to the same object, so references obtained from DataStoreServices() stay valid but
    // lose any installed functions.
    g_seams = Placeholders();
    g_waitCaptions.clear();
    g_waitShown = false;
    g_panel = PlaceholderPanelRequest{};
}

QStringList& PlaceholderWaitLabel()
{
    return g_waitCaptions;
}

bool& PlaceholderWaitLabelShown()
{
    return g_waitShown;
}

PlaceholderPanelRequest& PlaceholderMessagePanel()
{
    return g_panel;
}
