// The text box's plain-text editor.
#include "plugins/QPlainTextEdit2.h"

#include <QApplication>
#include <QKeyEvent>

// Diverts the copy and cut keys to the parent widget before the base editor can act on them.
bool QPlainTextEdit2::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        const Qt::KeyboardModifiers xMods = pKey->modifiers() & ~Qt::KeypadModifier;
        if (xMods == Qt::ControlModifier && (pKey->key() == Qt::Key_C || pKey->key() == Qt::Key_X)) {
            if (QWidget* pParent = parentWidget())
                QApplication::instance()->notify(pParent, pEvent);
            // Consumed even without a parent, so the base class never copies or cuts by itself
            // here.
            return true;
        }
    }
    return QPlainTextEdit::event(pEvent);
}

void QPlainTextEdit2::keyPressEvent(QKeyEvent* pEvent)
{
    QPlainTextEdit::keyPressEvent(pEvent);
}
