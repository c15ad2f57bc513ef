// Text sample: preview, description and the edit buttons of a display attribute.
#include "widgets/QTextSampleWidget.h"

#include "core/HtmlUtils.h"
#include "core/LocalFile.h"
#include "settings/AppSettings.h"
#include "widgets/ComDlg.h"
#include "widgets/QDlgFontForHtml.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/UiChoices.h"
#include "widgets/UiResources_p.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

// Shows a display attribute as a styled sample label and lets a row of buttons edit it. The font,
// colour and image slots ask through a dialog, change m_xDispAttr once the user has confirmed, and
// end in afterEdit, which redraws the sample. A sample made global by addButtons edits the
// application's look, so it also copies its attribute to the shared s_xDefUIDispAttr and emits a
// signal. Other samples take their defaults from that shared copy when they next redraw; a change
// of it does not redraw them by itself.
_CWidgetDispAttr QTextSampleWidget::s_xDefUIDispAttr;

QTextSampleWidget::QTextSampleWidget(QWidget* pParent, const QString& sSampleText)
    : QFrame(pParent), m_sSampleText(sSampleText)
{
    auto* pInner = new QFrame(this);
    pInner->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* pInnerLayout = new QHBoxLayout(pInner);
    pInnerLayout->setContentsMargins(0, 0, 0, 0);
    m_pLabelPreview = new QLabel(sSampleText, pInner);
    m_pLabelPreview->setObjectName(QStringLiteral("Preview"));
    m_pLabelPreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pLabelPreview->setAlignment(Qt::AlignCenter);
    m_pLabelPreview->setWordWrap(true);
    m_pLabelPreview->setMinimumHeight(90);
    pInnerLayout->addWidget(m_pLabelPreview);

    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(6);
    m_pLayout->addWidget(pInner);

    // Every construction reloads the shared look from the options, replacing whatever an earlier
    // sample had put there. It must precede the first redraw, which reads it.
    s_xDefUIDispAttr = g_xOpt.m_xAppUI;
    _updatePreviewLabel();
}

void QTextSampleWidget::_updatePreviewLabel()
{
    if (!m_pLabelPreview)
        return;
    // The defaults go into a copy, so m_xDispAttr, which owners read back, keeps just the values
    // set on it.
    _CWidgetDispAttr x(m_xDispAttr);
    // A global sample defines the UI look and so cannot inherit from it; it falls back to black on
    // white.
    if (m_bGlobal) {
        _CTextCharFormat xBlackOnWhite;
        xBlackOnWhite.m_clrForeground = QColor(Qt::black);
        xBlackOnWhite.m_clrBackground = QColor(Qt::white);
        x.applyDefaults(xBlackOnWhite);
    } else {
        // Passes the text-format part of the shared look, not the fields that the widget attribute
        // adds to it.
        x.applyDefaults(static_cast<const _CTextCharFormat&>(s_xDefUIDispAttr));
    }
    // The UI font comes last, as the final fallback after the attribute's own values and the look
    // above.
    x.applyDefaults(g_xOpt.m_xUIFont);
    QString sQss = x.toQssString();
    sQss.remove(QStringLiteral("file://"));
    m_pLabelPreview->setStyleSheet(QStringLiteral("QLabel{%1}").arg(sQss));
    _setPreviewText(x);
}

void QTextSampleWidget::_setPreviewText(const _CWidgetDispAttr& xAttr)
{
    // Some system font families begin with a dot; ".Abc" is described as "Abc". The style itself
    // keeps the full name.
    static const QRegularExpression s_reDots(QStringLiteral("^\\.+"));
    // name() leaves out the alpha and gives "#000000" for an invalid colour, so both cases are
    // caught first.
    auto nameOf = [](const QColor& clr) {
        return (!clr.isValid() || clr.alpha() == 0) ? QStringLiteral("transparent") : clr.name();
    };
    QString sFamily = xAttr.m_sFontFamily;
    sFamily.remove(s_reDots);
    // Unlike the background, an unset foreground is not called transparent: name() describes it as
    // "#000000".
    const QString sFg = (xAttr.m_clrForeground.isValid() && xAttr.m_clrForeground.alpha() == 0)
                            ? QStringLiteral("transparent")
                            : xAttr.m_clrForeground.name();
    // One arg() call with all the texts fills the places in a single pass, so a "%2" inside the
    // sample text is not taken for a place. The size loses trailing zeros: 12.0 reads "12", 10.5
    // stays "10.5".
    m_pLabelPreview->setText(
        QStringLiteral("%1\n%2 %3pt  fg: %4  bg: %5  opacity: %6")
            .arg(_CHtmlUtils::encode(m_sSampleText), sFamily, QString::number(xAttr.m_dFontSize, 'g', 6), sFg,
                 nameOf(xAttr.m_clrBackground), QString::number(g_xOpt.m_nAppUIBackgroundOpacity)));
}

