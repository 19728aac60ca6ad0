// Fuzzes the import's office readers (.xlsx, .ods, databases) with seeded
// mutations for a time budget: officefuzz [seconds] [seed]. Prints the cases
// run and exits 1 at the first case that crashed no sanitizer but
// misbehaved, saving its bytes as officefuzz-failure.bin.
#include "office_fuzz.h"

#include "export/export_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 seconds = argc > 1 ? std::atoll(argv[1]) : 60;
    const quint32 seed = argc > 2 ? quint32(std::strtoul(argv[2], nullptr, 10)) : 1;
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::printf("no temporary folder\n");
        return 2;
    }
    ResetExportState();
    ResetExportSeams();
    QRandomGenerator random(seed);
    const QList<office_fuzz::Seed> seeds = office_fuzz::Seeds(folder.path());
    if (seeds.size() != 3) {
        std::printf("the seeds could not be made\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    qint64 cases = 0;
    while (timer.elapsed() < seconds * 1000) {
        const office_fuzz::Seed& from = seeds[qsizetype(random.bounded(quint32(seeds.size())))];
        const QByteArray bytes = office_fuzz::Mutate(from, folder.path(), random);
        const QString problem = office_fuzz::RunOne(from.kind, bytes, folder.path());
        ++cases;
        if (!problem.isEmpty()) {
            office_fuzz::WriteAll(QStringLiteral("officefuzz-failure.bin"), bytes);
            std::printf("case %lld (seed %u): %s\n", cases, seed, qPrintable(problem));
            return 1;
        }
    }
    std::printf("%lld cases in %lld s, seed %u: no failure\n", cases, seconds, seed);
    return 0;
}
