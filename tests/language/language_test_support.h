// Helpers of the language tests: small language tables in the program
// folder, and the tables the build compiled.
#pragma once

#include "datastore/table_access.h"
#include "platform/tablestore/tablestore.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <map>

namespace language_test {

namespace db = AFCoreDatabase;

// The folder where the build puts the compiled language tables.
inline QString BuiltDataFolder()
{
    return QStringLiteral(COINHARBOR_BUILT_DATA_DIR);
}

// Writes "Rsc" + language into the program folder with the texts, in the
// order given (not sorted).
inline void WriteLanguageTable(const QString& language, const std::map<qint32, QString>& texts,
                               bool reversed = true)
{
    const QString path = TablePath(QStringLiteral("Rsc") + language, true);
    bool removed = false;
    db::DeleteDatabase(path, removed);
    const db::Handle h = db::CreateDatabase(path, db::TypeDATA, db::CreatorSave);
    ASSERT_GT(h, 0);
    ASSERT_TRUE(db::CreateTable(h, QStringLiteral("Rsc") + language, QStringLiteral("ResourceID long,Text string")));
    auto add = [&](qint32 id, const QString& text) {
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(db::SetField(h, 0, id));
        ASSERT_TRUE(db::SetField(h, 1, text));
        ASSERT_TRUE(db::UpdateRecord(h));
    };
    // Added back to front, so only a sort puts them in order.
    if (reversed) {
        for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
            add(it->first, it->second);
        }
    } else {
        for (const auto& [id, text] : texts) {
            add(id, text);
        }
    }
    db::CloseDatabase(h);
}

// Copies a compiled table of the build into the program folder.
inline void InstallBuiltTable(const QString& language, const QString& programFolder)
{
    const QString name = QStringLiteral("/Rsc") + language + QStringLiteral(".pdb");
    QFile::remove(programFolder + name);
    ASSERT_TRUE(QFile::copy(BuiltDataFolder() + name, programFolder + name))
        << (BuiltDataFolder() + name).toStdString();
}

}  // namespace language_test
