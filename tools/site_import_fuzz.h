// Seeded random texts through the site document reader, the import date
// patterns and the field assignment of every table code: shared by the
// bounded fuzz test and the siteimportfuzz tool, which runs longer under a
// time budget. A case is one option byte (table code, XML or "<?cb",
// scrambled) and the text as UTF-16. No crash, no hang (the sanitizers and
// the budget watch), and what each leaves in its bounds.
#pragma once

#include "text_fuzz.h"

#include "export/export_state.h"
#include "export/import_dates.h"
#include "export/import_fields.h"
#include "export/site_documents.h"
#include "export/transfer_engine.h"

#include "datastore/settings_state.h"
#include "foundation/dates.h"
#include "foundation/foundation_state.h"
#include "foundation/scrambling.h"
#include "foundation/scrambling_keys.h"
#include "platform/ui/list_control.h"
#include "platform/ui/messagebox.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <cmath>
#include <iterator>

namespace site_import_fuzz {

inline constexpr ImportExportTableCode kTables[] = {
    ImportExportTableCode::Accounts,   ImportExportTableCode::Vendors,       ImportExportTableCode::Actions,
    ImportExportTableCode::Categories, ImportExportTableCode::Finance,       ImportExportTableCode::Balances,
    ImportExportTableCode::Persons,    ImportExportTableCode::Payments,      ImportExportTableCode::LanguageTexts,
    ImportExportTableCode::RatesValues, ImportExportTableCode::GoodsValues, ImportExportTableCode::None};
inline constexpr int kTableCount = int(std::size(kTables));

// Pieces that mean something to the readers, and random characters
// (surrogate halves and controls among them).
inline QString RandomText(QRandomGenerator& random, int pieces)
{
    static const char* const kPieces[] = {
        "<?cb", "t=\"", "\"", "-Fields-:", "0:1", "1:4", "2:13", ",", ":", "\n", "\r", "\r\n", " ",
        "|", "05/03/2024", "31", "2", "2024", "99999999999", "-", ".", "1e308", "Balance", "yes", "no",
        "dd", "mm", "yyyy", "yy", "/", "<Line>", "</Line>", "<Date>", "</Date>", "&#x10FFFF;", "0", "=",
    };
    QString text;
    for (int i = 0; i < pieces; ++i) {
        if (random.bounded(4) == 0) {
            text += QChar(char16_t(random.bounded(0x10000)));
        } else {
            text += QString::fromUtf8(kPieces[random.bounded(int(std::size(kPieces)))]);
        }
    }
    return text;
}

// The options byte and the text, sometimes with a line the site scrambled.
inline QByteArray NextCase(QRandomGenerator& random)
{
    QString text = RandomText(random, random.bounded(random.bounded(10) == 0 ? 3000 : 400));
    if (random.bounded(4) == 0) {
        text += QLatin1Char('\n') + EncodeWithStartDigit(DownloadKey(), RandomText(random, 20));
    }
    QByteArray bytes(1, char(random.bounded(256)));
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

inline QString Text(const QByteArray& bytes)
{
    return QString(reinterpret_cast<const QChar*>(bytes.constData() + 1), (bytes.size() - 1) / 2);
}

// The document read as the site's reply; what went wrong, or empty.
inline QString ReadDocument(quint8 options, const QString& text)
{
    ExportStateRecord& s = ExportState();
    s.TransferTableCode = kTables[options % kTableCount];
    s.ExportFormatType = (options / 16) % 5 == 0 ? ImportExportFileType::Xml : ImportExportFileType::SiteDocument;
    s.XmlRecordName = QStringLiteral("Line");
    s.TransferSeparator = QStringLiteral(",");
    ResetImportCounters();
    RecordedProgressCaptions().clear();
    if (s.ExportFormatType == ImportExportFileType::Xml) {
        platform::ListControl titles;
        titles.addItem(QStringLiteral("Date"), 1);
        ImportSiteXML(text, titles);
    } else {
        ImportSiteDocument(text, (options & 0x80) != 0);
    }
    if (s.LinesReadCount > text.size() + 1) {
        return QStringLiteral("%1 lines from %2 characters").arg(s.LinesReadCount).arg(text.size());
    }
    // A "<?cb" line is one record at most; an XML line holds one per tag.
    const qint64 most = s.ExportFormatType == ImportExportFileType::Xml ? text.count(QLatin1Char('<')) + 1
                                                                         : s.LinesReadCount;
    if (s.TransferRecordCount > most) {
        return QStringLiteral("%1 records from %2 lines").arg(s.TransferRecordCount).arg(s.LinesReadCount);
    }
    const QStringList& captions = RecordedProgressCaptions();
    if (text.size() <= 1000 && !captions.isEmpty()) {
        return QStringLiteral("a short text moved the label");
    }
    if (!captions.isEmpty() && (captions.last() != QLatin1String("restore") || captions.size() > 11)) {
        return QStringLiteral("the label: ") + captions.join(u'|');
    }
    return {};
}

// The first line as a pattern, every later one as a date text.
inline QString ReadDates(const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QString& pattern = lines.first();
    for (const QString& line : lines) {
        quint8 error = 99;
        const double date = ParseDateByPattern(line, error, pattern);
        if (error > 4 || !std::isfinite(date) || (error != 0 && date != EmptyDate)) {
            return QStringLiteral("pattern %1 on %2: error %3").arg(pattern, line).arg(error);
        }
        const int year = YearOf(date);
        if (year < 0 || year >= 10100) {
            return QStringLiteral("pattern %1 on %2: year %3").arg(pattern, line).arg(year);
        }
        Settings().ImportDatePattern = pattern;
        if (YearOf(ImportDate(line)) > 9999) {
            return QStringLiteral("an imported date past the calendar: ") + line;
        }
        if (CheckDatePattern(pattern) > 4) {
            return QStringLiteral("an unknown pattern error");
        }
        const QString digits = TakeDigits(line, line.size() % 7 - 1, line.size() % 6);
        for (const QChar c : digits) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9') || digits.size() > 5) {
                return QStringLiteral("TakeDigits gave ") + digits;
            }
        }
    }
    return {};
}

