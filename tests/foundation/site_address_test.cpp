// How the site setting is reached: over HTTPS, or not at all.
#include "testenv.h"

#include "foundation/registry.h"
#include "foundation/site_address.h"

class SiteAddressTest : public DataFolderTest {};

TEST_F(SiteAddressTest, EveryRequestReachesTheSiteOverHttpsOrNotAtAll)
{
    const struct {
        const char* setting;
        const char* base;
    } cases[] = {
        {"", "https://www.orvantec.example"},
        {"https://127.0.0.1:8443/", "https://127.0.0.1:8443"},
        {"HTTPS://Site.example", "https://Site.example"},
        {"http://site.example/sub/", "https://site.example/sub"},
        {"HTTP://site.example", "https://site.example"},
        {"ftp://site.example", ""},
        {"site.example", ""},
        {"https://", ""},
        {"https:///path", ""},
        {"https://site.example/?x=1", ""},
        {"javascript:alert(1)", ""},
    };
    for (const auto& c : cases) {
        SetRegValue(QStringLiteral("SiteAddress"), QString::fromLatin1(c.setting));
        EXPECT_EQ(SiteBaseAddress(), QString::fromLatin1(c.base)) << c.setting;
    }
}
