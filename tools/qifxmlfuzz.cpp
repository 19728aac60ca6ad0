// Fuzzes the QIF and XML readers with seeded mutations of the test fixtures
// for a time budget: qifxmlfuzz [seconds] [seed] [fixture folder]. Prints the
// cases run and exits 1 at the first case that crashed no sanitizer but
// misbehaved, saving its bytes as qifxmlfuzz-failure.bin.
#include "qif_xml_fuzz.h"

#include "export/export_state.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const qint64 seconds = argc > 1 ? std::atoll(argv[1]) : 60;
    const quint32 seed = argc > 2 ? quint32(std::strtoul(argv[2], nullptr, 10)) : 1;
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(COINHARBOR_EXPORT_FIXTURES);
    ResetExportState();
    ResetExportSeams();
    const QList<QByteArray> seeds = qif_xml_fuzz::SeedFiles(folder);
    if (seeds.isEmpty()) {
        std::printf("no .qif or .xml fixtures in %s\n", qPrintable(folder));
        return 2;
    }
    return text_fuzz::FuzzForBudget(
        seconds, seed,
        [&seeds](QRandomGenerator& random) {
            return qif_xml_fuzz::Mutate(seeds[random.bounded(int(seeds.size()))], random);
        },
        qif_xml_fuzz::RunOne, QStringLiteral("qifxmlfuzz-failure.bin"));
}
