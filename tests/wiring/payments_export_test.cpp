// A Payments page painted and then exported through the draw loop's export
// mode in the running program: every amount and balance the screen shows is
// the text the export writes for that row.
#include "program_fixture.h"

#include "../lists/lists_test_support.h"

#include "wiring/layer_wiring.h"

#include "datastore/settings_state.h"
#include "export/export_state.h"
#include "foundation/numbers.h"
#include "foundation/widgets/canvas.h"
#include "lists/draw_loop.h"
#include "lists/draw_support.h"
#include "lists/lists_state.h"
#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <gtest/gtest.h>

namespace {

class PaymentsExportTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallProgramLayers(); }
};

TEST_F(PaymentsExportTest, TheExportWritesTheTextsThePageShows)
{
    constexpr qint32 kAccount = 4;
    lists_test::AddBankAccount(kAccount, 1, QStringLiteral("Bank"));
    lists_test::AddPayments(kAccount, 1, 46082, {2, 5, 9}, 2);  // March 2026
    // In the account's own currency, and in one without a rate table.
    for (const qint32 display : {1, 2}) {
        SCOPED_TRACE(display);
        ChooseMenuItem(QStringLiteral("Payments"));
        ListPage().PaymentsAccount = kAccount;
        ListFilterValues().AccountFilter = kAccount;
        ShowScreen();
        ListsState().PaymentsDisplayCurrencyID = display;
        QStringList drawn;
        const auto connection = QObject::connect(Window().MainCanvas, &OVCanvas::TextDrawn, Window().MainCanvas,
                                                 [&drawn](const QRect&, const QString& text) { drawn << text; });
        ShowScreen();
        QObject::disconnect(connection);
        ASSERT_EQ(ListsState().PaymentsDisplayCurrencyID, display);
        SaveWindowPicture(QStringLiteral("payments_page_exported_%1.png").arg(display));

        ExportStateRecord& s = ExportState();
        s.ExportFormatType = ImportExportFileType::Email;
        s.TransferTableCode = ImportExportTableCode::Payments;
        s.TransferSeparator = QStringLiteral(";");
        s.TransferRecordCount = 0;
        s.EmailExportText.clear();
        s.StagingList.clear();
        s.StagingList.addItem(QStringLiteral("Amount"), 4);
        s.StagingList.addItem(QStringLiteral("Balance"), 2);
        Settings().ExportPeriodStart = 0;
        Settings().ExportPeriodEnd = 100000;
        // As the export run starts the walk of a screen.
        SetListCursorCount();
        SetPaymentsCurrency();
        ResetViewState();
        RefreshList(ListStartMode::FromTop, DrawListMode::ExportRow);

        // Six payments and the balance after each of the three days.
        const QStringList rows = s.EmailExportText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(rows.size(), 9) << s.EmailExportText.toStdString();
        int amounts = 0;
        int balances = 0;
        qsizetype from = 0;
        for (const QString& line : rows) {
            SCOPED_TRACE(line.toStdString());
            const QStringList fields = line.split(u';');
            ASSERT_EQ(fields.size(), 2);
            // A payment row has no balance, a balance row no amount.
            const bool payment = fields[1] == QLatin1String("0");
            const QString shown = payment ? fields[0] : fields[1];
            if (!payment) {
                EXPECT_EQ(fields[0], QStringLiteral("0"));
            }
            ++(payment ? amounts : balances);
            if (display == 2) {
                EXPECT_EQ(shown, QStringLiteral("?"));
            }
            // The screen painted the same text, in the same order.
            from = drawn.indexOf(shown, from);
            ASSERT_GE(from, 0) << drawn.join(u'|').toStdString();
            ++from;
        }
        EXPECT_EQ(amounts, 6);
        EXPECT_EQ(balances, 3);
        if (display == 1) {
            // Each payment's own amount, 1 to 6, as the row shows it.
            for (int amount = 1; amount <= 6; ++amount) {
                EXPECT_TRUE(s.EmailExportText.contains(FormatAmount(amount) + u';')) << amount;
            }
        }
    }
}

}  // namespace
