/*
 * Finds interface texts in the open language table, where a text's id is its section times 1000
 * plus its number: section 50, number 100 is 50100. Single lookups go through LookUp, and a closed
 * table or a missing id ends as an empty text; section walks position the cursor and step forward
 * until the ids leave the section. Both move the cursor of one shared handle, which
 * OpenRscDatabase fills. Common texts are copied into UITexts, while the version check opens a
 * handle of its own.
 */
#include "language/language_tables.h"

#include "datastore/datastore_seams.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_schemas.h"
#include "foundation/dates.h"
#include "foundation/error_report.h"
#include "language/language_state.h"
#include "language/text_direction.h"
#include "language/text_encoding.h"

namespace db = AFCoreDatabase;

namespace {

constexpr qint32 kSectionSize = 1000;
constexpr qint32 kLastNumber = 999;
constexpr qint32 kVersionDateId = 50100;
constexpr qint32 kSlashSection = 200;
constexpr qint32 kSlashNumber = 25;
constexpr qint32 kNumberFromText = -100;

// The sections of the common texts and where each starts in UITexts.
struct CommonTextGroup {
    qint32 section;
    int offset;
};
// The offset is added to the number within the section, so 201007 goes to 7 + 29 = 36. Section 200
// has room for numbers 0 to 28; a higher one shares its place with section 201, which is loaded
// later.
constexpr CommonTextGroup kCommonTextGroups[] = {
    {200, 0}, {201, 29}, {202, 43}, {203, 52}, {204, 61},
    {206, 66}, {210, 71}, {211, 80}, {212, 84}, {255, 91},
};

const QString kTablePrefix = QStringLiteral("Rsc");

db::Handle Table()
{
    return Language().LanguageTableHandle;
}

// The text of a ResourceID in the open table; false, with the table's error
// code, when the table is closed or lacks it.
bool LookUp(qint32 resourceId, QString& text, qint32& errorCode)
{
    // Cleared first, because TextOf ignores the result and relies on an empty text after a
    // failure.
    text.clear();
    const db::Handle h = Table();
    if (h == 0) {
        errorCode = db::ErrBadHandle;
        return false;
    }
    db::FindFirst(h, 0, resourceId);
    errorCode = db::LastError(h);
    if (errorCode != 0) {
        return false;
    }
    text = db::GetField(h, 1).toString();
    return true;
}

QString TextOf(qint32 resourceId)
{
    QString text;
    qint32 errorCode = 0;
    LookUp(resourceId, text, errorCode);
    return text;
}

// Positions the open table on the first record at or after the ResourceID
// (the table is sorted by ResourceID, so a miss leaves the cursor there).
void PositionAt(db::Handle h, qint32 resourceId)
{
    db::FindFirst(h, 0, resourceId);
}

// A part of a date text read as a whole number; 0 when it is not one.
int WholeNumber(const QString& part)
{
    bool ok = false;
    const int value = part.toInt(&ok);
    return ok ? value : 0;
}

// The data store's look-ups of built-in names read this table, and its
// re-encodings use the real converters from here on.
void InstallLanguageSeams()
{
    DataStoreSeams& seams = DataStoreServices();
    seams.FindLanguageText = LookUp;
    seams.FindLanguageTextNumber = FindResourceNumber;
    seams.ReverseIfRTL = ReverseIfRTL;
    InstallTextEncodingSeams();
}

}  // namespace

bool OpenRscDatabase(int mode)
{
    InstallLanguageSeams();
    return OpenPDBFile(kTablePrefix + Settings().LanguageName, Language().LanguageTableHandle, mode,
                       1);
}

void SortRscLanguageDatabase()
{
    const db::Handle h = Table();
    if (h == 0) {
        ErrorReport(QStringLiteral("SortRscLanguageDatabase"), 100, QStringLiteral("Database closed"),
                    ReportRequest());
        return;
    }
    // The section walks stop at the first id past their section, so records out of order could be
    // missed.
    if (!db::SortTable(h, LanguageTableSortKeys)) {
        ErrorReport(QStringLiteral("SortRscLanguageDatabase"), 100,
                    QStringLiteral("code ") + QString::number(db::LastError(h)), ReportRequest());
    }
}