// Call it once per widget, since each call appends another row. The redraw at the end is needed
// because the global flag changes which defaults the preview uses.
void QTextSampleWidget::addButtons(bool bGlobal)
{
    m_bGlobal = bGlobal;
    auto* pRow = new QHBoxLayout;
    pRow->addSpacing(16);
    auto button = [this](const char* pszName, const char* pszKey, const char* pszDef) {
        auto* pBtn = new QPushButtonEx(this, false);
        pBtn->setObjectName(QString::fromLatin1(pszName));
        // Push buttons in a dialog are auto-default; switched off, Enter in the dialog does not
        // press one of these.
        pBtn->setAutoDefault(false);
        pBtn->setDefault(false);
        pBtn->setMinimumWidth(120);
        widgets_p::setButtonDispInfo(QString::fromLatin1(pszKey), QString::fromLatin1(pszDef), pBtn);
        return pBtn;
    };
    QPushButtonEx* pDefaults =
        button("Defaults", "Dlg.Options.Common.Defaults", "Defaults|Revert to default formats");
    QPushButtonEx* pFont = button("Font", "Dlg.Options.Common.Font", "Font ...|Choose text font");
    QPushButtonEx* pFg = button("FgColor", "Dlg.Options.Common.FgColor", "Text color ...|Choose text color");
    QPushButtonEx* pBg =
        button("BgColor", "Dlg.Options.Common.BgColor", "Back color ...|Choose background color");
    QPushButtonEx* pImg =
        bGlobal ? button("Wallpaper", "Dlg.Options.Common.Wallpaper",
                         "Wallpaper ...|Choose wallpaper image for main window")
                : button("BgImage", "Dlg.Options.Common.BgImage", "Image ...|Choose background image");
    pRow->addWidget(pDefaults);
    pRow->addStretch();
    pRow->addWidget(pFont);
    pRow->addWidget(pFg);
    pRow->addWidget(pBg);
    pRow->addWidget(pImg);
    m_pLayout->addLayout(pRow);
    connect(pDefaults, &QPushButton::clicked, this, &QTextSampleWidget::onDefaults);
    connect(pFont, &QPushButton::clicked, this, &QTextSampleWidget::onFont);
    connect(pFg, &QPushButton::clicked, this, &QTextSampleWidget::onFgColor);
    connect(pBg, &QPushButton::clicked, this, &QTextSampleWidget::onBgColor);
    connect(pImg, &QPushButton::clicked, this, &QTextSampleWidget::onBgImage);
    _updatePreviewLabel();
}

void QTextSampleWidget::setTextFont(const QFont& xFont)
{
    m_xDispAttr.initWithQFont(xFont);
    _updatePreviewLabel();
}

// Like setTextFont, this only redraws: no signal is emitted and the shared look stays as it is,
// even in a global sample.
void QTextSampleWidget::setDisplayAttr(const _CWidgetDispAttr& xAttr)
{
    m_xDispAttr = xAttr;
    _updatePreviewLabel();
}

bool QTextSampleWidget::showDarkModeNotice()
{
    if (!g_xOpt.isDarkMode())
        return false;
    const QString sTheme = g_xOpt.getPathToCurUITheme();
    QStringList vLines;
    vLines << g_xOpt.msgOf(
        QStringLiteral("Prompt.Info.NoConfigInDarkMode"),
        QStringLiteral("The current UI Theme is in the Dark mode that was particularly configured. "
                       "Re-configuring the user interface for the Dark mode needs to manually edit "
                       "the following files by using a plain text editor; Or simply create a new UI "
                       "theme for customization."));
    // The wildcard entries are shown to the user as written; no directory is searched here.
    for (const char* pszFile : {"appui.ini", "*.qss", "*.css"})
        vLines << sTheme + QLatin1Char('/') + QString::fromLatin1(pszFile);
    QMsgBox xBox(vLines.join(QLatin1Char('\n')));
    xBox.warning();
    return true;
}

void QTextSampleWidget::afterEdit()
{
    _updatePreviewLabel();
    if (m_bGlobal) {
        // The shared copy is updated before the signal, so a slot that redraws other samples
        // already finds the new look.
        s_xDefUIDispAttr = m_xDispAttr;
        emit globalDispAttrChanged();
    }
}

