#include "export/qif_files.h"

#include "export/export_state.h"
#include "export/text_lines.h"
#include "export/transfer_engine.h"

#include "datastore/settings_state.h"
#include "foundation/numbers.h"

#include <QLocale>

#include <cmath>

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

// A record end of a section that holds records of the target.
bool CloseRecord()
{
    ExportStateRecord& s = ExportState();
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
    default: break;
    }
}

void CategoryTag(QChar tag, const QString& value)
{
    ExportStateRecord& s = ExportState();
    switch (tag.unicode()) {
    case 'n': {
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            Assign(0, value.mid(colon + 1));
            Assign(3, value.left(colon));
        } else {
            Assign(0, value);
        }
        break;
    }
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

bool ActionTag(QChar tag, const QString& value)
{
    ExportStateRecord& s = ExportState();
    switch (tag.unicode()) {
    case 'd': Assign(11, QifDateText(value)); break;
    case 'n': Assign(9, value); break;
    case 'm': Assign(10, value); break;
    case 't': Assign(0, QifAmountText(value)); break;
    case 'p': Assign(32, value); break;
    case 'l':
        s.QifActionCategory = ImportTextFilter(QifCategoryName(value));
        s.ImportRecordPending = true;
        break;
    case 's':
        if (s.QifSplits.size() < kMaxQifSplits) {
            s.QifSplits.append(QifSplit{ImportTextFilter(QifCategoryName(value)), 0, 0});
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
    default: break;
    }
    return true;
}

void PaymentTag(QChar tag, const QString& value)
{
    switch (tag.unicode()) {
    case 'd': Assign(1, QifDateText(value)); break;
    case 'n': Assign(13, value); break;
    case 'm':
    case 's':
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
    const QString name = QifCategoryName(value);
    if (name.isEmpty()) {
        return true;
    }
    ExportServices().AssignImportField(0, name);
    const bool ok = Commit();
    BeginImportRecord();
    return ok;
}

bool TagLine(const QString& line)
{
    ExportStateRecord& s = ExportState();
    if (line.isEmpty()) {
        return true;
    }
    const QChar tag = line[0].toLower();
    const QString value = line.mid(tag == QLatin1Char('k') ? 2 : 1).toLower();
    const Code target = s.TransferTableCode;
    switch (s.QifSection) {
    case qint32(Code::Accounts):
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

void EnterSection(qint32 section)
{
    ExportState().QifSection = section;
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

bool WriteQifHeader()
{
    return WriteQifLine(QifHeaderLine(ExportState().TransferTableCode));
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
    if (name == QLatin1String("bank") || name == QLatin1String("cash") || name == QLatin1String("ccard")) {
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
            EnterSection(QifSectionCode(line.mid(6)));
            return true;
        }
        // An account list, or the account the next section's transactions
        // belong to.
        if (QStringView(line).trimmed().compare(QLatin1StringView("!Account"), Qt::CaseInsensitive) == 0) {
            EnterSection(qint32(Code::Accounts));
            return true;
        }
        if (StartsWithNoCase(line, QLatin1StringView("!Option:")) ||
            StartsWithNoCase(line, QLatin1StringView("!Clear:"))) {
            return true;
        }
    }
    if (IsRecordEnd(line)) {
        ++s.TransferRecordCount;
        if (QifSectionMatch() != kQifSectionRecords) {
            ++s.QifPassedRecords;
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

QString QifDateText(const QString& value)
{
    QString text = value;
    text.replace(QLatin1Char('\''), QLatin1Char('/'));
    text.remove(QLatin1Char(' '));
    return text;
}

QString QifAmountText(const QString& value)
{
    const qsizetype dot = value.lastIndexOf(QLatin1Char('.'));
    const qsizetype comma = value.lastIndexOf(QLatin1Char(','));
    if (dot < 0 || comma < 0) {
        return value;
    }
    QString text = value;
    if (dot > comma) {
        text.remove(QLatin1Char(','));
    } else {
        text.remove(QLatin1Char('.'));
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double amount = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(amount) ? GeneralNumberText(amount) : value;
}

QString QifCategoryName(const QString& value)
{
    QString name = value;
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        name.truncate(slash);
    }
    const QString trimmed = name.trimmed();
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
        return QString();
    }
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon >= 0 ? name.mid(colon + 1) : name;
}
