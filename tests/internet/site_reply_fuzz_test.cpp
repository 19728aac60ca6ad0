// Site replies are outside input. Seeded random and mutated replies of each
// request type (cut anywhere, bytes changed, long lines, the map missing or
// repeated, bad dates, amounts and identifiers) never crash the program and
// leave every table file as it was unless they were imported; a store
// failure at any call of a download's import leaves every table as before.
#include "internet_fixture.h"
#include "sync_items.h"

#include "fault_points.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "foundation/clock.h"
#include "foundation/scrambling.h"
#include "foundation/scrambling_keys.h"
#include "internet/site_replies.h"
#include "internet/site_requests.h"
#include "language/language_state.h"
#include "money/account_tables.h"
#include "shell/shell_state.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <random>

namespace {

namespace db = AFCoreDatabase;

// SetUp writes this account and this index item before a test takes its first snapshot, so they
// belong to the "before" state. The replies in Sources() name them as their targets.
constexpr qint32 kAccount = 3;
constexpr qint32 kIndex = 1007;

// Every table file of the data folder with its journal.
QMap<QString, QByteArray> FolderBytes()
{
    // Keyed by file name. A file that cannot be opened is left out, so Differences names it as
    // gone if an earlier snapshot had it.
    QMap<QString, QByteArray> bytes;
    const QDir folder(DataStore().DataFolder);
    for (const QString& name : folder.entryList({QStringLiteral("*.pdb"), QStringLiteral("*.jnl")}, QDir::Files)) {
        QFile f(folder.filePath(name));
        if (f.open(QIODevice::ReadOnly)) {
            bytes.insert(name, f.readAll());
        }
    }
    return bytes;
}

// Compares two snapshots in two passes: the first finds files whose bytes changed, with a new file
// measured against an empty value, the second finds files missing afterwards. An empty list means
// nothing was touched.
QStringList Differences(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after)
{
    QStringList names;
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (before.value(it.key()) != it.value()) {
            names << it.key();
        }
    }
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key())) {
            names << it.key() + QStringLiteral(" (gone)");
        }
    }
    return names;
}

// The type and the two codes go into the request slot as they are; the text is the plain reply,
// before AsSent scrambles it.
struct Source {
    qint32 type;
    qint32 code1;
    qint32 code2;
    QString text;
};

std::vector<Source> Sources()
{
    const QString lines = QStringLiteral(
        "01/12/2026,-45.5,A1,Grocer,Payment\n02/12/2026,-12,A2,Coffee,Payment\n03/12/2026,1200,A3,Salary,Payment\n"
        "04/12/2026,-7.25,A4,Bus,Payment\n");
    // Each map line has as many pairs as its records have values, five for the bank lines and two
    // for the others. The XML reply has no map, so the mutations aimed at "-Fields-:" leave it
    // unchanged. The store-failure test takes the first entry and counts its four lines.
    return {
        {9, kAccount, 0, QStringLiteral("<?cb t=\"4455\"?>\n-Fields-:0:1,1:4,2:13,3:5,4:9\n") + lines},
        {102, kIndex, 0, QStringLiteral("<?cb?>\n-Fields-:0:0,1:12\n01/12/2026,101.5\n02/12/2026,102\n03/12/2026,99.75\n")},
        {101, 5, 2, QStringLiteral("<?cb?>\n-Fields-:0:0,1:11\n01/12/2026,3.71\n02/12/2026,3.72\n")},
        {102, kIndex, 0,
         QStringLiteral("<?xml version=\"1.0\"?>\n<Values>\n<Record>\n<Date>05/12/2026</Date>\n<Index-value>7.5</Index-value>\n"
                        "</Record>\n<Record>\n<Date>06/12/2026</Date>\n<Index-value>8</Index-value>\n</Record>\n</Values>\n")},
    };
}

