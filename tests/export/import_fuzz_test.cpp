// Seeded random texts through the site document reader, the date patterns
// and the field assignment of every table code: no crash and no overflow
// (the sanitizers watch), no hang, and the state each leaves in its bounds.
// tools/siteimportfuzz runs the same for longer.
#include "../../tools/site_import_fuzz.h"

#include "import_reading.h"

namespace {

using ImportFuzzTest = ExportReaderTest;

TEST_F(ImportFuzzTest, RandomDocumentsPatternsAndFieldsBehave)
{
    // The real assignment behind the readers, the recording commit after it.
    InstallImportFields();
    QRandomGenerator random(20261216);
    for (int i = 0; i < 400; ++i) {
        RecordedImportCalls().clear();
        const QByteArray bytes = site_import_fuzz::NextCase(random);
        ASSERT_EQ(site_import_fuzz::RunOne(bytes), QString()) << "case " << i;
    }
}

TEST_F(ImportFuzzTest, EveryOptionOfACaseRuns)
{
    InstallImportFields();
    // Each table code, both document kinds and both scrambling choices.
    const QString text = QStringLiteral("-Fields-:0:1,1:53,2:13\n5/3/2024,2024,a|b\n<Line><Date>1</Date></Line>\n"
                                        "dd/mm/yyyy\n53=10000\n3=200\n3=100\n0=61\n2=x");
    for (int options = 0; options < 256; ++options) {
        QByteArray bytes(1, char(options));
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        ASSERT_EQ(site_import_fuzz::RunOne(bytes), QString()) << "options " << options;
    }
}

}  // namespace
