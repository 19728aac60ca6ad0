#include "detail/category_helpers.h"

#include "detail/detail_mapping.h"

#include "datastore/category_tree.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "language/language_tables.h"
#include "platform/tablestore/tablestore.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

namespace db = AFCoreDatabase;

namespace {

constexpr qint32 kCategoryOrderSetting = 40;
constexpr quint8 kAlwaysByName = 1;
constexpr quint8 kNeverByName = 2;
constexpr qint32 kCategoriesScreen = 4;
constexpr qint32 kYesNoButtons = 4;

void Ask(const QString& action, const QString& text, quint8 dontAsk)
{
    MessagePanel().PendingMsgAction = action;
    QString title;
    MyMsgGBox(text, kYesNoButtons, title, dontAsk);
}

}  // namespace

void AskSortCategoriesByName()
{
    const quint8 mode = Settings().CategoryOrderMode;
    if (mode == kAlwaysByName) {
        ResortCategoriesByName(false);
    } else if (mode != kNeverByName) {
        Ask(QStringLiteral("S"), UIText(78), 1);
    }
}

void CheckSumsAfterParentChange()
{
    bool hasSums = false;
    if (OpenMSumDatabase(1)) {
        hasSums = db::FindFirst(DataStore().MonthlySumsHandle, 1, DataStore().CategoryBuffer.CategoryID);
        CloseMSumDatabase();
    }
    if (hasSums) {
        Ask(QStringLiteral("BS"), GetResourceText(61, 136), 0);
    } else {
        AskSortCategoriesByName();
    }
}

void NeverSortCategories(bool dontAskTicked)
{
    if (dontAskTicked) {
        SaveDefault(kCategoryOrderSetting, kNeverByName);
    }
}

void ResortCategoriesByName(bool dontAskTicked)
{
    if (dontAskTicked) {
        SaveDefault(kCategoryOrderSetting, kAlwaysByName);
    }
    DataStoreState& store = DataStore();
    OrderCategoriesByName(store.ListSorted);
    if (OpenCategoriesDatabase(OpenModeReadWrite)) {
        db::SetTableFlag(store.CategoriesHandle, true);
        SortCategoriesDatabase();
        CloseCategoriesDatabase();
    }
    if (FrmMain* w = MainWindow()) {
        FillSubCategories(w->PopupList(1), 0, true, QString());
    }
    if (Shell().CurrentScreenType == kCategoriesScreen) {
        ShowScreen();
    }
}

void FindCategorySign(qint32 categoryId, double& defValue, qint32& defCurrency, float& defQ,
                      quint8& sign)
{
    defValue = 0;
    defCurrency = 0;
    defQ = 1.0F;
    if (!OpenCategoriesDatabase(OpenModeRead)) {
        sign = kSignUnknown;
        return;
    }
    const db::Handle h = DataStore().CategoriesHandle;
    // A chain longer than the table has records must loop.
    const qint32 bound = db::RecordCount(h);
    sign = kSignNone;
    qint32 id = categoryId;
    for (qint32 step = 0; id > 0; ++step) {
        if (step >= bound) {
            sign = kSignUnknown;
            break;
        }
        const bool found = db::FindFirst(h, 0, id);
        if (step == 0 && found) {
            defValue = FieldNumber(h, 11);
            defCurrency = qint32(FieldNumber(h, 12));
            defQ = float(FieldNumber(h, 13));
        }
        if (!found) {
            sign = kSignUnknown;
            break;
        }
        sign = quint8(FieldNumber(h, 2));
        if (sign != kSignNone) {
            break;
        }
        id = qint32(FieldNumber(h, 3));
    }
    CloseCategoriesDatabase();
}

quint8 GetCategorySign(qint32 categoryId)
{
    double value = 0;
    qint32 currency = 0;
    float quantity = 0;
    quint8 sign = 0;
    FindCategorySign(categoryId, value, currency, quantity, sign);
    return sign;
}

void InstallCategoryHelpers()
{
    ShellSeams& up = ShellServices();
    up.AskSortCategoriesByName = &AskSortCategoriesByName;
    up.ResortCategoriesByName = &ResortCategoriesByName;
    up.NeverSortCategories = &NeverSortCategories;
}
