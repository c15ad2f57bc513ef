// The clipboard monitor dialog.
#include "dialogs/QDlgClipboardMonitor.h"

#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QComboBoxEx.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/QRadioButtonEx.h"

#include <QButtonGroup>
#include <algorithm>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

// Turns a snapshot of clipboard data into choices: a format, a place to paste and a target
// database, plus a suggested title. The constructor does all the reading, from the data and from
// the last choices kept in g_xOpt. A format the data lacks gets no button and its member stays
// null, which accept() has to test for. accept() copies the choices to the result fields and back
// into g_xOpt, where the next dialog finds them; rejecting writes none of them.
QDlgClipboardMonitor::QDlgClipboardMonitor(QWidget* pParent, const QStringList& vDbFiles, int iCurDb,
                                           const QMimeData* pData)
    : QDialogEx(pParent)
{
    // Target database.
    auto* pTargetBox = new QGroupBox(
        g_xOpt.msgOf(QStringLiteral("Dlg.ClipboardMonitor.TargetDb"), QStringLiteral("Target database")),
        this);
    m_pTargetDb = new QComboBoxEx(pTargetBox);
    m_pTargetDb->setObjectName(QStringLiteral("TargetDb"));
    // The base name is only for display. The full path travels as item data, which the title, the
    // signal and accept() all read.
    for (const QString& sPath : vDbFiles)
        m_pTargetDb->addItem(QIcon(), QFileInfo(sPath).baseName(), sPath);
    auto* pTargetLayout = new QVBoxLayout(pTargetBox);
    pTargetLayout->addWidget(m_pTargetDb);
    // Connected after the list is filled, because adding the first entry to an empty combo box
    // makes it current and would already run the slot.
    connect(m_pTargetDb, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QDlgClipboardMonitor::onUpdateWindowTitle);
    // activated comes only from a choice by the user, whereas currentIndexChanged also follows
    // setCurrentIndex(). So the preselection below can set the title without emitting
    // targetDbSelChange.
    connect(m_pTargetDb, QOverload<int>::of(&QComboBox::activated), this,
            &QDlgClipboardMonitor::onDbSelChange);

    // Where to paste.
    auto* pPlaceBox = new QGroupBox(
        g_xOpt.msgOf(QStringLiteral("Dlg.ClipboardMonitor.WhereToPaste"), QStringLiteral("Where to paste")),
        this);
    auto* pPlaceGroup = new QButtonGroup(this);
    pPlaceGroup->setExclusive(true);
    m_pAtCaret = new QRadioButtonEx(
        QStringLiteral("Dlg.ClipboardMonitor.PasteAtCaret"),
        QStringLiteral("Paste at caret|Paste clipboard content to editor at caret"), pPlaceBox);
    m_pAtCaret->setObjectName(QStringLiteral("PasteAtCaret"));
    m_pNewItem = new QRadioButtonEx(QStringLiteral("Dlg.ClipboardMonitor.PasteNewItem"),
                                    QStringLiteral("Paste clipboard content as a new info item"), pPlaceBox);
    m_pNewItem->setObjectName(QStringLiteral("PasteNewItem"));
    pPlaceGroup->addButton(m_pAtCaret);
    pPlaceGroup->addButton(m_pNewItem);
    auto* pPlaceLayout = new QVBoxLayout(pPlaceBox);
    pPlaceLayout->addWidget(m_pAtCaret);
    pPlaceLayout->addWidget(m_pNewItem);
    (g_xOpt.m_bDlgCBMonitorPasteNewItem ? m_pNewItem : m_pAtCaret)->setChecked(true);

    // Buttons.
    auto* pCapture = new QPushButtonEx(QStringLiteral("Dlg.ClipboardMonitor.Capture"),
                                       QStringLiteral("Capture"), this, false);
    pCapture->setObjectName(QStringLiteral("Capture"));
    pCapture->setDefault(true);
    auto* pIgnore = new QPushButtonEx(QStringLiteral("Dlg.ClipboardMonitor.Ignore"), QStringLiteral("Ignore"),
                                      this, false);
    pIgnore->setObjectName(QStringLiteral("Ignore"));
    auto* pDeactivate = new QPushButtonEx(QStringLiteral("Dlg.ClipboardMonitor.Deactivate"),
                                          QStringLiteral("Deactivate Clipboard Monitor"), this, false);
    pDeactivate->setObjectName(QStringLiteral("Deactivate"));
    connect(pCapture, &QPushButton::clicked, this, &QDlgClipboardMonitor::accept);
    // Ends like Deactivate but leaves m_bDeactivate false, which is how the caller tells the two
    // apart.
    connect(pIgnore, &QPushButton::clicked, this, &QDialog::reject);
    connect(pDeactivate, &QPushButton::clicked, this, &QDlgClipboardMonitor::onDeactivate);

    // Content types the data offers.
    auto* pTypeBox = new QGroupBox(
        g_xOpt.msgOf(QStringLiteral("Dlg.ClipboardMonitor.ContentType"), QStringLiteral("Content type")),
        this);
    pTypeBox->setObjectName(QStringLiteral("ContentType"));
    auto* pTypeLayout = new QVBoxLayout(pTypeBox);
    // With null data the type group stays empty and no title is suggested.
    if (pData) {
        auto* pTypeGroup = new QButtonGroup(this);
        pTypeGroup->setExclusive(true);
        QList<QRadioButton*> vOffered;
        // pType is a reference to the member pointer, so the member is set only when the format is
        // offered. The codes passed as pszCode must match those in accept(), since the one saved
        // there is compared here the next time.
        auto offer = [&](bool bHas, QRadioButton*& pType, const char* pszObj, const char* pszKey,
                         const char* pszDef, const char* pszCode) {
            if (!bHas)
                return;
            pType = new QRadioButton(g_xOpt.msgOf(QString::fromLatin1(pszKey), QString::fromLatin1(pszDef)),
                                     pTypeBox);
            pType->setObjectName(QString::fromLatin1(pszObj));
            // The codes differ from each other, so at most one button matches the remembered type.
            pType->setChecked(g_xOpt.m_sDlgCBMonitorContentType == QLatin1String(pszCode));
            pTypeLayout->addWidget(pType);
            pTypeGroup->addButton(pType);
            vOffered << pType;
        };
        offer(pData->hasHtml(), m_pHtml, "TypeHtml", "Dlg.ClipboardMonitor.PasteHtml",
              "Webpage/snippet (HTML)", "html");
        offer(pData->hasText(), m_pText, "TypeText", "Dlg.ClipboardMonitor.PasteText", "Plain text (TEXT)",
              "txt");
        offer(pData->hasUrls(), m_pUrl, "TypeUrl", "Dlg.ClipboardMonitor.PasteUrl", "Hyperlink (URL)", "url");
        offer(pData->hasImage(), m_pImage, "TypeImage", "Dlg.ClipboardMonitor.PasteImage", "Image (PNG)",
              "img");
        // An image sets the title first, so the text is not searched even when the data carries
        // some.
        if (m_pImage)
            m_sItemTitle =
                g_xOpt.msgOf(QStringLiteral("Info.Hint.ImageFromCB"), QStringLiteral("Image from clipboard"));

        if (m_sItemTitle.isEmpty()) {
            // The first line of at least two characters (else the last non-blank one).
            const QString sText = pData->text();
            m_sItemTitle = sText;
            static const QRegularExpression s_reLines(QStringLiteral("[\\r\\n]+"));
            // "a\n\nHello" splits into "a" and "Hello", since a run of line breaks counts as one
            // separator. "a" is taken provisionally, then "Hello" replaces it and ends the loop.
            // For "a\nb" no line is long enough and "b" remains.
            for (const QString& sLine : sText.split(s_reLines)) {
                const QString s = sLine.trimmed();
                if (s.isEmpty())
                    continue;
                m_sItemTitle = s;
                if (s.length() >= 2)
                    break;
            }
            // A negative limit means no cut. With a limit of 5, "Hello world" becomes "Hello"; a
            // limit of 0 empties the title and leads to the general one below.
            const int nMax = g_xOpt.m_nNavOutlineItemTextMaxLen;
            if (nMax >= 0 && m_sItemTitle.length() > nMax)
                m_sItemTitle = m_sItemTitle.left(nMax);
            if (m_sItemTitle.isEmpty())
                m_sItemTitle = g_xOpt.msgOf(QStringLiteral("Info.Hint.ContentFromCB"),
                                            QStringLiteral("Content from clipboard"));
        }

        // Nothing can be captured from data without a known format, so a notice takes the place of
        // the buttons and Capture is disabled.
        if (vOffered.isEmpty()) {
            auto* pNoData =
                new QLabel(g_xOpt.msgOf(QStringLiteral("Info.Hint.NoClipDataAvail"),
                                        QStringLiteral("No clipboard data available to capture.")),
                           pTypeBox);
            pNoData->setObjectName(QStringLiteral("NoClipData"));
            pTypeLayout->addWidget(pNoData);
            pCapture->setEnabled(false);
        } else if (std::none_of(vOffered.cbegin(), vOffered.cend(),
                                [](const QRadioButton* p) { return p->isChecked(); })) {
            // The remembered type is not among those offered. The first in the order HTML, text,
            // URL, image is taken: with "img" remembered and only HTML and text present, HTML is
            // checked.
            vOffered.first()->setChecked(true);
        }
    }

    auto* pBtns = new QHBoxLayout;
    pBtns->addWidget(pDeactivate);
    pBtns->addStretch();
    pBtns->addWidget(pCapture);
    pBtns->addWidget(pIgnore);
    auto* pMain = new QVBoxLayout(this);
    pMain->addWidget(pTypeBox);
    pMain->addWidget(pPlaceBox);
    pMain->addWidget(pTargetBox);
    pMain->addLayout(pBtns);
    pMain->addStretch();

    // An index outside the list leaves no entry current and no title.
    m_pTargetDb->setCurrentIndex(iCurDb >= 0 && iCurDb < m_pTargetDb->count() ? iCurDb : -1);
    // Needed although the signal is connected: filling the list already made entry 0 current, so
    // setting index 0 changes nothing and emits nothing.
    onUpdateWindowTitle();

    resize(_CGuiUtils::sizeOfWidget(this, 1.0 / 3.0, 0.25, true));
}

