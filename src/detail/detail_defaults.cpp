/*
 * Fills the detail window with the starting values of a new record and deals with the child rows
 * and category-set texts that go with it. DWin_SetDefaltsNewRecord picks a branch by the shell's
 * current screen type, and the branches write into the Text and Code of numbered fields as well as
 * into the shared detail state, lookup and data store buffers. Lines of an unsaved record are
 * stored under owner key 0, so a new action or category first purges the rows left under that key.
 * A new action then adds the lines of the chosen category set, read by the same item parser that
 * serves the category filter.
 */
#include "detail/detail_defaults.h"

#include "detail/detail_layout.h"
#include "detail/detail_mapping.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/home_currency.h"
#include "datastore/datastore_state.h"
#include "datastore/setting_defaults.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/error_report.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "foundation/scrambling.h"
#include "foundation/secret_texts.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "money/rates.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <vector>

namespace db = AFCoreDatabase;

namespace {

int CurrentMonth()
{
    return MonthOf(TodaySerial());
}

int CurrentYear()
{
    return YearOf(TodaySerial());
}

// Null while there is no main window, so callers test the pointer before they read the list.
platform::ListControl* AccountsList()
{
    FrmMain* w = MainWindow();
    return w ? &w->PopupList(2) : nullptr;
}

// While no home currency is chosen a new account starts in the currency of
// the accounts there are (the default one first), and the first account in
// the first built-in currency, the one of a country not chosen; the user
// sees it in the account's currency field.
qint32 NewAccountCurrency()
{
    const qint32 preset = ResolveHomeCurrency(Settings().NewRecordCurrencyID);
    if (preset != kHomeCurrencyMark) {
        return preset;
    }
    // The default account goes in first, so its currency wins over those of the listed accounts.
    // It may be 0 or appear again in the list; the account > 0 test below drops the 0, and a
    // repeat changes nothing.
    std::vector<qint32> accounts{Settings().DefaultAccountID};
    if (platform::ListControl* list = AccountsList()) {
        for (int i = 0; i < list->count(); ++i) {
            accounts.push_back(list->itemData(i));
        }
    }
    for (qint32 account : accounts) {
        const qint32 currency = ResolveHomeCurrency(FindAccountCurrency(account));
        if (account > 0 && currency > 0 && currency != kHomeCurrencyMark) {
            return currency;
        }
    }
    return 1;
}

// NewAccountRecord repeats these values for accounts made without the window, such as the 60 of
// field 171, so a change here has to be made there too.
void AccountDefaults()
{
    for (int i : {128, 136, 138, 140, 142, 165, 167, 169}) {
        Fld(i).Text.clear();
    }
    Fld(130).Code = 1;
    Fld(134).Code = 2;
    Fld(145).Code = 1;
    Fld(147).Code = -1;
    Fld(149).Text = QStringLiteral("1");
    Fld(151).Text = QStringLiteral("0");
    Fld(153).Code = CurrentMonth();
    Fld(154).Code = CurrentYear();
    for (int i : {156, 158, 163}) {
        Fld(i).Code = 0;
    }
    Fld(161).Code = Settings().CountryID;
    Fld(132).Code = NewAccountCurrency();
    Fld(171).Text = QStringLiteral("60");
}

void ActionDefaults()
{
    DetailEditorState& s = DetailState();
    Fld(20).Code = 1;
    Lookups().ScreenRecordBuffer.Action.ActionID = 0;
    // Both purges must run before AddCategorySetLines: they delete rows of owner 0, and the set's
    // lines are written under that same owner, so a later purge would remove them again.
    PurgeOwnerlessActionCategories();
    PurgeOwnerlessActionPersons();
    if (Shell().CurrentScreenSubType != 0) {
        AddCategorySetLines(s.ChosenCategorySet);
    }
    const QString today = FormatDate(TodaySerial());
    for (int i : {17, 87, 9}) {
        Fld(i).Text.clear();
    }
    Fld(7).Text = QStringLiteral("1");
    Fld(1).Text = today;
    Fld(63).Text = today;
    Fld(65).Text = today;
    Fld(67).Text = today;
    Fld(61).Code = 1;
    // Provisional: both currency fields are set again below once the account is known. These
    // values stay when the account list is missing or empty, because the function then returns
    // early.
    Fld(18).Code = Settings().NewRecordCurrencyID;
    Fld(88).Code = Settings().NewRecordCurrencyID;

    platform::ListControl* list = AccountsList();
    // Without an account in the list the remaining defaults are not set; the fields filled above
    // keep their values.
    if (!list || list->count() == 0) {
        ErrorReport(QStringLiteral("DWin_SetDefaltsNewRecord"), 100, QStringLiteral("No accounts in mem"),
                    ReportRequest());
        return;
    }
    qint32 account = 0;
    s.AccountTypeByte = 0;
    s.CardFlagByte = 0;
    const qint32 preferred = Settings().DefaultAccountID;
    if (preferred != 0) {
        quint8 flag = 0;
        const quint8 type = FindAccountType(preferred, flag);
        // A type of 0 means the preferred account is not taken. The account then stays 0 and the
        // first one in the list is used below.
        if (type != 0) {
            account = preferred;
            s.AccountTypeByte = type;
            s.CardFlagByte = flag;
        }
    }
    if (account == 0) {
        account = list->itemData(0);
        quint8 flag = 0;
        s.AccountTypeByte = FindAccountType(account, flag);
        s.CardFlagByte = flag;
    }
    // For subtypes above 1, an account that neither is of type 1 nor has card flag 1 gives way to
    // the first charging card account. The type byte is set by hand because no lookup is made for
    // the replacement, and the pay type of field 5 is derived from it further down.
    if (Shell().CurrentScreenSubType > 1 && s.AccountTypeByte != 1 && s.CardFlagByte != 1) {
        account = DetailServices().FirstChargingCardAccount();
        s.AccountTypeByte = 1;
    }
    Fld(3).Code = account;
    Fld(12).Code = account;
    s.ActionCurrencyChosen = false;
    Fld(18).Code = NewActionCurrency(account);
    Fld(88).Code = Fld(18).Code;
    Fld(5).Code = AccountTypeToPayType(s.AccountTypeByte);
    Fld(14).Code = Fld(5).Code;

    Fld(90).Text.clear();
    ResetAmountLinkFields();
    for (int i : {49, 51, 55, 47}) {
        Fld(i).Text.clear();
    }
    Fld(53).Text = NewActionVatText();
    for (int i : {57, 59, 43}) {
        Fld(i).Code = 0;
    }
    Fld(117).Text = GetScreenText(28);
    Fld(119).Text = GetResourceText(190, 7);
    Fld(121).Text = today;
    Fld(123).Text = QStringLiteral("0");
    Fld(73).Code = CurrentMonth();
    Fld(76).Code = CurrentMonth();
    Fld(74).Code = CurrentYear();
    Fld(77).Code = CurrentYear();
    Fld(79).Text = QStringLiteral("1");
    ResetActionGroupTwoFields();
}

void CategoryDefaults()
{
    CategoryRecord& c = DataStore().CategoryBuffer;
    // The ID is 0 while the category is unsaved, and budget rows still stored under that key are
    // purged next so that they do not show up as lines of the new one.
    c.CategoryID = 0;
    PurgeOwnerlessBudgetLines();
    for (int i : {198, 202, 206}) {
        Fld(i).Text.clear();
    }
    Fld(200).Code = -1;
    Fld(204).Code = 0;
    c.TotalAmount = 0;
    Fld(213).Code = 1;
    PlaceCategoryField215();
    Fld(215).Text = QStringLiteral("0");
    Fld(208).Code = 0;
    Fld(210).Text = QStringLiteral("1");
}

void PaymentDefaults()
{
    Fld(182).Text = FormatDate(TodaySerial());
    PaymentRecord& p = Lookups().ScreenRecordBuffer.Payment;
    p.PaymentInfo = 16;
    platform::ListControl* list = AccountsList();
    qint32 account = ListPage().PaymentsAccount;
    // Both -1 and 0 stand for no particular account on the payments list; the first listed account
    // is taken then. With an empty list the value is kept as it is.
    if ((account == -1 || account == 0) && list && list->count() > 0) {
        account = list->itemData(0);
    }
    Fld(180).Code = account;
    Fld(180).Text = DetailServices().AccountListText(account);
    Fld(188).Text = GetResourceText(192, 1);
    p.CurrencyID = ListPage().PaymentsCurrency;
    p.ActionID = 0;
    p.AmountFunction.clear();
    p.OrigAmount = 0;
    p.PaymentInfo = 19;
    for (int i : {184, 190, 186, 192}) {
        Fld(i).Text.clear();
    }
    Fld(194).Code = 1;
    Fld(196).Code = 1;
}

// The handle is taken by reference so that it is read after open() has run; a copy passed in would
// hold the value from before. The sort has to come before the purge, which stops at the first
// positive owner.
void PurgeTable(bool (*open)(int, int), void (*sort)(), db::Handle& handle, void (*close)())
{
    if (!open(OpenModeReadWrite, TransactionSetSelector::ActiveSet)) {
        return;
    }
    sort();
    PurgeOwnerlessRows(handle, 0);
    close();
}

}  // namespace

