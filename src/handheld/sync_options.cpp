/*
 * Translates between the stored options text, the dialog's list indexes and the numbers the
 * transfer code uses. OptionsFromChoices writes the text; OptionValue, built on GetXMLData, reads
 * it for the summary, the getters and ParseSelectedOptions. The getters pass on a stored number as
 * it is, while ParseSelectedOptions limits it to the ranges of the lists, so that its results can
 * serve as list positions.
 */
#include "handheld/sync_options.h"

#include "handheld/handheld_state.h"

#include "datastore/table_catalogue.h"
#include "foundation/numbers.h"
#include "language/language_tables.h"

#include <QStringList>

namespace {

const QString kSyncType = QStringLiteral("SYNCTYPE");
const QString kOpText = QStringLiteral("OPTEXT");
const QString kEText = QStringLiteral("ETEXT");
const QString kBackup = QStringLiteral("BACKUP");

// The backup list's second choice: do not back up before a receive.
constexpr qint32 kNoBackup = 2;
// The sync type that stands for the master data only.
constexpr qint32 kMasterDataSyncType = 3;

qint32 OptionValue(const QString& tag, const QString& options)
{
    return CLngOrZero(GetXMLData(tag, options));
}

qint32 ClampChoice(qint32 value, qint32 highest, qint32 otherwise)
{
    return value >= 0 && value <= highest ? value : otherwise;
}

}  // namespace

QString GetXMLData(const QString& tag, const QString& text)
{
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const qsizetype p = text.indexOf(open);
    if (p < 0) {
        return QString();
    }
    // The closing tag is searched from the opening one on, so a stray closing tag earlier in the
    // text is passed over.
    const qsizetype q = text.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), p);
    if (q < 0) {
        return QString();
    }
    // With an OPTEXT element holding 1 at the start of the text, p is 0, the opening tag is 8 long
    // and q is 9, so one character is taken from position 8.
    const qsizetype start = p + open.size();
    return q - start <= 0 ? QString() : text.mid(start, q - start);
}

QString MakeOptionTag(const QString& tag, qint32 value)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + QString::number(value) + QStringLiteral("</") + tag +
           QLatin1Char('>');
}

QString OptionsFromChoices(const SyncOptionChoices& choices)
{
    QString s;
    // The -1 of a list without a selection differs from 0 too and is written as it is;
    // ParseSelectedOptions later turns it into 0.
    if (choices.syncType != 0) {
        s += MakeOptionTag(kSyncType, choices.syncType);
    }
    if (choices.opText != 0) {
        s += MakeOptionTag(kOpText, choices.opText);
    }
    if (choices.eText != 0) {
        s += MakeOptionTag(kEText, choices.eText);
    }
    // List index 1 is stored as value 2: this option counts from 1, the others from 0.
    if (choices.backup == 1) {
        s += MakeOptionTag(kBackup, kNoBackup);
    }
    return s;
}

QString BuildOptions(const QString& options)
{
    QStringList parts;
    const qint32 syncType = OptionValue(kSyncType, options);
    // A number outside the known choices adds no part to the summary.
    if (syncType >= 1 && syncType <= kMasterDataSyncType) {
        parts << GetResourceText(61, 398) + QLatin1Char('=') + GetResourceText(172, syncType);
    }
    const qint32 opText = OptionValue(kOpText, options);
    if (opText == 1 || opText == 2) {
        parts << GetResourceText(10, 96) + QLatin1Char('=') + GetResourceText(188, opText);
    }
    const qint32 eText = OptionValue(kEText, options);
    if (eText == 1 || eText == 2) {
        parts << GetResourceText(61, 397) + QLatin1Char('=') +
                     (eText == 1 ? QStringLiteral("ASCII") : QStringLiteral("UNICODE"));
    }
    if (OptionValue(kBackup, options) == kNoBackup) {
        parts << GetResourceText(61, 396) + QLatin1Char('=') + GetResourceText(188, 2);
    }
    return parts.join(QStringLiteral(", "));
}

qint32 GetSyncTypeOption()
{
    return OptionValue(kSyncType, HandheldState().SelectedOptionsStr);
}

qint32 GetOpTextOption()
{
    return OptionValue(kOpText, HandheldState().SelectedOptionsStr);
}

qint32 GetETextOption()
{
    return OptionValue(kEText, HandheldState().SelectedOptionsStr);
}

qint32 GetBackupOption()
{
    return OptionValue(kBackup, HandheldState().SelectedOptionsStr);
}

int TransferSetOfSyncType(qint32 syncType)
{
    return syncType == kMasterDataSyncType ? TransferSet::MasterData : syncType;
}

void ParseSelectedOptions()
{
    HandheldStateRecord& s = HandheldState();
    const QString& options = s.SelectedOptionsStr;
    s.SelectedOptionsSyncType = ClampChoice(OptionValue(kSyncType, options), kMasterDataSyncType, 0);
    s.SelectedOptionsOpText = ClampChoice(OptionValue(kOpText, options), 2, 0);
    s.SelectedOptionsEncodeText = ClampChoice(OptionValue(kEText, options), 2, 0);
    // A missing element reads as 0, which is no backup choice, so it becomes 1.
    const qint32 backup = OptionValue(kBackup, options);
    s.SelectedOptionsBackup = backup == 1 || backup == 2 ? backup : 1;
}
