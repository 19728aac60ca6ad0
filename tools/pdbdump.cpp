// pdbdump FILE[.pdb]: a table file as text. Prints the table name, the
// schema, the sort keys and the record count, then one line per record:
// identifier, attributes and the fields, separated by tabs. Dates also show
// as calendar dates. Opens the file for reading only (its journal, when
// there is one, is read too, never written).
#include "platform/tablestore/field_value.h"
#include "platform/tablestore/tablestore.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTextStream>

#include <cmath>

namespace db = AFCoreDatabase;

namespace {

// Turns an open error code into the words main prints after the file name. A code without a case
// of its own still shows its number, so code 42 would read "error 42".
QString ErrorText(qint32 code)
{
    switch (code) {
    case db::ErrNoFile:
        return QStringLiteral("no such file");
    case db::ErrCorrupt:
        return QStringLiteral("damaged, or not a table file");
    case db::ErrIO:
        return QStringLiteral("the file could not be read");
    default:
        return QStringLiteral("error %1").arg(code);
    }
}

// Finds the enum value by comparing the name with what TypeName gives for each listed type. A name
// that matches none falls back to String, so the column is still printed, without a calendar date.
db::FieldType TypeFromName(const QString& name)
{
    using T = db::FieldType;
    for (T t : {T::Long, T::Integer, T::Byte, T::Single, T::Double, T::Date, T::String, T::Boolean}) {
        if (db::TypeName(t) == name) {
            return t;
        }
    }
    return T::String;
}

// Day 0 is 1899-12-30 and the fraction is the time of day: 2.5 gives 1900-01-01 12:00:00, while
// 2.0 gives the date alone.
QString DateText(double serial)
{
    // Tested before the cast to qint64, which is undefined for NaN, infinity or a value too large.
    // The empty text tells main to add no date.
    if (!std::isfinite(serial) || std::fabs(serial) > 3e6) {
        return QString();
    }
    const double days = std::floor(serial);
    const QDate date = QDate(1899, 12, 30).addDays(qint64(days));
    const int ms = int(std::lround((serial - days) * 86400000.0));
    const QTime time = QTime(0, 0).addMSecs(ms);
    return ms == 0 ? date.toString(Qt::ISODate)
                   : date.toString(Qt::ISODate) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        err << "usage: pdbdump FILE[.pdb]\n";
        return 2;
    }
    QString path = args[1];
    // OpenDatabase is given the path without the extension, so "ledger.PDB" and "ledger" both open
    // as "ledger".
    if (path.endsWith(QLatin1String(".pdb"), Qt::CaseInsensitive)) {
        path.chop(4);
    }
    const db::Handle h = db::OpenDatabase(path, db::ModeRead);
    if (h == 0) {
        err << "pdbdump: " << args[1] << ": " << ErrorText(db::LastOpenError()) << "\n";
        return 1;
    }
    const int fields = db::FieldCount(h);
    out << "table\t" << db::TableName(h) << "\n";
    out << "schema\t" << db::SchemaString(h) << "\n";
    out << "sort keys\t" << db::SortKeys(h) << "\n";
    out << "table flag\t" << (db::TableFlag(h) ? "True" : "False") << "\n";
    out << "records\t" << db::RecordCount(h) << "\n";

    QStringList header{QStringLiteral("id"), QStringLiteral("attributes")};
    QList<db::FieldType> types;
    for (int i = 0; i < fields; ++i) {
        // Or-ing a flag into the column index asks for the column's type name or field name
        // instead of its value, so this works before the loop moves to a record.
        const QString type = db::GetField(h, i | db::FieldTypeNameFlag).toString();
        header << db::GetField(h, i | db::FieldNameFlag).toString() + QLatin1Char(':') + type;
        types << TypeFromName(type);
    }
    out << header.join(QLatin1Char('\t')) << "\n";

    db::Record record;
    // When MoveFirst returns false the loop body is skipped, and the output ends with the header
    // line.
    for (bool more = db::MoveFirst(h); more; more = db::MoveNext(h)) {
        if (!db::ReadRecord(h, record)) {
            break;
        }
        // The attributes are padded to at least two hex digits: 5 prints as 0x05.
        QStringList line{QString::number(db::CurrentRecordID(h)),
                         QStringLiteral("0x%1").arg(db::RecordAttributes(h), 2, 16, QLatin1Char('0'))};
        for (int i = 0; i < fields; ++i) {
            // types was filled in column order, so types[i] describes record[i].
            QString text = db::ValueText(types[i], record[i]);
            if (types[i] == db::FieldType::Date) {
                const QString date = DateText(record[i].toDouble());
                if (!date.isEmpty()) {
                    text += QStringLiteral(" (") + date + QLatin1Char(')');
                }
            }
            // Keep one record on one line.
            text.replace(QLatin1Char('\t'), QLatin1String("\\t")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
            line << text;
        }
        out << line.join(QLatin1Char('\t')) << "\n";
    }
    db::CloseDatabase(h);
    return 0;
}
