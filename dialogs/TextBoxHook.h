// The road from the dialogs to the program's text box (the editing dialog that scripts
// open too, built in a later folder): one function the program installs at start-up.
// Without it a plain text editor in a dialog stands in.
#pragma once

#include <QSize>
#include <QString>

#include <functional>

class QWidget;

class _CTextBoxHook
{
public:
    // What the caller asks of the text box.
    struct _CRequest
    {
        QWidget* pParent = nullptr;
        QString sTitle;
        QString sDescr;     // the description line above the text
        QString sSyntaxExt; // highlighting by file extension ("css"); empty for none
        bool bReadonly = false;
        bool bWordWrap = true;
        QSize xSize; // invalid: the dialog's own size
    };

    // Shows sText for editing; true when the user accepted, sText then holding the text.
    using Editor = std::function<bool(const _CRequest& xRequest, QString& sText)>;

    // An empty function restores the stand-in.
    static void install(Editor fnEditor);
    static bool isInstalled();
    static bool edit(const _CRequest& xRequest, QString& sText);

    // The stand-in: a dialog ("QDlgPlainTextBox") with a plain text edit named "Text" and
    // OK/Cancel, answerable by the UI responder like any other dialog.
    static bool editPlain(const _CRequest& xRequest, QString& sText);
};
