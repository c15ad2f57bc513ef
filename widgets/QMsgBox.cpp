// The message box: icon, scrollable word-wrapped message, id-tagged buttons, countdown,
// and a log line for every message line and answer.
#include "widgets/QMsgBox.h"

#include "core/Clock.h"
#include "core/HtmlUtils.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/UiResources_p.h"

#include <QDebug>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

// Shows a modal message and keeps the button that ended it. The constructor stores the message as
// lines and lays out an empty button row; info, warning, critical and confirm then add their
// buttons and call execute, which logs and formats the lines, sizes the window and runs exec. Each
// button carries its id in a dynamic property under this name, which btnClicked and describeShown
// read back. A countdown above 0 disables buttons as they are added and blocks reject until it
// ends. Buttons are never removed, so a second such call on one box would add to the first one's
// row.
const char* const s_lpszTagBtnRol = "nBtnID";

// Sets how often the captions are refreshed, not how long the wait lasts, since startCountdown
// measures elapsed time by the clock. A change affects only countdowns started afterwards.
int QMsgBox::s_nCountdownTickMs = 1000;

namespace {

struct _CMsgKind
{
    QString sKind; // icon key suffix; empty: no icon
    QtMsgType nLevel;
    const char* lpszPrefix;
};

_CMsgKind kindOf(QStyle::StandardPixmap nPixmap)
{
    switch (nPixmap) {
    case QStyle::SP_MessageBoxInformation:
        return {QStringLiteral("Info"), QtInfoMsg, "Prompt/Info:"};
    case QStyle::SP_MessageBoxWarning:
        return {QStringLiteral("Warning"), QtWarningMsg, "Prompt/Warning:"};
    case QStyle::SP_MessageBoxCritical:
        return {QStringLiteral("Critical"), QtCriticalMsg, "Prompt/Critical:"};
    case QStyle::SP_MessageBoxQuestion:
        return {QStringLiteral("Question"), QtInfoMsg, "Prompt/Confirm:"};
    // Any other pixmap gives an empty kind, for which execute skips the icon lookup, and logs at
    // debug level.
    default:
        return {QString(), QtDebugMsg, "Prompt/Debug:"};
    }
}

void logLine(QtMsgType nLevel, const char* lpszPrefix, const QString& sLine)
{
    switch (nLevel) {
    case QtInfoMsg:
        qInfo().noquote() << lpszPrefix << sLine;
        break;
    case QtWarningMsg:
        qWarning().noquote() << lpszPrefix << sLine;
        break;
    case QtCriticalMsg:
        qCritical().noquote() << lpszPrefix << sLine;
        break;
    default:
        qDebug().noquote() << lpszPrefix << sLine;
        break;
    }
}

} // namespace

QMsgBox::QMsgBox(const QString& sMsg, const QString& sTitle, bool bRichText, int nCountdownMs,
                 QWidget* pParent)
    : QDialogEx(pParent ? pParent : QMainWndBase::s_pMainWnd, Qt::WindowFlags()), m_sTitle(sTitle),
      m_bRichText(bRichText), m_nCountdown(nCountdownMs)
{
    setMsg(sMsg);

    m_pLabelIcon = new QLabel(this);
    m_pLabelIcon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    m_pLabelMsg = new QLabel(this);
    m_pLabelMsg->setObjectName(QStringLiteral("MsgText"));
    m_pLabelMsg->setFocusPolicy(Qt::NoFocus);
    m_pLabelMsg->setWordWrap(true);
    m_pLabelMsg->setTextFormat(m_bRichText ? Qt::RichText : Qt::PlainText);
    m_pLabelMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pLabelMsg->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    m_pScrollMsg = new QScrollArea(this);
    m_pScrollMsg->setFocusPolicy(Qt::NoFocus);
    m_pScrollMsg->setWidgetResizable(true);
    m_pScrollMsg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pScrollMsg->setWidget(m_pLabelMsg);

    auto* pLayoutIcon = new QVBoxLayout();
    pLayoutIcon->addWidget(m_pLabelIcon);
    pLayoutIcon->addStretch();

    auto* pRow = new QHBoxLayout();
    pRow->setAlignment(Qt::AlignTop);
    pRow->addLayout(pLayoutIcon);
    pRow->addSpacing(10);
    pRow->addWidget(m_pScrollMsg);

    m_pLayoutBtns = new QHBoxLayout();
    m_pLayoutBtns->addStretch();

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pRow);
    pLayout->addLayout(m_pLayoutBtns);
}

void QMsgBox::setMsg(const QString& sMsg)
{
    QString s = sMsg;
    // In plain text, a backslash followed by the letter n, as a language file may hold it, counts
    // as a line break; rich text is left as it is.
    if (!m_bRichText)
        s.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    // An empty message keeps the lines set before. The extra empty string adds a blank last line:
    // "A\nB" is stored as "A", "B" and "".
    if (!s.isEmpty())
        m_vMsgLines = s.split(QLatin1Char('\n')) << QString();
}

