#include "foundation/site_address.h"

#include "foundation/registry.h"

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

QString FinanceDataPageAddress()
{
    return MakerSiteAddress() + QStringLiteral("/csr/Finance.asp");
}
