// The site-upload wizard with the program's own upload behind its page 4:
// Next past the note posts the records the site does not have, the page
// says which table it read last and that the part was sent, and Next while
// that part still loads sends nothing more.
#include "wizard_presses.h"

#include "../internet/internet_fixture.h"
#include "../internet/upload_support.h"

#include "datastore/settings_state.h"
#include "internet/internet_state.h"
#include "internet/record_upload.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "wizards/internet_wizards.h"
#include "wizards/site_wizard_services.h"

namespace {

using namespace upload_test;

class SiteUploadRunTest : public WizardListTest {
protected:
    void InstallLayers() override
    {
        WizardListTest::InstallLayers();
        log_ = InstallRecordingTransport();
    }
    void SetUp() override
    {
        WizardListTest::SetUp();
        SetRegistryValue(QStringLiteral("SiteAddress"), QStringLiteral("https://127.0.0.1:9"));
        Settings().SiteUserID = 4711;
        MarkEverythingSent();
    }

    std::shared_ptr<RecordingTransport::Log> log_;
};

TEST_F(SiteUploadRunTest, PageFourPostsTheUnsentRecordsAndSaysSo)
{
    for (int i = 0; i < 3; ++i) {
        AddRecord(TableNumber::Persons, {{0, 4100 + i}, {4, QStringLiteral("Guest %1").arg(i)}});
    }
    // The page's lines as the upload gives them to the wizard.
    QStringList lines;
    const auto upload = SiteWizardServices().SendRecordsToSite;
    SiteWizardServices().SendRecordsToSite = [&lines, upload] { return lines = upload(); };
    Show(ScreenType::Actions);
    StartSiteUploadWizard();
    Settle();
    for (int i = 0; i < 20 && WizardState().Page == 1; ++i) {
        Next();
    }
    ASSERT_EQ(WizardState().Kind, 7);
    ASSERT_EQ(WizardState().Page, 4);
    ASSERT_EQ(log_->sent.size(), 1u);
    ASSERT_TRUE(log_->sent[0].formBody.has_value());
    const std::vector<SentItem> batch = SiteReadsBody(*log_->sent[0].formBody);
    ASSERT_EQ(batch.size(), 3u);
    EXPECT_TRUE(batch[2].values().contains(QStringLiteral("|Guest 2|")));
    EXPECT_EQ(InternetState().UploadedRecordCount, 3);
    // The last table read (the deletions' table, after the persons) and
    // "sent".
    EXPECT_EQ(lines, (QStringList{GetResourceText(193, 10) + QStringLiteral(" 18"), GetResourceText(193, 4)}));
    EXPECT_GT(WizardState().PageTextEnd, 0);
    SaveWindowPicture(QStringLiteral("site_upload_sent.png"));

    // The part still loads: Next sends nothing more.
    Next();
    EXPECT_EQ(log_->sent.size(), 1u);
    EXPECT_EQ(WizardState().Page, 4);
    EXPECT_TRUE(lines.isEmpty());
}

}  // namespace
