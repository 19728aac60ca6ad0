// Seeded mutations of the QIF and XML fixtures (tests/export/fixtures), run
// through the QIF reader for every target and through the XML reader, in
// both line loops: shared by the bounded fuzz test and the qifxmlfuzz tool,
// which runs longer under a time budget. No crash, no hang, reader state in
// its bounds, and every read that ends early ends with one message naming a
// line.
#pragma once

#include "text_fuzz.h"

#include "export/export_state.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QString>

namespace qif_xml_fuzz {

// The fixture files of the folder (".qif" and ".xml").
inline QList<QByteArray> SeedFiles(const QString& folder)
{
    QList<QByteArray> seeds;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.qif"), QStringLiteral("*.xml")}, QDir::Files,
                                             QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            seeds << file.readAll();
        }
    }
    return seeds;
}

// The pieces the readers look for, put in where they do most harm.
inline QByteArray Fragment(QRandomGenerator& random)
{
    static const char* const fragments[] = {
        "\n^\n", "\n^^ \n", "\n!Type:Bank\n", "\n!type:cat \n", "\n!Account\n", "\n!Type:Invst\n",
        "\n$-1,5\n", "\nS[x]/y\n", "\nSa:b\n", "\nNa:b\n", "\nI\n", "\nD1/2'3\n", "\nT1.2,3\n",
        "<", ">", "/>", "</", "<Record>", "</Record>", "<Name>", "</Name>", "<!--", "-->", "<?x?>",
        "&amp;", "&#x10FFFF;", "&#xD800;", "&#99999999;", "&", ";", "<a b='c'/>", "\r", "\n", "\r\n"};
    return QByteArray(fragments[random.bounded(int(std::size(fragments)))]);
}

// The text fuzzer's byte changes, or fragments of the formats put in,
// lines repeated and deep nesting.
inline QByteArray Mutate(QByteArray bytes, QRandomGenerator& random)
{
    const int changes = 1 + int(random.bounded(4));
    for (int i = 0; i < changes; ++i) {
        const qsizetype at = bytes.isEmpty() ? 0 : qsizetype(random.bounded(quint32(bytes.size())));
        switch (random.bounded(4)) {
        case 0:
            bytes = text_fuzz::Mutate(bytes, random);
            break;
        case 1:
            bytes.insert(at, Fragment(random));
            break;
        case 2: {
            const qsizetype end = bytes.indexOf('\n', at);
            const QByteArray line = bytes.mid(at, end < 0 ? -1 : end - at + 1);
            bytes.insert(at, line.repeated(1 + int(random.bounded(50))));
            break;
        }
        default:
            bytes.insert(at, QByteArray(random.bounded(2) == 0 ? "<x>" : "\nS\n$1\n").repeated(1 + int(random.bounded(40))));
            break;
        }
    }
    return bytes;
}

// Runs the bytes through both loops as QIF for every target and as XML; the
// empty text when every run behaved, else what went wrong.
inline QString RunOne(const QByteArray& bytes)
{
    platform::ListControl mapping;
    for (const char* title : {"Name", "Account Number", "Notes", "Bank", "#"}) {
        mapping.addItem(QString::fromLatin1(title), mapping.count());
    }
    struct Run {
        ImportExportFileType type;
        ImportExportTableCode table;
    };
    using C = ImportExportTableCode;
    const Run runs[] = {{ImportExportFileType::Qif, C::Accounts},   {ImportExportFileType::Qif, C::Vendors},
                        {ImportExportFileType::Qif, C::Actions},    {ImportExportFileType::Qif, C::Categories},
                        {ImportExportFileType::Qif, C::Payments},   {ImportExportFileType::Xml, C::Accounts}};
    for (const bool unicode : {false, true}) {
        for (const Run& run : runs) {
            ExportStateRecord& s = ExportState();
            s.ExportFormatType = run.type;
            s.TransferTableCode = run.table;
            s.XmlRecordName = QStringLiteral("Record");
            QString problem = text_fuzz::ReadOnce(bytes, unicode, mapping, 1252);
            if (problem.isEmpty() && (s.XmlElementDepth < 0 || s.QifSplits.size() > kMaxQifSplits)) {
                problem = QStringLiteral("reader state out of bounds: depth %1, %2 splits")
                              .arg(s.XmlElementDepth)
                              .arg(s.QifSplits.size());
            }
            if (!problem.isEmpty()) {
                return problem + QStringLiteral(" (type %1, table %2, %3)")
                                     .arg(qint32(run.type))
                                     .arg(qint32(run.table))
                                     .arg(unicode ? QStringLiteral("Unicode") : QStringLiteral("ANSI"));
            }
        }
    }
    return QString();
}

}  // namespace qif_xml_fuzz
