/*
 * Decides whether the focused detail field takes a date and, if so, opens the calendar beside the
 * shared text box and writes a date into that box. A mouse release in the box reaches
 * ShowFieldDatePicker through an event filter; GetDatePickerPrompt then serves as the test, since
 * an empty prompt ends the call. The same function is entered with picked set to write a chosen
 * date. Soft keyboard calls pass through here as well, and so does the display currency, whose
 * destination depends on the current screen.
 */
#include "detail/detail_input_aids.h"

#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/detail_typing.h"

#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "language/language_state.h"
#include "language/widgets/soft_keyboard.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QPlainTextEdit>

namespace {

// The calendar purpose of a detail date field.
constexpr quint8 kDetailFieldPurpose = 1;

class BoxClickFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            ShowFieldDatePicker(false);
        }
        // False passes the event on, so the text box still does its own mouse handling.
        return false;
    }
};

void PlacePickerBy(const QPlainTextEdit& box, QCalendarWidget& picker)
{
    // Resized first, because the position above the box is worked out from the picker's height.
    picker.resize(picker.sizeHint());
    // Below a box in the upper half of the window, above one in the lower.
    const bool below = 2 * box.y() < Shell().ScreenSize.height();
    // With a window height of 600, a box at y 200 gets the calendar under its bottom edge (400 <
    // 600), while one at y 300 gets it above, as 600 < 600 is false.
    const int top = below ? box.y() + box.height() : box.y() - picker.height();
    picker.move(box.x(), top);
}

}  // namespace

void GetDatePickerPrompt(QString& prompt, bool& hasPrompt)
{
    const qint32 screen = Shell().CurrentScreenType;
    const int field = DetailState().DetailFocus[0];
    prompt.clear();
    if (screen == ScreenType::Actions) {
        switch (field) {
        case 1: prompt = QStringLiteral("Select action time"); break;
        case 63: prompt = QStringLiteral("Select action start time"); break;
        case 65: prompt = QStringLiteral("Select action end time"); break;
        case 67: prompt = QStringLiteral("Select action first pay time"); break;
        // Fields 101, 110 and 113 are dates only while the choice field just before them holds the
        // code tested here; otherwise the prompt stays empty and no calendar opens.
        case 101:
            if (Fld(100).Code == 1) {
                prompt = QStringLiteral("Select linkage start");
            }
            break;
        case 110:
            if (Fld(109).Code == 1) {
                prompt = QStringLiteral("Select linkage start");
            }
            break;
        case 113:
            if (Fld(112).Code == 2) {
                prompt = QStringLiteral("Select rate day");
            }
            break;
        default: break;
        }
    } else if (field == 182 && screen == ScreenType::Payments) {
        prompt = QStringLiteral("Select payment time");
    } else if (field == 182 && screen == ScreenType::Balances) {
        prompt = QStringLiteral("Select balance time");
    } else if (field == 176 && screen == ScreenType::FinanceValues) {
        prompt = QStringLiteral("Select rate day");
    }
    hasPrompt = !prompt.isEmpty();
}

void ShowFieldDatePicker(bool picked, double pickedDate)
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    // A wizard page gets no calendar from here: the listed kinds bring up the alphabetic keyboard
    // if the setting asks for it, and the call ends either way.
    if (Shell().CurrentScreenType == ShellScreen::WizardPage) {
        const WizardStateRecord& wizard = WizardState();
        if ((wizard.Kind == 5 || wizard.Kind == 6 || (wizard.Kind == 19 && wizard.Page == 2)) &&
            Settings().ShowKeyboardForText) {
            DetailServices().ShowSoftKeyboard(SoftKeyboardKind::Alphabetic);
        }
        return;
    }
    QString prompt;
    bool hasPrompt = false;
    GetDatePickerPrompt(prompt, hasPrompt);
    if (!Settings().DateFieldOption || !hasPrompt) {
        return;
    }
    QPlainTextEdit& box = *w->AFTextboxDetailed;
    double d = SafeCDate(box.toPlainText());
    // Text that yields no date after EmptyDate falls back to today.
    if (!(d > EmptyDate)) {
        d = TodaySerial();
    }
    if (picked) {
        d = pickedDate;
    } else {
        HideAboutCanvas();
        PlacePickerBy(box, *w->AFDatePicker1);
        // The calendar has no caption of its own: the prompt is its tip.
        w->AFDatePicker1->setToolTip(prompt);
        DetailServices().ShowDatePicker(kDetailFieldPurpose, d);
    }
    // Runs on both paths, so opening the calendar also rewrites a typed date in FormatDate's form.
    box.setPlainText(FormatDate(d));
}

void ConnectDetailDatePicker(FrmMain& window)
{
    // Mouse events of a QPlainTextEdit arrive at its viewport, so the filter sits there. The
    // viewport is also the filter's parent and deletes it.
    QWidget* viewport = window.AFTextboxDetailed->viewport();
    viewport->installEventFilter(new BoxClickFilter(viewport));
}

void ShowSoftKeyboard(int kind)
{
    // Keyboard mode 1 names an outside keyboard control this system lacks:
    // both modes show the drawn keyboard.
    ShowKeyboard(kind, true, IsTextField(DetailState().EditFieldIndex));
}

void HideSoftKeyboard()
{
    HideAboutCanvas();
}

void SetDisplayCurrency(qint32 id)
{
    const qint32 screen = Shell().CurrentScreenType;
    switch (screen) {
    case ScreenType::Actions:
    case ScreenType::Balances:
        SaveDefault(31, id);
        // An id of -1 is saved under 31 but not under 32, which keeps its last value.
        if (id != -1) {
            SaveDefault(32, id);
        }
        break;
    case ScreenType::FinanceValues:
        // On other sub-screens of the rates screen the choice is dropped.
        if (Shell().CurrentScreenSubType == 1) {
            ListFilterValues().RatesSource = id;
        }
        break;
    case ScreenType::Payments:
        DetailServices().SetPaymentsDisplayCurrencyID(id);
        break;
    default:
        SaveDefault(32, id);
        // An id of 0 goes to setting 32 but not to 31, and 31 also stays as it is while
        // SecondAmountCurrencyID is -1.
        if (id != 0 && Settings().SecondAmountCurrencyID != -1) {
            SaveDefault(31, id);
        }
        break;
    }
}
