#include "foundation/site_address.h"

#include "foundation/registry.h"

QString MakerSiteAddress()
{
    QString address = GetRegValue(QStringLiteral("SiteAddress")).trimmed();
    if (address.isEmpty()) {
        address = kDefaultSiteAddress;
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
