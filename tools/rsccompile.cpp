// rsccompile: compiles a language-table source into its table file.
//
//   rsccompile <source.txt> <RscLanguage.pdb> [--reference <English.txt>]
//
// The source is UTF-8, one text per line: the ResourceID (section x 1000 +
// number) in decimal, a tab, the text. Empty lines and lines that begin with
// "#" are skipped. In a text, "\n" stands for a line feed, "\t" for a tab and
// "\\" for a backslash. The table is named after the output file, has the
// schema "ResourceID long,Text string" and is sorted by ResourceID. Any error
// (bad line, duplicate ResourceID) names the line, leaves no output file and
// exits with 1.
//
// With --reference, the source is a translation of that table and must hold
// exactly its ResourceIDs, each text keeping what the program reads or
// replaces in it (language_table_check.h); a translation that does not fails
// the build the same way.
#include "language_table_check.h"
#include "platform/tablestore/tablestore.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <map>

namespace db = AFCoreDatabase;

namespace {

int Fail(const QString& message)
{
    std::fprintf(stderr, "rsccompile: %s\n", qUtf8Printable(message));
    return 1;
}

// The text with its escapes resolved; false for an unknown escape.
bool Unescape(const QString& raw, QString& text)
{
    text.clear();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != QLatin1Char('\\')) {
            text += c;
            continue;
        }
        if (++i >= raw.size()) {
            return false;
        }
        switch (raw.at(i).unicode()) {
        case 'n':
            text += QChar(10);
            break;
        case 't':
            text += QChar(9);
            break;
        case '\\':
            text += QLatin1Char('\\');
            break;
        default:
            return false;
        }
    }
    return true;
}

bool ReadSource(const QString& path, std::map<qint32, QString>& texts, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    const QByteArray bytes = file.readAll();
    const QString content = QString::fromUtf8(bytes);
    if (content.toUtf8() != bytes) {
        error = QStringLiteral("%1 is not valid UTF-8").arg(path);
        return false;
    }
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QString where = QStringLiteral("%1:%2: ").arg(path).arg(n + 1);
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab <= 0) {
            error = where + QStringLiteral("expected a ResourceID, a tab and the text");
            return false;
        }
        const QString idText = line.left(tab);
        bool ok = false;
        const qlonglong id = idText.toLongLong(&ok);
        const bool digitsOnly =
            std::all_of(idText.begin(), idText.end(), [](QChar c) { return c.isDigit(); });
        if (!ok || !digitsOnly || id > 2147483647LL) {
            error = where + QStringLiteral("bad ResourceID \"%1\"").arg(idText);
            return false;
        }
        QString text;
        if (!Unescape(line.mid(tab + 1), text)) {
            error = where + QStringLiteral("bad escape in the text");
            return false;
        }
        if (!texts.emplace(qint32(id), text).second) {
            error = where + QStringLiteral("ResourceID %1 given twice").arg(id);
            return false;
        }
    }
    return true;
}

bool WriteTable(const QString& pathWithoutExtension, const QString& tableName,
                const std::map<qint32, QString>& texts, QString& error)
{
    bool removed = false;
    db::DeleteDatabase(pathWithoutExtension, removed);
    const db::Handle h = db::CreateDatabase(pathWithoutExtension, db::TypeDATA, db::CreatorSave);
    if (h <= 0) {
        error = QStringLiteral("cannot create %1.pdb (code %2)")
                    .arg(pathWithoutExtension)
                    .arg(db::LastOpenError());
        return false;
    }
    bool ok = db::CreateTable(h, tableName, QStringLiteral("ResourceID long,Text string"));
    for (auto it = texts.begin(); ok && it != texts.end(); ++it) {
        ok = db::AddNew(h) && db::SetField(h, 0, it->first) && db::SetField(h, 1, it->second) &&
             db::UpdateRecord(h);
    }
    ok = ok && db::SortTable(h, QStringLiteral("ResourceID"));
    const qint32 code = db::LastError(h);
    db::CloseDatabase(h);
    // The store's lock file beside a table it wrote (docs/formats.md) is of
    // no use in a table that ships read-only.
    QFile::remove(pathWithoutExtension + QStringLiteral(".pdb.lock"));
    if (!ok) {
        error = QStringLiteral("cannot write %1.pdb (code %2)").arg(pathWithoutExtension).arg(code);
        db::DeleteDatabase(pathWithoutExtension, removed);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool withReference = argc == 5 && QLatin1String(argv[3]) == QLatin1String("--reference");
    if (argc != 3 && !withReference) {
        return Fail(QStringLiteral("usage: rsccompile <source.txt> <RscLanguage.pdb> [--reference <English.txt>]"));
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    QString output = QString::fromLocal8Bit(argv[2]);
    if (output.endsWith(QStringLiteral(".pdb"), Qt::CaseInsensitive)) {
        output.chop(4);
    }
    std::map<qint32, QString> texts;
    QString error;
    const auto failWithoutTable = [&](const QString& message) {
        bool removed = false;
        db::DeleteDatabase(output, removed);
        return Fail(message);
    };
    if (!ReadSource(source, texts, error)) {
        return failWithoutTable(error);
    }
    if (withReference) {
        std::map<qint32, QString> reference;
        const QString referencePath = QString::fromLocal8Bit(argv[4]);
        if (!ReadSource(referencePath, reference, error)) {
            return failWithoutTable(error);
        }
        const QStringList problems = language_check::TranslationProblems(reference, texts);
        if (!problems.isEmpty()) {
            return failWithoutTable(source + QStringLiteral(" against ") + referencePath + QStringLiteral(":\n  ") +
                                    problems.join(QStringLiteral("\n  ")));
        }
    }
    if (!WriteTable(output, QFileInfo(output).fileName(), texts, error)) {
        return Fail(error);
    }
    // The table ships as the file alone, without a journal beside it.
    if (!db::CheckpointDatabase(output)) {
        return Fail(QStringLiteral("could not write ") + output + QStringLiteral(".pdb"));
    }
    return 0;
}
