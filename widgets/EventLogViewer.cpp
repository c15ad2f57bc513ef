// The event log viewer.
#include "widgets/EventLogViewer.h"

#include "core/TextFile.h"
#include "settings/AppActions.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "settings/EventLogItems.h"
#include "widgets/GuiUtils.h"
#include "widgets/QMsgBox.h"
#include "widgets/QToolButtonTransparent.h"
#include "widgets/UiChoices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Shows the in-memory event log in a read-only text pane and follows it with a timer. While the
// pane is visible, refreshLogs appends the messages numbered from m_nShown onwards that pass the
// type boxes, then moves m_nShown to the log's end. Changing a box or clearing the log empties the
// pane and resets m_nShown to 0, so the next refresh starts at the oldest kept message. The boxes
// are loaded from g_xOpt.m_sViewEventLogFilter and written back on a change. Saving writes the
// pane's text, so filtered-out messages are not in the file.
const char* const QEventLogViewer::s_lpszFilterSeperator = ",";
const char* const QEventLogViewer::s_lpszSyntaxTag = "kvxlog";

namespace {

QEventLogViewer::HighlighterHook& highlighterHook()
{
    // A function-local static is built on first use, so the hook can be installed before a viewer
    // exists.
    static QEventLogViewer::HighlighterHook s_fn;
    return s_fn;
}

// True when some part of the filter setting, taken whole, is one of the names.
bool filterNames(const QStringList& vParts, const char* pszNames)
{
    // The anchors demand a match of the whole part: "Warning" matches "warn|warning|warnings", but
    // " warning" with a leading space does not. The names go in unescaped because their bars serve
    // as alternation.
    const QRegularExpression re(QStringLiteral("^(%1)$").arg(QLatin1String(pszNames)),
                                QRegularExpression::CaseInsensitiveOption);
    for (const QString& s : vParts) {
        if (re.match(s).hasMatch())
            return true;
    }
    return false;
}

QCheckBox* makeBox(QWidget* pParent, const char* pszName, const char* pszKey, const char* pszDef)
{
    auto* pBox = new QCheckBox(g_xOpt.msgOf(QLatin1String(pszKey), QLatin1String(pszDef)), pParent);
    pBox->setObjectName(QLatin1String(pszName));
    return pBox;
}

} // namespace

void QEventLogViewer::setHighlighterHook(HighlighterHook fn)
{
    highlighterHook() = std::move(fn);
}

QEventLogViewer::QEventLogViewer(QWidget* pParent) : QFrame(pParent)
{
    setFocusPolicy(Qt::WheelFocus);
    setAutoFillBackground(true);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFrameShape(QFrame::StyledPanel);

    m_pCaption = new QLabel(
        g_xOpt.msgOf(QStringLiteral("Info.EventLogViewer.Caption"), QStringLiteral("Event log viewer")),
        this);
    m_pCaption->setObjectName(QStringLiteral("Caption"));
    m_pCount = new QLabel(this);
    m_pCount->setObjectName(QStringLiteral("Count"));
    m_pGeneral = makeBox(this, "General", "Info.EventLogViewer.General", "General");
    m_pWarnings = makeBox(this, "Warnings", "Info.EventLogViewer.Warnings", "Warning");
    m_pCritical = makeBox(this, "Critical", "Info.EventLogViewer.Critical", "Critical");
    m_pDebug = makeBox(this, "Debug", "Info.EventLogViewer.Debug", "Debug");
    m_pClear = new QToolButtonWhite(this);
    m_pClear->setObjectName(QStringLiteral("Clear"));
    appActions().setButtonDispInfo(QStringLiteral("Info.EventLogViewer.Clear"),
                                   QStringLiteral("Clear|Clear all event logs"), m_pClear);
    m_pSave = new QToolButtonWhite(this);
    m_pSave->setObjectName(QStringLiteral("Save"));
    appActions().setButtonDispInfo(QStringLiteral("Info.EventLogViewer.Save"),
                                   QStringLiteral("Save|Save event logs to disk file"), m_pSave);
    m_pClose = new QToolButtonTransparent(this);
    m_pClose->setObjectName(QStringLiteral("Close"));
    appActions().setButtonDispInfo(QStringLiteral("Info.EventLogViewer.Close"), QStringLiteral("|Close"),
                                   m_pClose);
    m_pText = new QPlainTextEdit(this);
    m_pText->setObjectName(QStringLiteral("Text"));
    m_pText->setReadOnly(true);
    m_pText->setLineWrapMode(QPlainTextEdit::NoWrap);

    // An empty setting gives no parts and leaves all four boxes unchecked; message types 3 and 5
    // are shown even then.
    const QStringList vParts =
        g_xOpt.m_sViewEventLogFilter.split(QLatin1String(s_lpszFilterSeperator), Qt::SkipEmptyParts);
    // Several spellings are read but one per box is written: "error,info" checks Critical and
    // General, and ticking Debug then stores "critical,debug,info".
    m_pDebug->setChecked(filterNames(vParts, "debug|trace"));
    m_pWarnings->setChecked(filterNames(vParts, "warn|warning|warnings"));
    m_pCritical->setChecked(filterNames(vParts, "error|critical|failure"));
    m_pGeneral->setChecked(filterNames(vParts, "info|general"));

    auto* pHeader = new QHBoxLayout;
    pHeader->setSpacing(10);
    pHeader->setContentsMargins(6, 0, 6, 0);
    pHeader->addWidget(m_pCaption);
    pHeader->addStretch();
    pHeader->addWidget(m_pGeneral);
    pHeader->addWidget(m_pWarnings);
    pHeader->addWidget(m_pCritical);
    pHeader->addWidget(m_pDebug);
    pHeader->addSpacing(6);
    pHeader->addWidget(m_pCount);
    pHeader->addSpacing(6);
    pHeader->addWidget(m_pClear);
    pHeader->addWidget(m_pSave);
    pHeader->addSpacing(6);
    pHeader->addWidget(m_pClose);
    auto* pFrame = new QVBoxLayout(this);
    pFrame->setSpacing(6);
    pFrame->setContentsMargins(6, 6, 6, 6);
    pFrame->addLayout(pHeader);
    pFrame->addWidget(_CGuiUtils::blankOverlaid(m_pText, this));

    // Connected only after the boxes have their stored state; otherwise each setChecked that
    // changes a box would run onFilterChanged and rewrite the setting from half-loaded boxes.
    for (QCheckBox* pBox : {m_pGeneral, m_pWarnings, m_pCritical, m_pDebug})
        connect(pBox, &QCheckBox::stateChanged, this, &QEventLogViewer::onFilterChanged);
    connect(m_pClear, &QToolButton::clicked, this, &QEventLogViewer::onClear);
    connect(m_pSave, &QToolButton::clicked, this, &QEventLogViewer::onSave);
    connect(m_pClose, &QToolButton::clicked, this, [this] { setVisible(false); });

    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &QEventLogViewer::refreshLogs);
    m_pTimer->start(kRefreshInterval);
    refreshInterface();
}

