#include "export/qif_files.h"

#include "export/export_state.h"
#include "export/file_date_order.h"
#include "export/text_lines.h"
#include "export/transfer_engine.h"

#include "export/export_lookups.h"
#include "export/field_texts.h"
#include "export/record_texts.h"

#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "lookups/lookups_state.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using Code = ImportExportTableCode;

// The category parents an income or expense line gives a category that
// names none.
constexpr qint32 kIncomeRootCategory = 999;
constexpr qint32 kExpenseRootCategory = 998;
// PaymentStatus 7 in the high half of PaymentInfo, and the line kind of a
// payment.
constexpr quint8 kImportedPaymentInfo = 112;
constexpr quint8 kPaymentLineKind = 2;

bool StartsWithNoCase(const QString& line, QLatin1StringView head)
{
    return line.size() >= head.size() && QStringView(line).first(head.size()).compare(head, Qt::CaseInsensitive) == 0;
}

// "^", or the "^^" some programs write; trailing blanks make a tag line.
bool IsRecordEnd(const QString& line)
{
    if (line.isEmpty()) {
        return false;
    }
    for (const QChar c : line) {
        if (c != QLatin1Char('^')) {
            return false;
        }
    }
    return true;
}

// A record of a section no pass reads, counted by the section's name.
void CountUnreadRecord(const QString& section)
{
    ExportStateRecord& s = ExportState();
    const QString name = section.isEmpty() ? QStringLiteral("?") : section;
    for (qsizetype i = 0; i < s.QifUnreadSections.size(); ++i) {
        if (s.QifUnreadSections[i].compare(name, Qt::CaseInsensitive) == 0) {
            ++s.QifUnreadCounts[i];
            return;
        }
    }
    s.QifUnreadSections.append(name);
    s.QifUnreadCounts.append(1);
}

bool Fail(const QString& cause)
{
    ExportState().TransferFailure = cause;
    return false;
}

bool Commit()
{
    ExportStateRecord& s = ExportState();
    s.ImportRecordPending = false;
    if (!ExportServices().CommitImportRecord()) {
        return Fail(QStringLiteral("the record could not be stored"));
    }
    return true;
}

// The splits' memos, which no category line has room for, follow the
// transaction's own in its description ("memo; split memo; ...").
void KeepSplitMemos()
{
    ExportStateRecord& s = ExportState();
    QStringList memos;
    // The action's text so far: a date line's text and the memo.
    const QString own = s.Staging.Action.Description.trimmed();
    if (!own.isEmpty()) {
        memos << own;
    }
    bool splitMemo = false;
    for (const QifSplit& q : s.QifSplits) {
        const QString memo = q.Memo.trimmed();
        if (!memo.isEmpty() && !memos.contains(memo) && memo != s.QifActionMemo.trimmed()) {
            memos << memo;
            splitMemo = true;
        }
    }
    if (splitMemo) {
        ExportServices().AssignImportField(10, memos.join(QStringLiteral("; ")));
    }
}

// A record end of a section that holds records of the target.
bool CloseRecord()
{
    ExportStateRecord& s = ExportState();
    // The account the file names goes with each of its transactions, as an
    // account column would.
    if (s.TransferTableCode == Code::Actions && s.QifSection == qint32(Code::Actions) &&
        !s.QifAccountName.isEmpty() && !s.DateSurveyActive) {
        ExportServices().AssignImportField(3, s.QifAccountName);
    }
    if (s.TransferTableCode == Code::Actions && s.QifSection == qint32(Code::Actions)) {
        if (!s.QifActionText.isEmpty()) {
            ExportServices().AssignImportField(10, s.QifActionText);
        }
        KeepSplitMemos();
    }
    if (s.TransferTableCode == Code::Accounts && !s.QifUnformedKind.isEmpty() && !s.DateSurveyActive) {
        const QString named = QStringLiteral("%1 (%2)").arg(s.Staging.Account.Name, s.QifUnformedKind);
        // A file names its account again before each of its sections.
        if (!s.QifUnformedAccounts.contains(named)) {
            s.QifUnformedAccounts << named;
        }
    }
    if (s.TransferTableCode == Code::Payments) {
        s.StagingLineKind = kPaymentLineKind;
        s.StagingPayment.PaymentInfo = kImportedPaymentInfo;
    }
    return Commit();
}

void Assign(qint32 column, const QString& text)
{
    ExportState().ImportRecordPending = true;
    ExportServices().AssignImportField(column, text);
}

