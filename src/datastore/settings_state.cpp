/*
 * Holds the settings, layout metrics and hooks as single file-local objects handed out by
 * reference. A reset assigns fresh values in place, so references already taken stay valid.
 */
#include "datastore/settings_state.h"

#include "datastore/home_currency.h"

namespace {
SettingsState g_settings;
LayoutMetricsState g_layout;
SettingsHooksState g_hooks;
}  // namespace

SettingsState& Settings()
{
    return g_settings;
}

bool HomeCurrencyChosen()
{
    return g_settings.HomeCurrencyID != kHomeCurrencyMark;
}

qint32 ResolveHomeCurrency(qint32 currency)
{
    return currency == kHomeCurrencyMark ? g_settings.HomeCurrencyID : currency;
}

bool SameCurrency(qint32 a, qint32 b)
{
    return ResolveHomeCurrency(a) == ResolveHomeCurrency(b);
}

LayoutMetricsState& LayoutMetrics()
{
    return g_layout;
}

SettingsHooksState& SettingsHooks()
{
    return g_hooks;
}

void ResetSettingsState()
{
    g_settings = SettingsState{};
    g_layout = LayoutMetricsState{};
    // This drops the registered hooks too; they must be installed again.
    g_hooks = SettingsHooksState{};
}
