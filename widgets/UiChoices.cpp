// Choosers, prompts, menus, drags and the beep, with their scripted answers for tests.
#include "widgets/UiChoices.h"

#include "widgets/QDialogEx.h"
#include "widgets/UiResponder.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QInputDialog>
#include <QMenu>

namespace {

// The handler lives in a function-local static, built on the first call. It is returned by
// reference so that setDragHandler() can assign to the same object that execDrag() tests and
// calls.
_CUiChoices::DragHandler& dragHandler()
{
    static _CUiChoices::DragHandler s_fn;
    return s_fn;
}

// Shared by all callers and changed without locking, so the beep functions belong on one thread.
int s_nBeeps = 0;

// The record always gets two lines, folder then filter. getExistingDirectory() has no filter and
// passes an empty string, which still takes up the second line.
_CUiResponder::_CShown chooserRecord(const QString& sTitle, const QString& sDir, const QString& sFilter)
{
    _CUiResponder::_CShown x;
    x.sClass = QStringLiteral("QFileDialog");
    x.sTitle = sTitle;
    x.vLines << sDir << sFilter;
    return x;
}

// While the program ends without a user nothing is shown: the caller gets a cancel.
bool cancelledWhileEnding(const _CUiResponder::_CShown& xShown)
{
    if (!QDialogEx::isProgramEnding())
        return false;
    // The prompt is still recorded, so one that was suppressed at program end leaves a trace.
    _CUiResponder::recordNotShown(xShown);
    return true;
}

// Answers a chooser: true when the responder answered (vPaths then holds the answer).
bool answeredPaths(const QString& sTitle, const QString& sDir, const QString& sFilter, QStringList& vPaths)
{
    // The ending check comes before takeAnswer(), so a suppressed chooser does not ask for a
    // scripted answer. True with an empty list reads as Cancel in the callers, which then skip
    // Qt's dialog.
    if (cancelledWhileEnding(chooserRecord(sTitle, sDir, sFilter))) {
        vPaths.clear();
        return true;
    }
    _CUiResponder::_CAnswer xAnswer;
    if (!_CUiResponder::takeAnswer(chooserRecord(sTitle, sDir, sFilter), xAnswer))
        return false;
    // An answer of another kind than Files counts as Cancel: the list is emptied, and value(0) in
    // the single-path callers gives a null string.
    vPaths = xAnswer.nKind == _CUiResponder::_CAnswer::Files ? xAnswer.vValues : QStringList();
    return true;
}

// The counterpart of answeredPaths() for the input prompts. False means nobody answered and the
// caller must run Qt's dialog; true means sOut and bOk are final, with sOut empty whenever bOk is
// false.
bool answeredText(const QString& sTitle, const QString& sLabel, const QString& sText, QString& sOut,
                  bool& bOk)
{
    _CUiResponder::_CShown x;
    x.sClass = QStringLiteral("QInputDialog");
    x.sTitle = sTitle;
    x.vLines << sLabel << sText;
    if (cancelledWhileEnding(x)) {
        bOk = false;
        sOut.clear();
        return true;
    }
    _CUiResponder::_CAnswer xAnswer;
    if (!_CUiResponder::takeAnswer(x, xAnswer))
        return false;
    bOk = xAnswer.nKind == _CUiResponder::_CAnswer::Text;
    sOut = bOk ? xAnswer.sText : QString();
    return true;
}

// Walks the menu depth first and appends to the three lists in step, so index i means the same
// entry in each; execMenu() relies on that. A sub-menu's own entry is not listed, only its
// contents: "Edit" holding "Copy" gives the line "Edit/Copy". Mnemonic ampersands stay in the
// text.
void listEntries(QMenu* pMenu, const QString& sPrefix, QStringList& vLines, QList<bool>& vEnabled,
                 QList<QAction*>& vActions)
{
    const QList<QAction*> vAll = pMenu->actions();
    for (QAction* pAction : vAll) {
        if (pAction->isSeparator())
            continue;
        const QString sText = sPrefix + pAction->text();
        if (QMenu* pSub = pAction->menu()) {
            listEntries(pSub, sText + QLatin1Char('/'), vLines, vEnabled, vActions);
            continue;
        }
        vLines << sText;
        vEnabled << (pAction->isEnabled() && pAction->isVisible());
        vActions << pAction;
    }
}

// Gives the text as the user sees it. A doubled ampersand stands for a literal one, so it is
// parked as \x01 while the single ones are removed: "Save && &Close" becomes "Save \x01 Close" and
// then "Save & Close". Removing first would lose the literal one.
QString withoutMnemonic(QString s)
{
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(QLatin1Char('&'));
    s.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return s;
}

} // namespace

