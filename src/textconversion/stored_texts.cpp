/*
 * Rewrites the texts kept in the data tables from one encoding to another, for Hebrew, Russian,
 * Arabic and Persian. ChangeFilesEncoding first writes what it is about to do into a run table;
 * Run::Go then converts the tables step by step and notes each finished step in the same commit
 * group as its changes. A run that was cut short leaves that table behind, and
 * CompleteInterruptedEncodingChange reads it later and goes on with the steps not yet noted.
 * CheckEncodingChange compares the settings with the stored encoding and decides whether a run is
 * needed at all.
 */
#include "textconversion/stored_texts.h"

#include "datastore/datastore_seams.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_rebuild.h"
#include "foundation/error_report.h"
#include "language/fonts.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "language/text_encoding.h"
#include "lookups/lookups_state.h"
#include "lookups/personal_fields.h"
#include "money/account_tables.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

// Field 0 tells the kind of a row and field 1 its content: one "run" row with the parameters, then
// a "done" row with the key of each finished step. These words are stored in files, so after a
// change to them an interrupted run could no longer be read.
const QString kRunSchema = QStringLiteral("Step string,Value string");
const QString kParametersStep = QStringLiteral("run");
const QString kDoneStep = QStringLiteral("done");

// In the payments and actions tables this one field is converted; the other tables go through the
// conversion of all text fields.
constexpr int kPaymentsDescriptionField = 10;
constexpr int kActionsDescriptionField = 26;
// The numbers also form the step keys, F19 to F27, by which a resumed run knows what is finished.
constexpr int kPersonalFieldTables[] = {19, 20, 21, 22, 23, 27};

std::function<void(const QString&)> g_stepHook;  // tests only

enum class Script { None, Hebrew, Russian, Arabic };

// The match is exact, case included. Persian is converted like Arabic, and a language not named
// here gives None, for which no text is changed.
Script ScriptOf(const QString& language)
{
    if (language == QLatin1String("Hebrew")) {
        return Script::Hebrew;
    }
    if (language == QLatin1String("Russian")) {
        return Script::Russian;
    }
    if (language == QLatin1String("Arabic") || language == QLatin1String("Persian")) {
        return Script::Arabic;
    }
    return Script::None;
}

// The Russian conversion has no use for reverse, so it is dropped there. The callers move the
// table to its first record beforehand.
void ConvertWholeTable(Script script, db::Handle h, int change, int reverse)
{
    switch (script) {
    case Script::Hebrew:
        ChangeHebrewFileEncoding(h, change, reverse);
        break;
    case Script::Russian:
        ChangeRussianFileEncoding(h, change);
        break;
    case Script::Arabic:
        ChangeArabicEncoding(h, change, reverse);
        break;
    case Script::None:
        break;
    }
}

// A personal-field table converted whole, when it opens.
void ConvertPersonalFieldsTable(Script script, int tableNumber, int change, int reverse)
{
    ShowUpdatingProgress(QStringLiteral("Personal Fields"));
    if (!OpenPersonalFieldsTable(OpenModeReadWrite, tableNumber)) {
        return;
    }
    const db::Handle h = Lookups().PersonalFieldsHandle;
    db::MoveFirst(h);
    ConvertWholeTable(script, h, change, reverse);
    ClosePersonalFieldsDatabase();
}

// What a run converts, as recorded in its run table.
struct RunParameters {
    int tableSet = 0;
    int change = 0;
    int reverse = 0;
    bool withLanguageTable = false;
    QString language;

    QString Text() const
    {
        // Table set 3, change 2, reverse 0, with the language table, in Hebrew, becomes
        // 3,2,0,1,Hebrew. FromText counts on exactly five parts, which holds because the languages
        // that get a run table have no comma in their names.
        return QStringList{QString::number(tableSet), QString::number(change), QString::number(reverse),
                           withLanguageTable ? QStringLiteral("1") : QStringLiteral("0"), language}
            .join(QLatin1Char(','));
    }
    // With a wrong number of parts, out stays untouched and the caller treats the table as holding
    // no run.
    static bool FromText(const QString& text, RunParameters& out)
    {
        const QStringList parts = text.split(QLatin1Char(','));
        if (parts.size() != 5) {
            return false;
        }
        out = {parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3] == QLatin1String("1"), parts[4]};
        return true;
    }
};

