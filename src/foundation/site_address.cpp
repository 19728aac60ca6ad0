/*
 * Builds the program's web addresses from registry values with built-in defaults. AddressSetting
 * reads and trims a value, MakerSiteAddress applies it to the site, and SiteBaseAddress turns that
 * into an https address or the empty text. Settings are read again on each call.
 */
#include "foundation/site_address.h"

#include "foundation/registry.h"

#include <QUrl>

QString MakerSiteAddress()
{
    return AddressSetting(QStringLiteral("SiteAddress"), kDefaultSiteAddress);
}

QString AddressSetting(const QString& valueName, const QString& defaultAddress)
{
    QString address = GetRegValue(valueName).trimmed();
    if (address.isEmpty()) {
        address = defaultAddress;
    }
    while (address.endsWith(QLatin1Char('/'))) {
        address.chop(1);
    }
    return address;
}

QString SiteBaseAddress()
{
    const QString site = MakerSiteAddress();
    QString rest;
    if (site.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        rest = site.mid(8);
    } else if (site.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        rest = site.mid(7);
    } else {
        return {};
    }
    const QString base = QStringLiteral("https://") + rest;
    const QUrl url(base, QUrl::StrictMode);
    // A path appended after a query or fragment would become part of it, so either one rejects the
    // setting.
    if (!url.isValid() || url.host().isEmpty() || !url.query().isEmpty() || !url.fragment().isEmpty()) {
        return {};
    }
    return base;
}

bool SiteAddressSet()
{
    // The raw value is tested first because SiteBaseAddress would otherwise answer for the
    // default.
    return !GetRegValue(QStringLiteral("SiteAddress")).trimmed().isEmpty() && !SiteBaseAddress().isEmpty();
}

QString FinanceDataPageAddress()
{
    return MakerSiteAddress() + QStringLiteral("/csr/Finance.asp");
}

QString SymbianRuntimeSiteAddress()
{
    return AddressSetting(QStringLiteral("SymbianRuntimeSite"), kDefaultSymbianRuntimeSite);
}

QString SymbianConnectPageAddress()
{
    return MakerSiteAddress() + QStringLiteral("/SymbianConnect");
}
