// A language table for the tests of look-ups that read built-in names.
#pragma once

#include "table_test_support.h"

#include "datastore/settings_state.h"
#include "language/language_tables.h"

#include <QFile>

#include <map>

namespace table_test {

// A language table "Rsc" + language in the program folder with these texts,
// opened and sorted as at start-up.
inline void OpenLanguageTable(const QString& language, const std::map<qint32, QString>& texts)
{
    const QString path = TablePath(QStringLiteral("Rsc") + language, true);
    bool removed = false;
    db::DeleteDatabase(path, removed);
    const db::Handle h = db::CreateDatabase(path, db::TypeDATA, db::CreatorSave);
    ASSERT_GT(h, 0);
    ASSERT_TRUE(db::CreateTable(h, QStringLiteral("Rsc") + language,
                                QStringLiteral("ResourceID long,Text string")));
    for (const auto& [id, text] : texts) {
        ASSERT_TRUE(db::AddNew(h));
        ASSERT_TRUE(db::SetField(h, 0, id));
        ASSERT_TRUE(db::SetField(h, 1, text));
        ASSERT_TRUE(db::UpdateRecord(h));
    }
    db::CloseDatabase(h);
    Settings().LanguageName = language;
    ASSERT_TRUE(OpenRscDatabase(OpenModeReadWrite));
    SortRscLanguageDatabase();
}

// A test language table of tests/fixtures/lang copied into the program
// folder, beside the shipped ones.
inline void CopyFixtureLanguage(const QString& language)
{
    const QString name = QStringLiteral("Rsc") + language;
    bool removed = false;
    db::DeleteDatabase(TablePath(name, true), removed);
    ASSERT_TRUE(QFile::copy(QStringLiteral(COINHARBOR_FIXTURE_DIR "/") + name + QStringLiteral(".pdb"),
                            TablePath(name, true) + QStringLiteral(".pdb")))
        << language.toStdString();
    QFile::setPermissions(TablePath(name, true) + QStringLiteral(".pdb"),
                          QFile::ReadOwner | QFile::WriteOwner);
}

// The table copied (CopyFixtureLanguage) and opened as at start-up (the
// language becomes the interface's).
inline void OpenFixtureLanguage(const QString& language)
{
    CopyFixtureLanguage(language);
    Settings().LanguageName = language;
    ASSERT_TRUE(OpenRscDatabase(OpenModeReadWrite));
    SortRscLanguageDatabase();
}

}  // namespace table_test
