// Fuzzes the site document reader, the import date patterns and the field
// assignment with seeded random texts for a time budget:
// siteimportfuzz [seconds] [seed]. Prints the cases run and exits 1 at the
// first case that crashed no sanitizer but misbehaved, saving it as
// siteimportfuzz-failure.bin (an options byte, then the text as UTF-16).
#include "site_import_fuzz.h"

#include "export/export_state.h"
#include "export/import_fields.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const qint64 seconds = argc > 1 ? std::atoll(argv[1]) : 60;
    const quint32 seed = argc > 2 ? quint32(std::strtoul(argv[2], nullptr, 10)) : 1;
    ResetExportState();
    ResetExportSeams();
    InstallImportFields();
    return text_fuzz::FuzzForBudget(seconds, seed, &site_import_fuzz::NextCase, &site_import_fuzz::RunOne,
                                    QStringLiteral("siteimportfuzz-failure.bin"));
}
