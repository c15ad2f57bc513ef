// The text box as the dialogs' editor of a text (a style sheet, say), and its hook.
#include "plugins/QDlgTextBox.h"

#include "dialogs/TextBoxHook.h"

// Runs one modal text box for a dialog that needs a text edited and plugs that routine into the
// dialogs' hook; the caller's text is overwritten only after acceptance.
bool QDlgTextBox::editText(const QWidget* pParent, const QString& sTitle, const QString& sDescr,
                           const QString& sSyntaxExt, bool bReadonly, bool bWordWrap, const QSize& xSize,
                           QString& sText)
{
    QDlgTextBox xBox(const_cast<QWidget*>(pParent), false, bReadonly);
    xBox.setWindowTitle(sTitle);
    xBox.setDescrText(sDescr);
    xBox.setPlainText(sText);
    xBox.setSyntaxExt(sSyntaxExt);
    xBox.setWordwrap(bWordWrap);
    // A default-constructed QSize is invalid and leaves the box at its own size.
    if (xSize.isValid())
        xBox.resize(xSize);
    if (xBox.exec() != QDialog::Accepted)
        return false;
    sText = xBox.getPlainText();
    return true;
}

void QDlgTextBox::installAsDialogsTextBox()
{
    // The lambda captures nothing; each request carries all the settings.
    _CTextBoxHook::install([](const _CTextBoxHook::_CRequest& r, QString& sText) {
        return editText(r.pParent, r.sTitle, r.sDescr, r.sSyntaxExt, r.bReadonly, r.bWordWrap, r.xSize,
                        sText);
    });
}