AccountRecord NewAccountRecord(const QString& name, quint8 type, qint32 currency)
{
    // The values AccountDefaults puts in the fields, as the save maps them.
    AccountRecord a;
    a.Name = name;
    a.AccountTypeID = type;
    a.CurrencyID = currency != 0 ? currency : NewAccountCurrency();
    a.AccountActivatedID = 1;
    a.Num = EncodeStoredText(QString());
    a.Payoff = 1;
    a.CreditCardBalanceAccountID = -1;
    a.BalanceDay = 1;
    // The last day of the current month: in March 2024 it is 1 April less one day, 31 March. In
    // December the month passed is 13, so this relies on DateSerial rolling over into January of
    // the next year.
    a.ValidUntil = DateSerial(CurrentYear(), CurrentMonth() + 1, 1) - 1;
    a.InternetCode = EncodeSecretText(QString());
    a.InternetUserName = EncodeSecretText(QString());
    a.InternetPassword = EncodeSecretText(QString());
    a.InternetAutoSyncFreq = 60;
    return a;
}

// Screen types without a case leave the fields untouched.
void DWin_SetDefaltsNewRecord()
{
    switch (Shell().CurrentScreenType) {
    case 1: AccountDefaults(); break;
    case 2: Fld(230).Code = 0; break;
    case 3: ActionDefaults(); break;
    case 4: CategoryDefaults(); break;
    case 5:
        Fld(220).Text.clear();
        Fld(222).Text.clear();
        break;
    case 7:
        Fld(176).Text = FormatDate(TodaySerial());
        Fld(178).Text.clear();
        break;
    case 8:
        Fld(235).Text.clear();
        Fld(237).Text.clear();
        Fld(239).Text = QStringLiteral("1");
        break;
    case 9: PaymentDefaults(); break;
    default: break;
    }
}

