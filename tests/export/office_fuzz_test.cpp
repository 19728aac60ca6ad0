// Seeded mutations of workbooks (.xlsx, .ods: the container's bytes and its
// XML parts) and of databases through the import's readers: no crash (the
// sanitizers watch), no hang, and every failed read says why.
// tools/officefuzz runs the same for longer.
#include "../../tools/office_fuzz.h"

#include "export/export_state.h"
#include "testenv.h"

namespace {

class OfficeFuzzTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        ResetExportState();
        ResetExportSeams();
    }
};

TEST_F(OfficeFuzzTest, MutatedDocumentsReadOrFailWithACause)
{
    const QList<office_fuzz::Seed> seeds = office_fuzz::Seeds(TempPath());
    ASSERT_EQ(seeds.size(), 3);
    // The seeds themselves read whole.
    for (const office_fuzz::Seed& seed : seeds) {
        EXPECT_EQ(office_fuzz::RunOne(seed.kind, seed.bytes, TempPath()), QString());
    }
    QRandomGenerator random(20261216);
    for (int i = 0; i < 240; ++i) {
        const office_fuzz::Seed& seed = seeds[qsizetype(random.bounded(quint32(seeds.size())))];
        const QByteArray bytes = office_fuzz::Mutate(seed, TempPath(), random);
        ASSERT_EQ(office_fuzz::RunOne(seed.kind, bytes, TempPath()), QString()) << "case " << i;
    }
}

}  // namespace
