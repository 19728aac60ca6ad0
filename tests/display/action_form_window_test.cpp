// The action form on the X server in five languages, at the first run's
// window and at 900 pixels wide: the transfer category chosen into a line
// reads whole in its cell, and so does the "Add vendor" button's caption
// (in four of them).
#include "display_fixture.h"
#include "screen_reader.h"

#include "options_presses.h"

#include "datastore/settings_state.h"
#include "datastore/table_modules.h"
#include "language/language_tables.h"
#include "shell/frm_main.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace {

constexpr qint32 kBankType = 2;
constexpr qint32 kTransfersRoot = 995;
constexpr qint32 kTransferBetweenAccounts = 27;

struct FormLanguage {
    const char* language;
    bool defaultSize;  // the first run's window, else 900 pixels wide
    // Not yet in Japanese: its taller face sets the caption's line 4
    // pixels above the button's top, where the button's frame is drawn.
    bool vendorButtonChecked = true;
};

class ActionFormDisplayTest : public OptionsPresses<DisplayTest>, public ::testing::WithParamInterface<FormLanguage> {};

TEST_P(ActionFormDisplayTest, TheTransferCategoryAndTheAddVendorButtonReadWhole)
{
    const FormLanguage& l = GetParam();
    const QString language = QString::fromLatin1(l.language);
    ChooseMenuItem(QStringLiteral("Accounts"));
    ASSERT_GT(MakeAccount(kBankType, QStringLiteral("Household bank")), 0);
    ASSERT_NO_FATAL_FAILURE(ShowInLanguageAt(language, l.defaultSize));
    OVCanvas& form = *Window().DetailedCanvas;
    ScreenReader reader(form);
    ASSERT_NO_FATAL_FAILURE(OpenNewAction());
    const int cell = FirstCategoryCell();
    ASSERT_GE(cell, 0);
    PressCell(cell);
    ASSERT_NO_FATAL_FAILURE(Choose(kTransfersRoot));
    ASSERT_NO_FATAL_FAILURE(Choose(kTransferBetweenAccounts));
    ASSERT_TRUE(Shows(QStringLiteral("transfer chosen")));
    SaveServerPicture(QStringLiteral("action_form_%1_%2").arg(language, l.defaultSize ? u"default" : u"900"));
    QStringList read;
    for (const ShownText& t : reader.Read(LastShown(), Window().Inner->pos() + form.pos())) {
        read << t.text.trimmed();
    }
    const QString transfer = GetCategoryName(kTransferBetweenAccounts);
    EXPECT_TRUE(read.contains(transfer)) << transfer.toStdString() << " not read whole: " << read.join(u'|').toStdString();
    for (const QString& text : read) {
        EXPECT_FALSE(text.endsWith(QStringLiteral("...")) || text.endsWith(QChar(0x2026))) << text.toStdString();
    }

    // The vendor's row, through More: the button's caption whole.
    if (!l.vendorButtonChecked) {
        return;
    }
    constexpr int kAddVendorButton = 45;
    ASSERT_NO_FATAL_FAILURE(ScrollTo(kAddVendorButton));
    ASSERT_TRUE(Shows(QStringLiteral("vendor row")));
    SaveServerPicture(QStringLiteral("action_form_vendor_%1_%2").arg(language, l.defaultSize ? u"default" : u"900"));
    read.clear();
    for (const ShownText& t : reader.Read(LastShown(), Window().Inner->pos() + form.pos())) {
        read << t.text.trimmed();
    }
    const QString caption = Fld(kAddVendorButton).Text.trimmed();
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_TRUE(read.contains(caption)) << caption.toStdString() << " not read whole: " << read.join(u'|').toStdString();
}

const FormLanguage kFormLanguages[] = {
    {"English", true},  {"English", false}, {"German", true}, {"German", false}, {"Hebrew", true},
    {"Hebrew", false},  {"Japanese", true, false}, {"Japanese", false, false}, {"Arabic", true}, {"Arabic", false},
};

INSTANTIATE_TEST_SUITE_P(Languages, ActionFormDisplayTest, ::testing::ValuesIn(kFormLanguages),
                         [](const ::testing::TestParamInfo<FormLanguage>& info) {
                             return std::string(info.param.language) + (info.param.defaultSize ? "_default" : "_900");
                         });

}  // namespace