// A bank-lines document as the site sends it: every line after the second
// scrambled.
QString AsSent(const Source& source, const QString& text)
{
    if (source.type != 9) {
        return text;
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    // Scrambling comes after the mutation, so a damaged record still decodes to the damaged text
    // and reaches the parser. Counting is by position: with the map cut out, the first record
    // moves to index 1 and goes out plain.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        if (!lines[i].isEmpty()) {
            lines[i] = EncodeWithStartDigit(DownloadKey(), lines[i]);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// One mutation of the text, chosen by the generator.
QString Mutated(const QString& text, std::mt19937& random)
{
    // Both ends are included, so pick(n) gives 0 to n. The lower bound of 0 keeps the range valid
    // for an empty text, where size() - 1 is -1.
    const auto pick = [&](qsizetype n) { return qsizetype(std::uniform_int_distribution<qint64>(0, std::max<qint64>(0, n))(random)); };
    QString t = text;
    switch (std::uniform_int_distribution<int>(0, 8)(random)) {
    case 0:
        return t.left(pick(t.size()));
    case 1:
        // One to six characters change. The values 1 to 0x2FF include line ends, which split a
        // record, and characters that take two bytes in UTF-8.
        for (int i = 0, n = int(pick(5)) + 1; i < n && !t.isEmpty(); ++i) {
            t[pick(t.size() - 1)] = QChar(char16_t(std::uniform_int_distribution<int>(1, 0x2FF)(random)));
        }
        return t;
    case 2:
        return t.insert(pick(t.size()), QString(int(pick(20000)) + 1, QLatin1Char('9')));
    case 3: {
        const qsizetype from = t.indexOf(QLatin1String("-Fields-:"));
        // The + 1 takes the line end along, so no empty line stays where the map was.
        return from < 0 ? t : t.remove(from, t.indexOf(QLatin1Char('\n'), from) - from + 1);
    }
    case 4: {
        const qsizetype from = t.indexOf(QLatin1String("-Fields-:"));
        const qsizetype end = t.indexOf(QLatin1Char('\n'), from);
        // Each source text ends with a line end, so the second map starts on a line of its own.
        return from < 0 ? t : t + t.mid(from, end - from + 1) + QStringLiteral("1,2,3\n");
    }
    case 5:
        return t.replace(QLatin1String("/12/"), QStringLiteral("/13/"));
    case 6: {
        const char* const amounts[] = {"1e999", "abc", "-", "1,5", "99999999999999999999", "NaN", ".", "--3"};
        // pick(7) reaches all eight amounts. "-12" stands only in the bank lines, so the other
        // sources come back unchanged.
        return t.replace(QLatin1String("-12"), QLatin1String(amounts[pick(7)]));
    }
    case 7:
        // The generator gives 0 to 4294967295; less 2147483648 this spans the whole signed 32-bit
        // range for the first number of the map.
        return t.replace(QLatin1String("-Fields-:0:"), QStringLiteral("-Fields-:%1:").arg(qint64(random()) - 2147483648LL));
    default:
        // The two cut points are drawn separately, so a stretch of the text is lost when the
        // second lies later and repeated when it lies earlier.
        return t.left(pick(t.size())) + QStringLiteral("</Record>\n\r\n\r") + t.mid(pick(t.size()));
    }
}

}  // namespace

class SiteReplyFuzzTest : public RecordingInternetTest {
protected:
    void SetUp() override
    {
        RecordingInternetTest::SetUp();
        ClearRows();
        ResetRequestState();
        Shell().CurrentScreenType = ScreenType::Actions;
        // With the timer off, no scheduler run can use the request slots between the direct
        // imports.
        Window().AFTimerSync.SetEnabled(false);
        sync_items::WriteAccount(kAccount, 1, 12, {QStringLiteral("1"), {}, QStringLiteral("u"), QStringLiteral("p")});
        sync_items::WriteFinanceItem(kIndex, 2, QStringLiteral("IDX"), QStringLiteral("An index"));
    }

    // The reply handed to slot 1 as its request's page, interpreted.
    static quint8 Interpret(const Source& source, const QString& reply)
    {
        // No transport takes part: the slot is filled by hand and ImportSyncData called directly,
        // so a test sees the import's own code.
        InternetStateRecord& st = InternetState();
        st.RequestSlotsInUse = 1;
        SiteRequestSlot& slot = st.RequestSlots[1];
        // A fresh slot keeps anything the previous reply left in it out of this import.
        slot = SiteRequestSlot{};
        slot.RequestType = source.type;
        slot.Code1 = source.code1;
        slot.Code2 = source.code2;
        slot.Status = RequestSlotStatus::Importing;
        slot.ReplyText = SiteReplyText(source.type, PageReply(AsSent(source, reply).toUtf8()));
        const quint8 code = ImportSyncData(1);
        slot.Status = RequestSlotStatus::Free;
        return code;
    }
};

TEST_F(SiteReplyFuzzTest, MutatedRepliesChangeNothingUnlessImported)
{
    // A fixed seed gives the same replies on each run, so a failure can be repeated.
    std::mt19937 random(20261216);
    int imported = 0;
    int refused = 0;
    for (const Source& source : Sources()) {
        // The unchanged reply must import first; a later refusal then comes from the mutation, and
        // the mutated replies meet tables that already hold data.
        ASSERT_EQ(Interpret(source, source.text), SiteReplyCode::Document) << source.text.toStdString();
        for (int i = 0; i < 60; ++i) {
            const QString reply = Mutated(source.text, random);
            // Cut to 300 characters because one mutation inserts up to 20001 digits.
            SCOPED_TRACE(reply.left(300).toStdString());
            // Taken anew for each reply, since an imported one may rightly change the tables.
            const auto before = FolderBytes();
            const quint8 code = Interpret(source, reply);
            if (code == SiteReplyCode::Document) {
                ++imported;
                continue;
            }
            ++refused;
            EXPECT_EQ(Differences(before, FolderBytes()), QStringList());
        }
    }
    // Both outcomes were met.
    EXPECT_GT(imported, 20);
    // Of the 240 mutations, more than 20 must be refused, or the byte comparison above would have
    // proved little.
    EXPECT_GT(refused, 20);
}

TEST_F(SiteReplyFuzzTest, RandomTextsNeverCrash)
{
    std::mt19937 random(71);
    for (const Source& source : Sources()) {
        for (int i = 0; i < 40; ++i) {
            QString reply;
            const int length = std::uniform_int_distribution<int>(0, 400)(random);
            for (int k = 0; k < length; ++k) {
                const char alphabet[] = "<?cbxml-Fields:0123456789,.\r\n/\"t=ABZ ";
                // sizeof counts the closing zero, so the last usable index is the size less 2.
                reply += QLatin1Char(alphabet[std::uniform_int_distribution<int>(0, int(sizeof alphabet) - 2)(random)]);
            }
            // Every second text gets a document head, so the random part is also tried as the body
            // of a document.
            if (i % 2 == 0) {
                reply.prepend(QStringLiteral("<?cb t=\"1\"?>\n"));
            }
            const auto before = FolderBytes();
            if (Interpret(source, reply) != SiteReplyCode::Document) {
                EXPECT_EQ(Differences(before, FolderBytes()), QStringList()) << reply.toStdString();
            }
        }
    }
}

TEST_F(SiteReplyFuzzTest, AStoreFailureAtAnyCallOfADownloadLeavesEveryTableAsBefore)
{
    const Source source = Sources()[0];
    QMap<QString, QByteArray> start;
    quint8 code = 0;
    // The first function prepares each run, the second is the import under test, the third checks
    // the outcome.
    const auto figures = fault_points::RunWithFaults(
        [&] {
            // The account's lines gone again, then the folder as it stands.
            const db::Handle h = OpenPaymentsDatabase(kAccount, OpenModeReadWrite);
            if (h != 0) {
                db::DeleteAllRecords(h);
                db::CloseDatabase(h);
            }
            // The snapshot must follow the deletion, or the deletion itself would show as a
            // difference.
            start = FolderBytes();
        },
        [&] { code = Interpret(source, source.text); },
        [&](long long failedCall) {
            // The lines are counted through a newly opened handle; one that does not open counts
            // as no lines.
            const db::Handle h = OpenPaymentsDatabase(kAccount, OpenModeRead);
            const qint32 lines = h == 0 ? 0 : db::RecordCount(h);
            if (h != 0) {
                db::CloseDatabase(h);
            }
            // A failed call may still end in a completed import, and then all four lines must be
            // there. Otherwise there must be none and the bytes must match: nothing in between is
            // accepted.
            if (failedCall == 0 || code == SiteReplyCode::Document) {
                EXPECT_EQ(code, SiteReplyCode::Document);
                EXPECT_EQ(lines, 4);
            } else {
                EXPECT_EQ(code, SiteReplyCode::Unknown);
                EXPECT_EQ(lines, 0);
                EXPECT_EQ(Differences(start, FolderBytes()), QStringList());
            }
        });
    EXPECT_GT(figures.calls, 5);
    // Each store call counted must also have been made to fail, so no step of the import goes
    // untried.
    EXPECT_EQ(figures.injected, figures.calls);
}