// One run: its parameters, its run table and the steps already done.
class Run {
public:
    // Takes over the table handle, which the destructor closes; that is why copying is ruled out,
    // as two objects would close the same handle. The handle is 0 for a language without a
    // conversion, and no step is then recorded.
    Run(const RunParameters& p, db::Handle table, QSet<QString> done)
        : p_(p), table_(table), done_(std::move(done)), script_(ScriptOf(p.language))
    {
    }
    // A run that did not get to its end keeps its run table for the next
    // start.
    ~Run() { db::CloseDatabase(table_); }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    void Go();

private:
    bool Converts() const { return script_ != Script::None; }
    std::function<QString(const QString&)> TextConverter(int reverse) const;
    // Converts in one commit group with the record that it is done.
    void Step(const QString& key, const std::function<void()>& convert);
    void ConvertField(db::Handle h, int field) const;
    void ConvertWhole(db::Handle h) const;
    void LanguageTable();
    void AccountsAndPayments();

    RunParameters p_;
    db::Handle table_;
    QSet<QString> done_;
    // Taken from the language in the parameters, not from the settings, so a resumed run goes on
    // in the language it was started with even if the user has changed it since.
    Script script_;
};

std::function<QString(const QString&)> Run::TextConverter(int reverse) const
{
    // Copies for the lambdas to capture, so the function returned does not depend on this object.
    // With no script the result is an empty function that must not be called; Step turns such a
    // run away before it could be.
    const int change = p_.change;
    switch (script_) {
    case Script::Hebrew:
        return [=](const QString& t) { return ConvertHebrewText(t, change, reverse); };
    case Script::Russian:
        return [=](const QString& t) { return ConvertRussianText(t, change); };
    case Script::Arabic:
        return [=](const QString& t) { return ConvertArabicText(t, change, reverse); };
    case Script::None:
        break;
    }
    return nullptr;
}

void Run::Step(const QString& key, const std::function<void()>& convert)
{
    // A step recorded by an interrupted run is passed over here. Without this test its texts would
    // be converted a second time.
    if (done_.contains(key) || !Converts()) {
        return;
    }
    // The changed texts and the row that says so share one group. Were the row written separately,
    // a crash between the two would leave converted texts that the next start takes for
    // unconverted ones.
    db::BeginCommitGroup();
    convert();
    const bool recorded = db::AddNew(table_) && db::SetField(table_, 0, kDoneStep) &&
                          db::SetField(table_, 1, key) && db::UpdateRecord(table_);
    // Read before the group is ended, so that the report carries the code left by writing the row.
    // EndCommitGroup stands first in the test below, which ends the group even when the row could
    // not be written.
    const qint32 error = db::LastError(table_);
    if (!db::EndCommitGroup() || !recorded) {
        // Nothing of the step reached a file; the next start does it again.
        ErrorReport(QStringLiteral("ChangeFilesEncoding"), 100, key + QStringLiteral(" code ") + QString::number(error),
                    ReportRequest());
        return;
    }
    // Reached when the row was written and the group ended well, so the hook sees finished steps
    // only.
    done_.insert(key);
    if (g_stepHook) {
        g_stepHook(key);
    }
}

void Run::ConvertField(db::Handle h, int field) const
{
    switch (script_) {
    case Script::Hebrew:
        ConvertHebrewField(h, field, p_.change, p_.reverse);
        break;
    case Script::Russian:
        ConvertRussianField(h, field, p_.change);
        break;
    case Script::Arabic:
        ConvertArabicField(h, field, p_.change, p_.reverse);
        break;
    case Script::None:
        break;
    }
}

void Run::ConvertWhole(db::Handle h) const
{
    ConvertWholeTable(script_, h, p_.change, p_.reverse);
}

