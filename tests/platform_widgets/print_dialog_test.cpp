// The print dialog's seam and what a printer chosen in it prints to.
#include "platform/print/print_dialog.h"
#include "platform/widgets/print_dialog_qt.h"

#include <QDir>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

int g_dialogCalls = 0;

// Returns no target, just as a call without any dialog does, so only the counter shows that it was
// asked.
std::unique_ptr<platform::PrintTarget> DialogThatCounts(const platform::PrintDialogRequest&)
{
    ++g_dialogCalls;
    return nullptr;
}

class PrintDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_dialogCalls = 0;
        // Takes out whatever dialog was installed, so the first call in a test meets neither a
        // handler nor a dialog. TearDown puts it back.
        saved_ = platform::SetPrintDialog(nullptr);
    }
    void TearDown() override
    {
        platform::SetPrintDialogHandler({});
        platform::SetPrintDialog(saved_);
    }

    QTemporaryDir folder_;

private:
    platform::PrintDialog saved_ = nullptr;
};

TEST_F(PrintDialogTest, TheHandlerAnswersBeforeTheDialogAndThePlaceholderCancels)
{
    EXPECT_EQ(platform::ShowPrintDialog({}), nullptr);

    platform::SetPrintDialog(DialogThatCounts);
    EXPECT_EQ(platform::ShowPrintDialog({}), nullptr);
    EXPECT_EQ(g_dialogCalls, 1);

    const QString path = folder_.filePath(QStringLiteral("a.pdf"));
    // The path is captured by value because the handler stays installed until TearDown, when the
    // test's local variables are gone.
    platform::SetPrintDialogHandler([path](const platform::PrintDialogRequest&) {
        return std::make_unique<platform::PdfFileTarget>(path);
    });
    const std::unique_ptr<platform::PrintTarget> target = platform::ShowPrintDialog({});
    ASSERT_NE(target, nullptr);
    // The cast is unchecked and rests on the handler above, which makes a PdfFileTarget.
    EXPECT_EQ(static_cast<platform::PdfFileTarget*>(target.get())->Path(), path);
    // The count has not moved, so the handler answered without the dialog being asked.
    EXPECT_EQ(g_dialogCalls, 1);
}

TEST_F(PrintDialogTest, APdfFileChosenInTheDialogIsWrittenThroughTheJobFile)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const QString path = folder_.filePath(QStringLiteral("chosen.pdf"));
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageSize(QPageSize(QPageSize::Letter));
    std::unique_ptr<platform::PrintTarget> target = platform::PrintTargetFor(std::move(printer));
    // A printer set to write a PDF file must become a file target; the checked cast gives null for
    // any other kind.
    ASSERT_NE(dynamic_cast<platform::PdfFileTarget*>(target.get()), nullptr);

    std::unique_ptr<platform::PrinterModel> model = platform::OpenPrinter(std::move(target));
    ASSERT_NE(model, nullptr);
    // The dialog's page: Letter is 8.5 inches wide, less the printer's
    // margins.
    EXPECT_LE(model->ScaleWidth(), 8.5 * 600);
    // At 600 units to the inch the width lies above 4200 and at most 5100, so the two side margins
    // together take less than 1.5 inches.
    EXPECT_GT(model->ScaleWidth(), 7 * 600);
    model->Print(QStringLiteral("Hello"));
    // Until the document ends no document stands at the path (the job
    // file is unnamed or a temporary beside it).
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(model->EndDoc());
    // Only the finished document is listed, so no job file with an ordinary name is left beside
    // it.
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), QStringList{QStringLiteral("chosen.pdf")});
}

}  // namespace