QString GetResourceText(qint32 section, qint32 number)
{
    return TextOf(section * kSectionSize + number);
}

QString GetScreenText(qint32 number)
{
    // With screen type 3 shown, number 12 reads id 3012.
    return TextOf(Language().CurrentScreenType() * kSectionSize + number);
}

QString GetTextWithSlash(qint32 section, qint32 number)
{
    return GetResourceText(section, number) + QLatin1Char('/') +
           GetResourceText(kSlashSection, kSlashNumber);
}

QString GetResourceTextByID(qint32 resourceId)
{
    return TextOf(resourceId);
}

QString FindResourceText(qint32 resourceId)
{
    return TextOf(resourceId);
}

// The visitor returns false to end the walk. It must not look up other texts on the way: a lookup
// moves the same cursor, and MoveNext would go on from there.
void ForEachSectionText(qint32 section, const std::function<bool(qint32 number, const QString& text)>& visit)
{
    const db::Handle h = Table();
    if (h == 0) {
        return;
    }
    const qint32 first = section * kSectionSize;
    for (PositionAt(h, first); !db::IsEOF(h); db::MoveNext(h)) {
        const qint32 resourceId = db::GetField(h, 0).toInt();
        if (resourceId > first + kLastNumber) {
            return;
        }
        if (resourceId >= first && !visit(resourceId % kSectionSize, db::GetField(h, 1).toString())) {
            return;
        }
    }
}

// The first equal text wins, case included; number keeps its old value when none matches.
bool FindResourceNumber(qint32 section, const QString& text, qint32& number)
{
    bool found = false;
    ForEachSectionText(section, [&](qint32 n, const QString& t) {
        found = t == text;
        if (found) {
            number = n;
        }
        return !found;
    });
    return found;
}

// An itemData of -100 is a marker: the item then carries the text's own number instead.
void AddResourceItem(platform::ListControl& list, qint32 section, qint32 number, qint32 itemData)
{
    list.addItem(GetResourceText(section, number), itemData == kNumberFromText ? number : itemData);
}

// Places in UITexts for which the table has no record keep their earlier text.
void LoadTextArray(qint32 firstResourceId, int offset)
{
    const db::Handle h = Table();
    if (h == 0) {
        return;
    }
    auto& texts = Language().UITexts;
    for (PositionAt(h, firstResourceId); !db::IsEOF(h); db::MoveNext(h)) {
        const qint32 resourceId = db::GetField(h, 0).toInt();
        if (resourceId < firstResourceId) {
            continue;
        }
        if (resourceId > firstResourceId + kLastNumber) {
            return;
        }
        const int index = resourceId % kSectionSize + offset;
        // Ids rise, so the records after this one would not fit either: 255031 gives 31 + 91 =
        // 122, one past the last place.
        if (index >= kUITextCount) {
            return;
        }
        texts[index] = db::GetField(h, 1).toString();
    }
}

void LoadCommonTexts()
{
    for (const CommonTextGroup& group : kCommonTextGroups) {
        LoadTextArray(group.section * kSectionSize, group.offset);
    }
}

// Gives 0 for a matching table, 1 when it cannot be opened, and 2 when the date text is missing,
// is not eight characters long or names another date, older or newer.
int CheckRscVersion(const QString& languageName)
{
    db::Handle h = 0;
    if (!OpenPDBFile(kTablePrefix + languageName, h, OpenModeRead, 1)) {
        return 1;
    }
    QString text;
    db::FindFirst(h, 0, kVersionDateId);
    if (db::LastError(h) == 0) {
        text = db::GetField(h, 1).toString();
    }
    db::CloseDatabase(h);
    if (text.size() != 8) {
        return 2;
    }
    const double date = DateSerial(WholeNumber(text.mid(0, 4)), WholeNumber(text.mid(4, 2)),
                                   WholeNumber(text.mid(6, 2)));
    // The text 20061203 is split into 2006, 12 and 3. Comparing the doubles exactly works because
    // both dates are made by DateSerial.
    return date == Language().ThisVersionDate ? 0 : 2;
}