// Needs the table sorted ascending by the column and positioned on its first row. Negative owners
// are passed over, zeros deleted, and the first positive owner ends the loop. With owners -3, 0,
// 0, 5, 9 it skips -3, deletes two rows and stops at 5 without reading the rest.
void PurgeOwnerlessRows(db::Handle handle, qint32 column)
{
    while (!db::IsEOF(handle)) {
        const QVariant value = db::GetField(handle, column);
        // A row whose owner cannot be read is stepped over, never deleted. An empty value read
        // without an error converts to 0 and counts as ownerless.
        if (db::LastError(handle) != 0) {
            db::MoveNext(handle);
            continue;
        }
        const qint32 owner = value.toInt();
        if (owner < 0) {
            db::MoveNext(handle);
        } else if (owner == 0) {
            // No MoveNext here: the loop relies on the delete leaving the cursor on the following
            // row, and a further step would pass over a row unchecked.
            db::DeleteRecord(handle);
        } else {
            break;
        }
    }
}

void PurgeOwnerlessActionCategories()
{
    PurgeTable(&OpenActionCategoriesDatabase, &SortActionCategoriesDatabase, DataStore().ActionCategoriesHandle,
               &CloseActionCategoriesDatabase);
}

void PurgeOwnerlessActionPersons()
{
    PurgeTable(&OpenActionPersonsDatabase, &SortActionPersonsDatabase, DataStore().ActionPersonsHandle,
               &CloseActionPersonsDatabase);
}

