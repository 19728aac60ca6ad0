#include "datastore/settings_state.h"

namespace {
SettingsState g_settings;
LayoutMetricsState g_layout;
SettingsHooksState g_hooks;
}  // namespace

SettingsState& Settings()
{
    return g_settings;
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
    g_hooks = SettingsHooksState{};
}
