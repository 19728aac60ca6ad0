/*
 * Finds out which tables of the data folder are lost or unreadable, tells the user and acts on the
 * answer. The checks write their findings into the data store's shared list of noted damage, and
 * the reports, the payments rebuild and the questions about account tables read that list back, so
 * noting has to come before asking. Lost settings are settled by a loop of their own, which can
 * restore a backup or let the table be made anew. The check of another folder borrows the same
 * shared store and puts it back afterwards.
 */
#include "shell/damage_report.h"

#include "shell/backup_restore.h"
#include "shell/data_folders.h"

#include "datastore/datastore_state.h"
#include "datastore/home_currency.h"
#include "datastore/kept_values.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_damage.h"
#include "datastore/table_records.h"
#include "datastore/table_schemas.h"
#include "foundation/error_report.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/languages.h"
#include "money/account_tables.h"
#include "money/account_tables_cache.h"
#include "money/money_state.h"
#include "money/rates.h"
#include "money/recalculation.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace db = AFCoreDatabase;

namespace {

constexpr qint32 kAccountNameField = 10;
constexpr qint32 kAccountCurrencyField = 2;
constexpr qint32 kActionCurrencyField = 21;
constexpr int kEndAfterReport = 1;
constexpr qint32 kExchangeRatesKind = 1;  // the finance kind of exchange rates

// The tables that a folder can miss or hold damaged and still be worked
// with: nothing else reads them at start.
bool ProgramNeedsTable(int tableNumber)
{
    // Table 0 stands for a file name outside the catalogue, such as a series or rates table, so
    // losing one of those does not end the program.
    return tableNumber != 0 && tableNumber != TableNumber::PersonsMSum && tableNumber != TableNumber::Holidays &&
           tableNumber != TableNumber::Finance;
}

// Looks the account up in the accounts table and falls back to its number when the table cannot be
// opened, the record is not there or the name is empty. The messages can therefore still name
// account 12 as "12" when the accounts table itself is the damaged one.
QString AccountName(qint32 accountId)
{
    db::Handle h = 0;
    QString name;
    if (OpenPDBFile(DataStore().TableFileNames[std::size_t(TableNumber::Accounts)], h, OpenModeRead, 0)) {
        if (db::FindFirst(h, 0, accountId)) {
            name = db::GetField(h, kAccountNameField).toString();
        }
        db::CloseDatabase(h);
    }
    return name.isEmpty() ? QString::number(accountId) : name;
}

QString StateText(TableDamageKind kind)
{
    switch (kind) {
    case TableDamageKind::Damaged:
        return GetResourceText(61, 461);
    case TableDamageKind::Foreign:
        return GetResourceText(61, 462);
    case TableDamageKind::MissingInUse:
        // Shares its text with the fall-through below, so the function has an answer for a value
        // outside the three cases too.
        break;
    }
    return GetResourceText(61, 463);
}

// "P12.pdb, the payments of the account "Visa": is damaged. Its balance..."
QString DamageLine(const TableDamage& damage)
{
    QString what;
    QString meaning;
    QChar kind;
    // The account test goes first and also sets kind, which is read only when an account was
    // found. Its payments and its other table get different words but the same meaning text.
    const qint32 account = AccountOfTableFile(damage.fileName, kind);
    const int table = TableOfFileStem(damage.fileName);
    if (account != 0) {
        what = (kind == QLatin1Char('P') ? GetResourceText(61, 464) : GetResourceText(61, 465)) + QStringLiteral(" \"") +
               AccountName(account) + QLatin1Char('"');
        meaning = GetResourceText(61, 468);
    } else if (table == 0) {
        // Neither an account's table nor one of the catalogue.
        what = GetResourceText(61, 466);
        meaning = GetResourceText(61, 469);
    } else {
        what = GetResourceText(61, 467);
        // The closing sentence depends on whether the program can go on without this table, by the
        // same test that ReportDamagedTables() uses to decide.
        meaning = (ProgramNeedsTable(table) ? GetResourceText(61, 470) : GetResourceText(61, 471));
    }
    return damage.fileName + QStringLiteral(".pdb, ") + what + QStringLiteral(": ") + StateText(damage.kind) +
           QStringLiteral(". ") + meaning;
}

QStringList DamagedFileNames()
{
    QStringList names;
    // Missing tables are left out, as there is no file to name. The noted names carry no
    // extension, so it is added here.
    for (const TableDamage& damage : NotedTableDamage()) {
        if (damage.kind != TableDamageKind::MissingInUse) {
            names << damage.fileName + QStringLiteral(".pdb");
        }
    }
    return names;
}

// The index and interest series the actions' linked amounts name: one
// missing is noted, since an amount linked to it would show unlinked. Only
// the amounts that are linked are read.
void NoteLostLinkedSeries()
{
    const QString& actions = DataStore().TableFileNames[std::size_t(TableNumber::Actions)];
    // Without an actions table there are no linked amounts to check.
    if (actions.isEmpty()) {
        return;
    }
    // The lambda works the value out from the actions table; StartCheckValue() gets it together
    // with a key made of a label and the table's file name.
    const QByteArray kept = StartCheckValue(KeptBytes(QStringLiteral("LinkedSeries"), actions), [&actions] {
        const QStringList fields = ActionsSchema.split(QLatin1Char(','));
        qint32 field = 0;
        // The field's position is taken from the schema text, not from a fixed number. The blank
        // after the name keeps a longer name with the same beginning from matching.
        while (field < fields.size() && !fields[field].trimmed().startsWith(QStringLiteral("AmountFunction "))) {
            ++field;
        }
        QSet<QString> named;
        db::Handle h = 0;
        if (OpenPDBFile(actions, h, OpenModeRead, 0)) {
            // A table with fewer fields than that position is not walked, so no field past its end
            // is read.
            if (field < db::FieldCount(h)) {
                for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
                    if (db::TextFieldLength(h, field) > 0) {
                        named.unite(LinkedSeriesNames(db::GetField(h, field).toString()));
                    }
                }
            }
            db::CloseDatabase(h);
        }
        // A QSet has no fixed order; sorting makes the same names give the same bytes at each run.
        QStringList sorted = named.values();
        sorted.sort();
        return KeptBytes(sorted);
    });
    QStringList named;
    // Bytes that cannot be read back as a list end the check with nothing noted.
    if (!ReadKeptBytes(kept, named)) {
        return;
    }
    const QDir folder(DataStore().DataFolder);
    for (const QString& series : named) {
        // The name filter of QDir ignores case by default, so a file written in other letter case
        // still counts as present.
        if (folder.entryList({series + QStringLiteral(".pdb")}, QDir::Files).isEmpty()) {
            NoteTableDamage(series, TableDamageKind::MissingInUse);
        }
    }
}

