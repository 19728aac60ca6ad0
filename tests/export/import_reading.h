// Files read through the import's line loops into a sink that writes every
// committed record as one text: its fields in the order handed over
// ("11=1/15/24 0=-42.5"), then what the QIF reader keeps beside them (the
// transaction's category " L=food", its splits " S=home:-100", a bank line's
// memo, kind and status, a category's parent).
#pragma once

#include "export/export_state.h"
#include "export/text_lines.h"
#include "export/transfer_engine.h"
#include "export/transfer_targets.h"

#include "datastore/table_modules.h"
#include "foundation/foundation_state.h"
#include "testenv.h"

#include <QFile>

#include <ostream>

// Failures show the records as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// The engine's state and seams afresh; what a read left open closed after.
class ExportReaderTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        ResetExportState();
        ResetExportSeams();
    }

    void TearDown() override
    {
        ExportState().AnsiTextFile.reset();
        ExportState().UnicodeTextFile.reset();
        CloseUserCategoriesDatabase();
        DataFolderTest::TearDown();
    }
};

class ImportReadingTest : public ExportReaderTest {
protected:
    void SetUp() override
    {
        ExportReaderTest::SetUp();
        ExportSeams& sink = ExportServices();
        const auto reset = sink.ResetStagingRecord;
        sink.ResetStagingRecord = [this, reset](ImportExportTableCode table) {
            reset(table);
            current_.clear();
        };
        sink.AssignImportField = [this](qint32 column, const QString& text) {
            current_ << QStringLiteral("%1=%2").arg(column).arg(text);
        };
        sink.CommitImportRecord = [this] {
            records_ << current_.join(u' ') + CompanionText();
            return commitResult_;
        };
    }

    static QString Fixture(const QString& name)
    {
        return QStringLiteral(COINHARBOR_EXPORT_FIXTURES "/") + name;
    }

    QString WriteFile(const QByteArray& bytes, const QString& name = QStringLiteral("import.dat")) const
    {
        const QString path = TempPath() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The file read as the import run reads it: its encoding detected, then
    // the loop of that encoding, the list as the field mapping.
    QStringList Read(const QString& path, ImportExportFileType type, ImportExportTableCode table,
                     bool* ok = nullptr)
    {
        ExportStateRecord& s = ExportState();
        s.ExportFormatType = type;
        s.TransferTableCode = table;
        const quint8 encoding = DetectImportEncoding(path, qint32(type));
        EXPECT_NE(encoding, 0) << path.toStdString();
        const int codePage = Foundation().InterfaceCodePage;
        const bool unicode = encoding == 2;
        (unicode ? s.UnicodeTextFile : s.AnsiTextFile) =
            unicode ? platform::OpenUnicodeTextFile(path, platform::TextFileRead, codePage)
                    : platform::OpenAnsiTextFile(path, platform::TextFileRead, codePage);
        records_.clear();
        current_.clear();
        const bool result = unicode ? ReadUnicodeLines(mapping_) : ReadAnsiLines(mapping_);
        (unicode ? s.UnicodeTextFile : s.AnsiTextFile).reset();
        if (ok != nullptr) {
            *ok = result;
        } else {
            EXPECT_TRUE(result) << messages_.Texts().join(u'\n').toStdString();
        }
        return records_;
    }

    static QString CompanionText()
    {
        const ExportStateRecord& s = ExportState();
        QString text;
        switch (s.TransferTableCode) {
        case ImportExportTableCode::Actions:
            if (!s.QifActionCategory.isEmpty()) {
                text += QStringLiteral(" L=") + s.QifActionCategory;
            }
            for (const QifSplit& split : s.QifSplits) {
                text += QStringLiteral(" S=%1:%2").arg(split.Category).arg(split.Amount, 0, 'g', 15);
            }
            // The accounts of transfers, the transaction's and its splits'.
            for (const QString& account : [&s] {
                     QStringList accounts{s.QifActionTransfer};
                     for (const QifSplit& split : s.QifSplits) {
                         accounts << split.TransferAccount;
                     }
                     accounts.removeAll(QString());
                     return accounts;
                 }()) {
                text += QStringLiteral(" T=") + account;
            }
            break;
        case ImportExportTableCode::Payments:
            if (!s.StagingPayment.Description.isEmpty()) {
                text += QStringLiteral(" memo=") + s.StagingPayment.Description;
            }
            text += QStringLiteral(" kind=%1 info=%2").arg(s.StagingLineKind).arg(s.StagingPayment.PaymentInfo);
            break;
        case ImportExportTableCode::Categories:
            if (s.StagingCategory.CategoryFatherID != 0) {
                text += QStringLiteral(" parent=%1").arg(s.StagingCategory.CategoryFatherID);
            }
            break;
        default:
            break;
        }
        return text;
    }

    platform::ListControl mapping_;
    QStringList records_;
    QStringList current_;
    bool commitResult_ = true;
};