// Every line "column=text" into the staging record of the table code.
inline QString AssignFields(quint8 options, const QString& text)
{
    ExportStateRecord& s = ExportState();
    s.TransferTableCode = kTables[(options / 4) % kTableCount];
    s.ImportDotDecimals = (options & 1) != 0;
    s.SiteDocumentToken = (options & 2) != 0 ? QStringLiteral("42") : QString();
    ResetImportStaging(s.TransferTableCode);
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const qint32 column = equals < 0 ? qint32(line.size()) : line.left(equals).toInt();
        AssignImportField(column, line.mid(equals + 1));
        const ImportStagingRecords& st = s.Staging;
        if (s.ImportRecordError != (st.FieldError || st.DateMissing)) {
            return QStringLiteral("ImportRecordError out of step after column %1").arg(column);
        }
    }
    for (const double date : {s.Staging.Action.ActionTime, s.StagingPayment.PaymentTime, s.Staging.Rate.Date,
                              s.StagingPayment.ActionTime}) {
        if (!std::isfinite(date) || YearOf(date) > 9999) {
            return QStringLiteral("a staged date past the calendar");
        }
    }
    return {};
}

// The case through all three; the empty text when each behaved.
inline QString RunOne(const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        return {};
    }
    const platform::MsgBoxHandler previous =
        platform::SetMsgBoxHandler([](const platform::MsgBoxRequest&) { return int(platform::IdOk); });
    Foundation().DateOrder = 1;
    Settings().TextFieldSeparator = QStringLiteral(",");
    const quint8 options = quint8(bytes[0]);
    const QString text = Text(bytes);
    QString problem = ReadDocument(options, text);
    if (problem.isEmpty()) {
        problem = ReadDates(text);
    }
    if (problem.isEmpty()) {
        problem = AssignFields(options, text);
    }
    platform::SetMsgBoxHandler(previous);
    return problem;
}

}  // namespace site_import_fuzz