// The exchange-rate tables a folder shows were filled: a rate request of the
// schedule that ran (Sync: the pair in Code1 and Code2, the source in Code3,
// 0 for the settings' source) between currencies the accounts and actions
// use. Such a table missing was lost, and every amount it converts would
// show as unknown without a word of why. Nothing tells a table never filled
// from a lost one otherwise, so no other is named: its amounts show "?"
// with the missing-rate message.
void NoteLostRatesTables()
{
    // The home currency is in the set from the start, because amounts can be converted to it even
    // when no account or action is kept in it.
    QSet<qint32> currencies{ResolveHomeCurrency(kHomeCurrencyMark)};
    for (const int table : {TableNumber::Accounts, TableNumber::Actions}) {
        const qint32 field = table == TableNumber::Accounts ? kAccountCurrencyField : kActionCurrencyField;
        for (const qint32 currency : NumberFieldValues(DataStore().TableFileNames[std::size_t(table)], field)) {
            // Resolved before insertion, so the home-currency mark and the home currency's own
            // code become one entry.
            currencies.insert(ResolveHomeCurrency(currency));
        }
    }
    // Walks a whole table and hands each record to read; a table that cannot be opened simply adds
    // nothing.
    const auto collect = [&](int table, const auto& read) {
        db::Handle h = 0;
        if (!OpenPDBFile(DataStore().TableFileNames[std::size_t(table)], h, OpenModeRead, 0)) {
            return;
        }
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            read(h);
        }
        db::CloseDatabase(h);
    };
    QSet<QString> filled;
    collect(TableNumber::Sync, [&](db::Handle h) {
        SyncRecord r;
        // A request with LastSyncOK of 0 or less has no success on record, so its table may never
        // have been filled and is not called lost.
        if (!ReadRecordInto(h, r) || r.SyncType != SiteRequestType::FinanceBase + kExchangeRatesKind ||
            r.LastSyncOK <= 0) {
            return;
        }
        const qint32 one = ResolveHomeCurrency(r.Code1);
        const qint32 other = ResolveHomeCurrency(r.Code2);
        // Compared after resolving: a pair such as the home mark and the home currency's code is
        // one currency and needs no table.
        if (one != other && currencies.contains(one) && currencies.contains(other)) {
            filled.insert(RatesTableName(one, other, r.Code3 != 0 ? r.Code3 : Settings().RatesSource));
        }
    });
    const QDir folder(DataStore().DataFolder);
    for (const QString& table : filled) {
        if (folder.entryList({table + QStringLiteral(".pdb")}, QDir::Files).isEmpty()) {
            NoteTableDamage(table, TableDamageKind::MissingInUse);
        }
    }
}

}  // namespace

