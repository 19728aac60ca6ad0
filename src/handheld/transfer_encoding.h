// The text conversion of a transferred data set: which conversion each flow
// runs in each interface language, from the options' text order (OPTEXT)
// and letter form (ETEXT) or, left on automatic, from probes of the device's
// language file; and the conversion of a folder other than the data folder.
#pragma once

#include <QString>
#include <QtGlobal>

// The language file's record whose text the probes read.
inline constexpr qint32 kProbeResourceId = 1000;

// The text-order probe: 1 when the language is Hebrew and the folder's
// "Rsc" + language table's text 1000 begins with shin (either letter form),
// or the file cannot be opened and the language is Hebrew; else 0.
quint8 IsHebrewRscFile(const QString& folder, const QString& language);
// The Hebrew letter-form probe: 2 when the text begins with Unicode shin or
// final mem, else (or without the file or text) 1.
quint8 GetHebrewRscEncoding(const QString& folder);
// The letter-form probe of the other languages: 2 when the text's first
// character (as a signed 16-bit code) is 256 or more, else 1.
quint8 GetRscEncoding(const QString& folder);

// A conversion to run (ChangeFilesEncoding over every data table) or none.
struct EncodingDecision {
    bool convert = false;
    int change = 0;
    int reverse = 0;
    bool operator==(const EncodingDecision&) const = default;
};

// The language file a send to a folder, phone or Pocket PC fetches from the
// target before deciding ("RscHebrew.pdb", "RscRussian.pdb"); empty when the
// options decide alone or the language has no conversion.
QString SendLanguageFileToFetch(qint32 opText, qint32 eText);
// The decision of a send to a folder, phone or Pocket PC; fetched tells
// whether the language file reached the staging folder.
EncodingDecision SendDecision(const QString& stagingFolder, bool fetched, qint32 opText, qint32 eText);
EncodingDecision PalmSendDecision(qint32 opText, qint32 eText);
// The decision of a receive; the folder and Pocket PC flows probe the
// staging folder for Hebrew.
EncodingDecision ReceiveDecision(const QString& stagingFolder, qint32 opText);
EncodingDecision PalmReceiveDecision(qint32 opText);

// The conversion run on the tables of folder, DataFolder naming it for the
// run and restored at once (no pending events between).
void ConvertFolderTexts(const QString& folder, const EncodingDecision& decision, bool withLanguageTable);