void Run::LanguageTable()
{
    ShowUpdatingProgress(QStringLiteral("Resources"));
    const db::Handle h = Language().LanguageTableHandle;
    if (h == 0) {
        return;
    }
    // Its order is the text direction's business: letters only.
    Step(QStringLiteral("Resources"), [&] {
        db::MoveFirst(h);
        ConvertTextFields(h, TextConverter(0));
    });
    // The table is opened afresh whether the step ran or was skipped. The shared handle is cleared
    // in between so that it does not name a closed table.
    db::CloseDatabase(h);
    Language().LanguageTableHandle = 0;
    OpenRscDatabase(3);
}

// The accounts table is opened for any table set: besides being converted itself, it supplies the
// account numbers by which the payments tables are found.
void Run::AccountsAndPayments()
{
    ShowUpdatingProgress(QStringLiteral("Accounts"));
    if (!OpenAccountsDatabase(OpenModeReadWrite)) {
        return;
    }
    const db::Handle accounts = DataStore().AccountsHandle;
    const int set = p_.tableSet;
    if (set == EncodingTableSet::All || set == EncodingTableSet::Accounts) {
        Step(QStringLiteral("Accounts"), [&] {
            db::MoveFirst(accounts);
            ConvertWhole(accounts);
        });
    }
    if (set == EncodingTableSet::All || set == EncodingTableSet::Payments) {
        // The numbers are collected first, so the walk through the accounts is over before the
        // first payments table is opened and does not depend on the position in the accounts table
        // after that.
        std::vector<qint32> ids;
        for (db::MoveFirst(accounts); !db::IsEOF(accounts); db::MoveNext(accounts)) {
            ids.push_back(db::GetField(accounts, 0).toInt());
        }
        for (const qint32 id : ids) {
            // Without a conversion there is no reason to open, and so perhaps to create, a
            // payments table.
            if (!Converts()) {
                continue;
            }
            // Opening creates a missing table, as every account has one.
            const db::Handle payments = OpenPaymentsDatabase(id, OpenModeReadWrite);
            if (payments == 0) {
                continue;
            }
            // Each account is a step of its own, such as P12 for account 12. A run that stopped
            // after P12 goes on with the accounts not yet recorded instead of starting the
            // payments over.
            Step(QStringLiteral("P%1").arg(id), [&] {
                db::MoveFirst(payments);
                ConvertField(payments, kPaymentsDescriptionField);
            });
            db::CloseDatabase(payments);
        }
    }
    CloseAccountsDatabase();
}

