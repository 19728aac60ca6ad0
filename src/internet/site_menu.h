// The menu items that lead to the maker's site besides the scheduled sync:
// the newest-version check (Help), the question to the help desk (Help),
// the upload of the records (Tools) and the Internet-sync list (Tools); and
// the two small messages the site services share.
//
// Each site service first tests the connection under the wait label and,
// while the installation has no site user number, registers it with the
// site (the registration becomes the request loading) before its own work.
#pragma once

// The registration codes each service sends with a first registration.
inline constexpr int kUpgradeRegistrationCode = 30;
inline constexpr int kHelpRegistrationCode = 40;
inline constexpr int kUploadRegistrationCode = 50;

void OnlineUpgradeClick();
void OnLineHelpClick();
void UpdateSiteClick();
void InternetSyncClick();

// Sends the newest-version request; while another request loads (the
// registration just sent, say) it waits as the site follow-up, which the
// registration reply runs. A request that cannot be queued shows the busy
// message.
void RequestLatestVersion();

// "No connection" (61/111, 61/112 and 61/119) in an OK message.
void ShowNoConnectionMessage();
// "This item cannot be edited" (61/17) in an OK message with the usual
// title.
void ShowNotEditableMessage();
