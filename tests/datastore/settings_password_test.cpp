// The start-up password: kept only as a salted hash, checked in constant
// time, older scrambled or plain values taken over once.
#include "datastore/setting_defaults.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/startup_password.h"
#include "foundation/scrambling.h"
#include "settings_test_support.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {

class StartupPasswordTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        // The order matters: the base class prepares the data folder, SetDefaults fills in the
        // built-in values, and ReadDefaults then lays the stored records over them.
        DataFolderTest::SetUp();
        SetDefaults();
        ReadDefaults();
    }

    // A missing record and a record with empty text both give an empty string here, so this can't
    // tell the two apart.
    QString StoredPassword() const { return StoredRecord(62, kUseDef).value_or(StoredSetting{}).text; }
};

TEST_F(StartupPasswordTest, OnlyTheHashIsKeptAndItChecks)
{
    // Letters outside ASCII from two scripts show that the text reaches the hash without being
    // reduced to a narrower character set.
    const QString password = QStringLiteral("Sesam \u00F6ffne dich \u05E9");
    ASSERT_TRUE(SetStartupPassword(password));
    const QString stored = StoredPassword();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$pbkdf2-sha256$")));
    EXPECT_TRUE(IsStartupPasswordHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("Sesam")));
    EXPECT_EQ(Settings().StartupPassword, stored);

    EXPECT_TRUE(CheckStartupPassword(password));
    // One letter in the other case, and below it one trailing space: the check neither folds case
    // nor trims.
    EXPECT_FALSE(CheckStartupPassword(QStringLiteral("sesam \u00F6ffne dich \u05E9")));
    EXPECT_FALSE(CheckStartupPassword(password + QLatin1Char(' ')));
    EXPECT_FALSE(CheckStartupPassword(QString()));

    // Loaded again, it still checks; a new password gets a new salt.
    ResetSettingsState();
    ReadDefaults();
    EXPECT_EQ(Settings().StartupPassword, stored);
    EXPECT_TRUE(CheckStartupPassword(password));
    ASSERT_TRUE(SetStartupPassword(password));
    // The same password was set again, so a different stored text can come only from a new salt.
    EXPECT_NE(StoredPassword(), stored);
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_F(StartupPasswordTest, AnEmptyPasswordIsNoPassword)
{
    // A real password comes first, so that the empty one has something to remove.
    ASSERT_TRUE(SetStartupPassword(QStringLiteral("first")));
    ASSERT_TRUE(SetStartupPassword(QString()));
    EXPECT_TRUE(StoredPassword().isEmpty());
    EXPECT_TRUE(CheckStartupPassword(QString()));
    EXPECT_FALSE(CheckStartupPassword(QStringLiteral("first")));
}

TEST_F(StartupPasswordTest, AScrambledValueIsReplacedByItsHashWhenLoaded)
{
    const QString scrambled = EncodeStoredText(QStringLiteral("old secret"));
    // Makes sure the planted text really has the scrambled form before the loading is judged.
    ASSERT_EQ(scrambled.at(0).unicode(), 177);
    // Record 39 with 1 switches PasswordOn, which is off by default, and shows that the conversion
    // doesn't disturb the settings loaded beside it.
    PutStoredRecords(kUseDef, {{62, {0, scrambled}}, {39, {1, QString()}}});
    ReadDefaults();
    const QString stored = StoredPassword();
    EXPECT_TRUE(IsStartupPasswordHash(stored));
    EXPECT_EQ(Settings().StartupPassword, stored);
    EXPECT_TRUE(Settings().PasswordOn);
    EXPECT_TRUE(CheckStartupPassword(QStringLiteral("old secret")));
    EXPECT_FALSE(CheckStartupPassword(QStringLiteral("old secreT")));
}

TEST_F(StartupPasswordTest, APlainValueOfAnOlderFolderIsReplacedToo)
{
    PutStoredRecords(kUseDef, {{62, {0, QStringLiteral("plain")}}});
    ReadDefaults();
    EXPECT_TRUE(IsStartupPasswordHash(StoredPassword()));
    EXPECT_TRUE(CheckStartupPassword(QStringLiteral("plain")));
}

TEST_F(StartupPasswordTest, AnOlderValueInMemoryIsAcceptedOnceAndReplaced)
{
    const QString scrambled = EncodeStoredText(QStringLiteral("kept"));
    // Written straight into memory, past ReadDefaults, so the conversion has to happen inside
    // CheckStartupPassword.
    Settings().StartupPassword = scrambled;
    EXPECT_FALSE(CheckStartupPassword(QStringLiteral("wrong")));
    // A wrong attempt must leave the old value alone; replacing it here would store a hash of the
    // wrong password.
    EXPECT_EQ(Settings().StartupPassword, scrambled);
    EXPECT_TRUE(CheckStartupPassword(QStringLiteral("kept")));
    EXPECT_TRUE(IsStartupPasswordHash(Settings().StartupPassword));
    EXPECT_TRUE(IsStartupPasswordHash(StoredPassword()));
    // This time the comparison runs against the new hash and no longer against the scrambled text.
    EXPECT_TRUE(CheckStartupPassword(QStringLiteral("kept")));
}

TEST_F(StartupPasswordTest, DamagedHashesAreNotHashes)
{
    ASSERT_TRUE(SetStartupPassword(QStringLiteral("abc")));
    const QString good = StoredPassword();
    const QStringList parts = good.split(QLatin1Char('$'));  // "", "pbkdf2-sha256", n, salt, key
    // The cases below index up to parts[4]. The leading "$" makes parts[0] empty, which is why
    // there are five parts and not four.
    ASSERT_EQ(parts.size(), 5);
    // After the two bad round counts come an empty salt, a key of the wrong length, a missing key
    // and a character that doesn't belong in the key.
    const QStringList damaged = {
        QStringLiteral("$pbkdf2-sha256$1$") + parts[3] + QLatin1Char('$') + parts[4],  // too few rounds
        QStringLiteral("$pbkdf2-sha256$x$") + parts[3] + QLatin1Char('$') + parts[4],
        QStringLiteral("$pbkdf2-sha256$") + parts[2] + QStringLiteral("$$") + parts[4],
        QStringLiteral("$pbkdf2-sha256$") + parts[2] + QLatin1Char('$') + parts[3] + QStringLiteral("$AAAA"),
        QStringLiteral("$pbkdf2-sha256$") + parts[2] + QLatin1Char('$') + parts[3],
        good.chopped(1) + QLatin1Char('!'),
    };
    for (const QString& text : damaged) {
        EXPECT_FALSE(IsStartupPasswordHash(text)) << text.toStdString();
    }
    // The untouched text still passes, so the refusals above are due to the damage.
    EXPECT_TRUE(IsStartupPasswordHash(good));
}

}  // namespace