bool SettleLostSettings()
{
    DataStoreState& store = DataStore();
    // Each round either returns or asks again. True means the settings table was not lost or the
    // user agreed to a new one; false means a backup was restored or the program is ending.
    while (SettingsTableLost()) {
        const QString located = store.TableFileNames[std::size_t(TableNumber::Def)];
        // When no file was located the list holds an empty name, and the table's base name serves
        // for the message and the damage lookup.
        const QString name = located.isEmpty() ? store.TableBaseNames[std::size_t(TableNumber::Def)] : located;
        const TableDamage* damage = FindTableDamage(name);
        // Lost without a note means that no file was found, which the message words as missing.
        const TableDamageKind kind = damage != nullptr ? damage->kind : TableDamageKind::MissingInUse;
        // The language the lost settings named is not known: the program's own.
        if (Language().LanguageTableHandle == 0) {
            if (Settings().LanguageName.isEmpty()) {
                Settings().LanguageName = QStringLiteral("English");
            }
            // Has to come before the message is built, since its words are taken from the language
            // opened here.
            OpenLanguageOrEnglish();
        }
        const QString text = GetResourceText(61, 460) + QStringLiteral("\n\n") + name + QStringLiteral(".pdb, ") +
                             GetResourceText(61, 761) + QStringLiteral(": ") + StateText(kind) +
                             QStringLiteral(".\n\n") + GetResourceText(61, 762);
        const int answer = platform::MsgBox(text, platform::MbYesNoCancel, kProgramName);
        if (answer == platform::IdYes) {
            const QString chosen = ChooseDataFolder(0, 101, BackupRootFolder());
            // A backup counts only if one was chosen, it is not the data folder itself and
            // restoring it succeeded. Otherwise the loop tests the settings again and, if they are
            // still lost, repeats the question.
            if (!chosen.isEmpty() && !SameFolder(chosen, store.DataFolder) && RestoreChosenBackup(chosen)) {
                return false;
            }
            continue;
        }
        // Only an explicit No goes on to a new settings table.
        if (answer != platform::IdNo) {
            // Closed or cancelled: nothing made, the folder as it was found.
            platform::EndProgramNow(kEndAfterReport);
            return false;
        }
        if (kind != TableDamageKind::MissingInUse) {
            // Kept, not read: no table file of the folder, no backup's either.
            const QString folder = store.DataFolder + QLatin1Char('/');
            // The journal is moved along with its table, so that it does not stay beside the new
            // table under the old name. Each file gets its own new name ending in .damaged.
            for (const QString& file : {name + QStringLiteral(".pdb"), name + QStringLiteral(".pdb.jnl")}) {
                if (QFileInfo::exists(folder + file)) {
                    QFile::rename(folder + file, FreshFolder(store.DataFolder, file + QStringLiteral(".damaged")));
                }
            }
        }
        // Uses the same name as the lookup above, so the note that led to the question is the one
        // removed.
        ForgetTableDamage(name);
        // Made anew by the settings' reading with the user's consent: the
        // later report does not ask again.
        store.TableFileNames[std::size_t(TableNumber::Def)] = GetDefTableName(kUseDef);
        return true;
    }
    return true;
}

