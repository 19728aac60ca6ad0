// The shipped English texts of the sync window and its options, read from
// the source table, so that the tests see the texts the program ships.
#pragma once

#include "language_table_support.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <map>

namespace handheld_test {

// The texts of data/lang/English.txt whose ResourceID lies in one of the
// sections.
inline std::map<qint32, QString> ShippedEnglish(std::initializer_list<qint32> sections)
{
    std::map<qint32, QString> texts;
    QFile file(QStringLiteral(COINHARBOR_SOURCE_DIR "/data/lang/English.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ADD_FAILURE() << "English.txt does not open";
        return texts;
    }
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        bool ok = false;
        const qint32 id = line.left(tab).toInt(&ok);
        if (tab <= 0 || !ok) {
            continue;
        }
        for (qint32 section : sections) {
            if (id / 1000 == section) {
                texts[id] = line.mid(tab + 1);
            }
        }
    }
    return texts;
}

// The sections the sync window and the options dialog read, opened as the
// English table of the program.
inline void OpenSyncEnglish()
{
    table_test::OpenLanguageTable(QStringLiteral("English"), ShippedEnglish({0, 10, 61, 172, 177, 188, 255}));
}

}  // namespace handheld_test
