// The global script functions.
#include "plugins/GlobalScriptable.h"

#include "core/DigestAlgorithms.h"
#include "core/LocalFile.h"
#include "core/TextFile.h"
#include "plugins/PluginRun.h"
#include "settings/EventLogItems.h"
#include "widgets/JSValue.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiChoices.h"

#include <QApplication>
#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QJSEngine>
#include <QRegularExpression>
#include <QThread>
#include <QtEndian>

// Gives scripts their general functions: logging, pauses, message and input boxes, a checksum,
// loading further script files and asking the run to end. Log text is first marked with this tag
// and then goes either to Qt's message logger or to the event log. Functions that need the script
// engine find it through qjsEngine(this). The titles of the input boxes and the base folder of
// include() come from functions of the global "plugin" object, which therefore has to be set up
// before a script uses them.
const QString _CGlobalScriptable::m_sJsOriginTag = QStringLiteral("js:");

namespace {

QString tagged(const QString& s)
{
    // The tag shows which log lines come from scripts: logging "hi" gives "js: hi".
    return _CGlobalScriptable::m_sJsOriginTag + QLatin1Char(' ') + s;
}

void pushEventLog(int nType, const QString& s)
{
    _CEventLogItems xLog(nType);
    xLog.push(tagged(s));
}

} // namespace

void _CGlobalScriptable::_gc()
{
    if (QJSEngine* pEngine = qjsEngine(this))
        pEngine->collectGarbage();
}

void _CGlobalScriptable::beep()
{
    _CUiChoices::beep();
}

void _CGlobalScriptable::sleep(long nMilliSecs)
{
    // Zero and negative values return at once; a negative number cast to unsigned long would
    // become an enormous wait. The pause blocks the calling thread, which handles no events
    // meanwhile.
    if (nMilliSecs > 0)
        QThread::msleep(static_cast<unsigned long>(nMilliSecs));
}

void _CGlobalScriptable::logi(const QString& s)
{
    // noquote() keeps the text as the script wrote it; otherwise Qt would put it in quotes and
    // escape special characters.
    QMessageLogger().info().noquote() << tagged(s);
}

void _CGlobalScriptable::logd(const QString& s)
{
    QMessageLogger().debug().noquote() << tagged(s);
}

void _CGlobalScriptable::logw(const QString& s)
{
    QMessageLogger().warning().noquote() << tagged(s);
}

void _CGlobalScriptable::logc(const QString& s)
{
    QMessageLogger().critical().noquote() << tagged(s);
}

void _CGlobalScriptable::logf(const QString& s)
{
    // Goes to the event log and not to Qt's fatal level, which would end the whole program.
    pushEventLog(3, s);
}

void _CGlobalScriptable::logu(const QString& s)
{
    pushEventLog(5, s);
}

void _CGlobalScriptable::log(const QString& s)
{
    logi(s);
}

void _CGlobalScriptable::loge(const QString& s)
{
    logc(s);
}

int _CGlobalScriptable::exit(int nRetCode)
{
    // This is a request to the plug-in run. The call itself returns, and the script gets its own
    // code back as the value; quit() makes the same request with code 0.
    _CPluginRun::requestExit(nRetCode);
    return nRetCode;
}

void _CGlobalScriptable::quit()
{
    _CPluginRun::requestExit(0);
}

