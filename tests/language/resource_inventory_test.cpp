// Every text the code asks for must be in the English table that ships with
// the program: the numbers named in calls in the sources, and the numbers
// the code computes (ComputedResourceIDs).
#include "language/resource_inventory.h"
#include "language_test_support.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>

using namespace language_test;

namespace {

// The ResourceIDs named by literal numbers in calls of the look-ups.
QList<qint32> LiteralResourceIDs(const QString& source)
{
    QList<qint32> ids;
    // The word boundary in front keeps MyGetResourceText from matching. Both arguments must be
    // plain digits, so a call with a variable is left to ComputedResourceIDs.
    static const QRegularExpression sectionAndNumber(QStringLiteral(
        R"(\b(GetResourceText|GetTextWithSlash)\s*\(\s*(\d+)\s*,\s*(\d+)\s*\))"));
    static const QRegularExpression byId(
        QStringLiteral(R"(\b(FindResourceText|GetResourceTextByID)\s*\(\s*(\d+)\s*\))"));
    // The name of the call is not captured here, so group 1 is the section and group 2 the number,
    // one lower than in the patterns above.
    static const QRegularExpression listItem(
        QStringLiteral(R"(\bAddResourceItem\s*\([^,()]+,\s*(\d+)\s*,\s*(\d+)\s*,)"));
    for (auto it = sectionAndNumber.globalMatch(source); it.hasNext();) {
        const auto m = it.next();
        // Section and number make one ID, so GetResourceText(61, 5) asks for 61005.
        ids << m.captured(2).toInt() * 1000 + m.captured(3).toInt();
        // GetTextWithSlash needs text 200025 besides its own, so each such call asks for two IDs.
        if (m.captured(1) == QStringLiteral("GetTextWithSlash")) {
            ids << 200025;
        }
    }
    for (auto it = byId.globalMatch(source); it.hasNext();) {
        ids << it.next().captured(2).toInt();
    }
    for (auto it = listItem.globalMatch(source); it.hasNext();) {
        const auto m = it.next();
        ids << m.captured(1).toInt() * 1000 + m.captured(2).toInt();
    }
    return ids;
}

// Reads the whole compiled table into a map ordered by ResourceID. If the table does not open, the
// test is marked as failed and an empty map returned. ADD_FAILURE is used because the ASSERT
// macros need a function without a return value.
QMap<qint32, QString> BuiltTexts(const QString& language)
{
    QMap<qint32, QString> texts;
    const db::Handle h = db::OpenDatabase(BuiltDataFolder() + QStringLiteral("/Rsc") + language, db::ModeRead);
    if (h == 0) {
        ADD_FAILURE() << "no built table for " << language.toStdString();
        return texts;
    }
    for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
        texts.insert(db::GetField(h, 0).toInt(), db::GetField(h, 1).toString());
    }
    db::CloseDatabase(h);
    return texts;
}

TEST(ResourceInventory, FindsTheNumbersOfLiteralCalls)
{
    const QString sample = QStringLiteral(
        "a = GetResourceText(61, 5); b = GetTextWithSlash( 3 , 35 );\n"
        "c = FindResourceText(61016) + GetResourceTextByID(50100);\n"
        "AddResourceItem(list, 171, 2, -100); GetResourceText(section, 4); MyGetResourceText(1, 2);");
    QList<qint32> ids = LiteralResourceIDs(sample);
    // The IDs come grouped by pattern and not in the order of the text, so they are sorted before
    // comparing. 200025 is there through the call with 3 and 35.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, QList<qint32>({3035, 50100, 61005, 61016, 171002, 200025}));
}

TEST(ResourceInventory, EnglishHoldsEveryTextTheCodeAsksFor)
{
    QList<qint32> asked = ComputedResourceIDs();
    int files = 0;
    QDirIterator it(QStringLiteral(COINHARBOR_SOURCE_DIR) + QStringLiteral("/src"),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        asked << LiteralResourceIDs(QString::fromUtf8(file.readAll()));
        ++files;
    }
    // Guards against a wrong source folder: with no files read, hardly anything would be asked for
    // and the test would pass without having checked the sources.
    EXPECT_GT(files, 10);
    ASSERT_FALSE(asked.isEmpty());

    const QMap<qint32, QString> english = BuiltTexts(QStringLiteral("English"));
    QStringList missing;
    // The set drops repeats, so a text used in many places is reported once.
    for (const qint32 id : QSet<qint32>(asked.begin(), asked.end())) {
        if (!english.contains(id)) {
            // The ID is split back into the form used in calls: 61005 is shown as 61/5.
            missing << QStringLiteral("%1/%2").arg(id / 1000).arg(id % 1000);
        }
    }
    // A QSet has no fixed order, and sorting keeps the failure text the same from run to run.
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << "RscEnglish lacks: " << missing.join(", ").toStdString();
}

TEST(ResourceInventory, TheEnglishTableIsItsWholeSourceWithTheFixedTexts)
{
    QFile source(QStringLiteral(COINHARBOR_SOURCE_DIR) + QStringLiteral("/data/lang/English.txt"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QMap<qint32, QString> expected;
    for (const QString& line : QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        // Takes all that follows the first tab, so a text holding further tabs stays whole.
        QString text = line.section(QLatin1Char('\t'), 1);
        // The source writes line breaks and tabs as a backslash and a letter, since real ones
        // would end the line or split it. They become the real characters before comparing.
        text.replace(QStringLiteral("\\n"), QStringLiteral("\n")).replace(QStringLiteral("\\t"), QStringLiteral("\t"));
        expected.insert(line.section(QLatin1Char('\t'), 0, 0).toInt(), text);
    }
    const QMap<qint32, QString> english = BuiltTexts(QStringLiteral("English"));
    // Comparing the maps finds a changed text, a row the table lacks and a row the source does not
    // have.
    EXPECT_EQ(english, expected);

    EXPECT_EQ(english.value(50100), QStringLiteral("20061203"));
    EXPECT_EQ(english.value(50030), QStringLiteral("1"));
    ASSERT_FALSE(english.value(1000).isEmpty());
    EXPECT_LT(english.value(1000).at(0).unicode(), 256);
    for (const qint32 id : {50010, 50011, 50012, 50013, 50014, 50015, 200025}) {
        EXPECT_TRUE(english.contains(id)) << id;
    }
    // Built-in names are told apart by their text alone.
    for (const qint32 section : {55, 58}) {
        QSet<QString> seen;
        // The map is ordered by ID, so the walk for section 55 starts at the first ID from 55000
        // on and stops before 56000.
        for (auto it = english.lowerBound(section * 1000); it != english.end() && it.key() < (section + 1) * 1000;
             ++it) {
            EXPECT_FALSE(seen.contains(it.value())) << it.key();
            seen << it.value();
        }
    }
}

}  // namespace
