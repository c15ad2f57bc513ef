// The main window's share that the common widgets rely on.
#include "widgets/QMainWndBase.h"

#include <QApplication>
#include <QDebug>
#include <QJSEngine>
#include <QJSValue>
#include <QKeyEvent>
#include <QStatusBar>
#include <QTimer>

// Supplies the window services that shared widgets call, largely as default answers for a window
// without tabs, views or plug-ins. Progress text runs from showProgressStatus through
// progressStatusText to the virtual showTemporaryStatus, so overriding the last one redirects both
// kinds of message. The busy and Esc flags work as a pair: keyPressEvent sets the Esc flag only
// while busy, and setBusy does not reset it, so a long operation has to call clearEscPressed
// before it starts polling isEscPressed.
QMainWndBase* QMainWndBase::s_pMainWnd = nullptr;

QMainWndBase::QMainWndBase(QWidget* pParent) : QMainWindow(pParent)
{
    s_pMainWnd = this;
}

QMainWndBase::~QMainWndBase()
{
    // A window built later has taken over the pointer, and destroying an earlier one must not
    // clear it.
    if (s_pMainWnd == this)
        s_pMainWnd = nullptr;
}

QString QMainWndBase::progressStatusText(const QString& sCaption, const QString& sText, int nPercent,
                                         int nSeconds)
{
    if (sCaption.isEmpty())
        return QString();
    // Caption "Export", text "a.txt", 40 and 3 give "Export [ 40%, 3s ]: a.txt"; with 0 and 0 the
    // bracket goes and "Export: a.txt" remains. Negative numbers are left out like zero.
    QString s = sCaption;
    QStringList vParts;
    if (nPercent > 0)
        vParts << QString::number(nPercent) + QLatin1Char('%');
    if (nSeconds > 0)
        vParts << QString::number(nSeconds) + QLatin1Char('s');
    if (!vParts.isEmpty())
        s += QStringLiteral(" [ ") + vParts.join(QStringLiteral(", ")) + QStringLiteral(" ]");
    if (!sText.isEmpty())
        s += QStringLiteral(": ") + sText;
    return s;
}

void QMainWndBase::showProgressStatus(const QString& sCaption, const QString& sText, int nPercent,
                                      int nSeconds)
{
    // The same road as every temporary message, so that long lines are cut alike.
    showTemporaryStatus(progressStatusText(sCaption, sText, nPercent, nSeconds), 0);
}

void QMainWndBase::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Escape && (pEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        m_bBusy) {
        // The key is consumed here and does not reach QMainWindow; when the window is not busy,
        // Esc takes the normal route below.
        m_bEscPressed = true;
        return;
    }
    QMainWindow::keyPressEvent(pEvent);
}

QWidget* QMainWndBase::dbView(int) const
{
    return nullptr;
}

int QMainWndBase::posOfDb(const QString&) const
{
    return -1;
}

QStringList QMainWndBase::getMountedDbs() const
{
    return QStringList();
}

QString QMainWndBase::curInfoItemOfView(int) const
{
    return QString();
}

void QMainWndBase::showTemporaryStatus(const QString& sText, int nMilliseconds)
{
    // showMessage reads a duration of 0 as no time limit, and negative durations are folded into
    // that.
    if (sText.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(sText.left(s_nMaxStatusLength), nMilliseconds > 0 ? nMilliseconds : 0);
}

void QMainWndBase::reloadQss() {}

bool QMainWndBase::runPluginScriptByID(QJSEngine&, const QString& sID, const QJSValue&, bool)
{
    qWarning() << "Failed to run the plugin utility." << sID;
    return false;
}

bool QMainWndBase::runPluginScriptByID(const QString& sID, const QJSValue& vArg, bool bQuiet)
{
    // The engine lives only for this call, so no script value made on it may be kept afterwards.
    // The call below is virtual: overriding the overload that takes an engine changes this one
    // too.
    QJSEngine xEngine;
    return runPluginScriptByID(xEngine, sID, vArg, bQuiet);
}

bool QMainWndBase::pasteMimeData(QJSEngine&, QJSValue, const QMimeData*)
{
    qWarning() << "Failed to run the plugin utility."
               << "p.PasteMimeData";
    return false;
}

bool QMainWndBase::isLockScreenVisible() const
{
    return false;
}

void QMainWndBase::closeAndExit(int nRetCode)
{
    // The zero timer lets the caller return to the event loop before the window closes. With this
    // as context object, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this, nRetCode]() {
        if (close())
            QCoreApplication::exit(nRetCode);
    });
}