QString _CUiChoices::getOpenFileName(QWidget* pParent, const QString& sCaption, const QString& sDir,
                                     const QString& sFilter, QString* pSelectedFilter,
                                     QFileDialog::Options xOptions)
{
    QStringList v;
    if (answeredPaths(sCaption, sDir, sFilter, v))
        return v.value(0);
    return QFileDialog::getOpenFileName(pParent, sCaption, sDir, sFilter, pSelectedFilter, xOptions);
}

QStringList _CUiChoices::getOpenFileNames(QWidget* pParent, const QString& sCaption, const QString& sDir,
                                          const QString& sFilter, QString* pSelectedFilter,
                                          QFileDialog::Options xOptions)
{
    QStringList v;
    if (answeredPaths(sCaption, sDir, sFilter, v))
        return v;
    return QFileDialog::getOpenFileNames(pParent, sCaption, sDir, sFilter, pSelectedFilter, xOptions);
}

QString _CUiChoices::getSaveFileName(QWidget* pParent, const QString& sCaption, const QString& sDir,
                                     const QString& sFilter, QString* pSelectedFilter,
                                     QFileDialog::Options xOptions)
{
    QStringList v;
    if (answeredPaths(sCaption, sDir, sFilter, v))
        return v.value(0);
    return QFileDialog::getSaveFileName(pParent, sCaption, sDir, sFilter, pSelectedFilter, xOptions);
}

QString _CUiChoices::getExistingDirectory(QWidget* pParent, const QString& sCaption, const QString& sDir,
                                          QFileDialog::Options xOptions)
{
    QStringList v;
    if (answeredPaths(sCaption, sDir, QString(), v))
        return v.value(0);
    return QFileDialog::getExistingDirectory(pParent, sCaption, sDir, xOptions);
}

QString _CUiChoices::getText(QWidget* pParent, const QString& sTitle, const QString& sLabel,
                             QLineEdit::EchoMode nEcho, const QString& sText, bool* pOk)
{
    QString sOut;
    bool bOk = false;
    // bOk is local, so the outcome is known even when the caller passes no pOk.
    if (!answeredText(sTitle, sLabel, sText, sOut, bOk))
        sOut = QInputDialog::getText(pParent, sTitle, sLabel, nEcho, sText, &bOk);
    if (pOk)
        *pOk = bOk;
    return sOut;
}

QString _CUiChoices::getItem(QWidget* pParent, const QString& sTitle, const QString& sLabel,
                             const QStringList& vItems, int nCurrent, bool bEditable, bool* pOk)
{
    QString sOut;
    bool bOk = false;
    // value() yields an empty string when nCurrent lies outside the list, so the record needs no
    // range check.
    if (answeredText(sTitle, sLabel, vItems.value(nCurrent), sOut, bOk)) {
        // Only a fixed list restricts the answer; with bEditable any text is accepted, as a user
        // could type it.
        if (bOk && !bEditable && !vItems.contains(sOut)) {
            bOk = false;
            sOut.clear();
        }
    } else {
        sOut = QInputDialog::getItem(pParent, sTitle, sLabel, vItems, nCurrent, bEditable, &bOk);
    }
    if (pOk)
        *pOk = bOk;
    return sOut;
}

