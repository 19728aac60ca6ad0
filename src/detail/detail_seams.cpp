#include "detail/detail_seams.h"

#include "datastore/datastore_state.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QPlainTextEdit>

namespace {
DetailSeams g_seams;
}  // namespace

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
    // Until the field editors place it: the text box is shown where it is.
    s.ShowFieldTextBox = [](int) {
        if (FrmMain* w = MainWindow(); w != nullptr && w->AFTextboxDetailed != nullptr) {
            w->AFTextboxDetailed->setVisible(true);
        }
    };
}
