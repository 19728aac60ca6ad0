// The import and export wizards driven as a person does: a test's steps
// (a press on a row found by its item data, typing, Next and Back with the
// page expected after each), files made in the test's folder, the message
// panel's buttons; on the running program with a card (11), a bank (12) and
// a cash account (14).
#pragma once

#include "action_wizards_support.h"

#include "wizards/transfer_state.h"
#include "wizards/transfer_templates.h"
#include "wizards/transfer_wizards.h"
#include "wizards/wizard_engine.h"

#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "detail/detail_mapping.h"
#include "detail/detail_seams.h"
#include "export/export_state.h"
#include "language/language_tables.h"
#include "language/list_helpers.h"
#include "lookups/fund_tables.h"
#include "lookups/list_fillers.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"
#include "platform/print/print_dialog.h"

#include <QDir>
#include <QFile>

#include <vector>

namespace transfer_flow {

enum class Op { Row, Account, Type, Next, Back };

// A press on a row (by its item data) of LS(0) or of the accounts list,
// typing into the text box, or Next or Back with the page expected after it.
struct Step {
    Op op;
    qint32 value = 0;
    QString text;
};

inline Step Row(qint32 id)
{
    return {Op::Row, id, {}};
}
inline Step Account(qint32 id)
{
    return {Op::Account, id, {}};
}
inline Step Type(const QString& text)
{
    return {Op::Type, 0, text};
}
inline Step N(int page)
{
    return {Op::Next, page, {}};
}
inline Step B(int page)
{
    return {Op::Back, page, {}};
}

// The export and import runs the program installed, their every call also
// noted in RecordedTransferCalls() as "RunExport" and "RunImport", so that
// the wizards' tests see when a run was started.
inline void NoteExportRuns()
{
    auto run = TransferWizardServices().RunExport;
    TransferWizardServices().RunExport = [run] {
        RecordedTransferCalls() << QStringLiteral("RunExport");
        run();
    };
    // The import run alike, as "RunImport".
    auto import = TransferWizardServices().RunImport;
    TransferWizardServices().RunImport = [import] {
        RecordedTransferCalls() << QStringLiteral("RunImport");
        import();
    };
}

// The program with a card (11), a bank (12) and a cash account (14).
class TransferFlowTest : public action_wizards::ActionWizardTest {
protected:
    void SetUp() override
    {
        ActionWizardTest::SetUp();
        RecordedTransferCalls().clear();
        NoteExportRuns();
    }

    void Start(int kind)
    {
        StartTransferWizard(kind);
        Settle();
    }

    static int Page() { return WizardState().Page; }

    void TypeText(const QString& text)
    {
        Window().AFTextboxDetailed->clear();
        TypeIntoWizardTextBox(Window(), text);
    }

    QString MakeFile(const QString& name, const QByteArray& content = "a,b\n")
    {
        const QString path = TempPath() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // The row of LS(0) that shows the text, blanks around it aside.
    static int FindListIndexOf(const QString& text)
    {
        for (int i = 0; i < LS(0).count(); ++i) {
            if (LS(0).text(i).trimmed() == text) {
                return i;
            }
        }
        return -1;
    }

    // The first available field of the field page moved to the chosen list.
    void ChooseFirstField()
    {
        ASSERT_GT(LS(0).count(), 0) << "no field to choose";
        PressWizardListRow(Window(), 0, 0);
        Settle();
    }

    // Each step done; after every Next and Back the page and whether Back
    // is offered (not on page 0).
    void Run(const std::vector<Step>& steps)
    {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i);
            const Step& s = steps[i];
            switch (s.op) {
            case Op::Row:
                PressId(0, s.value);
                break;
            case Op::Account:
                PressId(2, s.value);
                break;
            case Op::Type:
                TypeText(s.text);
                break;
            case Op::Next:
            case Op::Back:
                s.op == Op::Next ? Next() : Back();
                ASSERT_FALSE(IsAboutCanvasVisible()) << MessagePanel().MessageText.toStdString();
                ASSERT_EQ(Page(), s.value);
                EXPECT_EQ(WizardState().BackShown, s.value != 0);
                break;
            }
            if (HasFatalFailure()) {
                return;
            }
        }
    }

    // Page 0 to the file page with a new import of the file, then its type.
    std::vector<Step> ImportOf(const QString& path, qint32 type)
    {
        return {Row(2), N(1), Type(path), N(3), Row(type), N(type == 5 ? 17 : 4)};
    }
};

}  // namespace transfer_flow
