// The UI responder: scripted answers for modal boxes and dialogs, and the record of what
// they showed.
#include "widgets/UiResponder.h"

#include "widgets/QDialogEx.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDebug>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>

namespace {

// Answers modal boxes and dialogs from a queue of scripted answers and records what each one
// showed. All of it works on one static state: start() resets it, push() fills the queue, and
// respond() or takeAnswer() takes one answer from the front and appends one record. An Interact
// answer is handled in two halves, since respond() returns false, the caller runs the real exec(),
// and recordResult() then writes the result into the last record. Nested guards save the state on
// a stack and put it back. Nothing here is locked, so the calls belong on one thread.
struct _CResponderState
{
    bool bActive = false;
    QList<_CUiResponder::_CAnswer> vQueue;
    QList<_CUiResponder::_CShown> vShown;
    int nUnanswered = 0;
};

_CResponderState& state()
{
    static _CResponderState s_xState;
    return s_xState;
}

// The states of the guards alive around the innermost one, outermost first.
QList<_CResponderState>& outerStates()
{
    static QList<_CResponderState> s_vOuter;
    return s_vOuter;
}

void setFieldValue(QDialog* pDlg, const QString& sName, const QVariant& v)
{
    QWidget* pWidget = pDlg->findChild<QWidget*>(sName);
    if (!pWidget) {
        // Not a child: a property of the dialog itself (currentColor, currentFont, ...).
        if (!pDlg->setProperty(sName.toUtf8().constData(), v))
            qWarning() << "UI responder: no field" << sName << "in" << pDlg->metaObject()->className();
        return;
    }
    // Sets the value through the widget's own setter, so its change signals fire as they would for
    // a user. QDateEdit and QTimeEdit derive from QDateTimeEdit and are served by that branch. The
    // final fallback reaches widgets such as QSlider through their "value" property.
    if (auto* p = qobject_cast<QLineEdit*>(pWidget))
        p->setText(v.toString());
    else if (auto* p = qobject_cast<QPlainTextEdit*>(pWidget))
        p->setPlainText(v.toString());
    else if (auto* p = qobject_cast<QTextEdit*>(pWidget))
        p->setPlainText(v.toString());
    else if (auto* p = qobject_cast<QAbstractButton*>(pWidget))
        p->setChecked(v.toBool());
    else if (auto* p = qobject_cast<QComboBox*>(pWidget)) {
        // The variant's type picks the meaning: the int 2 selects the third entry, while the
        // string "2" selects the entry whose text is "2".
        if (v.type() == QVariant::Int)
            p->setCurrentIndex(v.toInt());
        else
            p->setCurrentText(v.toString());
    } else if (auto* p = qobject_cast<QSpinBox*>(pWidget))
        p->setValue(v.toInt());
    else if (auto* p = qobject_cast<QDoubleSpinBox*>(pWidget))
        p->setValue(v.toDouble());
    else if (auto* p = qobject_cast<QDateTimeEdit*>(pWidget))
        p->setDateTime(v.toDateTime());
    else
        pWidget->setProperty("value", v);
}

} // namespace

_CUiResponder::_CAnswer _CUiResponder::_CAnswer::button(int nId)
{
    _CAnswer x;
    x.nKind = Button;
    x.nBtnId = nId;
    return x;
}

_CUiResponder::_CAnswer _CUiResponder::_CAnswer::accept(const QVariantMap& mFields)
{
    _CAnswer x;
    x.nKind = Accept;
    x.mFields = mFields;
    return x;
}

_CUiResponder::_CAnswer _CUiResponder::_CAnswer::cancel()
{
    // A default-constructed answer already has nKind set to Cancel.
    return _CAnswer();
}

_CUiResponder::_CAnswer _CUiResponder::_CAnswer::interact(std::function<void(QDialog*)> fn)
{
    _CAnswer x;
    x.nKind = Interact;
    x.fnInteract = std::move(fn);
    return x;
}

