/*
 * Holds the one widgets record that callers share by reference, and renews it on reset.
 */
#include "foundation/widgets/widgets_state.h"

namespace {
FoundationWidgetsState g_widgets;
}

FoundationWidgetsState& FoundationWidgets()
{
    return g_widgets;
}

void ResetFoundationWidgetsState()
{
    // A null pointer is fine here, as deleting null does nothing.
    delete g_widgets.ToolTipWindow.data();
    g_widgets = FoundationWidgetsState{};
}
