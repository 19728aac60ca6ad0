// The address of the maker's web site: a setting, shared by the error
// reports and the internet services.
#pragma once

#include <QString>

inline const QString kDefaultSiteAddress = QStringLiteral("https://www.orvantec.example");

// The "SiteAddress" value of the registry store, else the default; never ends
// with a slash.
QString MakerSiteAddress();
// A web address kept as a value of the registry store: trimmed, the default
// when empty, without slashes at its end.
QString AddressSetting(const QString& valueName, const QString& defaultAddress);

// The site as every request and site page reaches it: MakerSiteAddress with
// "http://" reached as "https://" (never plain HTTP); empty, so that nothing
// is sent, when the setting names another scheme or no host. No slash at
// the end.
QString SiteBaseAddress();
// True when the user's settings name a usable site: the default stands for
// the site's place in the settings only and reaches nothing.
bool SiteAddressSet();

// The page of the finance data files (fund tables and the like) on the
// maker's site, named wherever the program tells the user to download one.
QString FinanceDataPageAddress();

// The phone link runtime's download page at its vendor: the
// "SymbianRuntimeSite" value of the registry store, else the default.
inline const QString kDefaultSymbianRuntimeSite = QStringLiteral("https://www.symbian.com");
QString SymbianRuntimeSiteAddress();
// The maker's page about the phone link, under MakerSiteAddress.
QString SymbianConnectPageAddress();
