/*
 * Holds the single shared state; a reset also switches off visual-order texts.
 */
#include "foundation/ui_state.h"

#include "platform/ui/text_order.h"

namespace {
FoundationUiState g_ui;
}

FoundationUiState& FoundationUi()
{
    return g_ui;
}

void ResetFoundationUiState()
{
    g_ui = FoundationUiState{};
    platform::SetTextsInVisualOrder(false);
}