void QEventLogViewer::refreshInterface()
{
    m_pClose->setIcon(commonIcons().m_icoClosePane);
    // Calling an empty std::function throws, so the hook is tested first.
    if (highlighterHook())
        highlighterHook()(m_pText->document(), QLatin1String(s_lpszSyntaxTag));
}

void QEventLogViewer::setVisible(bool bVisible)
{
    QFrame::setVisible(bVisible);
    // Under a hidden parent the pane stays invisible even after setVisible(true), and then takes
    // no focus. The signal carries the requested state, not this one.
    if (isVisible())
        m_pText->setFocus();
    emit visibilityChanged(bVisible);
}

void QEventLogViewer::refreshLogs()
{
    const auto& vLogs = _CEventLogItems::s_vEventLogs;
    // A hidden pane leaves m_nShown alone, so what is logged meanwhile is appended at the first
    // refresh after it is shown, as far as the log still keeps it.
    if (!isVisible() || vLogs.isEmpty())
        return;
    // Override cursors stack, so this call needs the restore at the end; a return added in between
    // would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);

    // The pane holds no more lines than the log keeps and a date line for each, so that the
    // log's bound bounds the pane too.
    m_pText->setMaximumBlockCount(2 * vLogs.size() + 1);
    // The lines go in a part at a time: a whole tick's lines are never held twice besides
    // the pane.
    constexpr int kLinesAPart = 1000;
    QStringList vLines;
    int nAdded = 0;
    auto fnAppend = [&] {
        if (vLines.isEmpty())
            return;
        m_pText->appendPlainText(vLines.join(QLatin1Char('\n')));
        nAdded += vLines.size();
        vLines.clear();
    };
    QString sLastDate;
    int nTaken = 0;
    // Message numbers keep running while the log drops old entries, so index 0 of vLogs is message
    // nFirst. With 200 dropped and 1000 kept, messages 200 to 1199 can be read: an m_nShown of
    // 1190 starts at index 990, and one of 150 is lifted to 200.
    const qint64 nFirst = _CEventLogItems::s_nEventLogsDropped;
    for (qint64 i = std::max(m_nShown, nFirst); i < nFirst + vLogs.size(); ++i) {
        const _CEventLogItem& x = vLogs[int(i - nFirst)];
        // Types 4, 0, 1 and 2 follow their boxes; 3 and 5 have no box and pass regardless. Other
        // types are skipped.
        const bool bTake = (x.nType == 4 && m_pGeneral->isChecked()) ||
                           (x.nType == 0 && m_pDebug->isChecked()) ||
                           (x.nType == 1 && m_pWarnings->isChecked()) ||
                           (x.nType == 2 && m_pCritical->isChecked()) || x.nType == 3 || x.nType == 5;
        if (!bTake)
            continue;
        // The date is looked at before the 1st, 11th, 21st taken message and so on, and written
        // only if its text differs from the last one. Messages in between may therefore be later
        // than the date above them. Both nTaken and sLastDate start afresh in each call, so a
        // refresh that takes anything opens with a date line.
        if (nTaken % 10 == 0) {
            const QString sDate =
                QLocale().toString(QDateTime::fromSecsSinceEpoch(x.tTime), QLocale::LongFormat);
            if (sDate != sLastDate) {
                vLines << QStringLiteral("@ ") + sDate;
                sLastDate = sDate;
            }
        }
        vLines << _CEventLogItem::typeChar(x.nType) + QLatin1Char(' ') + x.sText;
        ++nTaken;
        if (vLines.size() >= kLinesAPart)
            fnAppend();
    }
    fnAppend();
    if (nAdded > 0) {
        // setTextCursor scrolls the pane to the cursor. The end of the text brings the newest line
        // into view, and going back to the start of that line keeps a long unwrapped one from
        // scrolling the pane sideways.
        QTextCursor xCursor = m_pText->textCursor();
        xCursor.movePosition(QTextCursor::End);
        xCursor.movePosition(QTextCursor::StartOfLine);
        m_pText->setTextCursor(xCursor);
        const int nAll = m_pText->document()->blockCount();
        QString sCount = QString::number(nAdded);
        // Both numbers include date lines. With one-line messages, 12 lines added to 30 read "( 12
        // / 42 )", while 12 lines put into an empty pane read "( 12 )".
        if (nAll != nAdded)
            sCount += QStringLiteral(" / ") + QString::number(nAll);
        m_pCount->setText(QStringLiteral("( %1 )").arg(sCount));
    }
    // Filtered-out messages count as examined too; they are looked at again only after
    // onFilterChanged sets this back to 0.
    m_nShown = nFirst + vLogs.size();
    QApplication::restoreOverrideCursor();
}