// Returns nValue unchanged unless a scripted answer is accepted or Qt's dialog supplies the
// result. With a range of 1 to 10 and nValue 5, the answer " 7 " is trimmed and gives 7, while
// "12" or "abc" gives 5 with *pOk false.
int _CUiChoices::getInt(QWidget* pParent, const QString& sTitle, const QString& sLabel, int nValue, int nMin,
                        int nMax, int nStep, bool* pOk)
{
    QString sOut;
    bool bOk = false;
    int nOut = nValue;
    if (answeredText(sTitle, sLabel, QString::number(nValue), sOut, bOk)) {
        bool bNumber = false;
        const int n = sOut.trimmed().toInt(&bNumber);
        // A cancelled prompt leaves sOut empty, and both limits are inclusive.
        bOk = bOk && bNumber && n >= nMin && n <= nMax;
        if (bOk)
            nOut = n;
    } else {
        nOut = QInputDialog::getInt(pParent, sTitle, sLabel, nValue, nMin, nMax, nStep, &bOk);
    }
    if (pOk)
        *pOk = bOk;
    return nOut;
}

QAction* _CUiChoices::execMenu(QMenu* pMenu, const QPoint& ptGlobal, QAction* pAt)
{
    if (!pMenu)
        return nullptr;
    // Tested before aboutToShow is emitted, so no slot fills the menu while the program ends; the
    // record then carries the title but no entries.
    if (QDialogEx::isProgramEnding()) {
        _CUiResponder::_CShown xShown;
        xShown.sClass = QStringLiteral("QMenu");
        xShown.sTitle = pMenu->title();
        (void)cancelledWhileEnding(xShown);
        return nullptr;
    }
    if (!_CUiResponder::isActive())
        return pMenu->exec(ptGlobal, pAt);

    _CUiResponder::_CShown xShown;
    xShown.sClass = QStringLiteral("QMenu");
    xShown.sTitle = pMenu->title();
    QList<QAction*> vActions;
    // Menus that fill themselves when about to show do so here as well.
    emit pMenu->aboutToShow();
    listEntries(pMenu, QString(), xShown.vLines, xShown.vEnabled, vActions);
    _CUiResponder::_CAnswer xAnswer;
    _CUiResponder::takeAnswer(xShown, xAnswer);
    QAction* pHit = nullptr;
    // An empty pick must be ruled out here, because it would equal the empty objectName of the
    // first enabled action that has none.
    if (xAnswer.nKind == _CUiResponder::_CAnswer::Pick && !xAnswer.sText.isEmpty()) {
        for (int i = 0; i < vActions.size() && !pHit; ++i) {
            QAction* p = vActions.at(i);
            // Skipping disabled or hidden entries lets a later enabled one with the same text be
            // found.
            if (!xShown.vEnabled.at(i))
                continue;
            // A pick may give the object name, the text with or without mnemonics, or the action's
            // data as a string. It is compared with the action's own text, not the recorded path,
            // so "Edit/Copy" is picked as "Copy". The first match in menu order wins.
            if (p->objectName() == xAnswer.sText || withoutMnemonic(p->text()) == xAnswer.sText ||
                p->text() == xAnswer.sText || (p->data().isValid() && p->data().toString() == xAnswer.sText))
                pHit = p;
        }
    }
    // The pick goes into the record before trigger() runs, since the action's slots may open
    // prompts of their own. It stays empty when nothing matched.
    xShown.sPicked = pHit ? pHit->text() : QString();
    _CUiResponder::updateLastShown(xShown);
    emit pMenu->aboutToHide();
    if (pHit) {
        pHit->trigger();
        emit pMenu->triggered(pHit);
    }
    return pHit;
}

Qt::DropAction _CUiChoices::execDrag(QDrag* pDrag, Qt::DropActions xSupported, Qt::DropAction nDefault)
{
    if (!pDrag)
        return Qt::IgnoreAction;
    // An installed handler takes the drag whether or not the responder is active.
    if (dragHandler())
        return dragHandler()(pDrag, xSupported, nDefault);
    return pDrag->exec(xSupported, nDefault);
}

void _CUiChoices::setDragHandler(DragHandler fn)
{
    // An empty function uninstalls the handler, as execDrag() then finds it false and runs the
    // real drag.
    dragHandler() = std::move(fn);
}

void _CUiChoices::beep()
{
    // Counted before the responder is asked, so audible beeps count as well.
    ++s_nBeeps;
    if (!_CUiResponder::isActive())
        QApplication::beep();
}

int _CUiChoices::beepCount()
{
    return s_nBeeps;
}

void _CUiChoices::resetBeepCount()
{
    s_nBeeps = 0;
}
