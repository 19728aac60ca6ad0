// A store error at one file call of a save after another: the save is
// written whole or abandoned with a message and the window back, the
// program goes on, and the folder holds what it held before or the whole
// save, its sums as a rebuild and its payments as a recalculation make them.
#include "fault_points.h"
#include "save_fixture.h"

#include "detail/detail_lifecycle.h"

#include "foundation/disk_full.h"
#include "money/account_tables_cache.h"
#include "shell/message_panel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <memory>

using namespace save_test;

namespace {

using ActionKey = std::tuple<qint32, double, double, quint8, qint16, double, QString>;

// The folder with its action IDs ranked (fault_points::RanksOfIds).
Folder Ranked(const Folder& f)
{
    std::vector<std::pair<ActionKey, qint32>> keyed;
    for (const ActionRecord& a : f.actions) {
        keyed.push_back({{a.AccountID, a.ActionTime, a.Amount, a.SpecialID, a.NumPayments, a.FirstPayment,
                          a.Description},
                         a.ActionID});
    }
    const auto ranks = fault_points::RanksOfIds(keyed);
    Folder out = f;
    for (ActionRecord& a : out.actions) {
        a.ActionID = fault_points::Ranked(ranks, a.ActionID);
    }
    for (Line& l : out.lines) {
        l.owner = fault_points::Ranked(ranks, l.owner);
    }
    std::sort(out.lines.begin(), out.lines.end(), [](const Line& x, const Line& y) {
        return std::tie(x.owner, x.workEria, x.item, x.amount) < std::tie(y.owner, y.workEria, y.item, y.amount);
    });
    for (auto& [account, rows] : out.payments) {
        for (PaymentRow& r : rows) {
            std::get<0>(r) = fault_points::Ranked(ranks, std::get<0>(r));
        }
        std::sort(rows.begin(), rows.end());
    }
    return out;
}

// What the tests compare: everything, the actions' IDs ranked and their
// record numbers left out.
bool SameData(const Folder& x, const Folder& y)
{
    const Folder a = Ranked(x);
    const Folder b = Ranked(y);
    const auto keys = [](const Folder& f) {
        std::vector<std::tuple<qint32, ActionKey>> out;
        for (const ActionRecord& r : f.actions) {
            out.emplace_back(r.ActionID, ActionKey{r.AccountID, r.ActionTime, r.Amount, r.SpecialID, r.NumPayments,
                                                   r.FirstPayment, r.Description});
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    return keys(a) == keys(b) && a.lines == b.lines && a.sums == b.sums && a.payments == b.payments;
}

class SaveFaultTest : public SaveTest {
protected:
    // The save run with a store error at each chosen file call.
    void SaveWithFaults(const char* name, const std::function<void()>& seed, const std::function<void()>& openWindow)
    {
        Folder before;
        Folder after;
        int abandoned = 0;
        // The window is opened with the real file system: the faults are
        // the save's.
        const auto start = [&] {
            seed();
            // The next opens go through the environment of the run.
            CloseMoneyTables();
            before = Picture();
            messages_.Clear();
            MessagePanel().MessageText.clear();
            openWindow();
        };
        const auto save = [] { AFButtonDetailedOK_Click(); };
        const auto check = [&](long long failedCall) {
            const bool windowBack = Window().DetailedCanvas->isVisible();
            // The window stays or comes back when the save did not happen:
            // a store error says so in a message box, a check that could not
            // read its table in the message panel.
            if (windowBack) {
                ++abandoned;
                EXPECT_NE(failedCall, 0) << "the save ran through";
                EXPECT_TRUE(!messages_.Texts().isEmpty() || !MessagePanel().MessageText.isEmpty())
                    << "the user was not told";
                CancelDetailedWindow();
            }
            const Folder now = Picture();
            if (failedCall == 0) {
                after = now;
                ASSERT_FALSE(SameData(now, before)) << "the save changed nothing";
            }
            EXPECT_TRUE(SameData(now, after) || SameData(now, before)) << "the folder holds a part of the save";
            EXPECT_TRUE(!windowBack || SameData(now, before)) << "an abandoned save left something";
            ExpectSetWhole(TableNumber::Actions, TableNumber::ActionCategories, TableNumber::ActionPersons);
            ExpectConsistent();
        };
        const fault_points::Figures f = fault_points::RunWithFaults(start, save, check);
        std::cout << "[ faults   ] " << name << ": " << f.calls << " file calls, " << f.injected
                  << " runs with one failing, " << abandoned << " abandoned\n";
        EXPECT_GT(abandoned, 0) << "no fault reached the save";

        // The program goes on: the same save, without faults, is written.
        start();
        save();
        EXPECT_FALSE(Window().DetailedCanvas->isVisible());
        EXPECT_TRUE(SameData(Picture(), after));
    }
};

TEST_F(SaveFaultTest, ANewCardPurchaseWithLines)
{
    SaveWithFaults(
        "new card purchase", [] { EmptyFolder(); },
        [&] { OpenNew(Purchase(kCard, D(2026, 3, 14), -1200, 12), {{1002, -800}, {1004, -400}}); });
}

TEST_F(SaveFaultTest, AnEditThatMovesACardPurchaseAndOneOfItsLines)
{
    qint32 id = 0;
    SaveWithFaults(
        "edited card purchase",
        [&] {
            EmptyFolder();
            OpenNew(Purchase(kCard, D(2026, 3, 14), -1200, 12), {{1002, -800}, {1004, -400}});
            AFButtonDetailedOK_Click();
            id = Actions().at(0).ActionID;
        },
        [&] { OpenEditMovingEverything(id); });
}

TEST_F(SaveFaultTest, ANewTransferWithBothLegs)
{
    SaveWithFaults(
        "new transfer",
        [&] {
            EmptyFolder();
            OpenNew(Purchase(kBank, D(2026, 3, 14), -300, 1), {{1002, -300}});
            AFButtonDetailedOK_Click();
        },
        [&] {
            OpenNew(Purchase(kBank, D(2026, 4, 6), 100, 1), {}, 2);
            Fld(12).Code = kCash;
            Fld(14).Code = 1;
            DetailState().TransferTargetType = 3;
        });
}

// A file system that takes no more bytes: every write fails as on a full
// disk, files are still made and cut.
class FullDiskEnv : public db::PosixStoreEnv {
    class Refusing : public db::EnvFile {
    public:
        explicit Refusing(std::unique_ptr<db::EnvFile> real) : real_(std::move(real)) {}
        db::EnvStatus WriteAt(uint64_t, const char*, size_t) override { return ENOSPC; }
        db::EnvStatus Truncate(uint64_t size) override { return real_->Truncate(size); }
        db::EnvStatus Sync() override { return real_->Sync(); }

    private:
        std::unique_ptr<db::EnvFile> real_;
    };

public:
    db::EnvStatus OpenForWrite(const std::string& path, CreateMode mode, std::unique_ptr<db::EnvFile>& file) override
    {
        const db::EnvStatus e = PosixStoreEnv::OpenForWrite(path, mode, file);
        if (e == 0) {
            file = std::make_unique<Refusing>(std::move(file));
        }
        return e;
    }
};

// On a full disk the save says so and stores nothing: once the lines were
// written before the disk filled (the save's own writes refused, once a
// procedure error), once when the lines themselves were refused (once "add
// at least one category line").
TEST_F(SaveFaultTest, AFullDiskIsNamedAndTheSaveStoresNothing)
{
    for (const bool linesWritten : {true, false}) {
        SCOPED_TRACE(linesWritten ? "lines written" : "lines refused");
        EmptyFolder();
        CloseMoneyTables();
        const Folder before = Picture();
        FullDiskEnv full;
        if (!linesWritten) {
            db::SetStoreEnv(&full);
        }
        OpenNew(Purchase(kCard, D(2026, 3, 14), -1200, 12), {{1002, -800}, {1004, -400}});
        db::SetStoreEnv(&full);
        messages_.Clear();
        MessagePanel().MessageText.clear();
        AFButtonDetailedOK_Click();
        db::SetStoreEnv(nullptr);
        EXPECT_TRUE(Window().DetailedCanvas->isVisible()) << "the window with its values stays";
        QStringList told = messages_.Texts();
        if (!MessagePanel().MessageText.isEmpty()) {
            told << MessagePanel().MessageText;
        }
        EXPECT_EQ(told, QStringList{DiskFullText()});
        CancelDetailedWindow();
        EXPECT_TRUE(SameData(Picture(), before));
        ExpectConsistent();
    }
}

}  // namespace
