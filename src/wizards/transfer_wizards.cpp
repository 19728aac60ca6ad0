#include "wizards/transfer_wizards.h"

#include "wizards/transfer_state.h"
#include "wizards/transfer_templates.h"
#include "wizards/wizard_engine.h"
#include "wizards/wizard_kinds.h"
#include "wizards/wizard_layout.h"

#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "export/export_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QFileInfo>
#include <QPlainTextEdit>

namespace {

constexpr int kNamePage = 10;
constexpr int kSavedPage = 11;
constexpr int kTemplatesPage = 20;
constexpr int kActionsPage = 21;
constexpr int kRunPage = 22;
constexpr int kRenamePage = 23;

constexpr qint32 kUse = 1;
constexpr qint32 kRename = 4;
constexpr qint32 kDuplicate = 9;
constexpr qint32 kDelete = 2;

constexpr int kPrinter = 7;
constexpr int kEmail = 8;

// Ours: the template was not kept because a field of it holds "|".
constexpr int kFieldHoldsBarText = 540;

bool Importing()
{
    return WizardState().Kind == kImportWizardKind;
}

qint32 ChosenTemplate()
{
    return Importing() ? Settings().ChosenImportTemplate : Settings().ChosenExportTemplate;
}

bool InRange(qint32 id)
{
    const qint32 base = TemplateRangeStart();
    return id >= base && id < base + kTemplatesPerWizard;
}

QString TypedText()
{
    return MainWindow()->AFTextboxDetailed->toPlainText();
}

void WriteText(int number)
{
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, GetResourceText(61, number));
}

void ShowSavedPage()
{
    TransferWizardAnswers& a = TransferAnswers();
    a.TemplateSaveResult = Importing() ? SaveImportTemplate() : SaveExportTemplate();
    BeginWizardPage();
    int y = 0;
    if (a.TemplateSaveResult == kTemplateSaved) {
        WriteWizardText(y, GetResourceText(61, Importing() ? 342 : 341));
        return;
    }
    WriteWizardText(y, GetResourceText(61, 344));
    if (a.TemplateSaveResult == kTemplateRangeFull) {
        WriteWizardText(y, GetResourceText(61, 345));
    } else if (a.TemplateSaveResult == kTemplateFieldHoldsBar) {
        WriteWizardText(y, GetResourceText(61, kFieldHoldsBarText));
    }
}

void ShowTemplatesPage()
{
    BeginWizardPage();
    int y = 0;
    WriteWizardText(y, ReverseIfRTL(GetResourceText(61, 10)));
    PlaceWizardList(0, 2);
    ListTemplates(true);
}

// A file the export would replace without the file page's question.
bool ExportTargetExists()
{
    const ExportStateRecord& ex = ExportState();
    const int type = int(ex.ExportFormatType);
    return type != kPrinter && type != kEmail && !ex.ExportFilePath.isEmpty() && QFileInfo::exists(ex.ExportFilePath);
}

void ShowRunPage()
{
    BeginWizardPage();
    const quint8 result = Importing() ? LoadImportTemplate() : LoadExportTemplate();
    if (result != kTemplateRuns) {
        WriteText(350 + result);
        return;
    }
    if (Importing()) {
        TransferWizardServices().RunImport();
        return;
    }
    if (ExportTargetExists()) {
        MessagePanel().PendingMsgAction = QStringLiteral("FE");
        QString title = GetMsgTitle();
        MyMsgGBox(GetResourceText(61, 173) + QLatin1Char('\n') + ExportState().ExportFilePath, 4, title, 0);
        return;
    }
    TransferWizardServices().RunExport();
}

void ShowTransferPage(bool, bool)
{
    switch (WizardState().Page) {
    case kNamePage:
        ShowTemplateNamePage(QString());
        break;
    case kSavedPage:
        ShowSavedPage();
        break;
    case kTemplatesPage:
        ShowTemplatesPage();
        break;
    case kActionsPage:
        ShowTemplateActions();
        break;
    case kRunPage:
        ShowRunPage();
        break;
    case kRenamePage:
        ShowTemplateNamePage(GetTemplateName(ReadDefaultStr(ChosenTemplate(), kUseDef)));
        break;
    default:
        break;
    }
}

void DuplicateChosenTemplate()
{
    const quint8 result = SaveTemplateRecord(ReadDefaultStr(ChosenTemplate(), kUseDef));
    JumpToWizardPage(kTemplatesPage);
    if (result == kTemplateRangeFull) {
        QString title;
        MyMsgGBox(GetResourceText(61, 344) + QLatin1Char(' ') + GetResourceText(61, 345), 1, title, 0);
    }
}

void ActionsNext()
{
    qint32 action = 0;
    if (!ChosenWizardRow(action)) {
        return;
    }
    TransferAnswers().TemplateAction = action;
    if (action == kUse) {
        JumpToWizardPage(kRunPage);
    } else if (action == kRename) {
        JumpToWizardPage(kRenamePage);
    } else if (action == kDuplicate) {
        DuplicateChosenTemplate();
    } else if (action == kDelete) {
        const qint32 id = ChosenTemplate();
        DeleteDefaultsRange(id, id, false, kUseDef);
        JumpToWizardPage(kTemplatesPage);
    }
}

void TransferNext()
{
    qint32 id = 0;
    switch (WizardState().Page) {
    case kNamePage:
        if (CheckTemplateName()) {
            TransferAnswers().NewTemplateName = TypedText();
            GoWizardPage(true);
        }
        return;
    case kTemplatesPage:
        if (ChosenWizardRow(id)) {
            SaveDefault(Importing() ? 302 : 303, id);
            JumpToWizardPage(kActionsPage);
        }
        return;
    case kActionsPage:
        ActionsNext();
        return;
    case kRenamePage:
        if (!CheckTemplateName()) {
            return;
        }
        if (const qint32 chosen = ChosenTemplate(); InRange(chosen)) {
            SaveDefaultStr(chosen, ReplaceTemplateName(ReadDefaultStr(chosen, kUseDef), TypedText()));
        }
        JumpToWizardPage(kTemplatesPage);
        return;
    default:
        GoWizardPage(true);
        return;
    }
}

void TransferBack()
{
    const int page = WizardState().Page;
    if (page == kTemplatesPage) {
        JumpToWizardPage(0);
    } else if (page == kRenamePage) {
        JumpToWizardPage(kActionsPage);
    } else {
        GoWizardPage(false);
    }
}

void PlaceTransferControls(int page)
{
    if (page == kNamePage || page == kRenamePage) {
        PlaceWizardTextBox();
    } else if (page == kTemplatesPage || page == kActionsPage) {
        MoveWizardList(0, 2);
    }
}

WizardKindModule TransferModule(int titleNumber)
{
    WizardKindModule m;
    m.Title.Section = 61;
    m.Title.Number = titleNumber;
    m.PageCount = 11;
    m.FirstPage = 0;
    m.ShowPage = &ShowTransferPage;
    m.Next = &TransferNext;
    m.Back = &TransferBack;
    m.Finish.RestoreLists = true;
    m.Finish.ReturnScreen = true;
    m.Finish.Reshow = true;
    m.Finish.ReshowOnlyWithFixBackForm = true;
    m.PlaceControls = &PlaceTransferControls;
    return m;
}

}  // namespace

void RegisterTransferWizards()
{
    ResetTransferAnswers();
    ResetTransferWizardSeams();
    RegisterWizardKind(kImportWizardKind, TransferModule(96));
    RegisterWizardKind(kExportWizardKind, TransferModule(97));
}

void RunTemplateExport()
{
    TransferWizardServices().RunExport();
}
