// A data folder with list tables built by the test, the list screens
// installed, and the rows of a walk read back through the lists' seams.
#pragma once

#include "lists/draw_loop.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/paging.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "datastore/table_schemas.h"
#include "language/language_state.h"
#include "lookups/lookups_state.h"
#include "money/account_tables.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "table_test_support.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>

namespace lists_test {

namespace db = AFCoreDatabase;

// One record of a table the test builds: its fields, and whether it carries
// the deleted mark.
struct Row {
    QList<QPair<int, QVariant>> fields;
    bool deleted = false;
};

// The table written afresh at path, sorted by the keys when given, with the
// catalogue of folder located again so the table modules open it.
inline void WriteTableAt(const QString& path, const QString& folder, const QString& name, const QString& schema,
                         const QList<Row>& rows, const QString& sortKeys = QString())
{
    bool removed = false;
    db::DeleteDatabase(path, removed);
    const db::Handle h = db::CreateDatabase(path, db::TypeDATA, db::CreatorSave);
    ASSERT_GT(h, 0);
    ASSERT_TRUE(db::CreateTable(h, name, schema));
    db::BeginCommitGroup();
    for (const Row& row : rows) {
        ASSERT_TRUE(db::AddNew(h));
        for (const auto& [field, value] : row.fields) {
            ASSERT_TRUE(db::SetField(h, field, value)) << name.toStdString() << " field " << field;
        }
        ASSERT_TRUE(db::UpdateRecord(h));
        if (row.deleted) {
            ASSERT_TRUE(db::SetRecordAttributes(h, db::AttrDeleted));
        }
    }
    if (!sortKeys.isEmpty()) {
        ASSERT_TRUE(db::SortTable(h, sortKeys));
    }
    db::EndCommitGroup();
    db::CloseDatabase(h);
    SetTableNames();
    LocateDatabaseFiles(folder);
}

class ListsTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        InstallListServices();
        Language().CurrentScreenType = [] { return Shell().CurrentScreenType; };
        Language().CurrentScreenSubType = [] { return qint32(Shell().CurrentScreenSubType); };
        Shell().DisplayColorLevel = [] { return 24; };
        Settings().ShowHints = false;
    }

    // The table, sorted by the keys when given, with the catalogue located
    // again so the table modules open it.
    void MakeTable(const QString& name, const QString& schema, const QList<Row>& rows,
                   const QString& sortKeys = QString())
    {
        WriteTableAt(TablePath(name), DataPath(), name, schema, rows, sortKeys);
    }

    // The screen shown, its cursors and rows per page (header row off).
    void Show(qint32 screen, int rowsPerPage, quint8 sub = 0)
    {
        Shell().CurrentScreenType = screen;
        Shell().CurrentScreenSubType = sub;
        SetListCursorCountForTest();
        ListPage().MaxRecInPage = rowsPerPage;
    }

    static void SetListCursorCountForTest()
    {
        ListsState().FirstCursor = 0;
        ListsState().CursorCount = Shell().CurrentScreenType == ScreenType::Payments ? 2 : 1;
    }

    // Each row the walks hand to an output, as the key the test reads from
    // the record buffer at that moment.
    void CollectKeys(const std::function<qint32()>& key)
    {
        const auto collect = [this, key](int, quint8) { keys_ << key(); };
        ListSeams& s = ListServices();
        s.DrawListRow = collect;
        s.WriteExportRow = collect;
    }

    // A list emptied by clear() keeps its storage, and comparing it with a
    // list that never had any reads through a null pointer in Qt's compare.
    void ForgetKeys() { keys_ = {}; }

    // The keys of one page drawn on the screen.
    QList<qint32> Page(quint8 start)
    {
        ForgetKeys();
        RefreshList(start, DrawListMode::Paint);
        return keys_;
    }
    QList<qint32> NextPage()
    {
        ForgetKeys();
        NextPageCommand();
        return keys_;
    }
    QList<qint32> PreviousPage()
    {
        ForgetKeys();
        PreviousPageCommand();
        return keys_;
    }
    QList<qint32> LastPage()
    {
        ForgetKeys();
        LastPageCommand();
        return keys_;
    }

    // The whole list as an export walks it: from the top, then page after
    // page until the list has ended.
    QList<qint32> ExportWalk()
    {
        ForgetKeys();
        RefreshList(ListStartMode::FromTop, DrawListMode::ExportRow);
        int guard = 0;
        while (!ListsState().ListAtEnd && ++guard < 100000) {
            ReloadCurrentPage(DrawListMode::ExportRow);
        }
        return keys_;
    }

    // Every page shown by paging forward from the first.
    QList<QList<qint32>> PagesForward()
    {
        QList<QList<qint32>> pages{Page(ListStartMode::FromTop)};
        int guard = 0;
        while (!ListsState().ListAtEnd && ++guard < 100000) {
            pages << NextPage();
        }
        return pages;
    }

    QString ToolbarStates() const
    {
        QString states;
        for (int b = 1; b <= 8; ++b) {
            states += QString::number(ListPage().ToolbarButtonStates[std::size_t(b)]);
        }
        return states;
    }

    QList<qint32> keys_;
};