void _CGlobalScriptable::alert(const QString& sMsg, const QString& sIcon, int nMsecsToFreeze)
{
    // The patterns are anchored at both ends and ignore case: "Warning" matches, while "warnings"
    // does not and falls through to the information box, as an empty icon does.
    static const QRegularExpression s_reWarn(QStringLiteral("^(warn|warning)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression s_reError(QStringLiteral("^(error|fatal|failure|critical)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression s_reQuestion(QStringLiteral("^(question|confirm)$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    QMsgBox xBox(sMsg, QString(), false, nMsecsToFreeze, nullptr);
    // The question kind shows a confirm box, but its answer is dropped because alert() returns
    // nothing; a script that needs the answer has to call confirm().
    if (s_reWarn.match(sIcon).hasMatch())
        xBox.warning();
    else if (s_reError.match(sIcon).hasMatch())
        xBox.critical();
    else if (s_reQuestion.match(sIcon).hasMatch())
        xBox.confirm();
    else
        xBox.info();
}

bool _CGlobalScriptable::confirm(const QString& sMsg, bool bDefaultToYes)
{
    QMsgBox xBox(sMsg, QString(), false, 0, nullptr);
    // The buttons and the default have to be set before xBox.confirm() shows the box.
    xBox.withoutCancel();
    if (bDefaultToYes)
        xBox.defaultToYes();
    else
        xBox.defaultToNo();
    // Any answer other than yes counts as false, whatever the default button was.
    return QMsgBox::isYes(xBox.confirm());
}

QJSValue _CGlobalScriptable::prompt(const QString& sLabel, const QString& sDefText)
{
    bool bOk = false;
    const QString s = _CUiChoices::getText(QMainWndBase::s_pMainWnd, getScriptTitle(), sLabel,
                                           QLineEdit::Normal, sDefText, &bOk);
    // Cancelling gives undefined, while confirming an empty field gives an empty string, so a
    // script can tell the two apart.
    return bOk ? QJSValue(s) : QJSValue();
}

QJSValue _CGlobalScriptable::dropdown(const QString& sLabel, const QJSValue& vIn, int iCur, bool bEditable)
{
    QStringList vItems;
    if (vIn.isArray()) {
        const QJSValue xLen = vIn.property(QStringLiteral("length"));
        const quint32 n = (xLen.isUndefined() || xLen.isNull()) ? 0 : xLen.toUInt();
        // Each element is turned into text, so [1, true] offers "1" and "true".
        for (quint32 i = 0; i < n; ++i)
            vItems << vIn.property(i).toString();
    } else if (vIn.isString()) {
        // A plain string is taken as one item per line. Anything that is neither an array nor a
        // string leaves the list empty.
        vItems = vIn.toString().split(QLatin1Char('\n'));
    }
    bool bOk = false;
    const QString s = _CUiChoices::getItem(QMainWndBase::s_pMainWnd, getScriptTitle(), sLabel, vItems, iCur,
                                           bEditable, &bOk);
    if (!bOk)
        return QJSValue();
    // In an editable box the user may type something that is not in the list and has no position,
    // so the text itself is returned.
    if (bEditable)
        return QJSValue(s);
    // The position counts from 0 and is looked up by text, so equal items share the first one's
    // position: in a, b, a either "a" gives 0.
    return QJSValue(vItems.indexOf(s));
}

uint _CGlobalScriptable::adler32(const QString& sTxt)
{
    // No bytes give 0, as a missing digest does.
    const QByteArray xBytes = sTxt.toUtf8();
    if (xBytes.isEmpty())
        return 0;
    // The digest function reads from a device, so the bytes are wrapped in a buffer, which must be
    // open for reading before the call.
    QBuffer xBuf;
    xBuf.setData(xBytes);
    QByteArray xDigest;
    if (!xBuf.open(QIODevice::ReadOnly) ||
        !_CDigestAlgorithms::_digest(xBuf, QStringLiteral("adler32"), xDigest) || xDigest.size() != 4)
        return 0;
    // The four bytes are read lowest first on every platform: 01 02 03 04 gives 0x04030201. The
    // size check above keeps this read within the digest.
    return qFromLittleEndian<quint32>(xDigest.constData());
}

void _CGlobalScriptable::aboutQt()
{
    QApplication::aboutQt();
}

bool _CGlobalScriptable::include(const QString& sFn)
{
    QJSEngine* pEngine = qjsEngine(this);
    if (!pEngine)
        return false;
    QString sPath = sFn;
    // A name without an extension is taken as a script file, so "util" becomes "util.js"; a name
    // that has one is left alone.
    if (_CLocalFile::extOf(sPath).isEmpty())
        sPath = _CLocalFile::changeExtension(sPath, QStringLiteral("js"));
    if (QDir::isRelativePath(sPath)) {
        // relative names are the plug-in's own files, never the working folder's
        const QJSValue xFn = _CJSValue(pEngine->globalObject().property(QStringLiteral("plugin")))
                                 .property(QStringLiteral("getScriptFile"));
        if (xFn.isCallable()) {
            // The folder of the running script becomes the base: with a script file of /p/main.js,
            // the name "lib/util.js" leads to /p/lib/util.js.
            const QJSValue xFile = _CJSValue(xFn).call();
            const QString sBase = xFile.isString() ? _CLocalFile::dirOf(xFile.toString()) : QString();
            if (!sBase.isEmpty())
                sPath = _CLocalFile::concatenate(sBase, sPath, QStringLiteral("/"));
        } else {
            qCritical().noquote() << "plugin.getScriptFile() not defined.";
        }
    }
    const QString sText = _CTextFile::load(sPath, QStringLiteral("auto"));
    // An empty file counts as a failure just as a missing one does, since both give empty text.
    if (sText.isEmpty())
        return false;
    // The text runs in the engine's global scope, so its top-level functions and variables are
    // available to the including script. The path and first line number make error messages point
    // into the included file. There is no memory of earlier calls, so including a file twice runs
    // it twice.
    const QJSValue xResult = pEngine->evaluate(sText, sPath, 1);
    // The error is shown to the user here and turned into false, so the including script carries
    // on and should check the result.
    if (xResult.isError()) {
        _CJSValue(xResult).showErrMsg(QStringLiteral("Uncaught exception importing the module."), sPath);
        return false;
    }
    return true;
}

QString _CGlobalScriptable::getScriptTitle() const
{
    QJSEngine* pEngine = qjsEngine(this);
    if (!pEngine)
        return QString();
    const QJSValue xFn = _CJSValue(pEngine->globalObject().property(QStringLiteral("plugin")))
                             .property(QStringLiteral("getScriptTitle"));
    const QJSValue x = _CJSValue(xFn).call();
    // Without this test toString() would put the word "undefined" or "null" into the title bar of
    // the prompt() and dropdown() boxes.
    return (x.isUndefined() || x.isNull()) ? QString() : x.toString();
}
