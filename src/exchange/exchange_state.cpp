/*
 * Keeps one shared exchange state, which a reset returns to defaults.
 */
#include "exchange/exchange_state.h"

namespace {

ExchangeStateRecord g_state;

}  // namespace

ExchangeStateRecord& ExchangeState()
{
    return g_state;
}

void ResetExchangeState()
{
    g_state = ExchangeStateRecord{};
}
