#include "detail/detail_seams.h"

#include "datastore/datastore_state.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

namespace {
DetailSeams g_seams;
QStringList g_placeholderCalls;

void Record(const QString& what)
{
    g_placeholderCalls.append(what);
}
}  // namespace

QStringList& PlaceholderDetailCalls()
{
    return g_placeholderCalls;
}

DetailSeams& DetailServices()
{
    return g_seams;
}

void ResetDetailSeams()
{
    DetailSeams& s = g_seams;
    s.AccountListText = [](qint32 accountId) {
        FrmMain* w = MainWindow();
        if (!w) {
            return QString();
        }
        const platform::ListControl& list = w->PopupList(2);
        for (int i = 0; i < list.count(); ++i) {
            if (list.itemData(i) == accountId) {
                return list.text(i);
            }
        }
        return QString();
    };
    s.PlaceDetailCanvas = [](int width, int height, bool show) {
        if (FrmMain* w = MainWindow()) {
            w->DetailedCanvas->resize(width, height);
            w->DetailedCanvas->setVisible(show);
        }
    };
    s.GetOptionRow = [](qint32, OptionRowValues&) { return false; };
    s.BuildDetailCells = [](int, qint32, int) {};
    s.DrawActionTimeline = [](int, int, int, int, bool, bool) {};
    s.DrawPaymentsBar = [](int, int) {};
    s.DrawKeypad = [](int) {};
    s.CurrencyLineCurrencyID = [] { return ListPage().PaymentsCurrency; };
    s.PaymentsDisplayCurrencyID = [] { return qint32(-1); };
    s.SelectedAmountKnown = [] { return false; };
    s.RateCurrencyIDs = [] { return std::array<qint32, 2>{0, 0}; };
    s.FavoritesKind = [] { return quint8(0); };
    s.FirstChargingCardAccount = [] { return qint32(0); };
    s.BankSiteHelpText = [](qint32 code) { return GetResourceText(70, code); };
    s.PressDetailField = [](int, int, int) {};
    s.GetCurrentRecordID = [](qint32& recordId) {
        const ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
        switch (Shell().CurrentScreenType) {
        case 1: recordId = b.Account.AccountID; return true;
        case 2: recordId = b.Vendor.VendorID; return true;
        case 3: recordId = b.Action.ActionID; return true;
        case 4: recordId = DataStore().CategoryBuffer.CategoryID; return true;
        case 8: recordId = b.Person.PersonID; return true;
        default: return false;
        }
    };
    g_placeholderCalls.clear();
    s.AFButtonDetailedOK_Click = [] { Record(QStringLiteral("AFButtonDetailedOK_Click")); };
    s.OpenScreenTables = [](quint8 cursor, int, bool& ok) {
        ok = false;
        Record(QStringLiteral("OpenScreenTables %1").arg(cursor));
    };
    s.CloseScreenTables = [] {};
    s.PageStartID = [](quint8) { return qint32(0); };
    s.SetPageStartID = [](quint8 cursor, qint32 id) { Record(QStringLiteral("SetPageStartID %1 %2").arg(cursor).arg(id)); };
    s.MovePageAnchorBack = [](int rows) { Record(QStringLiteral("MovePageAnchorBack %1").arg(rows)); };
    s.DrawListBackward = [](quint8 start, quint8 output) {
        Record(QStringLiteral("DrawListBackward %1 %2").arg(start).arg(output));
    };
    s.AdvancePageAnchorAfterAdd = [] { Record(QStringLiteral("AdvancePageAnchorAfterAdd")); };
    s.IsListDescending = [] { return false; };
    s.ClearCursorMarks = [](quint8 cursor) { Record(QStringLiteral("ClearCursorMarks %1").arg(cursor)); };
    s.ForgetKnownBalance = [](bool running) { Record(QStringLiteral("ForgetKnownBalance %1").arg(running)); };
    s.ApplyEditedOption = [] { Record(QStringLiteral("ApplyEditedOption")); };
    s.WritePersonalFieldValues = [](int kind) { Record(QStringLiteral("WritePersonalFieldValues %1").arg(kind)); };
    s.RegisterRecordForSync = [](int mode) { Record(QStringLiteral("RegisterRecordForSync %1").arg(mode)); };
    s.CheckSumsAfterParentChange = [](qint32 id) { Record(QStringLiteral("CheckSumsAfterParentChange %1").arg(id)); };
    s.RefreshActionsGridPanes = [](bool forced) { Record(QStringLiteral("RefreshActionsGridPanes %1").arg(forced)); };
    s.RefreshTreePanes = [] { Record(QStringLiteral("RefreshTreePanes")); };
    s.CheckDatePattern = [](const QString&) { return 0; };
}