QPushButtonEx* QMsgBox::addBtn(int nId, const QString& sCaption)
{
    auto* pBtn = new QPushButtonEx(sCaption, this, true);
    pBtn->setMinimumWidth(70);
    pBtn->setProperty(s_lpszTagBtnRol, nId);
    pBtn->setAutoDefault(true);
    m_pLayoutBtns->addWidget(pBtn);
    connect(pBtn, &QPushButton::clicked, this, [this, pBtn]() {
        // The button must be recorded before accept() ends exec, because confirm evaluates
        // btnClicked right after execute returns.
        m_pBtnClicked = pBtn;
        accept();
    });
    if (m_nCountdown > 0)
        startCountdown(pBtn);
    return pBtn;
}

void QMsgBox::startCountdown(QPushButtonEx* pBtn)
{
    pBtn->setEnabled(false);
    // Elapsed time is taken from this start and not counted in ticks, so late ticks do not
    // lengthen the wait.
    const QDateTime tStart = _CClock::now();
    auto* pTimer = new QTimer(this);
    pTimer->setInterval(s_nCountdownTickMs);
    connect(pTimer, &QTimer::timeout, this, [this, pBtn, pTimer, tStart]() {
        static const QRegularExpression s_xCount(QStringLiteral("\\s+\\(\\d+\\)$"));
        QString sText = pBtn->text();
        // The previous count is removed first, so "OK (4)" becomes "OK" and then "OK (3)" instead
        // of collecting numbers.
        sText.remove(s_xCount);
        const qint64 nElapsed = tStart.msecsTo(_CClock::now());
        if (m_nCountdown > 0 && nElapsed < m_nCountdown) {
            // Whole seconds, rounded down: of 5000 ms, 1000 elapsed leave "(4)", while 4200
            // elapsed leave 0 and the caption shows no number although the button is still
            // disabled.
            const qint64 nLeft = (m_nCountdown - nElapsed) / 1000;
            if (nLeft > 0)
                sText += QStringLiteral(" (%1)").arg(nLeft);
        } else {
            pTimer->stop();
            pTimer->deleteLater();
            // All buttons share this value. The first timer to finish sets it to 0, which releases
            // the other buttons at their next tick and lets reject close the box.
            m_nCountdown = 0;
            pBtn->setEnabled(true);
            pBtn->setFocus(Qt::OtherFocusReason);
        }
        pBtn->setText(sText);
    });
    pTimer->start();
}

int QMsgBox::btnClicked() const
{
    // 0 when the box was closed without a button, for example with Esc.
    return m_pBtnClicked ? m_pBtnClicked->property(s_lpszTagBtnRol).toInt() : 0;
}

int QMsgBox::execute(QStyle::StandardPixmap nPixmap)
{
    if (!m_sTitle.isEmpty())
        setWindowTitle(m_sTitle);

    const _CMsgKind xKind = kindOf(nPixmap);
    m_sKind = xKind.sKind;
    const int nIcon = iconSide();
    if (!xKind.sKind.isEmpty()) {
        const QPixmap xPix =
            widgets_p::pixmapByKey(QStringLiteral("Img.MsgBox.") + xKind.sKind, QSize(nIcon, nIcon));
        if (!xPix.isNull())
            m_pLabelIcon->setPixmap(xPix);
    }

    QString sLineHeight = g_xOpt.m_sDlgMsgBoxLineHeight.trimmed();
    if (sLineHeight.isEmpty())
        sLineHeight = QStringLiteral("125%");

    QStringList vParas;
    for (const QString& sLine : qAsConst(m_vMsgLines)) {
        // Blank lines are kept out of the log but still get a paragraph below, so the spacing of
        // the message survives.
        if (!sLine.trimmed().isEmpty())
            logLine(xKind.nLevel, xKind.lpszPrefix, sLine);
        if (!m_bRichText) {
            QString sPara =
                QStringLiteral("<p style='line-height: %sLineHeight%; text-align: justify;'>%sMsgLine%</p>");
            // The line height is filled in before the message; the other way round, a message
            // containing the line-height placeholder would have it replaced too.
            sPara.replace(QStringLiteral("%sLineHeight%"), sLineHeight);
            sPara.replace(QStringLiteral("%sMsgLine%"), _CHtmlUtils::encode(sLine));
            vParas << sPara;
        }
    }
    if (m_bRichText) {
        m_pLabelMsg->setText(m_vMsgLines.join(QLatin1Char('\n')));
    } else {
        // Line height and justification need markup, so a plain message is shown as rich text as
        // well; that is why each line went through encode above.
        m_pLabelMsg->setTextFormat(Qt::RichText);
        m_pLabelMsg->setText(vParas.join(QLatin1Char('\n')));
    }

    const QSize szScreen = _CGuiUtils::sizeOfWidget(this, 1.0 / 3, 1.0 / 4, true);
    resize(szScreen);
    const QFontMetrics xFm(m_pLabelMsg->font());
    int nW = 0, nH = 0;
    for (const QString& sLine : qAsConst(m_vMsgLines)) {
        const QRect rc = xFm.boundingRect(sLine);
        nW = qMax(nW, rc.width());
        nH += rc.height();
    }
    int nWidth = sizeHint().width();
    // A widest line of 120 pixels asks for a width of at least 300, one of 400 for at least 500,
    // and the share of the screen computed above limits both. The height has a floor of 110 or 160
    // and does not follow the text further; a longer message scrolls.
    nWidth = qMax(nWidth, nW < 150 ? 300 : 500);
    nWidth = qMin(nWidth, szScreen.width());
    int nHeight = sizeHint().height();
    nHeight = qMax(nHeight, nH < 40 ? 110 : 160);
    resize(nWidth, nHeight);

    // Leaves the title bar without a close button while reject is blocked. Changing window flags
    // hides a visible widget, so this has to come before exec.
    if (m_nCountdown > 0)
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint);

    return exec();
}

