// Seeded mutations of the QIF and XML fixtures through both readers and both
// line loops: no crash (the sanitizers watch), no hang, reader state in its
// bounds, and every read that ends early ends with one message naming a
// line. tools/qifxmlfuzz runs the same for longer.
#include "../../tools/qif_xml_fuzz.h"

#include "import_reading.h"

namespace {

using QifXmlFuzzTest = ExportReaderTest;

TEST_F(QifXmlFuzzTest, MutatedFixturesEndCleanlyOrWithAMessageNamingTheLine)
{
    const QList<QByteArray> seeds = qif_xml_fuzz::SeedFiles(QStringLiteral(COINHARBOR_EXPORT_FIXTURES));
    ASSERT_GE(seeds.size(), 10);
    // The fixtures themselves read whole.
    for (const QByteArray& seed : seeds) {
        EXPECT_EQ(qif_xml_fuzz::RunOne(seed), QString());
    }
    QRandomGenerator random(20261216);
    for (int i = 0; i < 200; ++i) {
        const QByteArray bytes = qif_xml_fuzz::Mutate(seeds[random.bounded(int(seeds.size()))], random);
        ASSERT_EQ(qif_xml_fuzz::RunOne(bytes), QString()) << "case " << i;
    }
}

}  // namespace
