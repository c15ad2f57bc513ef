// The colour and font dialogs (answered by the UI responder in tests).
#include "widgets/ComDlg.h"

#include "widgets/UiResponder.h"

#include <QColorDialog>
#include <QFontDialog>

// Runs Qt's modal font and colour dialogs through _CUiResponder::execDialog and returns the choice
// together with a flag that is set only on acceptance.
QFont _CComDlg::getFont(bool& bAccepted, QWidget* pParent, const QString& sTitle, const QFont& xInitial)
{
    bAccepted = false;
    // A cancelled dialog returns this default font, not xInitial; it looks like any other font, so
    // only bAccepted tells the two apart.
    QFont xResult;
    QFontDialog xDlg(xInitial, pParent);
    xDlg.setModal(true);
    xDlg.setWindowTitle(sTitle);
    if (_CUiResponder::execDialog(&xDlg) == QDialog::Accepted) {
        bAccepted = true;
        xResult = xDlg.selectedFont();
    }
    return xResult;
}

QColor _CComDlg::getColor(bool& bAccepted, QWidget* pParent, const QString& sTitle, const QColor& clrInitial)
{
    bAccepted = false;
    // A default QColor is invalid, so a cancel also shows in the result itself.
    QColor clrResult;
    QColorDialog xDlg(clrInitial, pParent);
    xDlg.setModal(true);
    xDlg.setWindowTitle(sTitle);
    if (_CUiResponder::execDialog(&xDlg) == QDialog::Accepted) {
        bAccepted = true;
        clrResult = xDlg.selectedColor();
    }
    return clrResult;
}