bool ReportDamagedTables()
{
    // Moved by the start's first stage: said once, whatever else is found.
    if (const QStringList aside = TablesSetAside(); !aside.isEmpty()) {
        // The list was copied into aside first, so it can be emptied before the message and still
        // be shown.
        ForgetTablesSetAside();
        const QString folder = QDir(DataStore().DataFolder).filePath(QLatin1String(kSetAsideFolder));
        platform::MsgBox(GetResourceText(61, 482).arg(QDir::toNativeSeparators(folder)) + QStringLiteral("\n\n") +
                             aside.join(QLatin1Char('\n')),
                         platform::MbOk, kProgramName);
    }
    // These three add notes for lost tables, so they run before FindDamagedTables() gathers what
    // the report lists.
    MissingCatalogueTablesInUse();
    NoteLostLinkedSeries();
    NoteLostRatesTables();
    const QList<TableDamage> found = FindDamagedTables();
    if (found.isEmpty()) {
        return true;
    }
    QString text = GetResourceText(61, 460) + QLatin1Char('\n');
    // A needed table that is damaged or foreign ends the program, because its file is still there
    // and would have to be overwritten. A needed one that is missing may be made anew, but only
    // after a question. For example, a damaged holidays table leads to a plain message and the
    // start goes on.
    bool mustEnd = false;
    QStringList missingNeeded;
    for (const TableDamage& damage : found) {
        text += QLatin1Char('\n') + DamageLine(damage);
        const int table = TableOfFileStem(damage.fileName);
        if (ProgramNeedsTable(table)) {
            if (damage.kind == TableDamageKind::MissingInUse) {
                missingNeeded << damage.fileName;
            } else {
                mustEnd = true;
            }
        }
    }
    text += QStringLiteral("\n\n") + GetResourceText(61, 472);
    // Tested before the missing tables: with one needed table damaged and another missing, there
    // is no offer to make the missing one.
    if (mustEnd) {
        platform::MsgBox(text + QStringLiteral("\n\n") + GetResourceText(61, 474), platform::MbOk, kProgramName);
        platform::EndProgramNow(kEndAfterReport);
    }
    // Only tables the program can do without were found, so telling the user is enough.
    if (missingNeeded.isEmpty()) {
        platform::MsgBox(text, platform::MbOk, kProgramName);
        return true;
    }
    if (platform::MsgBox(text + QStringLiteral("\n\n") + GetResourceText(61, 473), platform::MbYesNo,
                         kProgramName) != platform::IdYes) {
        // The settings tables are made before this question: the folder is
        // left as it was found.
        for (const QString& name : missingNeeded) {
            // A name noted as missing that has a file now got it after the check, and only such a
            // file is deleted.
            if (!QDir(DataStore().DataFolder).entryList({name + QStringLiteral(".pdb")}, QDir::Files).isEmpty()) {
                ForgetTableDamage(name);
                DeletePDBFile(name, false);
            }
        }
        platform::EndProgramNow(kEndAfterReport);
    }
    // Said and agreed: the verification makes them anew.
    for (const QString& name : missingNeeded) {
        ForgetTableDamage(name);
    }
    return true;
}

