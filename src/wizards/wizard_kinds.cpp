/*
 * Holds the registered wizard modules by kind number, for the engine and the layout to look up.
 */
#include "wizards/wizard_kinds.h"

namespace {
WizardsStateRecord g_wizards;
}  // namespace

WizardsStateRecord& WizardsState()
{
    return g_wizards;
}

void ResetWizardsState()
{
    g_wizards = WizardsStateRecord{};
}

void RegisterWizardKind(int kind, WizardKindModule module)
{
    g_wizards.Kinds[kind] = std::move(module);
}

const WizardKindModule* FindWizardKind(int kind)
{
    const auto it = g_wizards.Kinds.find(kind);
    // The pointer holds until ResetWizardsState; registering the kind again changes the module
    // behind it.
    return it == g_wizards.Kinds.end() ? nullptr : &it->second;
}
