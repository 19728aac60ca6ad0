// Seeded mutations of valid import files through both line loops: no crash
// (the sanitizers watch), no hang, and every read that ends early ends with
// one message naming a line. tools/textfuzz runs the same for longer.
#include "../../tools/text_fuzz.h"

#include "export/export_state.h"
#include "testenv.h"

namespace {

class TextFuzzTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        ResetExportState();
        ResetExportSeams();
    }
};

TEST_F(TextFuzzTest, MutatedFilesEndCleanlyOrWithAMessageNamingTheLine)
{
    const QList<QByteArray> seeds = text_fuzz::SeedFiles();
    // The seeds themselves read whole.
    for (const QByteArray& seed : seeds) {
        EXPECT_EQ(text_fuzz::RunOne(seed), QString());
    }
    QRandomGenerator random(20261215);
    int pastTheLimit = 0;
    for (int i = 0; i < 300; ++i) {
        const QByteArray bytes = text_fuzz::Mutate(seeds[random.bounded(int(seeds.size()))], random);
        ASSERT_EQ(text_fuzz::RunOne(bytes), QString()) << "case " << i;
        pastTheLimit += bytes.size() > platform::kMaxLineBytes ? 1 : 0;
    }
    // The mutations lengthen a line past the limit now and then.
    EXPECT_GT(pastTheLimit, 0);
}

}  // namespace