QStringList MissingTablesInUse(const QString& folder)
{
    // Points the shared store at the other folder, runs the same checks as the start's report and
    // then puts the three saved fields back. Nothing may return between the change and the
    // restoring, or the program would go on working with the other folder.
    DataStoreState& store = DataStore();
    const QString dataFolder = store.DataFolder;
    // A copy, not a reference, as the store's own list is overwritten by the locating below.
    const auto located = store.TableFileNames;
    const auto noted = store.DamagedTables;
    // Lives until the function returns, so it covers the checks and the restoring of the store.
    const OtherFolderCheck other;
    store.DataFolder = folder;
    // Emptied so that notes about the current folder do not appear in the other folder's result.
    store.DamagedTables.clear();
    // The lookups that follow open tables through the located names, so this comes before them.
    LocateDatabaseFiles(folder);
    MissingCatalogueTablesInUse();
    NoteLostLinkedSeries();
    NoteLostRatesTables();
    // The returned list is not needed: the notes are read from the store just below.
    FindDamagedTables();
    QStringList missing;
    for (const TableDamage& damage : NotedTableDamage()) {
        if (damage.kind == TableDamageKind::MissingInUse) {
            missing << damage.fileName + QStringLiteral(".pdb");
        }
    }
    store.DataFolder = dataFolder;
    store.TableFileNames = located;
    store.DamagedTables = noted;
    missing.sort(Qt::CaseInsensitive);
    return missing;
}

QSet<QString> LinkedSeriesNames(const QString& text)
{
    // Scans for terms made of LR or LD (an index) or R (an interest series) in either case, then
    // at least one blank and a number. In "100*LR 5|r 7" this finds index series 5 and interest
    // series 7, while "LR5" names nothing because the blank is missing.
    QSet<QString> named;
    const qsizetype n = text.size();
    const auto letter = [&](qsizetype i, char c) {
        // Takes c in lower case and also accepts its capital: 'l' matches "l" and "L". The bounds
        // test lets callers look past the end of the text.
        return i < n && (text[i] == QLatin1Char(c) || text[i] == QLatin1Char(char(c - 'a' + 'A')));
    };
    // Blanks and digits as the amounts are written: ASCII ones.
    const auto blank = [&](qsizetype i) {
        return i < n && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'));
    };
    const auto digit = [&](qsizetype i) { return i < n && text[i] >= u'0' && text[i] <= u'9'; };
    for (qsizetype start = 0; start < n; ++start) {
        // A term can begin only at the start of the text or right after * or |; blanks in front of
        // its letters are skipped below.
        if (start > 0 && text[start - 1] != QLatin1Char('*') && text[start - 1] != QLatin1Char('|')) {
            continue;
        }
        qsizetype i = start;
        while (blank(i)) {
            ++i;
        }
        bool interest = false;
        if (letter(i, 'l') && (letter(i + 1, 'r') || letter(i + 1, 'd'))) {
            i += 2;
        } else if (letter(i, 'r')) {
            interest = true;
            i += 1;
        } else {
            continue;
        }
        const qsizetype blanks = i;
        while (blank(i)) {
            ++i;
        }
        const qsizetype digits = i;
        while (digit(i)) {
            ++i;
        }
        // The first test catches a missing number, the second a missing blank before it.
        if (i == digits || digits == blanks) {
            continue;
        }
        // toInt() gives 0 for a number too large for an int.
        const qint32 item = text.mid(digits, i - digits).toInt();
        named.insert(interest ? InterestSeriesName(item) : IndexSeriesName(item));
        // The loop's own increment then goes on with the character after the last digit.
        start = i - 1;
    }
    return named;
}

QList<qint32> AccountsWithUnusablePayments()
{
    QList<qint32> accounts;
    // All kinds of damage count, missing tables included, but only payments tables: a noted B
    // table alone does not put its account in the list.
    for (const TableDamage& damage : NotedTableDamage()) {
        QChar kind;
        const qint32 account = AccountOfTableFile(damage.fileName, kind);
        if (account != 0 && kind == QLatin1Char('P')) {
            accounts << account;
        }
    }
    std::sort(accounts.begin(), accounts.end());
    return accounts;
}