void QEventLogViewer::onFilterChanged()
{
    // The pane is not refilled here: the next timer tick does that under the new filter, up to
    // 1500 ms later.
    m_pText->clear();
    m_nShown = 0;
    QStringList vNames;
    if (m_pWarnings->isChecked())
        vNames << QStringLiteral("warning");
    if (m_pCritical->isChecked())
        vNames << QStringLiteral("critical");
    if (m_pDebug->isChecked())
        vNames << QStringLiteral("debug");
    if (m_pGeneral->isChecked())
        vNames << QStringLiteral("info");
    g_xOpt.m_sViewEventLogFilter = vNames.join(QLatin1String(s_lpszFilterSeperator));
}

void QEventLogViewer::onClear()
{
    const QString sQuestion = g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.ClearEventLogs"),
                                           QStringLiteral("Clearing all the logged events; Proceed?"));
    QMsgBox xBox(sQuestion, QString(), false, 0, this);
    xBox.withoutCancel();
    if (!QMsgBox::isYes(xBox.confirm()))
        return;
    _CEventLogItems::clear();
    m_pText->clear();
    // Numbering restarts with a clear; an old, higher value would make refreshLogs pass over new
    // messages until the log had caught up with it.
    m_nShown = 0;
}

void QEventLogViewer::onSave()
{
    const QDateTime tNow = QDateTime::currentDateTime();
    const QDate d = tNow.date();
    const QTime t = tNow.time();
    // Zero-padded fields with the year first make the proposed names sort by time.
    const QString sProposed = QString::asprintf("Tarnel_%04d%02d%02d_%02d%02d%02d.log", d.year(), d.month(),
                                                d.day(), t.hour(), t.minute(), t.second());
    const QString sPath = _CUiChoices::getSaveFileName(
        this,
        g_xOpt.msgOf(QStringLiteral("Info.EventLogViewer.GetSaveFileName"),
                     QStringLiteral("Save event logs")),
        sProposed, QStringLiteral("Log files (*.log);;Text files (*.txt);;All files (*.*)"));
    if (sPath.isEmpty())
        return;
    static const QRegularExpression s_reBreaks(QStringLiteral("[\\r\\n]+"));
    // A run of breaks becomes a single one, so empty lines in the pane are left out of the file.
    const QString sText = m_pText->toPlainText().replace(s_reBreaks, QStringLiteral("\n"));
    (void)_CTextFile::saveUtf8(sPath, sText, true); // a failed save writes and reports nothing
}