_CUiResponder::_CAnswer _CUiResponder::_CAnswer::files(const QStringList& vPaths)
{
    _CAnswer x;
    x.nKind = Files;
    x.vValues = vPaths;
    return x;
}

_CUiResponder::_CAnswer _CUiResponder::_CAnswer::text(const QString& sText)
{
    _CAnswer x;
    x.nKind = Text;
    x.sText = sText;
    return x;
}

_CUiResponder::_CAnswer _CUiResponder::_CAnswer::pick(const QString& sEntry)
{
    _CAnswer x;
    x.nKind = Pick;
    x.sText = sEntry;
    return x;
}

bool _CUiResponder::takeAnswer(_CShown xShown, _CAnswer& xAnswer)
{
    _CResponderState& s = state();
    if (!s.bActive)
        return false;
    // An empty queue yields a cancel answer rather than a failure, so the caller carries on
    // without waiting for a user and the gap shows up in the count.
    if (s.vQueue.isEmpty()) {
        qWarning() << "UI responder: no answer left for" << xShown.sClass << xShown.sTitle;
        ++s.nUnanswered;
        xShown.bAnswered = false;
        xAnswer = _CAnswer::cancel();
    } else {
        xAnswer = s.vQueue.takeFirst();
        xShown.bAnswered = true;
        // A chooser may answer several paths but the record keeps the first; an empty list leaves
        // sPicked empty. A Pick answer is not recorded here, because the entry triggered is known
        // only after the menu has searched for it.
        if (xAnswer.nKind == _CAnswer::Files && !xAnswer.vValues.isEmpty())
            xShown.sPicked = xAnswer.vValues.first();
        else if (xAnswer.nKind == _CAnswer::Text)
            xShown.sPicked = xAnswer.sText;
    }
    s.vShown << xShown;
    return true;
}

// Overwrites the whole record, bAnswered included. takeAnswer() sets that flag in its own copy,
// not in the caller's, so the caller must fill in each field it wants kept.
void _CUiResponder::updateLastShown(const _CShown& xShown)
{
    _CResponderState& s = state();
    if (s.bActive && !s.vShown.isEmpty())
        s.vShown.last() = xShown;
}

void _CUiResponder::recordNotShown(_CShown xShown)
{
    _CResponderState& s = state();
    if (!s.bActive)
        return;
    xShown.bNotShown = true;
    xShown.nResult = QDialog::Rejected;
    s.vShown << xShown;
}

_CUiResponder::_CScope::_CScope() : m_bNested(isActive())
{
    // m_bNested was read before start() makes isActive() true, and the outer state has to be saved
    // before start() wipes it.
    if (m_bNested)
        outerStates() << state();
    start();
}

_CUiResponder::_CScope::~_CScope()
{
    // Guards must end in the reverse order of their creation, because the last state saved is the
    // first restored. The inner guard's queue and records are dropped here.
    if (m_bNested && !outerStates().isEmpty())
        state() = outerStates().takeLast();
    else
        stop();
}

void _CUiResponder::start()
{
    _CResponderState& s = state();
    s = _CResponderState();
    s.bActive = true;
}

void _CUiResponder::stop()
{
    state() = _CResponderState();
}

bool _CUiResponder::isActive()
{
    return state().bActive;
}

// Push after start(), which empties the queue.
void _CUiResponder::push(const _CAnswer& xAnswer)
{
    state().vQueue << xAnswer;
}

int _CUiResponder::pendingAnswers()
{
    return state().vQueue.size();
}

// The reference follows the live state, so start(), stop() or the end of a guard changes what it
// shows. Copy the list if it must outlive the guard.
const QList<_CUiResponder::_CShown>& _CUiResponder::shown()
{
    return state().vShown;
}

int _CUiResponder::unanswered()
{
    return state().nUnanswered;
}

