// A CSV line's values as a bank writes them: commas outside double quotes
// split it, the quotes go.
#pragma once

#include <QString>
#include <QStringList>

inline QStringList CsvValues(const QString& line)
{
    QStringList values{QString()};
    bool quoted = false;
    for (const QChar c : line) {
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u',' && !quoted) {
            values << QString();
        } else {
            values.last() += c;
        }
    }
    return values;
}
