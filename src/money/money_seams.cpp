/*
 * Holds the single set of calls the money engine makes into the screens above it, first filled
 * with placeholders that record their arguments or do nothing. MoneyServices() hands out the live
 * set, so a caller can replace its functions one at a time.
 */
#include "money/money_seams.h"

#include "datastore/table_records.h"

namespace {

std::map<int, DetailFieldEntry> g_placeholderFields;
PlaceholderPaymentsListState g_paymentsList;
std::vector<double> g_progressBar;

// Gives each function of the set a target, even an empty one, because calling an unset
// std::function throws.
MoneySeams Placeholders()
{
    MoneySeams seams;
    // The map makes the entry on first use, so the code and the text may arrive in either order.
    seams.SetDetailFieldCode = [](int entry, qint32 code) { g_placeholderFields[entry].Code = code; };
    seams.SetDetailFieldText = [](int entry, const QString& text) {
        g_placeholderFields[entry].Text = text;
    };
    seams.SetPaymentsListAccount = [](qint32 accountId, quint8 part, qint32 currency) {
        g_paymentsList = PlaceholderPaymentsListState{accountId, part, currency};
    };
    seams.DrawListProgressRect = [](double fraction) { g_progressBar.push_back(fraction); };
    seams.RefreshPaymentsScreen = [] {};
    seams.RefreshBalancePanes = [] {};
    seams.RefreshChartPanes = [] {};
    seams.OpenChildTable = [](int, AFCoreDatabase::Handle& handle) {
        handle = 0;
        return false;
    };
    seams.ChangeActionChild = [](const ActionRecord&, int, int, AFCoreDatabase::Handle,
                                 AFCoreDatabase::Handle, bool) {};
    return seams;
}

MoneySeams g_seams = Placeholders();

}  // namespace

MoneySeams& MoneyServices()
{
    return g_seams;
}

void ResetMoneySeams()
{
    g_seams = Placeholders();
    g_placeholderFields.clear();
    g_paymentsList = PlaceholderPaymentsListState{};
    g_progressBar.clear();
}

PlaceholderPaymentsListState& PlaceholderPaymentsList()
{
    return g_paymentsList;
}

std::vector<double>& PlaceholderProgressBar()
{
    return g_progressBar;
}

std::map<int, DetailFieldEntry>& PlaceholderDetailFields()
{
    return g_placeholderFields;
}
