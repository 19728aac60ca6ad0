/*
 * Puts a test program, and then each test, into a known state. PrepareTestProcess runs before the
 * application exists and PrepareTestApplication after it; ResetProgramState then gives each
 * DataFolderTest fresh folders and replaces what would reach the network or the system.
 * MessageBoxRecorder stands in for the user by answering boxes through handlers it installs and
 * removes.
 */
#include "testenv.h"
#include "test_application.h"

#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>

#include <clocale>

#include "datastore/datastore_state.h"
#include "foundation/platform_helpers.h"
#include "foundation/registry.h"
#include "platform/net/site_transport.h"
#include "platform/runtime/drives.h"
#include "platform/runtime/system_info.h"
#include "platform/widgets/message_dialog.h"
#include "platform/widgets/print_dialog_qt.h"
#include "shell/program_state.h"

namespace {
constexpr auto kPinnedFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
QString g_pinnedFamily;
}  // namespace

QString PinnedFontFamily()
{
    return g_pinnedFamily;
}

void PrepareTestProcess(const QTemporaryDir& home)
{
    // Tests never touch the user's folders, and never follow the locale.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("share")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    // Both are needed: on Unix the Qt application sets the locale from the environment when it is
    // constructed, which would undo setlocale alone.
    qputenv("LC_ALL", "C");
    std::setlocale(LC_ALL, "C");
}

void PrepareTestApplication()
{
    // As the program does, so that a box no test answers is still a dialog.
    platform::SetMsgBoxDialog(platform::ShowMessageDialog);
    platform::SetPrintDialog(platform::ShowQtPrintDialog);
    const int fontId = QFontDatabase::addApplicationFont(QString::fromLatin1(kPinnedFontFile));
    // Without the font file the family stays empty and the application keeps its default font.
    if (fontId >= 0) {
        g_pinnedFamily = QFontDatabase::applicationFontFamilies(fontId).value(0);
        QFont font(g_pinnedFamily);
        // Pixels rather than points, so text widths do not follow the screen's resolution.
        font.setPixelSize(13);
        QApplication::setFont(font);
    }
}

QList<QHostAddress> LocalHostLookup(const QString& hostName)
{
    if (hostName.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return {QHostAddress(QHostAddress::LocalHost)};
    }
    const QHostAddress literal(hostName);
    if (!literal.isNull() && literal.isLoopback()) {
        return {literal};
    }
    return {};
}

void ResetProgramState(const QString& dataFolder, const QString& programFolder,
                       const QString& registryFile)
{
    // The reset comes first, so that the sources and folders set below are what remains.
    ResetAllProgramState();
    // What tests inject into the platform goes back to the system's.
    platform::SetMachineIdSource({});
    platform::SetDriveRootsSource({});
    platform::SetPrintDialogHandler({});
    platform::SetPrintWriteFault({});
    // Nothing a test runs reaches beyond this machine.
    SetHostLookup(LocalHostLookup);
    platform::SetConnectionStateSource([] { return std::optional<bool>(); });
    platform::SetExtraSiteAuthorities({});
    SetRegistryFile(registryFile);
    DataStore().DataFolder = dataFolder;
    DataStore().ProgramFolder = programFolder;
}

MessageBoxRecorder::MessageBoxRecorder()
{
    platform::SetMsgBoxHandler([this](const platform::MsgBoxRequest& request) {
        texts_ << request.text;
        captions_ << request.caption;
        // Queued answers are used in order, one per box; with two queued, the third box gets OK.
        if (answers_.empty()) {
            return int(platform::IdOk);
        }
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    });
    // The exception unwinds out of the code that wanted to end the program, back to the test.
    platform::SetEndProgramHandler([](int code) { throw ProgramEnded{code}; });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    platform::SetMsgBoxHandler({});
    platform::SetEndProgramHandler({});
}

void MessageBoxRecorder::Clear()
{
    // Queued answers are kept; only the record is emptied.
    texts_.clear();
    captions_.clear();
}

void DataFolderTest::SetUp()
{
    temp_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(temp_->isValid());
    dataFolder_ = temp_->filePath(QStringLiteral("data"));
    programFolder_ = temp_->filePath(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(dataFolder_));
    ASSERT_TRUE(QDir().mkpath(programFolder_));
    // messages_ is a member and has installed its handlers before SetUp runs, so this reset must
    // leave them in place.
    ResetProgramState(dataFolder_, programFolder_, temp_->filePath(QStringLiteral("registry.conf")));
}

void DataFolderTest::TearDown()
{
    temp_.reset();
}

QStringList ListRows(const platform::ListControl& list)
{
    QStringList rows;
    for (const platform::ListRow& row : list.rows()) {
        // A selected row "Cash" with item data 3 becomes "Cash=3*".
        rows << row.text + QLatin1Char('=') + QString::number(row.itemData) +
                    (row.selected ? QStringLiteral("*") : QString());
    }
    return rows;
}