void OfferPaymentsRebuild()
{
    const QList<qint32> accounts = AccountsWithUnusablePayments();
    if (accounts.isEmpty()) {
        return;
    }
    // Can hold more accounts than the lost ones. With account 12 lost and 12 and 15 rebuilt, 2 is
    // more than 1 and the extra paragraph is added, so the user knows before agreeing.
    const std::vector<qint32> rebuilt = AccountsRebuiltWith(accounts);
    // Chosen before the question, because the message shows where the backup will go.
    const QString target = FreshFolder(BackupRootFolder(), GetBackupSubfolder());
    QString text = GetResourceText(61, 475) + QLatin1Char('\n');
    for (const qint32 account : rebuilt) {
        text += QStringLiteral("\n\"") + AccountName(account) + QLatin1Char('"');
    }
    if (rebuilt.size() > std::size_t(accounts.size())) {
        text += QStringLiteral("\n\n") + GetResourceText(61, 760);
    }
    text += QStringLiteral("\n\n") + GetResourceText(61, 476) + QLatin1Char('\n') + QDir::toNativeSeparators(target) +
            QStringLiteral("\n\n") + GetResourceText(61, 477);
    if (platform::MsgBox(text, platform::MbYesNo, kProgramName) != platform::IdYes) {
        return;
    }
    QStringList failed;
    // The backup has to succeed before anything is rebuilt; if it fails, the files concerned are
    // listed and the tables stay as they are. The damaged files' names are passed along.
    if (!BackupDataFolder(DataStore().DataFolder, target, failed, DamagedFileNames())) {
        platform::MsgBox(GetResourceText(61, 478) + QLatin1Char('\n') + failed.join(QStringLiteral(", ")),
                         platform::MbOk, kProgramName);
        return;
    }
    // Stays true only if the rebuild was completed and each lost table can be opened afterwards;
    // it picks the closing message.
    bool whole = RebuildLostPayments(accounts);
    // Abandoned part-way, the lost tables stay lost rather than made anew
    // empty.
    for (const qint32 account : accounts) {
        const QString name = PaymentsTableFileName(account);
        db::Handle h = 0;
        // Opening the table is the proof that it is usable again. Once whole is false, the
        // remaining accounts are not opened but go straight to the noting below.
        if (whole && OpenPDBFile(name, h, OpenModeRead, 0)) {
            db::CloseDatabase(h);
            continue;
        }
        whole = false;
        // A table that already has a note keeps it, so damaged is not turned into missing.
        if (!IsTableDamaged(name)) {
            NoteTableDamage(name, TableDamageKind::MissingInUse);
        }
    }
    platform::MsgBox(GetResourceText(61, whole ? 479 : 481) + QLatin1Char('\n') + QDir::toNativeSeparators(target),
                     platform::MbOk, kProgramName);
}

QString AccountTablesProblem(qint32 accountId)
{
    // Payments come before the other table: for account 12, P12 is looked up first and then B12.
    // The first note found gives the text, and an empty string means neither has one.
    for (const QString& name : {QStringLiteral("P"), QStringLiteral("B")}) {
        if (const TableDamage* damage = FindTableDamage(name + QString::number(accountId))) {
            return DamageLine(*damage);
        }
    }
    return {};
}

bool AccountTablesUsable()
{
    for (const TableDamage& damage : NotedTableDamage()) {
        QChar kind;
        // One noted table of any account is enough for false; notes about other tables do not
        // matter here.
        if (AccountOfTableFile(damage.fileName, kind) != 0) {
            return false;
        }
    }
    return true;
}

bool MakeAccountTablesUsable()
{
    // The rebuild is offered first and the notes are read afterwards. The offer returns at once
    // when no payments table is noted, so a damaged B table alone leads straight to the message
    // below, as does a declined offer.
    OfferPaymentsRebuild();
    if (AccountTablesUsable()) {
        return true;
    }
    QString text = GetResourceText(61, 480);
    for (const TableDamage& damage : NotedTableDamage()) {
        QChar kind;
        if (AccountOfTableFile(damage.fileName, kind) != 0) {
            text += QLatin1Char('\n') + DamageLine(damage);
        }
    }
    platform::MsgBox(text + QStringLiteral("\n\n") + GetResourceText(61, 472), platform::MbOk, kProgramName);
    return false;
}
