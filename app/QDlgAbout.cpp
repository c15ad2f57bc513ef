/*
 * Builds the whole dialog in its constructor: the logo first, then the lines from textLines and
 * the Close button, stacked in one column. The logo's size follows the icon zoom level in the
 * options, and the text takes its name and version from _CStartUp. Nothing is updated later, so a
 * changed zoom level shows only in a new dialog.
 */
#include "app/QDlgAbout.h"

#include "app/StartUp.h"
#include "settings/AppSettings.h"
#include "widgets/QPushButtonEx.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

QDlgAbout::QDlgAbout(QWidget* pParent) : QDialogEx(pParent)
{
    // 1. The logo, drawn from its SVG at the zoomed size.
    m_pLogo = new QLabel(this);
    m_pLogo->setAlignment(Qt::AlignCenter);
    const int nSide = logoSide(g_xOpt.m_nAppUIIconSizeZoomLevel);
    QFile xFile(_CStartUp::iconPath());
    // A file that can't be opened gives empty data and so an invalid renderer; the dialog then
    // opens with an empty logo label.
    QSvgRenderer xSvg(xFile.open(QIODevice::ReadOnly) ? xFile.readAll() : QByteArray());
    if (xSvg.isValid() && nSide > 0) {
        QPixmap xPix(nSide, nSide);
        // A new pixmap's content is undefined, so it is cleared before the SVG is drawn over it.
        xPix.fill(Qt::transparent);
        QPainter xPainter(&xPix);
        xSvg.render(&xPainter, QRectF(0, 0, nSide, nSide));
        // Painting has to end before the pixmap is handed to the label.
        xPainter.end();
        if (!xPix.isNull())
            m_pLogo->setPixmap(xPix);
    }
    // 2.-3.
    auto* pLayout = new QVBoxLayout;
    pLayout->addWidget(m_pLogo);
    pLayout->addSpacing(16);
    for (const QString& s : textLines()) {
        // An empty string stands for a vertical gap, not for an empty label.
        if (s.isEmpty()) {
            pLayout->addSpacing(13);
            continue;
        }
        auto* pLine = new QLabel(s, this);
        pLine->setAlignment(Qt::AlignCenter);
        pLine->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                       Qt::LinksAccessibleByMouse);
        pLayout->addWidget(pLine);
    }
    // 4.
    QPushButtonEx* pClose = QPushButtonEx::closeBtn(this, QString());
    pClose->setAutoDefault(true);
    pClose->setDefault(true);
    connect(pClose, &QPushButton::clicked, this, &QDialog::accept);
    auto* pButtons = new QHBoxLayout;
    pButtons->setAlignment(Qt::AlignCenter);
    pButtons->addWidget(pClose);
    pLayout->addLayout(pButtons);
    // 5.
    setLayout(pLayout);
    setMinimumSize(480, 300);
    setMaximumSize(1024, 800);
    setWindowTitle(_CStartUp::applicationName());
}

int QDlgAbout::logoSide(int nZoomLevel)
{
    // At 125 percent the side is 100; at 33 percent 26.4 becomes 26. Zero or less gives no logo.
    return static_cast<int>(80.0 * nZoomLevel / 100.0);
}

QStringList QDlgAbout::textLines()
{
    return {QString(),
            _CStartUp::applicationName() + QLatin1Char(' ') + _CStartUp::versionWithState(),
            QStringLiteral("A personal knowledge base for notes, documents and attachments."),
            QStringLiteral("This program is provided as is, without warranty of any kind."),
            QStringLiteral("Icons: Adwaita icon theme, CC-BY-SA 3.0."),
            QStringLiteral("Built with Qt %1.").arg(QLatin1String(qVersion()))};
}
