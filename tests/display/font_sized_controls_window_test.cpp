// The wait label and the detail window's text box on the X server, at the
// display font's size the fonts gave them: shown as drawn, the label's text
// inside its frame.
#include "display_fixture.h"

#include "options_presses.h"

#include "datastore/datastore_seams.h"
#include "datastore/setting_defaults.h"
#include "language/fonts_state.h"
#include "shell/frm_main.h"
#include "shell/settings_screens.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

constexpr qint32 kSeparatorRow = 41;  // free text
constexpr int kValueField = 174;

class FontSizedControlsWindowTest : public OptionsPresses<DisplayTest> {};

TEST_F(FontSizedControlsWindowTest, TheWaitLabelAndTheTextBoxShowAtTheFontsSize)
{
    ASSERT_TRUE(Shows(QStringLiteral("started")));
    DataStoreServices().ShowWaitLabel(QString());
    auto* label = Window().findChild<QLabel*>(QStringLiteral("WaitLabel"));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(Shows(QStringLiteral("wait label")));
    SaveServerPicture(QStringLiteral("wait_label_window"));
    EXPECT_EQ(label->font().pointSize(), Fonts().FontPointSize);
    EXPECT_EQ(label->height(), LayoutMetrics().RowMetrics[1] + 3);
    EXPECT_LE(label->sizeHint().width(), label->width());
    DataStoreServices().HideWaitLabel();

    ChooseMenuItem(QStringLiteral("Options"));
    ShowOptionsAtOption(kSeparatorRow);
    Settle();
    EditOptionRow(kSeparatorRow);
    PressField(kValueField);
    QPlainTextEdit& box = *Window().AFTextboxDetailed;
    ASSERT_TRUE(box.isVisible());
    box.setPlainText(QStringLiteral("Mj;|"));
    ASSERT_TRUE(Shows(QStringLiteral("text box")));
    SaveServerPicture(QStringLiteral("text_box_window"));
    EXPECT_EQ(box.font().pointSize(), Fonts().FontPointSize);
    EXPECT_EQ(box.height(), LayoutMetrics().RowMetrics[2]);
}

}  // namespace