bool _CUiResponder::respond(QDialog* pDlg, _CShown xShown, int& nResult)
{
    _CResponderState& s = state();
    if (!s.bActive)
        return false;
    if (s.vQueue.isEmpty()) {
        qWarning() << "UI responder: no answer left for" << xShown.sClass << xShown.sTitle << xShown.text();
        ++s.nUnanswered;
        xShown.bAnswered = false;
        xShown.nResult = QDialog::Rejected;
        s.vShown << xShown;
        nResult = QDialog::Rejected;
        return true;
    }
    const _CAnswer xAnswer = s.vQueue.takeFirst();
    xShown.bAnswered = true;
    if (xAnswer.nKind == _CAnswer::Interact) {
        s.vShown << xShown;
        QPointer<QDialog> pGuard(pDlg);
        auto fn = xAnswer.fnInteract;
        // A zero timer fires once exec() runs its event loop, when the dialog is up. With pDlg as
        // context, the call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, pDlg, [pGuard, fn]() {
            if (pGuard && fn)
                fn(pGuard.data());
        });
        return false;
    }

    // If the click below does not close the dialog, result() then reads Rejected instead of a
    // value left from an earlier run.
    pDlg->setResult(QDialog::Rejected);
    switch (xAnswer.nKind) {
    case _CAnswer::Button: {
        QAbstractButton* pHit = nullptr;
        const QList<QAbstractButton*> vBtns = pDlg->findChildren<QAbstractButton*>();
        for (QAbstractButton* pBtn : vBtns) {
            const QVariant v = pBtn->property("nBtnID");
            // A button without the property gives an invalid variant whose toInt() is 0, so
            // without isValid() an untagged button would match an answer for id 0.
            if (v.isValid() && v.toInt() == xAnswer.nBtnId) {
                pHit = pBtn;
                break;
            }
        }
        if (pHit) {
            pHit->setEnabled(true); // the scripted user waited for any countdown
            // click() runs directly connected slots before it returns, so the result is settled
            // when it is read below.
            pHit->click();
        } else {
            qWarning() << "UI responder: no button" << xAnswer.nBtnId << "in" << xShown.sClass;
            pDlg->reject();
        }
        break;
    }
    case _CAnswer::Accept:
        // A QVariantMap iterates in key order, not in the order of insertion. Where setting one
        // field changes another, their names decide which value wins.
        for (auto it = xAnswer.mFields.cbegin(); it != xAnswer.mFields.cend(); ++it)
            setFieldValue(pDlg, it.key(), it.value());
        // accept() is virtual, so a dialog's own checks run here; if they refuse, the result stays
        // Rejected.
        pDlg->accept();
        break;
    // Takes Cancel as well as Files, Text and Pick, which have no meaning for a dialog and so
    // reject it.
    default:
        pDlg->reject();
        break;
    }
    nResult = pDlg->result();
    xShown.nResult = nResult;
    s.vShown << xShown;
    return true;
}

void _CUiResponder::recordResult(int nResult)
{
    _CResponderState& s = state();
    if (s.bActive && !s.vShown.isEmpty())
        s.vShown.last().nResult = nResult;
}

int _CUiResponder::execDialog(QDialog* pDlg)
{
    // Tested before the responder, so a dialog cancelled by the ending program leaves the script's
    // next answer in the queue.
    if (QDialogEx::isProgramEnding()) {
        _CShown xShown;
        xShown.sClass = QString::fromLatin1(pDlg->metaObject()->className());
        xShown.sTitle = pDlg->windowTitle();
        recordNotShown(xShown);
        pDlg->setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    if (isActive()) {
        _CShown xShown;
        xShown.sClass = QString::fromLatin1(pDlg->metaObject()->className());
        xShown.sTitle = pDlg->windowTitle();
        int nResult = 0;
        if (respond(pDlg, xShown, nResult))
            return nResult;
        // Reached while active only for an Interact answer, whose function is already queued on
        // the dialog.
        nResult = pDlg->exec();
        recordResult(nResult);
        return nResult;
    }
    return pDlg->exec();
}