void AccountTag(QChar tag, const QString& value)
{
    switch (tag.unicode()) {
    case 'n': Assign(0, value); break;
    case 'd': Assign(8, value); break;
    case 'l': Assign(7, QifAmountText(value)); break;
    case 't': {
        // The kind as the file gives it, not the interface's words for it.
        ExportStateRecord& s = ExportState();
        s.Staging.Account.AccountTypeID = QifAccountType(value);
        s.ImportRecordPending = true;
        const QString kind = value.trimmed().toLower();
        const bool formed = kind == QLatin1String("bank") || kind == QLatin1String("ccard") ||
                            kind == QLatin1String("cash") || kind.isEmpty();
        s.QifUnformedKind = formed ? QString() : value.trimmed();
        break;
    }
    default: break;
    }
}

// Every pass notes the accounts of "!Account" blocks: the transactions of
// the sections after a block belong to its account.
void NoteBlockAccount(QChar tag, const QString& value)
{
    ExportStateRecord& s = ExportState();
    if (tag == QLatin1Char('n')) {
        s.QifBlockAccountName = value.trimmed();
    } else if (tag == QLatin1Char('t')) {
        s.QifBlockAccountType = value.trimmed();
    }
}

// A section line: the account of the block just read becomes the current
// one, unless the block was an AutoSwitch list of several accounts.
void TakeBlockAccount()
{
    ExportStateRecord& s = ExportState();
    if (s.QifSection != qint32(Code::Accounts) || s.QifBlockRecords == 0) {
        return;
    }
    if (s.QifBlockRecords == 1 || !s.QifBlockInList) {
        s.QifAccountName = s.QifBlockAccountName;
        s.QifAccountType = s.QifBlockAccountType;
    } else {
        s.QifAccountName.clear();
        s.QifAccountType.clear();
    }
}

void CategoryTag(QChar tag, const QString& value)
{
    ExportStateRecord& s = ExportState();
    switch (tag.unicode()) {
    // "Parent:Child" as written: the assignment finds the child under its
    // parent.
    case 'n': Assign(0, value); break;
    case 'd': Assign(1, value); break;
    case 'b': Assign(7, QifAmountText(value)); break;
    case 'i':
    case 'e':
        if (s.StagingCategory.CategoryFatherID == 0) {
            s.StagingCategory.CategoryFatherID = tag == QLatin1Char('i') ? kIncomeRootCategory : kExpenseRootCategory;
            s.ImportRecordPending = true;
        }
        break;
    default: break;
    }
}

// The action's text: the memo, after the text a date line carried.
void AppendActionText(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        return;
    }
    ExportStateRecord& s = ExportState();
    if (!s.QifActionText.isEmpty()) {
        s.QifActionText += QLatin1Char(',');
    }
    s.QifActionText += text;
    s.ImportRecordPending = true;
}

bool ActionTag(QChar tag, const QString& value)
{
    ExportStateRecord& s = ExportState();
    switch (tag.unicode()) {
    case 'd': {
        QString rest;
        Assign(11, QifDateText(value, &rest));
        AppendActionText(rest);
        break;
    }
    case 'n': Assign(9, value); break;
    case 'm':
        s.QifActionMemo = value;
        AppendActionText(value);
        break;
    case 't': Assign(0, QifAmountText(value)); break;
    case 'p': Assign(32, value); break;
    case 'l':
        s.QifActionCategory = ImportTextFilter(QifCategoryName(value));
        s.QifActionTransfer = ImportTextFilter(QifTransferAccount(value));
        s.ImportRecordPending = true;
        break;
    case 's':
        if (s.QifSplits.size() < kMaxQifSplits) {
            s.QifSplits.append(QifSplit{ImportTextFilter(QifCategoryName(value)),
                                        ImportTextFilter(QifTransferAccount(value)), 0, 0, {}});
            s.ImportRecordPending = true;
        } else {
            s.QifSplitDropped = true;
        }
        break;
    case '$':
        // The amount of a split past the last one held goes with its split.
        if (s.QifSplitDropped) {
            break;
        }
        if (s.QifSplits.isEmpty()) {
            return Fail(QStringLiteral("a split amount with no split before it"));
        }
        s.QifSplits.last().Amount = SafeCDbl(QifAmountText(value));
        s.QifSplits.last().Quantity = 1.0f;
        break;
    case 'e':
        // The memo of the split before it; one past the last held goes
        // with its split.
        if (!s.QifSplitDropped && !s.QifSplits.isEmpty()) {
            s.QifSplits.last().Memo = value;
        }
        break;
    default: break;
    }
    return true;
}