// Does the same as PurgeTable, written out because this table's open function takes no transaction
// set and so does not fit its parameter.
void PurgeOwnerlessBudgetLines()
{
    if (!OpenCategoriesBudgetDatabase(OpenModeReadWrite)) {
        return;
    }
    SortCategoriesBudgetDatabase();
    PurgeOwnerlessRows(DataStore().CategoriesBudgetHandle, 0);
    CloseCategoriesBudgetDatabase();
}

void AddCategorySetLines(const QString& setText)
{
    // The categories table is optional: if it does not open, the lines are still added, with
    // amount 0 and quantity 1. It is closed on both ways out, but only if it was opened here.
    const bool categoriesOpen = OpenCategoriesDatabase(OpenModeRead);
    if (!OpenActionCategoriesDatabase(OpenModeReadWrite, TransactionSetSelector::ActiveSet)) {
        if (categoriesOpen) {
            CloseCategoriesDatabase();
        }
        return;
    }
    SortActionCategoriesDatabase();
    const db::Handle lines = DataStore().ActionCategoriesHandle;
    const db::Handle categories = DataStore().CategoriesHandle;
    qint16 lineNumber = 0;
    // Each "C" is tried as the start of an item. The position is 0-based and the parser wants it
    // 1-based, hence pos + 1. Items without a positive ID are skipped and use up no order number.
    for (int pos = setText.indexOf(QLatin1Char('C')); pos >= 0; pos = setText.indexOf(QLatin1Char('C'), pos + 1)) {
        qint32 id = 0;
        qint32 number = 0;
        quint8 option1 = 2;
        quint8 option2 = 2;
        ParseCategorySetItem(setText, pos + 1, id, number, option1, option2);
        if (id <= 0) {
            continue;
        }
        ActionCategoryRecord line;
        line.ActionID = 0;
        line.Order = lineNumber;
        line.CategoryID = id;
        line.Amount = 0;
        line.Quantity = 1;
        CategoryRecord category;
        if (categoriesOpen && db::FindFirst(categories, 0, id) && db::LastError(categories) == 0 &&
            ReadRecordInto(categories, category)) {
            line.Amount = category.DefValue;
            line.Quantity = category.DefQ;
            double converted = 0;
            // With no default currency, or when the conversion fails, the category's default value
            // stays as the amount unconverted.
            if (category.DefCurrency != 0 &&
                ConvertCurrencyAmount(TodaySerial(), category.DefValue, category.DefCurrency,
                                      Settings().NewRecordCurrencyID, Settings().RatesSource, converted)) {
                line.Amount = converted;
            }
        }
        // Runs after the category's default quantity is known, so a default of 1 also becomes 0
        // under option 2, while a default of 3 stays 3.
        if (line.Quantity == 1 && option2 == 1) {
            line.Quantity = 0;
        }
        if (db::AddNew(lines) && WriteRecordFrom(lines, line)) {
            db::UpdateRecord(lines);
        }
        ++lineNumber;
    }
    CloseActionCategoriesDatabase();
    if (categoriesOpen) {
        CloseCategoriesDatabase();
    }
}