// Works through the tables in a fixed order. A single table set picks its own block, while the
// currencies and the personal fields are converted with All only. A table that does not open is
// passed over.
void Run::Go()
{
    const int set = p_.tableSet;
    const bool all = set == EncodingTableSet::All;
    if (p_.withLanguageTable) {
        LanguageTable();
    }
    AccountsAndPayments();
    if (all || set == EncodingTableSet::Transactions) {
        ShowUpdatingProgress(QStringLiteral("Actions"));
        if (OpenActionsDatabase(OpenModeReadWrite, 0)) {
            const db::Handle h = DataStore().ActionsHandle;
            Step(QStringLiteral("Actions"), [&] {
                db::MoveFirst(h);
                ConvertField(h, kActionsDescriptionField);
            });
            CloseActionsDatabase();
        }
    }
    if (all || set == EncodingTableSet::UserCategories) {
        ShowUpdatingProgress(QStringLiteral("User Categories"));
        if (OpenUserCategoriesDatabase(OpenModeReadWrite)) {
            const db::Handle h = DataStore().UserCategoriesHandle;
            Step(QStringLiteral("UserCategories"), [&] {
                db::MoveFirst(h);
                ConvertWhole(h);
            });
            CloseUserCategoriesDatabase();
        }
    }
    if (all) {
        ShowUpdatingProgress(QStringLiteral("Finance"));
        if (OpenCurrenciesDatabase(OpenModeReadWrite)) {
            const db::Handle h = DataStore().CurrenciesHandle;
            Step(QStringLiteral("Currencies"), [&] {
                db::MoveFirst(h);
                ConvertWhole(h);
            });
            CloseCurrenciesDatabase();
        }
    }
    if (all || set == EncodingTableSet::Persons) {
        ShowUpdatingProgress(QStringLiteral("Persons"));
        if (OpenPersonsDatabase(OpenModeReadWrite)) {
            const db::Handle h = DataStore().PersonsHandle;
            Step(QStringLiteral("Persons"), [&] {
                // The usual order, key 4, may depend on texts that are being rewritten, which
                // could move records during the walk. So the table is sorted by key 0 meanwhile,
                // and the usual order is restored before the step ends.
                db::SortTable(h, QStringLiteral("0"));
                db::MoveFirst(h);
                ConvertWhole(h);
                db::SortTable(h, QStringLiteral("4"));
            });
            ClosePersonsDatabase();
        }
    }
    if (all || set == EncodingTableSet::UserVendors) {
        ShowUpdatingProgress(QStringLiteral("Vendors"));
        if (OpenUserVendorsDatabase(OpenModeReadWrite)) {
            const db::Handle h = DataStore().UserVendorsHandle;
            Step(QStringLiteral("UserVendors"), [&] {
                // As with the persons, the walk goes by key 0; the order to restore is asked for
                // afterwards because it is not a fixed one.
                db::SortTable(h, QStringLiteral("0"));
                db::MoveFirst(h);
                ConvertWhole(h);
                db::SortTable(h, GetUserVendorsSortKeys());
            });
            CloseUserVendorsDatabase();
        }
    }
    if (all) {
        // These tables are opened inside their steps, so a resumed run does not open the finished
        // ones again.
        for (const int table : kPersonalFieldTables) {
            Step(QStringLiteral("F%1").arg(table),
                 [&] { ConvertPersonalFieldsTable(script_, table, p_.change, p_.reverse); });
        }
    }
    DataStoreServices().HideWaitLabel();
    // Closed before its file is deleted, and set to 0 so that the destructor does not pass on a
    // handle already closed. With the table gone, the next start finds no run to complete.
    db::CloseDatabase(table_);
    table_ = 0;
    bool removed = false;
    db::DeleteDatabase(TablePath(EncodingRunTableName), removed);
}

// Creates the run table holding the parameters, made durable before any
// table is converted; 0 when it cannot be made.
db::Handle StartRunTable(const RunParameters& p)
{
    const QString path = TablePath(EncodingRunTableName);
    bool removed = false;
    // Done rows left by another run would make this one skip steps, so the table is made anew.
    db::DeleteDatabase(path, removed);
    const db::Handle h = db::CreateDatabase(path, db::TypeDATA, db::CreatorSave);
    if (h == 0) {
        return 0;
    }
    if (!db::CreateTable(h, EncodingRunTableName, kRunSchema) || !db::AddNew(h) ||
        !db::SetField(h, 0, kParametersStep) || !db::SetField(h, 1, p.Text()) || !db::UpdateRecord(h)) {
        // A table without its parameters tells a later start nothing, so it is removed again.
        db::CloseDatabase(h);
        db::DeleteDatabase(path, removed);
        return 0;
    }
    // The checkpoint is made with the table closed, so the handle returned is a new one; the Run
    // that receives it closes it.
    db::CloseDatabase(h);
    db::CheckpointDatabase(path);
    return db::OpenDatabase(path, db::ModeReadWrite);
}

}  // namespace

void ChangeHebrewFileEncoding(db::Handle handle, int change, int reverse)
{
    ConvertTextFields(handle, [&](const QString& t) { return ConvertHebrewText(t, change, reverse); });
}

void ChangeRussianFileEncoding(db::Handle handle, int change)
{
    ConvertTextFields(handle, [&](const QString& t) { return ConvertRussianText(t, change); });
}

void ChangeArabicEncoding(db::Handle handle, int change, int reverse)
{
    ConvertTextFields(handle, [&](const QString& t) { return ConvertArabicText(t, change, reverse); });
}

// Works outside a run: no run table is kept, and the language is the one set now. A language
// without a conversion leaves the texts as they are.
void ChangePersonalFieldsEncoding(int tableNumber, int change, int reverse)
{
    ConvertPersonalFieldsTable(ScriptOf(Settings().LanguageName), tableNumber, change, reverse);
}