void QTextSampleWidget::reactivateParent()
{
    // Called after a dialog closes, whether confirmed or cancelled, to bring the parent's window
    // back to the front. It also shows a parent that was hidden.
    if (QWidget* pParent = parentWidget()) {
        pParent->show();
        pParent->raise();
        pParent->activateWindow();
    }
}

void QTextSampleWidget::onDefaults()
{
    if (m_bGlobal && showDarkModeNotice())
        return;
    // Resets every field to its default; a global sample then gets the default wallpaper back.
    m_xDispAttr = _CWidgetDispAttr();
    if (m_bGlobal && !g_xOpt.isDarkMode())
        m_xDispAttr.m_sBackgroundImgFn = g_xOpt.getDefWallpaperImageFile();
    _updatePreviewLabel();
    // Does not go through afterEdit, because a revert is announced by its own signal and not as an
    // ordinary change.
    if (m_bGlobal) {
        s_xDefUIDispAttr = m_xDispAttr;
        emit revertToUIDefaults();
    }
}

void QTextSampleWidget::onFont()
{
    // Here and in onDefaults dark mode stops a global sample alone; the colour and image slots
    // stop for every sample.
    if (m_bGlobal && showDarkModeNotice())
        return;
    bool bChosen = false;
    QFont xFont;
    if (m_bFontForHtml) {
        QDlgFontForHtml xDlg(this, m_xDispAttr.font(g_xOpt.m_xUIFont));
        if (xDlg.exec()) {
            bChosen = true;
            xFont = xDlg.selectedFont();
        }
    } else {
        // bChosen is set by the call. This dialog starts from the font the label really shows, the
        // HTML one from the attribute's font with the UI font as fallback.
        xFont = _CComDlg::getFont(bChosen, this,
                                  g_xOpt.msgOf(QStringLiteral("Dlg.Font.Caption"), QStringLiteral("Font")),
                                  m_pLabelPreview->font());
        reactivateParent();
    }
    if (!bChosen)
        return;
    m_xDispAttr.initWithQFont(xFont);
    afterEdit();
}

void QTextSampleWidget::onFgColor()
{
    if (showDarkModeNotice()) {
        reactivateParent();
        return;
    }
    bool bOk = false;
    const QColor clr = _CComDlg::getColor(
        bOk, this,
        g_xOpt.msgOf(QStringLiteral("Dlg.Color.Foreground.Caption"), QStringLiteral("Foreground color")),
        m_xDispAttr.m_clrForeground);
    reactivateParent();
    if (!bOk)
        return;
    m_xDispAttr.m_clrForeground = clr;
    afterEdit();
}

void QTextSampleWidget::onBgColor()
{
    if (showDarkModeNotice()) {
        reactivateParent();
        return;
    }
    bool bOk = false;
    const QColor clr = _CComDlg::getColor(
        bOk, this,
        g_xOpt.msgOf(QStringLiteral("Dlg.Color.Background.Caption"), QStringLiteral("Background color")),
        m_xDispAttr.m_clrBackground);
    reactivateParent();
    if (!bOk)
        return;
    m_xDispAttr.m_clrBackground = clr;
    // A chosen colour drops the image; the reverse does not hold, as onBgImage leaves the colour
    // in place.
    m_xDispAttr.m_sBackgroundImgFn.clear();
    afterEdit();
}

void QTextSampleWidget::onBgImage()
{
    if (showDarkModeNotice()) {
        reactivateParent();
        return;
    }
    // Starts in the folder of the present image, or in the wallpapers folder when there is no
    // image or its folder is gone.
    QString sDir = _CLocalFile::dirOf(m_xDispAttr.m_sBackgroundImgFn);
    if (sDir.isEmpty() || !QFileInfo::exists(sDir))
        sDir = g_xOpt.getPathToWallpapers();
    const QString sCaption =
        g_xOpt.msgOf(QStringLiteral("Dlg.OpenFile.SelectBgImg"), QStringLiteral("Select background image"));
    const QString sFilter = QStringLiteral("Images (*.png *.jpeg *.jpg *.gif *.svg *.bmp);;All files (*.*)");
    const QString sFile = _CUiChoices::getOpenFileName(QMainWndBase::s_pMainWnd, sCaption, sDir, sFilter);
    reactivateParent();
    // An empty name means the dialog was cancelled; the old image stays.
    if (sFile.isEmpty())
        return;
    m_xDispAttr.m_sBackgroundImgFn = sFile;
    afterEdit();
}
