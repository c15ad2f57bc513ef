// The main window's share that the common widgets rely on.
#include "widgets/QMainWndBase.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStatusBar>

QMainWndBase* QMainWndBase::s_pMainWnd = nullptr;

QMainWndBase::QMainWndBase(QWidget* pParent) : QMainWindow(pParent)
{
    s_pMainWnd = this;
}

QMainWndBase::~QMainWndBase()
{
    if (s_pMainWnd == this)
        s_pMainWnd = nullptr;
}

QString QMainWndBase::progressStatusText(const QString& sCaption, const QString& sText, int nPercent,
                                         int nSeconds)
{
    if (sCaption.isEmpty())
        return QString();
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
    if (sCaption.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(progressStatusText(sCaption, sText, nPercent, nSeconds));
}

void QMainWndBase::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Escape && (pEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        m_bBusy) {
        m_bEscPressed = true;
        return;
    }
    QMainWindow::keyPressEvent(pEvent);
}
