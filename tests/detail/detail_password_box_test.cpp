// A password field in the running program: pressed with the mouse, typed
// into with keys; what is typed reaches the field but never the screen,
// nor any log.
#include "detail_fixture.h"

#include "detail/detail_lifecycle.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/detail_visibility.h"

#include "datastore/settings_state.h"
#include "shell/canvas_accessors.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kPassword = QStringLiteral("Kx9#mq");

class PasswordBoxTest : public DetailTest {
protected:
    // A steady caret, so two pictures of a focused box agree.
    void SetUp() override
    {
        flashTime_ = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        DetailTest::SetUp();
    }
    void TearDown() override
    {
        DetailTest::TearDown();
        QApplication::setCursorFlashTime(flashTime_);
    }

    // A new bank account whose site login asks for three values (the
    // third, field 169, the password).
    void OpenBankAccountWithLogin(bool mask)
    {
        Settings().MaskLoginPassword = mask;
        Show(1);
        OpenNewRecordWindow();
        Settle();
        ASSERT_FALSE(Window().DetailedCanvas->isHidden());
        Fld(134).Code = 2;
        Fld(163).Code = 50;
        DWin_SetFieldsVisibility(kAllFieldsChanged, true);
        ASSERT_NE(0, Fld(169).Visible);
    }

    void PressField(int index)
    {
        const DetailField& f = Fld(index);
        const DetailPage& p = Page(0);
        QTest::mouseClick(Window().DetailedCanvas, Qt::LeftButton, {},
                          QPoint(f.Left + 4, p.Top + f.Top - p.ScrollOffset + 4));
        Settle();
    }

    // The login rows lie below the window's first screenful: the page is
    // scrolled to them, and the password field opened as the window opens
    // a field without a press.
    void OpenPasswordField()
    {
        Page(0).ScrollOffset = qint16(Fld(169).Top - Fld(128).Top);
        ClickDetailField(169, 0);
        Settle();
    }

    QPlainTextEdit& Box() { return *Window().AFTextboxDetailed; }
    QLineEdit& Masked() { return *Window().AFTextboxDetailedMasked; }

    // Whether the window as drawn shows the masked box where the text box is.
    bool ScreenShowsMaskedBox()
    {
        const QImage window = Window().grab().toImage();
        const QRect box(Box().mapTo(&Window(), QPoint(0, 0)), Box().size());
        const QImage shown = window.copy(QRect(box.topLeft() * window.devicePixelRatio(),
                                               box.size() * window.devicePixelRatio()));
        QImage masked = Masked().grab().toImage();
        return shown.convertToFormat(QImage::Format_RGB32) == masked.convertToFormat(QImage::Format_RGB32);
    }

private:
    int flashTime_ = 0;
};

TEST_F(PasswordBoxTest, TypedCharactersReachTheFieldButOnlyStarsAreShown)
{
    OpenBankAccountWithLogin(true);
    RecordedDetailCalls().clear();
    const QString navigationBefore = Shell().NavigationLog;
    OpenPasswordField();
    ASSERT_FALSE(Box().isHidden());
    ASSERT_FALSE(Masked().isHidden());
    // Laid exactly over the text box, and the box's focus goes to it.
    EXPECT_EQ(QRect(QPoint(0, 0), Box().size()), Masked().geometry());
    EXPECT_EQ(&Masked(), Box().focusProxy());

    QTest::keyClicks(&Masked(), kPassword);
    Settle();
    EXPECT_EQ(kPassword, Fld(169).Text);
    EXPECT_EQ(QString(kPassword.size(), QLatin1Char('*')), Masked().displayText());
    EXPECT_TRUE(ScreenShowsMaskedBox());
    SaveWindowPicture(QStringLiteral("detail_password_typing.png"));

    // A character taken back is taken back from the field too.
    QTest::keyClick(&Masked(), Qt::Key_Backspace);
    Settle();
    EXPECT_EQ(kPassword.chopped(1), Fld(169).Text);
    EXPECT_EQ(QString(kPassword.size() - 1, QLatin1Char('*')), Masked().displayText());

    // Nothing typed is written into a log on the way.
    for (const QString& call : RecordedDetailCalls()) {
        EXPECT_FALSE(call.contains(kPassword.left(3))) << call.toStdString();
    }
    for (const QString& call : PlaceholderShellCalls()) {
        EXPECT_FALSE(call.contains(kPassword.left(3))) << call.toStdString();
    }
    EXPECT_FALSE(Shell().NavigationLog.mid(navigationBefore.size()).contains(kPassword.left(3)));

    // Another field: the masked box is put away empty and the text box is
    // a plain one again.
    Page(0).ScrollOffset = 0;
    PressField(128);
    EXPECT_TRUE(Masked().isHidden());
    EXPECT_EQ(QString(), Masked().text());
    EXPECT_EQ(nullptr, Box().focusProxy());
    QTest::keyClicks(&Box(), QStringLiteral("Main"));
    Settle();
    EXPECT_EQ(QStringLiteral("Main"), Fld(128).Text);
    EXPECT_EQ(kPassword.chopped(1), Fld(169).Text);
}

TEST_F(PasswordBoxTest, ReopenedPasswordShowsStarsAndClosingEmptiesTheMaskedBox)
{
    OpenBankAccountWithLogin(true);
    Fld(169).Text = kPassword;
    OpenPasswordField();
    ASSERT_FALSE(Masked().isHidden());
    EXPECT_EQ(QString(kPassword.size(), QLatin1Char('*')), Masked().displayText());
    EXPECT_TRUE(ScreenShowsMaskedBox());
    // One more character typed at the caret the press placed.
    QTest::keyClicks(&Masked(), QStringLiteral("7"));
    Settle();
    EXPECT_EQ(kPassword.size() + 1, Fld(169).Text.size());

    // A press where no field is closes the editor: nothing stays behind.
    QTest::mousePress(Window().DetailedCanvas, Qt::LeftButton, {}, QPoint(DetailedCanvasWidth() / 2, 5));
    EXPECT_TRUE(Box().isHidden());
    EXPECT_TRUE(Masked().isHidden());
    EXPECT_EQ(QString(), Masked().text());
}

TEST_F(PasswordBoxTest, WithoutMaskingThePasswordIsTypedInThePlainBox)
{
    OpenBankAccountWithLogin(false);
    OpenPasswordField();
    ASSERT_FALSE(Box().isHidden());
    EXPECT_TRUE(Masked().isHidden());
    QTest::keyClicks(&Box(), kPassword);
    Settle();
    EXPECT_EQ(kPassword, Fld(169).Text);
    EXPECT_EQ(kPassword, Box().toPlainText());
    EXPECT_FALSE(ScreenShowsMaskedBox());
}

}  // namespace