int QMsgBox::iconSide()
{
    // 48 pixels at a zoom of 100, 72 at 150; fractions are cut off.
    return int(g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0 * 48);
}

int QMsgBox::info()
{
    addBtn(BtnOK, g_xOpt.msgOf(QStringLiteral("Dlg.Btn.OK"), QStringLiteral("OK")));
    // The result is the dialog code of exec, accepted or rejected, not a button id as in confirm.
    return execute(QStyle::SP_MessageBoxInformation);
}

void QMsgBox::warning()
{
    addBtn(BtnOK, g_xOpt.msgOf(QStringLiteral("Dlg.Btn.OK"), QStringLiteral("OK")));
    execute(QStyle::SP_MessageBoxWarning);
}

void QMsgBox::critical()
{
    addBtn(BtnOK, g_xOpt.msgOf(QStringLiteral("Dlg.Btn.OK"), QStringLiteral("OK")));
    execute(QStyle::SP_MessageBoxCritical);
}

int QMsgBox::confirm()
{
    m_pBtnClicked = nullptr;
    struct _CBtn
    {
        int nId;
        const char* lpszKey;
        const char* lpszDef;
        const char* lpszShortcut;
    };
    QList<_CBtn> vBtns{{BtnYes, "Dlg.Btn.Yes", "Yes", "Y"}, {BtnNo, "Dlg.Btn.No", "No", "N"}};
    // m_bWithCancel and m_nDefaultBtn are read only while the buttons are made, so they must be
    // set before confirm is called.
    if (m_bWithCancel)
        vBtns << _CBtn{BtnCancel, "Dlg.Btn.Cancel", "Cancel", "C"};
    for (const _CBtn& x : qAsConst(vBtns)) {
        QPushButtonEx* pBtn =
            addBtn(x.nId, g_xOpt.msgOf(QString::fromLatin1(x.lpszKey), QString::fromLatin1(x.lpszDef)));
        pBtn->setShortcut(QKeySequence(QString::fromLatin1(x.lpszShortcut)));
        if (x.nId == m_nDefaultBtn)
            pBtn->setFocus(Qt::OtherFocusReason);
    }
    execute(QStyle::SP_MessageBoxQuestion);
    switch (btnClicked()) {
    case BtnYes:
        qInfo().noquote() << "Prompt/Confirm: <Yes> button clicked.";
        return BtnYes;
    case BtnNo:
        qInfo().noquote() << "Prompt/Confirm: <No> button clicked.";
        return BtnNo;
    case BtnCancel:
        qInfo().noquote() << "Prompt/Confirm: <Cancel> button clicked.";
        return BtnCancel;
    // Closing the box without a button counts as Cancel, even when no Cancel button was offered,
    // and writes no answer to the log. Callers must expect BtnCancel in either case.
    default:
        return BtnCancel;
    }
}

void QMsgBox::reject()
{
    // QDialog sends both Esc and the closing of a visible window through reject, so this one check
    // holds the box open until the countdown has ended.
    if (m_nCountdown <= 0)
        QDialog::reject();
}

void QMsgBox::describeShown(_CUiResponder::_CShown& xShown) const
{
    QDialogEx::describeShown(xShown);
    xShown.sKind = m_sKind;
    xShown.vLines = m_vMsgLines;
    for (int i = 0; i < m_pLayoutBtns->count(); ++i) {
        // The stretch at the start of the row is a layout item without a widget and is passed
        // over; the ids follow in the order the buttons were added.
        if (QWidget* pWidget = m_pLayoutBtns->itemAt(i)->widget())
            xShown.vBtnIds << pWidget->property(s_lpszTagBtnRol).toInt();
    }
}
