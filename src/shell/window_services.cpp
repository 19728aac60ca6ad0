#include "shell/window_services.h"

#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include "datastore/home_currency.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "foundation/rounding.h"
#include "language/language_state.h"
#include "lookups/lookups_state.h"
#include "platform/tablestore/tablestore.h"

#include <algorithm>
#include <optional>

namespace db = AFCoreDatabase;

namespace {

constexpr int kBarHeight = 17;
// The settings value that stands for the user's own currency.

qint32 Rgb(int red, int green, int blue)
{
    return qint32(red | (green << 8) | (blue << 16));
}

}  // namespace

void DrawProgressBar(int value, const QString& text)
{
    const ShellState& s = Shell();
    OVCanvas& canvas = *MainWindow()->MainCanvas;
    const int y = s.WorkHeight - kBarHeight;
    const int w = int(RoundHalfEven(value * 1.5));
    canvas.SetPenColor(s.DarkGreyColor);
    canvas.SetBrushColor(0xFFFFFF);
    canvas.DrawRectangle(w + 1, y, s.ListWidth - 1 - w, kBarHeight);
    canvas.SetBrushColor(s.DisplayColorLevel() >= 3 ? Rgb(0, 0, 255) : s.LightGreyColor);
    if (w > 0) {
        canvas.DrawRectangle(1, y, w, kBarHeight);
    }
    canvas.SetPenColor(0);
    const qint32 previous = canvas.CurrentFont();
    canvas.SetCurrentFont(s.PlatformFont);
    canvas.DrawText(10, y, text, true);
    canvas.SetCurrentFont(previous);
    canvas.Refresh();
}

void InitChartColors()
{
    ShellState& s = Shell();
    s.ChartColors = {0,
                     Rgb(255, 0, 0),
                     Rgb(0, 0, 255),
                     Rgb(255, 255, 0),
                     Rgb(0, 255, 0),
                     Rgb(255, 0, 255),
                     Rgb(0, 255, 255),
                     Rgb(0, 0, 128),
                     Rgb(255, 224, 192),
                     Rgb(255, 255, 255),
                     s.LightGreyColor,
                     s.DarkGreyColor,
                     Rgb(0, 0, 0)};
}

void ApplyMainCurrencyDefaults()
{
    SettingsState& s = Settings();
    for (qint32* currency : {&s.NewRecordCurrencyID, &s.SecondAmountCurrencyID, &s.DisplayCurrencyID}) {
        *currency = ResolveHomeCurrency(*currency);
    }
    // With no home currency chosen there is nothing to convert into: the
    // lists show each amount in its own currency, as for -1. A new record's
    // currency stays 999, which its editor reads as its account's.
    if (!HomeCurrencyChosen()) {
        for (qint32* currency : {&s.SecondAmountCurrencyID, &s.DisplayCurrencyID}) {
            if (*currency == kHomeCurrencyMark) {
                *currency = -1;
            }
        }
    }
    ShellServices().ValidatePeriod(true);
}

double SumAccountBalances(bool& allKnown, bool* severalCurrencies)
{
    allKnown = true;
    if (severalCurrencies != nullptr) {
        *severalCurrencies = false;
    }
    if (!OpenAccountsDatabase(db::ModeRead)) {
        return 0;
    }
    const db::Handle h = DataStore().AccountsHandle;
    const ListPageState& page = ListPage();
    // The painted rows are balances at the same date only on the Balances
    // screen; elsewhere their record IDs belong to another table.
    const bool balancesPainted = Shell().CurrentScreenType == ScreenType::Balances;
    const std::size_t paintedRows = balancesPainted ? std::min(page.RowRecordIds.size(), page.RowAmounts.size()) : 0;
    AccountRecord& account = Lookups().ScreenRecordBuffer.Account;
    // Whole cents, as each balance is shown: the total is the sum of what
    // the rows say, not of binary fractions that round the other way.
    qint64 cents = 0;
    // Shown each in its own currency, the balances are not one sum unless
    // they share it: a sum of euros and dollars is no figure at all.
    const bool ownCurrencies = Settings().SecondAmountCurrencyID == -1;
    std::optional<qint32> sumCurrency;
    bool mixed = false;
    const auto add = [&](bool known, double amount) {
        if (!known) {
            allKnown = false;
            return;
        }
        const qint64 shown = qint64(RoundHalfEven(amount * 100));
        if (ownCurrencies && shown != 0) {
            const qint32 currency = ResolveHomeCurrency(account.CurrencyID);
            if (!sumCurrency) {
                sumCurrency = currency;
            } else if (currency != *sumCurrency) {
                mixed = true;
            }
        }
        cents += shown;
    };
    for (bool more = db::MoveFirst(h); more && !db::IsEOF(h); more = db::MoveNext(h)) {
        const qint32 recordId = db::CurrentRecordID(h);
        if (!ReadAccountRecord(account)) {
            continue;
        }
        const auto rows = page.RowRecordIds.begin();
        const auto painted = std::find(rows, rows + qsizetype(paintedRows), recordId);
        if (painted != rows + qsizetype(paintedRows)) {
            const auto row = std::size_t(painted - rows);
            add(row < page.RowAmountsKnown.size() && page.RowAmountsKnown[row], page.RowAmounts[row]);
            continue;
        }
        bool known = false;
        double amount = 0;
        ShellServices().AccountBalance(known, amount);
        add(known, amount);
    }
    CloseAccountsDatabase();
    if (mixed) {
        allKnown = false;
        if (severalCurrencies != nullptr) {
            *severalCurrencies = true;
        }
    }
    return double(cents) / 100;
}