// True when a run was found and carried on. Given a run row for all tables and the done rows
// Accounts and P1, Go skips these two steps and takes up the payments of the next account.
bool CompleteInterruptedEncodingChange()
{
    const QString path = TablePath(EncodingRunTableName);
    const db::Handle h = db::OpenDatabase(path, db::ModeReadWrite);
    if (h == 0) {
        return false;
    }
    RunParameters p;
    bool known = false;
    QSet<QString> done;
    for (db::MoveFirst(h); !db::IsEOF(h); db::MoveNext(h)) {
        const QString step = db::GetField(h, 0).toString();
        if (step == kParametersStep) {
            known = RunParameters::FromText(db::GetField(h, 1).toString(), p);
        } else if (step == kDoneStep) {
            done.insert(db::GetField(h, 1).toString());
        }
    }
    if (!known) {
        // Cut short before any table was converted.
        db::CloseDatabase(h);
        bool removed = false;
        db::DeleteDatabase(path, removed);
        return false;
    }
    Run(p, h, std::move(done)).Go();
    return true;
}

void ChangeFilesEncoding(int tableSet, int change, int reverse, bool withLanguageTable)
{
    // An older run has to be finished first: StartRunTable deletes its table, and with it the
    // knowledge of which tables are already converted.
    CompleteInterruptedEncodingChange();
    const RunParameters p{tableSet, change, reverse, withLanguageTable, Settings().LanguageName};
    // A language without a conversion needs no run table. Go still runs for it and reopens the
    // language table when asked to, but its steps do nothing. For the other languages nothing is
    // converted unless the run table could be made.
    const db::Handle table = ScriptOf(p.language) == Script::None ? 0 : StartRunTable(p);
    if (ScriptOf(p.language) != Script::None && table == 0) {
        ErrorReport(QStringLiteral("ChangeFilesEncoding"), 100, QStringLiteral("EncodingRun"), ReportRequest());
        return;
    }
    Run(p, table, {}).Go();
}

void CheckEncodingChange(bool force, bool& changed)
{
    // Comes before the stored encoding is read, because finishing an old run can change it.
    CompleteInterruptedEncodingChange();
    changed = false;
    const QString& language = Settings().LanguageName;
    LanguageState& l = Language();
    if (language == QLatin1String("Hebrew")) {
        // The letters the display font draws.
        const qint32 fontType = HebrewFontType(Fonts().CurrentFont);
        const qint32 stored = RscHebrewType();
        // Noted before the decision, so the shared state is right even when nothing needs
        // converting.
        l.RscEncodingTypes[0] = stored;
        const qint32 wanted = Settings().TextEncoding;
        // A setting above 0 names the wanted type, and 0 follows the display font. With type 1
        // stored, a setting of 2 converts to 2, while a setting of 0 with a font of type 1
        // converts nothing unless force is set.
        if (wanted > 0 && (force || stored != wanted)) {
            ChangeFilesEncoding(EncodingTableSet::All, wanted, 0, true);
            l.RscEncodingTypes[0] = RscHebrewType();
            changed = true;
        } else if (wanted == 0 && (force || stored != fontType)) {
            ChangeFilesEncoding(EncodingTableSet::All, fontType, 0, true);
            l.RscEncodingTypes[0] = fontType;
            changed = true;
        }
    } else if (language == QLatin1String("Russian")) {
        // The stored type alone decides here and force plays no part: the change goes one way,
        // from the code page to Unicode.
        if (RscTextType() == TextEncodingType::CodePage) {
            ChangeFilesEncoding(EncodingTableSet::All, EncodingChange::ToUnicode, 0, true);
            changed = true;
        }
    }
}

void SetEncodingStepHookForTest(std::function<void(const QString& step)> hook)
{
    g_stepHook = std::move(hook);
}

// Clears the test hook, so a test has to set its own after this call. The text-direction code
// reaches ChangeFilesEncoding through the entry filled here.
void InstallTextConversion()
{
    g_stepHook = nullptr;
    TextDirectionServices().ChangeFilesEncoding = ChangeFilesEncoding;
}
