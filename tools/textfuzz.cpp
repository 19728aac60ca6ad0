// Fuzzes the import's line loops with seeded mutations of valid files for a
// time budget: textfuzz [seconds] [seed]. Prints the cases run and exits 1 at
// the first case that crashed no sanitizer but misbehaved, saving its bytes
// as textfuzz-failure.bin.
#include "text_fuzz.h"

#include "export/export_state.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const qint64 seconds = argc > 1 ? std::atoll(argv[1]) : 60;
    const quint32 seed = argc > 2 ? quint32(std::strtoul(argv[2], nullptr, 10)) : 1;
    ResetExportState();
    ResetExportSeams();
    QRandomGenerator random(seed);
    const QList<QByteArray> seeds = text_fuzz::SeedFiles();
    QElapsedTimer timer;
    timer.start();
    qint64 cases = 0;
    while (timer.elapsed() < seconds * 1000) {
        const QByteArray bytes = text_fuzz::Mutate(seeds[random.bounded(int(seeds.size()))], random);
        const QString problem = text_fuzz::RunOne(bytes);
        ++cases;
        if (!problem.isEmpty()) {
            QFile out(QStringLiteral("textfuzz-failure.bin"));
            if (out.open(QIODevice::WriteOnly)) {
                out.write(bytes);
            }
            std::printf("case %lld (seed %u): %s\n", cases, seed, qPrintable(problem));
            return 1;
        }
    }
    std::printf("%lld cases in %lld s, seed %u: no failure\n", cases, seconds, seed);
    return 0;
}
