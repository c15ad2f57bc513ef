// The installed text box, or a plain stand-in.
#include "dialogs/TextBoxHook.h"

#include "settings/AppSettings.h"
#include "widgets/QDialogEx.h"
#include "widgets/QPushButtonEx.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Holds one replaceable editor function and routes each edit request to it, or to a simple dialog
// while none is set. Callers go through edit(), which passes on the request and the text by
// reference and returns whether the user accepted. The function lives in a local static, created
// on first use, so install() works however early it is called.
_CTextBoxHook::Editor& installed()
{
    static _CTextBoxHook::Editor s_fn;
    return s_fn;
}

// Q_OBJECT in a source file needs the moc output included at the end of that file.
class QDlgPlainTextBox : public QDialogEx
{
    Q_OBJECT

public:
    QDlgPlainTextBox(const _CTextBoxHook::_CRequest& xRequest, const QString& sText)
        : QDialogEx(xRequest.pParent)
    {
        setObjectName(QStringLiteral("QDlgPlainTextBox"));
        setWindowTitle(xRequest.sTitle);
        auto* pDescr = new QLabel(xRequest.sDescr, this);
        pDescr->setWordWrap(true);
        m_pText = new QPlainTextEdit(this);
        m_pText->setObjectName(QStringLiteral("Text"));
        m_pText->setReadOnly(xRequest.bReadonly);
        m_pText->setLineWrapMode(xRequest.bWordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        m_pText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        m_pText->setPlainText(sText);
        auto* pOk = QPushButtonEx::okBtn(this);
        auto* pCancel = QPushButtonEx::cancelBtn(this);
        // Return presses OK whenever the text box does not take the key for itself.
        pOk->setDefault(true);
        connect(pOk, &QPushButton::clicked, this, &QDialog::accept);
        connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
        auto* pRow = new QHBoxLayout;
        pRow->addStretch();
        pRow->addWidget(pOk);
        pRow->addWidget(pCancel);
        auto* pLayout = new QVBoxLayout(this);
        pLayout->addWidget(pDescr);
        pLayout->addWidget(m_pText, 1);
        pLayout->addLayout(pRow);
        // A default QSize is -1 by -1 and thus invalid, which leaves the size to the layout.
        if (xRequest.xSize.isValid())
            resize(xRequest.xSize);
    }

    QString text() const { return m_pText->toPlainText(); }

private:
    QPlainTextEdit* m_pText = nullptr;
};

} // namespace

void _CTextBoxHook::install(Editor fnEditor)
{
    installed() = std::move(fnEditor);
}

bool _CTextBoxHook::isInstalled()
{
    return static_cast<bool>(installed());
}

bool _CTextBoxHook::edit(const _CRequest& xRequest, QString& sText)
{
    // A std::function tests false while empty, and calling it in that state would throw.
    if (installed())
        return installed()(xRequest, sText);
    return editPlain(xRequest, sText);
}

bool _CTextBoxHook::editPlain(const _CRequest& xRequest, QString& sText)
{
    QDlgPlainTextBox xDlg(xRequest, sText);
    // On Cancel sText is left untouched; it is written only after acceptance.
    if (xDlg.exec() != QDialog::Accepted)
        return false;
    sText = xDlg.text();
    return true;
}

#include "TextBoxHook.moc"
