// The dialog base: themed frame, no window icon or help button, and the responder seam.
#include "widgets/QDialogEx.h"

#include "widgets/TitleBarColor.h"

#include <QDebug>
#include <QIcon>

namespace {
// Gives dialogs a common frame and an exec() with three outcomes: cancelled at once while the
// program ends, answered by the responder, or run as a normal modal loop. This flag is shared by
// all dialogs and is tested first, so an ending program does not ask the responder either.
bool s_bProgramEnding = false;
}

QDialogEx::QDialogEx(QWidget* pParent, Qt::WindowFlags nFlags) : QDialog(pParent, nFlags)
{
    adjustTitleBarColor(this);
    setWindowIcon(QIcon());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

void QDialogEx::setProgramEnding(bool bEnding)
{
    s_bProgramEnding = bEnding;
}

bool QDialogEx::isProgramEnding()
{
    return s_bProgramEnding;
}

int QDialogEx::exec()
{
    if (s_bProgramEnding) {
        _CUiResponder::_CShown xShown;
        describeShown(xShown);
        qDebug().noquote() << "Not shown while the program ends:" << xShown.sClass << xShown.sTitle;
        // Keeps result() in step with the returned value, as no loop runs to set it.
        setResult(QDialog::Rejected);
        _CUiResponder::recordNotShown(xShown);
        return QDialog::Rejected;
    }
    if (_CUiResponder::isActive()) {
        _CUiResponder::_CShown xShown;
        describeShown(xShown);
        int nResult = 0;
        if (_CUiResponder::respond(this, xShown, nResult))
            return nResult;
        // The responder declined, so the real loop runs and its outcome is recorded afterwards.
        nResult = QDialog::exec();
        _CUiResponder::recordResult(nResult);
        return nResult;
    }
    return QDialog::exec();
}

void QDialogEx::describeShown(_CUiResponder::_CShown& xShown) const
{
    xShown.sClass = QString::fromLatin1(metaObject()->className());
    xShown.sTitle = windowTitle();
}