// Keys of the screen buffers.
inline qint32 PersonKey()
{
    return Lookups().ScreenRecordBuffer.Person.PersonID;
}
inline qint32 ActionKey()
{
    return Lookups().ScreenRecordBuffer.Action.ActionID;
}
inline qint32 CategoryKey()
{
    return DataStore().CategoryBuffer.CategoryID;
}

inline Row Person(qint32 id, const QString& name, bool deleted = false)
{
    return {{{0, id}, {4, name}}, deleted};
}

// An action: its ID, time, vendor, currency and texts.
struct ActionFields {
    // Leading fields given, the rest at their defaults.
    ActionFields(qint32 id_ = 0, double time_ = 40000, qint32 vendor_ = 0, qint32 currency_ = 0,
                 QString description_ = {}, QString checkNum_ = {}, bool deleted_ = false)
        : id(id_), time(time_), vendor(vendor_), currency(currency_), description(std::move(description_)),
          checkNum(std::move(checkNum_)), deleted(deleted_)
    {
    }
    qint32 id;
    double time;
    qint32 vendor;
    qint32 currency;
    QString description;
    QString checkNum;
    bool deleted;
};

inline Row Action(const ActionFields& a)
{
    return {{{0, a.id}, {1, a.time}, {3, a.vendor}, {21, a.currency}, {26, a.description}, {25, a.checkNum}},
            a.deleted};
}

inline Row Line(qint32 actionId, qint32 item)
{
    return {{{0, actionId}, {3, item}}, false};
}

inline Row Category(qint32 id, qint32 father, bool open = false, qint16 order = 0, bool deleted = false)
{
    return {{{0, id}, {1, order}, {3, father}, {10, open}}, deleted};
}

inline QList<qint32> Range(qint32 from, qint32 to)
{
    QList<qint32> values;
    for (qint32 v = from; v <= to; ++v) {
        values << v;
    }
    return values;
}

// An account of the type in the Accounts table, and the accounts' popup
// list filled as the Payments screen's account selector reads it.
inline void AddAccount(qint32 id, quint8 type, qint32 currency, const QString& name)
{
    ASSERT_TRUE(OpenAccountsDatabase(db::ModeReadWrite));
    const db::Handle h = DataStore().AccountsHandle;
    AccountRecord a;
    a.AccountID = id;
    a.AccountTypeID = type;
    a.CurrencyID = currency;
    a.Name = name;
    ASSERT_TRUE(db::AddNew(h));
    ASSERT_TRUE(WriteRecordFrom(h, a));
    ASSERT_TRUE(db::UpdateRecord(h));
    CloseAccountsDatabase();
    FillAccountsList(MainWindow()->PopupList(2));
}

// The tests' usual account: type 1.
inline void AddBankAccount(qint32 id, qint32 currency, const QString& name)
{
    AddAccount(id, 1, currency, name);
}

// perDay fixed payments of the account on each of the days (offsets from
// monthStart), amounts 1, 2, 3...
inline void AddPayments(qint32 account, qint32 currency, double monthStart, std::initializer_list<int> days,
                        int perDay = 1)
{
    const db::Handle h = OpenPaymentsDatabase(account, db::ModeReadWrite);
    ASSERT_NE(h, 0);
    int amount = 1;
    for (int day : days) {
        for (int k = 0; k < perDay; ++k) {
            PaymentRecord p;
            p.PaymentTime = monthStart + day;
            p.PaymentAmount = amount++;
            p.CurrencyID = currency;
            p.OrigAmount = p.PaymentAmount;
            ASSERT_TRUE(db::AddNew(h));
            ASSERT_TRUE(WriteRecordFrom(h, p));
            ASSERT_TRUE(db::UpdateRecord(h));
        }
    }
    SortPaymentsDatabase(h);
    db::CloseDatabase(h);
}

}  // namespace lists_test
