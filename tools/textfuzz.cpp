// Fuzzes the import's line loops with seeded mutations of valid files for a
// time budget: textfuzz [seconds] [seed]. Prints the cases run and exits 1 at
// the first case that crashed no sanitizer but misbehaved, saving its bytes
// as textfuzz-failure.bin.
#include "text_fuzz.h"

#include "export/export_state.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    const qint64 seconds = argc > 1 ? std::atoll(argv[1]) : 60;
    const quint32 seed = argc > 2 ? quint32(std::strtoul(argv[2], nullptr, 10)) : 1;
    ResetExportState();
    ResetExportSeams();
    const QList<QByteArray> seeds = text_fuzz::SeedFiles();
    return text_fuzz::FuzzForBudget(
        seconds, seed,
        [&seeds](QRandomGenerator& random) {
            return text_fuzz::Mutate(seeds[random.bounded(int(seeds.size()))], random);
        },
        text_fuzz::RunOne, QStringLiteral("textfuzz-failure.bin"));
}
