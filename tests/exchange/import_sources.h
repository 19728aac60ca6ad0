// Sources of an import made in a test from rows of texts: a delimited text,
// a workbook's first sheet and a database table, as other programs write
// them.
#pragma once

#include "../../tools/office_fuzz.h"

#include "platform/office/database_file.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace exchange_test {

// The rows joined by "," a line each (no text holds a comma).
inline QByteArray TextOf(const QList<QStringList>& rows)
{
    QByteArray bytes;
    for (const QStringList& row : rows) {
        bytes += row.join(QLatin1Char(',')).toUtf8() + '\n';
    }
    return bytes;
}

// The rows as the first sheet of a workbook, from A1, every cell a text.
inline office_fuzz::Parts SheetOf(const QList<QStringList>& rows)
{
    QByteArray xml;
    for (int r = 0; r < rows.size(); ++r) {
        const QByteArray n = QByteArray::number(r + 1);
        xml += "<row r=\"" + n + "\">";
        for (int c = 0; c < rows[r].size(); ++c) {
            xml += "<c r=\"" + QByteArray(1, char('A' + c)) + n + "\" t=\"inlineStr\"><is><t>" + rows[r][c].toUtf8() +
                   "</t></is></c>";
        }
        xml += "</row>";
    }
    return office_fuzz::XlsxParts(office_fuzz::Sheet(xml), {});
}

// A database file of one table with the rows given.
inline bool WriteDatabase(const QString& path, const QString& table, const QStringList& columns,
                          const QList<QStringList>& rows)
{
    platform::OfficeFailure failure;
    auto file = platform::DatabaseFile::Create(path, failure);
    QString cause;
    if (!file || !file->CreateTable(table, columns, cause)) {
        return false;
    }
    for (const QStringList& row : rows) {
        if (!file->InsertRow(row, cause)) {
            return false;
        }
    }
    return file->Commit(failure);
}

}  // namespace exchange_test