// Without a current entry the title is left as it is.
void QDlgClipboardMonitor::onUpdateWindowTitle()
{
    const int i = m_pTargetDb->currentIndex();
    if (i < 0 || i >= m_pTargetDb->count())
        return;
    const QString sPath = m_pTargetDb->itemData(i).toString();
    // trimmed() removes the separating space when the edition name is empty.
    const QString sProduct = (g_xOpt.m_sProductName + QLatin1Char(' ') + g_xOpt.m_sEditionName).trimmed();
    // All three values go into one arg() call, which substitutes in a single pass. A file name
    // that itself contains "%3" is therefore shown unchanged.
    setWindowTitle(QStringLiteral("%1 - %2 - %3")
                       .arg(g_xOpt.msgOf(QStringLiteral("Dlg.ClipboardMonitor.Caption"),
                                         QStringLiteral("Clipboard monitor")),
                            QFileInfo(sPath).fileName(), sProduct));
}

// Passes on the path instead of the index, so the receiver need not know the order of the list.
void QDlgClipboardMonitor::onDbSelChange(int iIndex)
{
    if (iIndex < 0)
        return;
    const QString sPath = m_pTargetDb->itemData(iIndex).toString();
    if (!sPath.isEmpty())
        emit targetDbSelChange(sPath);
}

void QDlgClipboardMonitor::onDeactivate()
{
    // Set before reject(), so the flag is in place when the dialog closes and the caller looks at
    // it.
    m_bDeactivate = true;
    reject();
}

void QDlgClipboardMonitor::accept()
{
    // With no entry current, m_sTargetDb stays empty.
    if (m_pTargetDb->currentIndex() >= 0)
        m_sTargetDb = m_pTargetDb->currentData().toString();
    m_bPasteNewItem = m_pNewItem->isChecked();
    const std::pair<QRadioButton*, const char*> vTypes[] = {
        {m_pHtml, "html"}, {m_pText, "txt"}, {m_pUrl, "url"}, {m_pImage, "img"}};
    for (const auto& [pType, pszCode] : vTypes) {
        // The pointer is tested first because a format that was not offered has no button. The
        // buttons share an exclusive group, so no more than one code is taken.
        if (pType && pType->isChecked())
            m_sContentType = QString::fromLatin1(pszCode);
    }
    // Kept for the next dialog, which preselects the same type and place.
    g_xOpt.m_sDlgCBMonitorContentType = m_sContentType;
    g_xOpt.m_bDlgCBMonitorPasteNewItem = m_bPasteNewItem;
    QDialogEx::accept();
}