// Reads one item, either "C12,5,3|" (ID 12, number 5, flags 3) or the short "C12,2|" (ID 12,
// number 0, flags 2). The outputs get their defaults first, so every early return leaves them
// defined.
void ParseCategorySetItem(const QString& text, int start, qint32& id, qint32& number, quint8& option1,
                          quint8& option2)
{
    id = 0;
    number = 0;
    option1 = 2;
    option2 = 2;
    if (start <= 0 || start > text.size()) {
        return;
    }
    const int c = start - 1;  // the "C"
    const int end = text.indexOf(QLatin1Char('|'), c);
    const int comma1 = text.indexOf(QLatin1Char(','), c);
    // A comma beyond the "|" belongs to a later item: in "C12|C7,1|" the item at C12 has none of
    // its own and keeps ID 0.
    if (comma1 < 0 || (end >= 0 && comma1 > end)) {
        return;
    }
    id = SafeClng(text.mid(c + 1, comma1 - c - 1));
    // An item without a closing "|" yields its ID, but number and options stay at their defaults.
    if (end < 0) {
        return;
    }
    const int comma2 = text.indexOf(QLatin1Char(','), comma1 + 1);
    quint8 flags = 0;
    if (comma2 >= 0 && comma2 < end) {
        number = SafeClng(text.mid(comma1 + 1, comma2 - comma1 - 1));
        flags = SafeCByte(text.mid(comma2 + 1, end - comma2 - 1));
    } else {
        flags = SafeCByte(text.mid(comma1 + 1, end - comma1 - 1));
    }
    // Bit 1 of the flags switches option 1 on and bit 2 option 2, with 1 for on and 2 for off:
    // flags 2 give 2 and 1, flags 3 give 1 and 1.
    option1 = (flags & 1) ? 1 : 2;
    option2 = (flags & 2) ? 1 : 2;
}

void FindCategoryFilterItem(qint32 id, qint32& number, quint8& option1, quint8& option2)
{
    const QString& text = Settings().CategoryFilterText;
    qint32 found = 0;
    int start = 0;
    if (!text.isEmpty()) {
        // The + 1 makes the position 1-based and turns a failed search (-1) into 0, for which the
        // parser returns the defaults.
        start = text.indexOf(QLatin1Char('C') + QString::number(id)) + 1;
    }
    ParseCategorySetItem(text, start, found, number, option1, option2);
}

// Counts the switched-on options over all items, from 1, option 1 before option 2. In "C4,3|C9,2|"
// entry 1 is category 4 option 1, entry 2 is category 4 option 2, and entry 3 is category 9 option
// 2. Past the last entry the text is empty, id is 0 and option is left as the caller had it.
QString GetCategoryFilterEntry(qint32& id, int count, quint8& option)
{
    const QString& text = Settings().CategoryFilterText;
    id = 0;
    int counted = 0;
    for (int pos = text.indexOf(QLatin1Char('C')); pos >= 0; pos = text.indexOf(QLatin1Char('C'), pos + 1)) {
        qint32 itemId = 0;
        qint32 number = 0;
        quint8 option1 = 2;
        quint8 option2 = 2;
        ParseCategorySetItem(text, pos + 1, itemId, number, option1, option2);
        for (int o = 1; o <= 2; ++o) {
            if ((o == 1 ? option1 : option2) != 1) {
                continue;
            }
            if (++counted == count) {
                id = itemId;
                option = quint8(o);
                OpenUserCategoriesDatabase(OpenModeRead);
                const QString name = FindCategoryName(itemId);
                CloseUserCategoriesDatabase();
                QString kind;
                // The wording for option 1 depends on whether the same item has option 2 on as
                // well.
                if (o == 1) {
                    kind = option2 == 1 ? GetResourceText(61, 139) : GetResourceText(3, 29);
                } else {
                    kind = GetResourceText(3, 30);
                }
                return name + QStringLiteral("-") + kind;
            }
        }
    }
    return QString();
}

// An action is mostly paid in its account's currency: taken in the preset
// one, a Euro account's action would be charged converted from it.
qint32 NewActionCurrency(qint32 account)
{
    const qint32 own = ResolveHomeCurrency(FindAccountCurrency(account));
    // An account whose currency still resolves to the home currency mark counts as having none of
    // its own, so the preset goes through RecordCurrency instead.
    return own > 0 && own != kHomeCurrencyMark ? own : RecordCurrency(Settings().NewRecordCurrencyID, account);
}