void PaymentTag(QChar tag, const QString& value)
{
    switch (tag.unicode()) {
    case 'd': {
        QString rest;
        Assign(1, QifDateText(value, &rest));
        AppendImportMemo(rest);
        break;
    }
    case 'n': Assign(13, value); break;
    case 'm':
    case 's':
    case 'e':
        AppendImportMemo(value);
        ExportState().ImportRecordPending = true;
        break;
    case 't': Assign(4, QifAmountText(value)); break;
    default: break;
    }
}

// Every category a transaction names, committed as a record of its own.
bool NamedCategory(QChar tag, const QString& value)
{
    if (tag != QLatin1Char('s') && tag != QLatin1Char('l')) {
        return true;
    }
    const QString name = ImportTextFilter(QifCategoryName(value));
    if (name.isEmpty()) {
        return true;
    }
    // "A:B:C": A, then A:B, then A:B:C, so that each finds its parent.
    const QStringList parts = name.split(QLatin1Char(':'));
    for (qsizetype n = 1; n <= parts.size(); ++n) {
        ExportServices().AssignImportField(0, parts.first(n).join(QLatin1Char(':')));
        const bool ok = Commit();
        BeginImportRecord();
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool TagLine(const QString& line)
{
    ExportStateRecord& s = ExportState();
    if (line.isEmpty()) {
        return true;
    }
    // Tags in any case; values as written.
    const QChar tag = line[0].toLower();
    const QString value = line.mid(tag == QLatin1Char('k') ? 2 : 1);
    const Code target = s.TransferTableCode;
    switch (s.QifSection) {
    case qint32(Code::Accounts):
        NoteBlockAccount(tag, value);
        if (target == Code::Accounts) {
            AccountTag(tag, value);
        }
        break;
    case qint32(Code::Categories):
        if (target == Code::Categories) {
            CategoryTag(tag, value);
        }
        break;
    case qint32(Code::Actions):
        switch (target) {
        case Code::Vendors:
            if (tag == QLatin1Char('p')) {
                Assign(0, value);
            }
            break;
        case Code::Actions: return ActionTag(tag, value);
        case Code::Categories: return NamedCategory(tag, value);
        case Code::Payments: PaymentTag(tag, value); break;
        default: break;
        }
        break;
    default: break;
    }
    return true;
}

void EnterSection(qint32 section, const QString& name)
{
    ExportStateRecord& s = ExportState();
    TakeBlockAccount();
    if (section == qint32(Code::Accounts)) {
        s.QifBlockRecords = 0;
        s.QifBlockAccountName.clear();
        s.QifBlockAccountType.clear();
        s.QifBlockInList = s.QifAutoSwitch;
    }
    s.QifSection = section;
    s.QifSectionName = name;
    const quint8 match = QifSectionMatch();
    if (match == kQifSectionRecords || match == kQifSectionCategories) {
        BeginImportRecord();
    }
}

}  // namespace

QString QifHeaderLine(ImportExportTableCode table)
{
    switch (table) {
    case Code::Accounts: return QStringLiteral("!Type:Account");
    case Code::Actions: return QStringLiteral("!Type:Bank");
    case Code::Categories: return QStringLiteral("!Type:Cat");
    case Code::Persons: return QStringLiteral("!Type:Class");
    default: return QString();
    }
}

bool WriteQifLine(const QString& text)
{
    ExportStateRecord& s = ExportState();
    const std::shared_ptr<platform::TextFile>& file =
        Settings().QifExportEncoding == 2 ? s.UnicodeTextFile : s.AnsiTextFile;
    return file && file->WriteLine(text);
}

namespace {

// The transactions of an export of actions while its rows come (in the
// list's order, days across accounts): each record's text in a file of
// their own, found by its account and day, so that each account's are
// written together at the end. The file's name is removed once it is open:
// it goes with the run, or with the process, whatever ends them.
class QifActionSpool {
public:
    bool Begin()
    {
        *this = QifActionSpool();
        const QString folder = QFileInfo(ExportState().ExportFilePath).absolutePath();
        file_ = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.qif-XXXXXX"));
        if (!file_->open()) {
            file_.reset();
            return false;
        }
        file_->setAutoRemove(false);
        QFile::remove(file_->fileName());
        return true;
    }
    bool Active() const { return file_ != nullptr; }
    // Under key 0: no account, or one Accounts does not name.
    bool Hold(qint32 account, double day, const QString& text)
    {
        const qint32 length = qint32(text.size());
        const qint64 at = size_;
        const QByteArray bytes(reinterpret_cast<const char*>(&length), sizeof length);
        if (!file_->seek(at) || file_->write(bytes) != bytes.size() ||
            file_->write(reinterpret_cast<const char*>(text.utf16()), qint64(length) * 2) != qint64(length) * 2) {
            return false;
        }
        size_ = at + qint64(sizeof length) + qint64(length) * 2;
        held_[account].push_back({day, at});
        return true;
    }
    // Each account's records in date order, key 0 first; false when one
    // could not be read back or written.
    bool WriteOut(const std::function<bool(qint32 account)>& startAccount)
    {
        for (auto& [account, records] : held_) {
            std::stable_sort(records.begin(), records.end(),
                             [](const Held& a, const Held& b) { return a.day < b.day; });
            if (!startAccount(account)) {
                return false;
            }
            QString text;
            for (const Held& record : records) {
                if (!Read(record.offset, text) || !WriteQifLine(text)) {
                    return false;
                }
            }
        }
        return true;
    }
    bool Holds(qint32 account) const { return held_.count(account) != 0; }
    bool Empty() const { return held_.empty(); }
    void End() { *this = QifActionSpool(); }

private:
    struct Held {
        double day;
        qint64 offset;
    };
    bool Read(qint64 offset, QString& text)
    {
        qint32 length = 0;
        if (!file_->seek(offset) ||
            file_->read(reinterpret_cast<char*>(&length), sizeof length) != qint64(sizeof length) || length < 0) {
            return false;
        }
        text.resize(length);
        return file_->read(reinterpret_cast<char*>(text.data()), qint64(length) * 2) == qint64(length) * 2;
    }
    std::unique_ptr<QTemporaryFile> file_;
    qint64 size_ = 0;
    std::map<qint32, std::vector<Held>> held_;
};

QifActionSpool& ActionSpool()
{
    static QifActionSpool spool;
    return spool;
}

}  // namespace

bool WriteQifHeader()
{
    ExportStateRecord& s = ExportState();
    // What a run that failed part-way held is not this run's.
    ActionSpool().End();
    if (s.TransferTableCode == Code::Actions) {
        // Nothing is written before a line is: a file that cannot be
        // written fails here, as the header's write would.
        const std::shared_ptr<platform::TextFile>& file =
            Settings().QifExportEncoding == 2 ? s.UnicodeTextFile : s.AnsiTextFile;
        if (!file) {
            return false;
        }
        if (!ActionSpool().Begin()) {
            s.TransferFailure = QStringLiteral("the export's transactions could not be held beside the file");
            return false;
        }
        return true;
    }
    return WriteQifLine(QifHeaderLine(s.TransferTableCode));
}

bool WriteQifAction(const QStringList& lines)
{
    QifActionSpool& spool = ActionSpool();
    const ActionRecord& a = Lookups().ScreenRecordBuffer.Action;
    const qint32 account = a.AccountID > 0 && !ExportAccountName(a.AccountID).isEmpty() ? a.AccountID : 0;
    if (!spool.Active() || !spool.Hold(account, a.ActionTime, lines.join(QLatin1Char('\n')))) {
        ExportState().TransferFailure = QStringLiteral("the export's transactions could not be held beside the file");
        return false;
    }
    return true;
}

bool WriteQifAccounts()
{
    QifActionSpool& spool = ActionSpool();
    if (!spool.Active()) {
        return true;
    }
    // The file's first section: the transactions of no named account, or
    // none at all.
    bool ok = spool.Holds(0) || spool.Empty() ? WriteQifLine(QifHeaderLine(Code::Actions)) : true;
    ok = ok && spool.WriteOut([](qint32 account) {
        if (account == 0) {
            return true;
        }
        const QString kind = QifAccountTypeName(ExportAccountType(account));
        return WriteQifLine(QStringList{QStringLiteral("!Account"), QifTagLine(QStringLiteral("N"), ExportAccountName(account)),
                                        QifTagLine(QStringLiteral("T"), kind), QStringLiteral("^"),
                                        QStringLiteral("!Type:") + kind}
                                .join(QLatin1Char('\n')));
    });
    spool.End();
    if (!ok && ExportState().TransferFailure.isEmpty()) {
        ExportState().TransferFailure = QStringLiteral("the QIF file refused a line");
    }
    return ok;
}

QString QifExportDate(double date)
{
    int y = 0, m = 0, d = 0;
    DateParts(date, y, m, d);
    return QStringLiteral("%1-%2-%3").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
}

QStringList QifRowLines(const QStringList& texts, const QStringList& tags)
{
    QStringList lines;
    for (qsizetype i = 0; i < texts.size() && i < tags.size(); ++i) {
        // A column without a tag would be read back as a tag of its first
        // letter.
        if (!tags[i].isEmpty()) {
            lines << QifTagLine(tags[i], texts[i]);
        }
    }
    return lines;
}

namespace {

// Each line's category text: a transfer's the other side's account as
// "[Account]", so that the file keeps where the money went; a transfer
// with no other side its category's name.
QStringList QifCategoryTexts(const ActionRecord& a, const QList<CategoryLineText>& categories)
{
    const QStringList accounts = TransferOtherAccountNames(a, categories);
    QStringList texts;
    for (qsizetype i = 0; i < categories.size(); ++i) {
        texts << (accounts[i].isEmpty() ? ExportTextFilter(categories[i].Path)
                                        : QLatin1Char('[') + ExportTextFilter(accounts[i]) + QLatin1Char(']'));
    }
    return texts;
}

}  // namespace

QStringList QifActionLines(const QStringList& texts, const QStringList& tags)
{
    const ActionRecord& a = Lookups().ScreenRecordBuffer.Action;
    QStringList lines;
    for (qsizetype i = 0; i < texts.size() && i < tags.size(); ++i) {
        if (tags[i].isEmpty()) {
            continue;
        }
        if (tags[i] != QLatin1String("L")) {
            lines << QifTagLine(tags[i], texts[i]);
            continue;
        }
        const QList<CategoryLineText> categories = GetActionCategoryLines(a.ActionID);
        const QStringList texts = QifCategoryTexts(a, categories);
        if (categories.size() == 1 && categories.first().Amount == a.Amount) {
            lines << QifTagLine(QStringLiteral("L"), texts.first());
            continue;
        }
        for (qsizetype n = 0; n < categories.size(); ++n) {
            lines << QifTagLine(QStringLiteral("S"), texts[n])
                  << QifTagLine(QStringLiteral("$"), DecimalText(categories[n].Amount));
        }
    }
    return lines;
}

QString QifTagLine(const QString& tag, const QString& text)
{
    return tag + OneLineText(text);
}

qint32 QifSectionCode(const QString& sectionName)
{
    const QString name = sectionName.trimmed().toLower();
    if (name == QLatin1String("account")) {
        return qint32(Code::Accounts);
    }
    if (name == QLatin1String("bank") || name == QLatin1String("cash") || name == QLatin1String("ccard") ||
        name == QLatin1String("oth a") || name == QLatin1String("oth l")) {
        return qint32(Code::Actions);
    }
    if (name == QLatin1String("cat")) {
        return qint32(Code::Categories);
    }
    return 0;
}

quint8 QifSectionMatch()
{
    const ExportStateRecord& s = ExportState();
    const qint32 target = qint32(s.TransferTableCode);
    if (s.QifSection <= 0) {
        return kQifSectionNotRead;
    }
    if (s.QifSection == target) {
        return kQifSectionRecords;
    }
    if (s.QifSection == qint32(Code::Actions)) {
        if (s.TransferTableCode == Code::Vendors || s.TransferTableCode == Code::Payments) {
            return kQifSectionRecords;
        }
        if (s.TransferTableCode == Code::Categories) {
            return kQifSectionCategories;
        }
    }
    return kQifSectionNotRead;
}

bool ReadQifLine(const QString& line)
{
    ExportStateRecord& s = ExportState();
    if (line.startsWith(QLatin1Char('!'))) {
        if (StartsWithNoCase(line, QLatin1StringView("!Type:"))) {
            EnterSection(QifSectionCode(line.mid(6)), line.mid(6).trimmed());
            return true;
        }
        // An account list, or the account the next section's transactions
        // belong to.
        if (QStringView(line).trimmed().compare(QLatin1StringView("!Account"), Qt::CaseInsensitive) == 0) {
            EnterSection(qint32(Code::Accounts), QStringLiteral("Account"));
            return true;
        }
        const bool option = StartsWithNoCase(line, QLatin1StringView("!Option:"));
        if (option || StartsWithNoCase(line, QLatin1StringView("!Clear:"))) {
            if (QStringView(line).mid(option ? 8 : 7).trimmed().compare(QLatin1StringView("AutoSwitch"),
                                                                        Qt::CaseInsensitive) == 0) {
                s.QifAutoSwitch = option;
            }
            return true;
        }
    }
    if (IsRecordEnd(line)) {
        ++s.TransferRecordCount;
        if (s.QifSection == qint32(Code::Accounts)) {
            ++s.QifBlockRecords;
        }
        if (QifSectionMatch() != kQifSectionRecords) {
            ++s.QifPassedRecords;
            if (s.QifSection <= 0) {
                CountUnreadRecord(s.QifSectionName);
            }
            return true;
        }
        const bool ok = CloseRecord();
        BeginImportRecord();
        return ok;
    }
    return TagLine(line);
}

bool FinishQifRead()
{
    ExportStateRecord& s = ExportState();
    if (!s.ImportRecordPending) {
        return true;
    }
    ++s.TransferRecordCount;
    return CloseRecord();
}

void AppendImportMemo(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        return;
    }
    QString& description = ExportState().StagingPayment.Description;
    if (!description.isEmpty()) {
        description += QLatin1Char(',');
    }
    description += text;
}

