// The paste-special dialog.
#include "dialogs/QDlgPasteSpecial.h"

#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QPushButtonEx.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QRadioButton>
#include <QVBoxLayout>

// Turns one look at the clipboard into a set of radio buttons and reports the user's pick through
// m_sFormat and s_bImgAsAttachment. The constructor makes a button only for a format that is
// present; the member pointer of an absent one stays null, and accept() reads null as not offered.
// Both OK and a double-click on an option end in accept(), which stores the result before the
// dialog closes. The static flag carries the image storage choice from one dialog to the next and
// starts as Base64.
bool QDlgPasteSpecial::s_bImgAsAttachment = false;
// Qt exposes a native Windows clipboard format under a name of this shape, with the native name in
// quotes. hasFormat() compares the whole string, so the quotes and the spacing belong to it.
const char* const QDlgPasteSpecial::s_pszRtfFormat =
    "application/x-qt-windows-mime;value=\"Rich Text Format\"";

QDlgPasteSpecial::QDlgPasteSpecial(int nOpener, QWidget* pParent) : QDialogEx(pParent), m_nOpener(nOpener)
{
    setWindowTitle(g_xOpt.msgOf(QStringLiteral("Dlg.PasteSpecial.Caption"), QStringLiteral("Paste special")));

    m_pOk = QPushButtonEx::okBtn(this);
    QPushButtonEx* pCancel = QPushButtonEx::cancelBtn(this);
    connect(m_pOk, &QPushButton::clicked, this, &QDlgPasteSpecial::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* pRight = new QVBoxLayout;
    pRight->addWidget(m_pOk);
    pRight->addWidget(pCancel);
    pRight->addStretch();

    auto* pLeft = new QVBoxLayout;
    const QClipboard* pClipboard = QGuiApplication::clipboard();
    // The clipboard keeps ownership of this object, and the pointer may become invalid once
    // control returns to the event loop. It is therefore used only inside the constructor and not
    // stored.
    const QMimeData* pData = pClipboard ? pClipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (pData) {
        auto* pFormats = new QGroupBox(g_xOpt.msgOf(QStringLiteral("Dlg.PasteSpecial.Descr"),
                                                    QStringLiteral("Clipboard data type(s) applicable")),
                                       this);
        pFormats->setObjectName(QStringLiteral("Formats"));
        auto* pFormatsLayout = new QVBoxLayout(pFormats);
        pFormatsLayout->setSpacing(16);
        // The explicit group keeps the formats exclusive among themselves and apart from the
        // storage options below, which have their own group. Checking Attachment thus doesn't
        // uncheck the image format.
        auto* pGroup = new QButtonGroup(this);
        pGroup->setExclusive(true);
        pLeft->addWidget(pFormats);

        QList<QRadioButton*> vOffered;
        // pOption is a reference to the member pointer, so creating a button also fills the
        // member. Returning early leaves it null, which the m_pImage test below and accept()
        // depend on.
        auto offer = [&](bool bHas, QRadioButton*& pOption, const char* pszObj, const char* pszKey,
                         const char* pszDef, bool bStrongFocus) {
            if (!bHas)
                return;
            pOption = new QRadioButton(g_xOpt.msgOf(QString::fromLatin1(pszKey), QString::fromLatin1(pszDef)),
                                       pFormats);
            pOption->setObjectName(QString::fromLatin1(pszObj));
            pFormatsLayout->addWidget(pOption);
            pGroup->addButton(pOption);
            pOption->installEventFilter(this);
            if (bStrongFocus)
                pOption->setFocusPolicy(Qt::StrongFocus);
            vOffered << pOption;
        };
        // The order of these calls sets both the order on screen and the default, since the first
        // button offered gets checked. With HTML and plain text but no image, URL or RTF on the
        // clipboard, HTML is preselected.
        offer(pData->hasImage(), m_pImage, "PasteImage", "Dlg.PasteSpecial.Image", "Image data (PNG)", true);
        offer(pData->hasUrls(), m_pUrl, "PasteUrl", "Dlg.PasteSpecial.Url", "Hyperlink (URL)", true);
        offer(pData->hasHtml(), m_pHtml, "PasteHtml", "Dlg.PasteSpecial.Html", "Web content (HTML)", true);
        // Only the exact format name: rich text under other names (text/rtf) is not offered.
        offer(pData->hasFormat(QString::fromLatin1(s_pszRtfFormat)), m_pRtf, "PasteRtf",
              "Dlg.PasteSpecial.Rtf", "Rich text format (RTF)", false);
        offer(pData->hasText(), m_pText, "PasteText", "Dlg.PasteSpecial.Text", "Plain text (TEXT)", true);

        // With no option to check, OK is disabled so that the button can't accept an empty choice.
        if (vOffered.isEmpty()) {
            auto* pNoData = new QLabel(g_xOpt.msgOf(QStringLiteral("Dlg.PasteSpecial.NoClipData"),
                                                    QStringLiteral("No clipboard data applicable to paste.")),
                                       this);
            pNoData->setObjectName(QStringLiteral("NoClipData"));
            pLeft->addWidget(pNoData);
            m_pOk->setEnabled(false);
        } else {
            vOffered.first()->setChecked(true);
        }

        // The storage box exists only beside an image option. It stays usable when another format
        // is checked, but accept() then ignores it.
        if (m_pImage) {
            pLeft->addSpacing(12);
            m_pImgStorage = new QGroupBox(g_xOpt.msgOf(QStringLiteral("Dlg.PasteSpecial.SaveImgDatAs"),
                                                       QStringLiteral("Save image data as")),
                                          this);
            m_pImgStorage->setObjectName(QStringLiteral("ImgStorage"));
            auto* pStorageLayout = new QVBoxLayout(m_pImgStorage);
            pStorageLayout->setSpacing(16);
            auto* pStorageGroup = new QButtonGroup(this);
            pStorageGroup->setExclusive(true);
            m_pBase64 = new QRadioButton(
                g_xOpt.msgOf(QStringLiteral("Dlg.PasteSpecial.Base64"), QStringLiteral("Base64")),
                m_pImgStorage);
            m_pBase64->setObjectName(QStringLiteral("Base64"));
            m_pAttachment = new QRadioButton(g_xOpt.msgOf(QStringLiteral("Dlg.PasteSpecial.Attachment"),
                                                          QStringLiteral("Attachment file")),
                                             m_pImgStorage);
            m_pAttachment->setObjectName(QStringLiteral("Attachment"));
            for (QRadioButton* p : {m_pBase64, m_pAttachment}) {
                pStorageLayout->addWidget(p);
                pStorageGroup->addButton(p);
                p->setFocusPolicy(Qt::StrongFocus);
                // A double-click on a storage option accepts the dialog too, with whichever format
                // is checked at that moment.
                p->installEventFilter(this);
            }
            (s_bImgAsAttachment ? m_pAttachment : m_pBase64)->setChecked(true);
            pLeft->addWidget(m_pImgStorage);
        }
        pLeft->addStretch();
    }

    auto* pMain = new QHBoxLayout(this);
    pMain->addLayout(pLeft);
    pMain->addStretch();
    pMain->addLayout(pRight);

    resize(_CGuiUtils::sizeOfWidget(this, 0.3, 1.0 / 9.0, true));
}

// Overrides the virtual slot, so the OK button and the event filter both store the choice before
// the base class closes the dialog.
void QDlgPasteSpecial::accept()
{
    const std::pair<QRadioButton*, const char*> vOptions[] = {
        {m_pHtml, "html"}, {m_pRtf, "rtf"}, {m_pText, "txt"}, {m_pImage, "img"}, {m_pUrl, "url"}};
    // The group is exclusive, so at most one entry matches and the order of the table has no
    // effect. With nothing checked, m_sFormat keeps its value.
    for (const auto& [pOption, pszCode] : vOptions) {
        if (pOption && pOption->isChecked())
            m_sFormat = QString::fromLatin1(pszCode);
    }
    // Becomes true only for an accepted image with Attachment checked. Accepting plain text sets
    // it to false, so the next dialog with an image starts on Base64.
    s_bImgAsAttachment = m_pImage && m_pImage->isChecked() && m_pAttachment && m_pAttachment->isChecked();
    QDialogEx::accept();
}

// Sees events of the radio buttons alone, as the filter is installed only on them. The first click
// of a double-click has already checked the button, so accept() finds the option under the mouse
// selected. Returning true keeps the event from the button.
bool QDlgPasteSpecial::eventFilter(QObject* pObj, QEvent* pEvent)
{
    if (pObj && pEvent && pEvent->type() == QEvent::MouseButtonDblClick) {
        accept();
        return true;
    }
    return QDialogEx::eventFilter(pObj, pEvent);
}
