/*
 * Keeps the one shared set of transfer answers, which ResetTransferAnswers returns to its
 * defaults.
 */
#include "wizards/transfer_state.h"

namespace {

TransferWizardAnswers g_answers;

}  // namespace

TransferWizardAnswers& TransferAnswers()
{
    return g_answers;
}

void ResetTransferAnswers()
{
    g_answers = TransferWizardAnswers{};
}

