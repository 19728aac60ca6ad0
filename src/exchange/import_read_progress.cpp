#include "exchange/import_read_progress.h"

#include "exchange/exchange_state.h"

#include "detail/detail_presses.h"
#include "foundation/clock.h"
#include "foundation/color_values.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "wizards/wizard_layout.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr qint64 kShowAfterMs = 1000;
constexpr qint64 kRedrawEveryMs = 100;
// Ours: the part read and how far, of the size it declares or of none.
constexpr int kReadingText = 792;
constexpr int kReadingUnsizedText = 793;
// Ours: the rows of a workbook stored, of how many.
constexpr int kStoringText = 795;
constexpr int kBarHeight = 12;

OVCanvas* PageCanvas()
{
    FrmMain* window = MainWindow();
    return window != nullptr ? window->DetailedCanvas : nullptr;
}

QString Kilobytes(qint64 bytes)
{
    return QString::number((bytes + 1023) / 1024);
}

// Takes the input of every window while the read goes on: Cancel, Escape,
// the close box and a window's closing ask the read to stop; the rest is
// dropped, since it would run inside the read.
class InputGate : public QObject {
public:
    explicit InputGate(bool holdTimers) : holdTimers_(holdTimers) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        ExchangeStateRecord& s = ExchangeState();
        switch (event->type()) {
        case QEvent::Timer:
            // A timer's tick (a site request, say) could write into the
            // tables the import holds open: it comes again once the store
            // has ended.
            return holdTimers_;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                s.ImportReadCancelAsked = true;
            }
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (watched == PageCanvas()) {
                const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
                if (s.ImportReadCancelButton.contains(at) || InCloseBox(at.x(), at.y())) {
                    s.ImportReadCancelAsked = true;
                }
            }
            return true;
        case QEvent::Close: {
            const auto* widget = qobject_cast<QWidget*>(watched);
            if (widget == nullptr || !widget->isWindow()) {
                return false;
            }
            s.ImportReadCancelAsked = true;
            event->ignore();
            return true;
        }
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }

private:
    bool holdTimers_ = false;
};

// The line, and the bar filled to the share done (none when not known).
void DrawProgress(const QString& line, double share)
{
    OVCanvas* canvas = PageCanvas();
    if (canvas == nullptr) {
        return;
    }
    OVCanvas& c = *canvas;
    ExchangeStateRecord& s = ExchangeState();
    ClearWizardPage();
    int y = 0;
    WriteWizardText(y, line);

    const int left = 8;
    const int width = std::max(0, c.MyWidth() - 2 * left);
    const int top = FoundationUi().EditRowHeight + 4 + y + 6;
    c.SetBrushStyle(0);
    c.SetPenColor(kDarkGreyColor);
    c.SetBrushColor(RGB(255, 255, 255));
    c.DrawRectangle(left, top, width, kBarHeight);
    const int filled = int(std::clamp(share, 0.0, 1.0) * (width - 2));
    if (filled > 0) {
        c.SetPenColor(RGB(0, 90, 200));
        c.SetBrushColor(RGB(0, 90, 200));
        c.DrawRectangle(left + 1, top + 1, filled, kBarHeight - 2);
    }

    // Cancel, centred under the bar, drawn as the detail window's buttons.
    const QString caption = Language().UITexts[96];
    const int buttonWidth = std::max<int>(Fonts().DetailButtonWidth, GetTextWidth(caption) + 16);
    const int buttonHeight = FoundationUi().TextHeight + 6;
    const int buttonLeft = (c.MyWidth() - buttonWidth) / 2;
    const int buttonTop = top + kBarHeight + 10;
    DrawInputBox(c, buttonLeft, buttonTop, buttonLeft + buttonWidth, buttonTop + buttonHeight);
    c.SetPenColor(RGB(0, 0, 0));
    c.DrawText(buttonLeft + (buttonWidth - GetTextWidth(caption)) / 2, buttonTop + 3, caption, true);
    s.ImportReadCancelButton = QRect(buttonLeft, buttonTop, buttonWidth + 1, buttonHeight + 1);
    c.Refresh();
}

// The run page's arrows taken away while the progress shows, and given back.
void ShowArrows(bool back, bool next)
{
    WizardStateRecord& wz = WizardState();
    wz.BackShown = back;
    wz.NextEnabled = next;
    if (PageCanvas() != nullptr) {
        DrawWizardArrows();
    }
}

}  // namespace

ImportReadWatch::ImportReadWatch(Watched watched)
{
    ExchangeStateRecord& s = ExchangeState();
    s.ImportReadWatched = true;
    s.ImportReadStarted = Now();
    s.ImportReadShown = false;
    s.ImportReadCancelAsked = false;
    s.ImportReadCancelButton = QRect();
    if (QCoreApplication::instance() != nullptr) {
        gate_ = std::make_unique<InputGate>(watched == Watched::Store);
        QCoreApplication::instance()->installEventFilter(gate_.get());
    }
}

ImportReadWatch::~ImportReadWatch()
{
    ExchangeStateRecord& s = ExchangeState();
    gate_.reset();
    s.ImportReadWatched = false;
    s.ImportReadCancelButton = QRect();
    if (s.ImportReadShown) {
        s.ImportReadShown = false;
        if (PageCanvas() != nullptr) {
            ClearWizardPage();
        }
        ShowArrows(s.ImportReadBackShown, s.ImportReadNextEnabled);
    }
}

bool ImportReadWatch::Cancelled() const
{
    return ExchangeState().ImportReadCancelAsked;
}

namespace {

// Past a second of the watch, at most every tenth of one: the progress
// drawn (its line and share asked only then) and pending events run. False
// once Cancel was asked.
template <typename Progress>
bool WatchedStep(const Progress& progress)
{
    ExchangeStateRecord& s = ExchangeState();
    if (!s.ImportReadWatched) {
        return true;
    }
    if (s.ImportReadCancelAsked) {
        return false;
    }
    const QDateTime now = Now();
    if (s.ImportReadStarted.msecsTo(now) <= kShowAfterMs ||
        (s.ImportReadShown && s.ImportReadDrawn.msecsTo(now) < kRedrawEveryMs)) {
        return true;
    }
    if (!s.ImportReadShown) {
        s.ImportReadShown = true;
        s.ImportReadBackShown = WizardState().BackShown;
        s.ImportReadNextEnabled = WizardState().NextEnabled;
        ShowArrows(false, false);
    }
    s.ImportReadDrawn = now;
    const auto [line, share] = progress();
    DrawProgress(line, share);
    QCoreApplication::processEvents();
    return !s.ImportReadCancelAsked;
}

}  // namespace

bool ImportReadStep(const QString& part, qint64 done, qint64 declared)
{
    return WatchedStep([&] {
        const bool sized = declared > 0 && declared < std::numeric_limits<qint64>::max();
        return std::pair(sized ? GetResourceText(61, kReadingText).arg(part, Kilobytes(done), Kilobytes(declared))
                               : GetResourceText(61, kReadingUnsizedText).arg(part, Kilobytes(done)),
                         sized ? double(done) / double(declared) : 0.0);
    });
}

bool ImportStoreStep(qint64 done, qint64 total)
{
    return WatchedStep([&] {
        return std::pair(GetResourceText(61, kStoringText).arg(done).arg(total),
                         total > 0 ? double(done) / double(total) : 0.0);
    });
}

bool ImportReadWatched()
{
    return ExchangeState().ImportReadWatched;
}
