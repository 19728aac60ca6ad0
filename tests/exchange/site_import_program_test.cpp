// The import's field assignment, date pattern check and progress label as
// the running program has them: the Options screen refuses an unusable
// import date pattern, a long downloaded document steps the status label
// and gives it back, and a document's values land in the staging records.
#include "exchange_fixture.h"

#include "detail/detail_validation.h"
#include "detail/detail_state.h"
#include "export/export_state.h"
#include "export/site_documents.h"
#include "export/transfer_engine.h"
#include "foundation/pixel_shapes.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"

#include <QDir>
#include <QImage>
#include <QLabel>

namespace {

using namespace exchange_test;

using SiteImportProgramTest = ExchangeTest;

// The refusal is checked twice for each pattern: DetailRecordProblem gives the message text, and
// ValidateDetailRecord gives the verdict.
TEST_F(SiteImportProgramTest, TheOptionsScreenRefusesAnUnusableImportDatePattern)
{
    ChooseMenuItem(QStringLiteral("Options"));
    Settle();
    // The field separator must be a bar here, because the fourth pattern is refused for containing
    // it.
    Settings().TextFieldSeparator = QStringLiteral("|");
    Window().EditedOptionID = 129;
    struct Case {
        const char* pattern;
        int code;
    };
    // Codes 1 to 3 are patterns lacking the day, the month and the year; code 4 has all three but
    // uses the separator between them. Code 0 means accepted, which includes an empty pattern.
    for (const Case& c : {Case{"mm-yyyy", 1}, Case{"dd-yyyy", 2}, Case{"dd/mm", 3}, Case{"dd|mm|yyyy", 4},
                          Case{"dd/mm/yyyy", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.pattern);
        Fld(174).Text = QString::fromUtf8(c.pattern);
        // The expected message is a common lead-in, text 261, then the reason at 261 plus the
        // code, so a missing year (3) ends with text 264.
        const QString expected =
            c.code == 0 ? QString() : GetResourceText(61, 261) + QLatin1Char(' ') + GetResourceText(61, 261 + c.code);
        EXPECT_EQ(DetailRecordProblem(), expected);
        EXPECT_EQ(ValidateDetailRecord(), c.code == 0);
        if (c.code != 0) {
            // An empty reason text would match itself in the comparison above, so its presence is
            // checked separately.
            EXPECT_FALSE(GetResourceText(61, 261 + c.code).isEmpty());
            CloseMessagePanel();
        }
    }
}

TEST_F(SiteImportProgramTest, ALongDocumentStepsTheStatusLabelAndGivesItBack)
{
    QLabel& label = *Window().StatusLabel;
    // The text, geometry and hidden state are distinctive, so the final checks can tell a restored
    // label from a merely reset one.
    label.setText(QStringLiteral("before"));
    label.setGeometry(5, 6, 70, 20);
    label.hide();
    struct Seen {
        QString text;
        QRect geometry;
        bool visible;
    };
    QList<Seen> seen;
    QImage shot;
    // The real handler is copied before the replacement goes in, so the wrapper can call it
    // without calling itself.
    const auto real = ExportServices().SiteDocumentProgress;
    ExportServices().SiteDocumentProgress = [&](SiteProgressStage stage, const QString& caption) {
        real(stage, caption);
        // Recorded after the real handler has run, so each entry shows the label as that stage
        // left it.
        seen << Seen{label.text(), label.geometry(), !label.isHidden()};
        // The picture has to be taken during the run, since the label is hidden again by the end.
        if (stage == SiteProgressStage::FirstStep) {
            shot = Window().grab().toImage();
        }
    };
    ExportStateRecord& s = ExportState();
    s.ExportFormatType = ImportExportFileType::SiteDocument;
    s.TransferTableCode = ImportExportTableCode::Payments;
    s.TransferSeparator = QStringLiteral(",");

    QString text = QStringLiteral("<?cb t=\"31\"?>\n-Fields-:0:1,1:4,2:13\n");
    // The heading lines take 36 characters and each record 58, so 6000 characters hold 102 whole
    // records and 48 characters of the next: its date, its amount and 31 of the 40 letters.
    while (text.size() < 6000) {
        text += QStringLiteral("05/03/2024,-20.5,") + QString(40, QLatin1Char('r')) + QLatin1Char('\n');
    }
    ASSERT_TRUE(ImportSiteDocument(text.left(6000), false));
    // One opening caption, nine percentage steps and one restoring call.
    ASSERT_EQ(seen.size(), 11);
    EXPECT_EQ(seen[0].text, GetResourceText(200, 12) + QLatin1Char(' ') + GetResourceText(61, 140));
    EXPECT_TRUE(seen[0].visible);
    EXPECT_EQ(seen[0].geometry.top(), 70);
    EXPECT_EQ(seen[0].geometry.height(), FoundationUi().TextHeight + 4);
    // The width comes from the longest caption, so the label keeps one size through the steps.
    const int width = GetTextWidth(QStringLiteral("100%")) + 4;
    for (int step = 1; step <= 9; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(seen[step].text.left(1), QString::number(step));
        EXPECT_TRUE(seen[step].text.endsWith(QLatin1Char('%')));
        EXPECT_EQ(seen[step].geometry.width(), width);
        EXPECT_EQ(seen[step].geometry.left(), RoundPixel(FoundationUi().CenterX - width / 2.0));
        EXPECT_TRUE(seen[step].visible);
    }
    EXPECT_EQ(seen[10].text, QStringLiteral("before"));
    EXPECT_EQ(seen[10].geometry, QRect(5, 6, 70, 20));
    EXPECT_FALSE(seen[10].visible);
    EXPECT_FALSE(label.autoFillBackground());
    EXPECT_FALSE(shot.isNull());
    const QString keep = qEnvironmentVariable("COINHARBOR_KEEP_PNG");
    const QString folder = keep.isEmpty() ? TempPath() : keep;
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/site_progress.png")));

    // The values went through the field assignment: the last line staged.
    EXPECT_EQ(s.StagingPayment.PaymentAmount, -20.5);
    // The last line is cut short by the document's end.
    EXPECT_TRUE(s.StagingPayment.Reference.startsWith(QStringLiteral("31|rr"))) << s.StagingPayment.Reference.toStdString();
    EXPECT_TRUE(s.Staging.Line.AmountGiven);

    // A short one leaves the label alone (whole lines: one broken off
    // inside a record is no document).
    seen.clear();
    // The last line break at or before index 800 is at 789, which leaves 790 characters: the
    // headings and 13 whole records.
    ASSERT_TRUE(ImportSiteDocument(text.left(text.lastIndexOf(QLatin1Char('\n'), 800) + 1), false));
    // The recording wrapper is still installed, so an empty list means no progress call was made.
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(label.text(), QStringLiteral("before"));
}

}  // namespace
