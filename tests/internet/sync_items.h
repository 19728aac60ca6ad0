// The items a Sync row keeps current, written into the running program's
// folder: accounts with a bank site and a login (kept as the detail editor
// keeps it, encrypted), the user's own finance items; and what the site
// reads of a login value sent to it.
#pragma once

#include "internet_fixture.h"

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/rounding.h"
#include "foundation/scrambling.h"
#include "foundation/scrambling_keys.h"
#include "foundation/secret_texts.h"
#include "datastore/settings_state.h"
#include "lists/currency_line.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>

#include <gtest/gtest.h>

namespace sync_items {

namespace db = AFCoreDatabase;

struct Login {
    QString num;
    QString code;
    QString user;
    QString password;
};

inline void WriteAccount(qint32 id, quint8 type, qint32 accessId, const Login& login, qint32 cardBank = 0)
{
    ASSERT_TRUE(OpenAccountsDatabase(OpenModeReadWrite));
    const db::Handle h = DataStore().AccountsHandle;
    AccountRecord a;
    a.AccountID = id;
    a.AccountTypeID = type;
    a.CurrencyID = 1;
    a.InternetAccessID = accessId;
    a.CreditCardBalanceAccountID = cardBank;
    a.Name = QStringLiteral("Account %1").arg(id);
    a.Num = EncodeSecretText(login.num);
    a.InternetCode = EncodeSecretText(login.code);
    a.InternetUserName = EncodeSecretText(login.user);
    a.InternetPassword = EncodeSecretText(login.password);
    ASSERT_TRUE(db::AddNew(h));
    ASSERT_TRUE(WriteRecordFrom(h, a));
    ASSERT_TRUE(db::UpdateRecord(h));
    CloseAccountsDatabase();
}

inline void DeleteAccount(qint32 id)
{
    ASSERT_TRUE(OpenAccountsDatabase(OpenModeReadWrite));
    const db::Handle h = DataStore().AccountsHandle;
    ASSERT_TRUE(db::FindFirst(h, 0, id));
    ASSERT_TRUE(db::DeleteRecord(h));
    CloseAccountsDatabase();
}

inline void SetPassword(qint32 id, const QString& password)
{
    ASSERT_TRUE(OpenAccountsDatabase(OpenModeReadWrite));
    const db::Handle h = DataStore().AccountsHandle;
    ASSERT_TRUE(db::FindFirst(h, 0, id));
    ASSERT_TRUE(db::EditRecord(h));
    ASSERT_TRUE(db::SetField(h, 19, EncodeSecretText(password)));
    ASSERT_TRUE(db::UpdateRecord(h));
    CloseAccountsDatabase();
}

inline void WriteFinanceItem(qint32 id, quint8 type, const QString& name, const QString& description)
{
    db::Handle h = 0;
    ASSERT_TRUE(OpenTableByNumber(TableNumber::Currencies, h, OpenModeReadWrite));
    CurrencyRecord c;
    c.CurrencyID = id;
    c.CurrencyType = type;
    c.CurrencyName = name;
    c.Description = description;
    ASSERT_TRUE(db::AddNew(h));
    ASSERT_TRUE(WriteRecordFrom(h, c));
    ASSERT_TRUE(db::UpdateRecord(h));
    db::CloseDatabase(h);
}

// A login value as the site reads it: the query value unescaped, then the
// stored-text steps under the web key.
inline QString SiteReadsLogin(const QByteArray& sent)
{
    const QByteArray raw = QByteArray::fromPercentEncoding(sent);
    const QString text = raw.startsWith("\xC2\xB1") ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
    if (text.size() < 8 || text.at(0) != QChar(177)) {
        return QStringLiteral("<not scrambled: %1>").arg(text);
    }
    const QString body = StripRandomPrefix(UnshiftDigits(UntransposeColumns(text.mid(7))));
    return DecodeWithStartDigit(WebParamKey(), body);
}

// The bytes of a data-folder table file and of its journal.
inline QByteArray TableFileBytes(const QString& path)
{
    QByteArray bytes;
    for (const QString& name : {path, path + QStringLiteral(".jnl")}) {
        QFile f(name);
        if (f.open(QIODevice::ReadOnly)) {
            bytes += f.readAll();
        }
    }
    return bytes;
}

// Whether the bytes hold the text in any form a file could keep it in.
inline bool BytesHold(const QByteArray& bytes, const QString& text)
{
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes.contains(text.toUtf8()) || bytes.contains(text.toLatin1()) || bytes.contains(utf16);
}

// Whether the sync box under the list is ticked (its frame drawn either way).
inline bool SyncBoxTicked(FrmMain& window)
{
    const int y = CurrencyLine().CurrencyLineY;
    const int d = int(RoundHalfEven((LayoutMetrics().RowMetrics[3] - 9) / 2.0));
    const int box = CurrencyLine().SyncBoxX;
    EXPECT_GE(box, 0) << "no sync box drawn";
    EXPECT_EQ(window.MainCanvas->Pixel(box, y + d) & 0xFFFFFF, Shell().BlackColor) << "the box's frame";
    EXPECT_EQ(window.MainCanvas->Pixel(box + 10, y + d + 8) & 0xFFFFFF, Shell().BlackColor) << "the box's frame";
    return (window.MainCanvas->Pixel(box + 3, y + d + 3) & 0xFFFFFF) == Shell().BlackColor;
}

}  // namespace sync_items