QString QifDateText(const QString& value, QString* rest)
{
    QString text = value;
    text.replace(QLatin1Char('\''), QLatin1Char('/'));
    // A bank's download may write text after the date ("03/25/099 POSTED"):
    // the date is read alone and the text handed back.
    qsizetype end = 0;
    while (end < text.size() && ((text[end] >= QLatin1Char('0') && text[end] <= QLatin1Char('9')) ||
                                 QStringLiteral("/-. ").contains(text[end]))) {
        ++end;
    }
    QString date = text.left(end);
    date.remove(QLatin1Char(' '));
    if (end < text.size() && ReadsInSomeOrder(date)) {
        if (rest != nullptr) {
            *rest = text.mid(end).trimmed();
        }
        return date;
    }
    text.remove(QLatin1Char(' '));
    return text;
}

QString QifAmountText(const QString& value)
{
    const qsizetype dot = value.lastIndexOf(QLatin1Char('.'));
    const qsizetype comma = value.lastIndexOf(QLatin1Char(','));
    const QString trimmed = value.trimmed();
    // "-45,90": a lone comma before one or two last digits is a decimal
    // comma; "1,234" stays a thousands separator.
    const qsizetype lastComma = trimmed.lastIndexOf(QLatin1Char(','));
    const bool decimalComma = dot < 0 && lastComma >= 0 && trimmed.count(QLatin1Char(',')) == 1 &&
                              trimmed.size() - lastComma - 1 >= 1 && trimmed.size() - lastComma - 1 <= 2;
    if (!decimalComma && (dot < 0 || comma < 0)) {
        return value;
    }
    QString text = value;
    if (decimalComma) {
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (dot > comma) {
        text.remove(QLatin1Char(','));
    } else {
        text.remove(QLatin1Char('.'));
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double amount = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(amount) ? GeneralNumberText(amount) : value;
}

namespace {

// The text before a "/class" suffix, trimmed.
QString WithoutClass(const QString& value)
{
    const qsizetype slash = value.indexOf(QLatin1Char('/'));
    return (slash >= 0 ? value.left(slash) : value).trimmed();
}

bool IsTransferText(const QString& text)
{
    return text.size() >= 2 && text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'));
}

}  // namespace

QString QifCategoryName(const QString& value)
{
    const QString name = WithoutClass(value);
    return IsTransferText(name) ? QString() : name;
}

QString QifTransferAccount(const QString& value)
{
    const QString name = WithoutClass(value);
    return IsTransferText(name) ? name.mid(1, name.size() - 2).trimmed() : QString();
}

quint8 QifAccountType(const QString& value)
{
    const QString kind = value.trimmed().toLower();
    if (kind == QLatin1String("ccard")) {
        return kQifCardAccountType;
    }
    if (kind == QLatin1String("cash")) {
        return kQifCashAccountType;
    }
    // Bank, and the kinds this program keeps as bank accounts: investment,
    // other asset and other liability accounts.
    return kQifBankAccountType;
}

QString QifAccountTypeName(quint8 accountTypeId)
{
    switch (accountTypeId) {
    case kQifCardAccountType:
    case kQifChargeCardAccountType: return QStringLiteral("CCard");
    case kQifCashAccountType: return QStringLiteral("Cash");
    default: return QStringLiteral("Bank");
    }
}
