// Sources of an import made in a test from rows of texts: a delimited text,
// a workbook's first sheet, an XML file and a database table, as other
// programs write them.
#pragma once

#include "../../tools/office_fuzz.h"

#include "export/export_state.h"
#include "export/xml_files.h"
#include "platform/office/database_file.h"
#include "wizards/transfer_state.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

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

struct Source {
    ImportExportFileType type;
    QString file;
    // Written by the test's import; null for a file written here.
    QByteArray bytes;
};

// The actions' rows in the folder in other programs' forms: a title row
// over the text's and the sheet's columns, elements named as the field page
// names the columns, a database table of those names.
inline QList<Source> TableSources(const QString& folder, const QList<QStringList>& rows,
                                  const std::vector<qint32>& columns)
{
    // The field page's titles are those of the table code.
    ExportState().TransferTableCode = ImportExportTableCode::Actions;
    QStringList titles;
    for (const qint32 id : columns) {
        titles << TransferWizardServices().GetImportExportFieldName(id);
    }
    QList<QStringList> titled = rows;
    titled.prepend(titles);
    EXPECT_TRUE(office_fuzz::WriteZip(folder + QStringLiteral("/household.xlsx"), SheetOf(titled)));
    QFile::remove(folder + QStringLiteral("/household.db"));
    EXPECT_TRUE(WriteDatabase(folder + QStringLiteral("/household.db"), QStringLiteral("Actions"), titles, rows));
    // The table page names the XML root and the database table so.
    ExportState().AccessSourceTable = QStringLiteral("Actions");
    ExportState().XmlRootName = QStringLiteral("Actions");
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Actions>\n";
    for (const QStringList& row : rows) {
        xml += "  <Record>\n";
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const QByteArray element = XmlElementName(titles[qsizetype(i)]).toUtf8();
            xml += "    <" + element + '>' + row[qsizetype(i)].toUtf8() + "</" + element + ">\n";
        }
        xml += "  </Record>\n";
    }
    xml += "</Actions>\n";
    using T = ImportExportFileType;
    return {{T::DelimitedText, QStringLiteral("household.csv"), TextOf(titled)},
            {T::Spreadsheet, QStringLiteral("household.xlsx"), QByteArray()},
            {T::Xml, QStringLiteral("household.xml"), xml},
            {T::DesktopDatabase, QStringLiteral("household.db"), QByteArray()}};
}

}  // namespace exchange_test
