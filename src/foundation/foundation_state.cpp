/*
 * Keeps one shared state; a reset overwrites it in place, so references stay valid.
 */
#include "foundation/foundation_state.h"

namespace {
FoundationState g_foundation;
}

FoundationState& Foundation()
{
    return g_foundation;
}

void ResetFoundationState()
{
    g_foundation = FoundationState{};
}
