// The options of a remembered folder or Palm user: one short tagged text
// ("<SYNCTYPE>2</SYNCTYPE><OPTEXT>1</OPTEXT>..."), its reader, writer and
// readable summary, and the getters the transfer flows read them with.
#pragma once

#include <QString>
#include <QtGlobal>

// The value of the first element named tag ("<tag>value</tag>", tags
// case-sensitive); empty when the element is missing, unclosed or empty.
QString GetXMLData(const QString& tag, const QString& text);
// "<tag>value</tag>" with the value in decimal.
QString MakeOptionTag(const QString& tag, qint32 value);

// The choices of the options dialog's four lists, as list indexes (-1: no
// selection).
struct SyncOptionChoices {
    qint32 syncType = 0;
    qint32 opText = 0;
    qint32 eText = 0;
    qint32 backup = 0;
};
// The options string of the choices: an element for each list not at its
// first choice, in the order sync type, text order, letter form, backup.
QString OptionsFromChoices(const SyncOptionChoices& choices);

// The readable summary of an options string ("Transfer=..., Text order=...");
// empty when every option is at its first choice.
QString BuildOptions(const QString& options);

// The flows' getters over the sync window's SelectedOptionsStr: the number
// as written (missing or not a number gives 0), with no clamping.
qint32 GetSyncTypeOption();
qint32 GetOpTextOption();
qint32 GetETextOption();
qint32 GetBackupOption();
// The table files a sync type moves (the TransferSet of IsTableInSet): the
// fourth choice, 3, stands for the master data only.
int TransferSetOfSyncType(qint32 syncType);

// The sync window's parser: fills the four SelectedOptions values of the
// handheld state from SelectedOptionsStr, showing values it does not know as
// the first choice (sync type, text order, letter form outside 0 to 3, 0 to 2
// and 0 to 2 give 0; a backup other than 1 or 2 gives 1).
void ParseSelectedOptions();
