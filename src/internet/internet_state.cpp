#include "internet/internet_state.h"

namespace {

InternetStateRecord g_state;
InternetSeams g_seams;
std::vector<std::pair<int, int>> g_shownStatuses;
int g_versionChecks = 0;

void InstallPlaceholders()
{
    g_shownStatuses.clear();
    g_seams.ShowRequestStatus = [](int slot) {
        const int status = slot >= 1 && slot <= kRequestSlotCount ? g_state.RequestSlots[std::size_t(slot)].Status : -1;
        g_shownStatuses.emplace_back(slot, status);
    };
    g_versionChecks = 0;
    g_seams.RequestLatestVersion = [] { ++g_versionChecks; };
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

std::vector<std::pair<int, int>>& PlaceholderRequestStatuses()
{
    return g_shownStatuses;
}

int& PlaceholderVersionChecks()
{
    return g_versionChecks;
}
