// The transfer wizards started from the Tools menu of the running program
// (a card, a bank and a cash account), the texts their pages write read
// back, and small helpers for the rows of their lists.
#pragma once

#include "exchange_names.h"

#include "../wizards/transfer_flow_support.h"

#include "exchange/exchange_state.h"
#include "exchange/file_chooser.h"
#include "exchange/step_checks.h"
#include "exchange/transfer_pages.h"

#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "detail/detail_save.h"
#include "foundation/rounding.h"
#include "foundation/widgets/canvas.h"
#include "lists/lists_state.h"
#include "platform/print/painted_printer.h"
#include "platform/print/print_dialog.h"
#include "platform/runtime/drives.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <vector>

namespace exchange_test {

using namespace transfer_flow;
using save_test::D;
using action_wizards::kBank;
using action_wizards::kCard;
using action_wizards::kCash;

using Ids = std::vector<qint32>;

inline Ids Range(qint32 first, qint32 last)
{
    Ids ids;
    for (qint32 id = first; id <= last; ++id) {
        ids.push_back(id);
    }
    return ids;
}

class ExchangeTest : public TransferFlowTest {
protected:
    void SetUp() override
    {
        TransferFlowTest::SetUp();
        QObject::connect(Window().DetailedCanvas, &OVCanvas::TextDrawn, Window().DetailedCanvas,
                         [this](const QRect&, const QString& line) { drawn_.append(line); });
        QObject::connect(Window().AboutCanvas, &OVCanvas::TextDrawn, Window().AboutCanvas,
                         [this](const QRect&, const QString& line) { panelLines_.append(line); });
    }

    // The message panel drew the line (its title, say) since the last call.
    bool PanelDrew(const QString& line)
    {
        const bool drew = panelLines_.contains(line);
        panelLines_.clear();
        return drew;
    }

    // The wizard as the Tools menu starts it.
    void StartFromMenu(int kind)
    {
        ChooseMenuItem(QString::fromLatin1(kind == kImportWizardKind ? "Import" : "Export"));
        Settle();
        ASSERT_EQ(WizardState().Kind, kind);
        ASSERT_EQ(Page(), 0);
    }

    // The canvas drew the text since the last call (lines of a wrapped
    // paragraph read on, blanks aside).
    bool Drew(const QString& text)
    {
        const auto squeezed = [](QString t) { return t.remove(QLatin1Char(' ')); };
        const bool drew = squeezed(drawn_.join(QString())).contains(squeezed(text));
        drawn_.clear();
        return drew;
    }

    static Ids IdsOf(int n)
    {
        Ids ids;
        for (int i = 0; i < LS(n).count(); ++i) {
            ids.push_back(LS(n).itemData(i));
        }
        return ids;
    }

    // The item data of the selected rows of LS(n).
    static Ids SelectedIds(int n)
    {
        Ids ids;
        for (int i = 0; i < LS(n).count(); ++i) {
            if (LS(n).isSelected(i)) {
                ids.push_back(LS(n).itemData(i));
            }
        }
        return ids;
    }

    // A run as the run page starts it; the lines it wrote there.
    QStringList RunOnPage(const std::function<void()>& run)
    {
        BeginTransferResult();
        run();
        Settle();
        return TransferAnswers().RunResultLines;
    }

    void Finish()
    {
        WizardFinished(true, true);
        Settle();
    }

    // The print dialog answered with a PDF file in the test's folder, or
    // cancelled.
    void AnswerPrintDialog(bool confirm)
    {
        const QString pdf = TempPath() + QStringLiteral("/printed.pdf");
        platform::SetPrintDialogHandler([pdf, confirm](const platform::PrintDialogRequest&) {
            return confirm ? std::make_unique<platform::PdfFileTarget>(pdf)
                           : std::unique_ptr<platform::PdfFileTarget>();
        });
    }

    // Two persons, each with a remark of its own name.
    static void AddDanaAndEli()
    {
        for (const auto& [id, name] :
             {std::pair{2001, QStringLiteral("Dana")}, std::pair{2002, QStringLiteral("Eli")}}) {
            PersonRecord p;
            p.PersonID = id;
            p.PersonName = name;
            p.Remark = name + QStringLiteral(" remark");
            AddRecord(TableNumber::Persons, p);
        }
    }

    QStringList drawn_;
    QStringList panelLines_;
};

// Every record of the catalogue's table of that number, in table order.
template <typename R>
std::vector<R> RecordsOf(int tableNumber)
{
    std::vector<R> out;
    AFCoreDatabase::Handle h = 0;
    if (!OpenTableByNumber(tableNumber, h, OpenModeRead)) {
        return out;
    }
    for (bool on = AFCoreDatabase::MoveFirst(h); on && !AFCoreDatabase::IsEOF(h); on = AFCoreDatabase::MoveNext(h)) {
        R r;
        if (ReadRecordInto(h, r)) {
            out.push_back(r);
        }
    }
    AFCoreDatabase::CloseDatabase(h);
    return out;
}

// The name of the nth built-in category (from 0; the roots 998 and 999 and
// the transfer aside).
inline QString BuiltInCategoryName(int nth)
{
    for (qint32 id = 1, found = 0; id < 998; ++id) {
        if (id != kTransferCategory && !FindCategoryName(id).isEmpty() && found++ == nth) {
            return FindCategoryName(id);
        }
    }
    return QString();
}

inline Ids Concat(std::initializer_list<Ids> parts)
{
    Ids all;
    for (const Ids& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

}  // namespace exchange_test
