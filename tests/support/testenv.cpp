#include "testenv.h"

#include "platform/ui/messagebox.h"

#include <QDir>

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "foundation/foundation_state.h"
#include "foundation/registry.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/widgets_state.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/widgets/soft_keyboard.h"
#include "lookups/lookups_state.h"
#include "money/money_state.h"
#include "textconversion/stored_texts.h"

void ResetProgramState(const QString& dataFolder, const QString& programFolder,
                       const QString& registryFile)
{
    ResetFoundationState();
    ResetFoundationUiState();
    ResetFoundationWidgetsState();
    ResetDataStoreState();
    ResetLanguageState();
    ResetSoftKeyboardState();
    ResetFontsState();
    ResetSettingsState();
    ResetMoneyState();
    ResetLookupsState();
    InstallTextConversion();
    SetRegistryFile(registryFile);
    DataStore().DataFolder = dataFolder;
    DataStore().ProgramFolder = programFolder;
}

MessageBoxRecorder::MessageBoxRecorder()
{
    platform::SetMsgBoxHandler([this](const platform::MsgBoxRequest& request) {
        texts_ << request.text;
        captions_ << request.caption;
        if (answers_.empty()) {
            return int(platform::IdOk);
        }
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    });
    platform::SetEndProgramHandler([](int code) { throw ProgramEnded{code}; });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    platform::SetMsgBoxHandler({});
    platform::SetEndProgramHandler({});
}

void MessageBoxRecorder::Clear()
{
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
        rows << row.text + QLatin1Char('=') + QString::number(row.itemData) +
                    (row.selected ? QStringLiteral("*") : QString());
    }
    return rows;
}
