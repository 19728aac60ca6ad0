#include "internet/internet_state.h"

namespace {

InternetStateRecord g_state;
InternetSeams g_seams;

// Until InstallInternetSync puts in the status display and the version
// check, nothing is shown and nothing is sent.
void InstallPlaceholders()
{
    g_seams.ShowRequestStatus = [](int) {};
    g_seams.RequestLatestVersion = [] {};
}

}  // namespace

InternetStateRecord& InternetState()
{
    return g_state;
}

void ResetInternetState()
{
    // The transport goes first, so no reply of the old state arrives.
    g_state.Transport.reset();
    g_state = InternetStateRecord{};
    InstallPlaceholders();
}

void ResetRequestState()
{
    for (SiteRequestSlot& slot : g_state.RequestSlots) {
        slot = SiteRequestSlot{};
    }
    g_state.RequestSlotsInUse = 0;
    g_state.CurrentRequestSlot = 0;
    g_state.SitePostAddress.clear();
}

InternetSeams& InternetServices()
{
    return g_seams;
}
