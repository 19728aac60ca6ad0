#include "detail/detail_password_box.h"

#include "detail/detail_typing.h"

#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyleOption>

namespace {

// Qt's password echo draws the style's bullet; the field's own character
// is drawn instead.
class PasswordCharStyle : public QProxyStyle {
public:
    void SetCharacter(QChar passwordChar) { character_ = passwordChar; }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter) {
            return character_.unicode();
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar character_ = QLatin1Char('*');
};

// The text box hidden takes the masked box's text with it, so no password
// waits in a hidden widget for the next field.
class HideFollower : public QObject {
public:
    explicit HideFollower(QLineEdit* masked) : QObject(masked), masked_(masked) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched == masked_->parentWidget()) {
            const QSignalBlocker blocker(masked_);
            masked_->clear();
            masked_->hide();
        }
        return false;
    }

private:
    QLineEdit* masked_;
};

void MaskedTextEdited()
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    QLineEdit& masked = *w->AFTextboxDetailedMasked;
    QPlainTextEdit& box = *w->AFTextboxDetailed;
    SetDetailBoxText(box, masked.text(), masked.cursorPosition());
    AFTextboxDetailed_Change();
    // The handler's filters may have changed the text or moved the caret.
    const QString kept = box.toPlainText();
    if (kept != masked.text() || box.textCursor().position() != masked.cursorPosition()) {
        const QSignalBlocker blocker(&masked);
        masked.setText(kept);
        masked.setCursorPosition(box.textCursor().position());
    }
}

}  // namespace

void SetDetailPasswordChar(QChar passwordChar)
{
    FrmMain* w = MainWindow();
    if (w == nullptr || w->AFTextboxDetailedMasked == nullptr) {
        return;
    }
    QLineEdit& masked = *w->AFTextboxDetailedMasked;
    QPlainTextEdit& box = *w->AFTextboxDetailed;
    const QSignalBlocker blocker(&masked);
    if (passwordChar.isNull()) {
        masked.clear();
        masked.hide();
        box.setFocusProxy(nullptr);
        return;
    }
    if (auto* style = dynamic_cast<PasswordCharStyle*>(masked.style())) {
        style->SetCharacter(passwordChar);
    }
    masked.setGeometry(0, 0, box.width(), box.height());
    masked.setAlignment(box.layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    masked.setText(box.toPlainText());
    masked.setCursorPosition(box.textCursor().position());
    masked.show();
    masked.raise();
    // Focus given to the text box (the filters do) lands in the masked box.
    box.setFocusProxy(&masked);
}

void ConnectDetailPasswordBox(FrmMain& window)
{
    QLineEdit* masked = window.AFTextboxDetailedMasked;
    masked->setAutoFillBackground(true);
    auto* style = new PasswordCharStyle;
    style->setParent(masked);
    masked->setStyle(style);
    QObject::connect(masked, &QLineEdit::textChanged, masked, [](const QString&) { MaskedTextEdited(); });
    window.AFTextboxDetailed->installEventFilter(new HideFollower(masked));
}
