// Plug-in runs: context, evaluation, error report and clean-up; the paste argument.
#include "plugins/PluginRun.h"

#include "core/ImageBounds.h"
#include "core/NamedVar.h"
#include "core/TextFile.h"
#include "core/Url.h"
#include "model/IndexEngine.h"
#include "plugins/ByteArrayScriptable.h"
#include "plugins/PluginContext.h"
#include "plugins/PluginItems.h"
#include "settings/AppSettings.h"
#include "widgets/JSValue.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QJSEngine>
#include <QMimeData>
#include <QTextCodec>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

namespace {

// No lock guards these three, unlike s_vRunning, so runs and exit requests have to stay on one
// thread.
int s_nRunDepth = 0;
bool s_bExitPending = false;
int s_nExitCode = 0;

void carryOutExit(int nCode)
{
    if (QMainWndBase::s_pMainWnd)
        QMainWndBase::s_pMainWnd->closeAndExit(nCode);
    else
        QCoreApplication::exit(nCode);
}

// The engines of the runs in progress with the time each run began, for interruptRuns
// (which may come from another thread).
struct _CRunning
{
    // Not owned. The pointer stays valid because a run's scope takes its entry out before the
    // engine is destroyed.
    QJSEngine* pEngine;
    // A steady clock keeps a run's age right when the system time is changed.
    std::chrono::steady_clock::time_point tStart;
};
std::mutex s_xRunningLock;
std::vector<_CRunning> s_vRunning;

// Counts a run for the length of a scope and keeps its engine where interruptRuns finds it;
// the outermost one carries out a pending exit.
class _CRunScope
{
public:
    explicit _CRunScope(QJSEngine* pEngine) : m_pEngine(pEngine)
    {
        ++s_nRunDepth;
        std::lock_guard<std::mutex> xLock(s_xRunningLock);
        s_vRunning.push_back({pEngine, std::chrono::steady_clock::now()});
    }
    ~_CRunScope()
    {
        {
            // The inner block releases the lock before a pending exit is carried out, so the exit
            // code does not run with the list locked.
            std::lock_guard<std::mutex> xLock(s_xRunningLock);
            // The search goes from the back because an engine may be listed twice when runs nest
            // on it. The newest entry belongs to the scope that is ending, and the outer run's
            // entry must stay.
            const auto it = std::find_if(s_vRunning.rbegin(), s_vRunning.rend(),
                                         [this](const _CRunning& x) { return x.pEngine == m_pEngine; });
            if (it != s_vRunning.rend())
                s_vRunning.erase(std::next(it).base());
        }
        // An exit requested in a nested run at depth 2 waits while the depth falls to 1 and is
        // carried out at 0. The flag is cleared first, so a run started while closing does not
        // trigger it again.
        if (--s_nRunDepth == 0 && s_bExitPending) {
            s_bExitPending = false;
            carryOutExit(s_nExitCode);
        }
    }
    _CRunScope(const _CRunScope&) = delete;
    _CRunScope& operator=(const _CRunScope&) = delete;

private:
    QJSEngine* m_pEngine;
};

void warnBox(const QString& sMsg, const QString& sLine)
{
    QMsgBox xBox(sMsg);
    xBox.m_vMsgLines << sLine;
    xBox.warning();
}

// The text of a text format in the spelling the data offers it (Qt's html() and text()
// know only the lower-case names).
QString mimeText(const QMimeData* pData, const QString& sFormat, bool bHtml)
{
    if (sFormat == (bHtml ? QLatin1String("text/html") : QLatin1String("text/plain")))
        return bHtml ? pData->html() : pData->text();
    // For any other spelling the raw bytes are decoded here. HTML goes by the character set it
    // declares, with UTF-8 as the fallback; plain text is taken as UTF-8.
    const QByteArray x = pData->data(sFormat);
    return bHtml ? QTextCodec::codecForHtml(x, QTextCodec::codecForName("UTF-8"))->toUnicode(x)
                 : QString::fromUtf8(x);
}

bool readablePluginText(const _CPluginItem& xItem, QString& sText)
{
    if (xItem.m_sFilePath.isEmpty() || !QFileInfo(xItem.m_sFilePath).isFile())
        return false;
    sText = _CTextFile::load(xItem.m_sFilePath, QString());
    return !sText.isEmpty();
}

} // namespace

bool _CPluginRun::runPluginScriptCode(QJSEngine& xEngine, const QString& sCode, const QJSValue& xArg,
                                      bool bQuiet, const _CPluginItem* pItem)
{
    if (sCode.isEmpty())
        return false;
    // Built before the context, so interruptRuns can already reach the engine during set-up, and
    // destroyed after cleanUp has run, so a pending exit comes only once the run's resources are
    // released.
    _CRunScope xScope(&xEngine);
    _CPluginContext::setContext(&xEngine, xArg, pItem);
    const QJSValue xResult = xEngine.evaluate(sCode, QString(), 1);
    const bool bError = xResult.isError();
    if (bError) {
        const QString sFile = pItem ? pItem->m_sFilePath : QString();
        // An interrupted script also ends in an error value, so this is tested first. Otherwise a
        // deliberate stop would be shown to the user as an exception.
        if (xEngine.isInterrupted())
            qWarning().noquote() << "Plugin script interrupted." << _CNamedVar<QString>("sFile", sFile);
        else if (bQuiet)
            qWarning().noquote() << "Uncaught exception running plugin script code."
                                 << _CNamedVar<QString>("sFile", sFile)
                                 << _CNamedVar<int>("nLine",
                                                    xResult.property(QStringLiteral("lineNumber")).toInt())
                                 << xResult.toString();
        else
            _CJSValue(xResult).showErrMsg(QStringLiteral("Uncaught exception running plugin script code."),
                                          sFile);
    }
    // The context is looked up again because the script may have overwritten the global. In that
    // case the context's destructor does the releasing when the engine goes.
    if (_CPluginContext* pContext = _CPluginContext::context(&xEngine))
        pContext->cleanUp();
    return !bError;
}

bool _CPluginRun::runPluginScriptByID(QJSEngine& xEngine, const QString& sID, const QJSValue& xArg,
                                      bool bQuiet)
{
    _CPluginItem xItem;
    QString sText;
    // An unknown id, an unreadable or empty file and a failed script all lead to the same message
    // below. For a script error, runPluginScriptCode has already reported the details.
    if (_CPluginItems::getPluginItem(sID, xItem) && readablePluginText(xItem, sText) &&
        runPluginScriptCode(xEngine, sText, xArg, bQuiet, &xItem))
        return true;
    if (bQuiet)
        qWarning().noquote() << "Failed to run the plugin utility." << sID;
    else
        warnBox(QStringLiteral("Failed to run the plugin utility."), sID);
    return false;
}

bool _CPluginRun::runPluginScriptByID(const QString& sID, const QJSValue& xArg, bool bQuiet)
{
    QJSEngine xEngine;
    // a value of another engine cannot be handed over; only plain values travel
    const QJSValue xMine = xArg.isObject() ? xEngine.toScriptValue(xArg.toVariant()) : xArg;
    return runPluginScriptByID(xEngine, sID, xMine, bQuiet);
}

bool _CPluginRun::evaluatePluginByIndex(int iIndex)
{
    QMainWndBase* pMainWnd = QMainWndBase::s_pMainWnd;
    // Without a main window there is nothing to be busy or locked, and the run goes ahead.
    if (pMainWnd && (pMainWnd->isBusy() || pMainWnd->isLockScreenVisible())) {
        qDebug().noquote() << "Plugin run refused while the main window is busy or locked:" << iIndex;
        return false;
    }
    _CPluginItem xItem;
    if (iIndex < 0 || !_CPluginItems::getPluginItem(iIndex, xItem))
        return false;
    // A missing file is checked for separately so that the user is told its path; an empty file
    // further down just returns false.
    if (xItem.m_sFilePath.isEmpty() || !QFileInfo(xItem.m_sFilePath).isFile()) {
        warnBox(
            g_xOpt.msgOf(QStringLiteral("Prompt.Failure.FileNotFound"), QStringLiteral("File not found.")),
            xItem.m_sFilePath);
        return false;
    }
    const QString sText = _CTextFile::load(xItem.m_sFilePath, QString());
    if (sText.isEmpty())
        return false;
    QJSEngine xEngine;
    // The undefined argument reaches the script as an empty object, which setContext puts in its
    // place.
    return runPluginScriptCode(xEngine, sText, QJSValue(), false, &xItem);
}

QJSValue _CPluginRun::pasteArgument(QJSEngine& xEngine, QJSValue xArg, const QMimeData* pData)
{
    // A copied QJSValue still refers to the same script object, so these properties also appear on
    // the caller's object. An argument that is not an object is replaced by a new one without the
    // option properties.
    if (xArg.isObject()) {
        xArg.setProperty(QStringLiteral("bPromptOnPasteToApplyLabels"),
                         g_xOpt.m_bAppPromptOnPasteToApplyLabels);
        xArg.setProperty(QStringLiteral("bPromptOnPasteToReplicateInfoItems"),
                         g_xOpt.m_bAppPromptOnPasteToReplicateInfoItems);
        xArg.setProperty(QStringLiteral("bPromptOnPasteToNewAttachment"),
                         g_xOpt.m_bAppPromptOnPasteToNewAttachment);
        xArg.setProperty(QStringLiteral("bPromptOnPasteToNewImgFile"),
                         g_xOpt.m_bAppPromptOnPasteToNewImgFile);
        xArg.setProperty(QStringLiteral("sPasteImgIntoHtmlAs"), g_xOpt.m_sAppTweakPasteImgIntoHtmlAs);
        xArg.setProperty(QStringLiteral("sPasteImgIntoMdAs"), g_xOpt.m_sAppTweakPasteImgIntoMdAs);
    } else {
        xArg = xEngine.newObject();
    }
    // Without clipboard data the argument goes back with no xMimeData property added.
    if (!pData)
        return xArg;

    QJSValue xMime = xEngine.newObject();
    const QString sRtf = QStringLiteral("application/x-qt-windows-mime;value=\"Rich Text Format\"");
    const QStringList vFormats = pData->formats();
    bool bImageRead = false;
    QByteArray xPng;
    for (const QString& sFormat : vFormats) {
        // Formats are recognised in any case but stored under the spelling offered. Empty text or
        // an empty URL list sets no property, so the script finds undefined there.
        const QString sLower = sFormat.toLower();
        QString sInfo;
        if (sLower == QLatin1String("text/html")) {
            const QString s = mimeText(pData, sFormat, true);
            if (!s.isEmpty()) {
                xMime.setProperty(sFormat, s);
                sInfo = QStringLiteral("nLen=%1").arg(s.size());
            }
        } else if (sLower == QLatin1String("text/plain")) {
            const QString s = mimeText(pData, sFormat, false);
            if (!s.isEmpty()) {
                xMime.setProperty(sFormat, s);
                sInfo = QStringLiteral("nLen=%1").arg(s.size());
            }
        } else if (sLower == QLatin1String("text/uri-list")) {
            QStringList vUrls;
            for (const QString& s : _CUrl::urlsFromMimeData(pData))
                if (!s.trimmed().isEmpty())
                    vUrls << s.trimmed();
            if (!vUrls.isEmpty()) {
                xMime.setProperty(sFormat, xEngine.toScriptValue(vUrls));
                sInfo = QStringLiteral("nUrls=%1").arg(vUrls.size());
            }
        } else if (sLower == QLatin1String("application/x-qt-image") || pData->hasImage()) {
            // The picture once for all its formats; another program's bytes only within bounds.
            if (!bImageRead) {
                // Set before decoding, so a picture that cannot be read is not tried again for
                // each further image format.
                bImageRead = true;
                const QImage xImage = _CImageBounds::imageOfMimeData(pData);
                QBuffer xBuf(&xPng);
                if (!xImage.isNull() && xBuf.open(QIODevice::WriteOnly))
                    xImage.save(&xBuf, "PNG");
            }
            if (xPng.isEmpty()) {
                qWarning().noquote() << "Unsupported image clip:" << sFormat;
            } else {
                // The name is fixed whatever format was offered, so several image formats write
                // the same property with the same PNG bytes.
                xMime.setProperty(QStringLiteral("application/x-qt-image"),
                                  _CByteArrayScriptable::_makeJSValue(xEngine, xPng));
                sInfo = QStringLiteral("nBytes=%1").arg(xPng.size());
            }
        } else if (sFormat == sRtf || sLower == QLatin1String("text/rtf")) {
            // X11 programs offer rich text as "text/rtf"; it is kept under its offered name
            xMime.setProperty(sFormat, _CByteArrayScriptable::_makeJSValue(xEngine, pData->data(sFormat)));
        } else {
            sInfo = QStringLiteral("[Unsupported]");
        }
        qDebug().noquote() << "MimeType:" << sFormat << sInfo;
    }
    xArg.setProperty(QStringLiteral("xMimeData"), xMime);
    return xArg;
}

bool _CPluginRun::pasteMimeData(QJSEngine& xEngine, QJSValue xArg, const QMimeData* pData)
{
    return runPluginScriptByID(xEngine, QStringLiteral("p.PasteMimeData"),
                               pasteArgument(xEngine, xArg, pData), false);
}

_CDocParserAnswer _CPluginRun::runDocParser(const _CDocParserArgs& xArgs)
{
    _CDocParserAnswer xAnswer;
    QMainWndBase* pMainWnd = QMainWndBase::s_pMainWnd;
    // This return and the one after a failed run leave the answer at its defaults. NoText is set
    // only when the script ran through and left no text.
    if (!pMainWnd)
        return xAnswer;
    // An engine for this document only: nothing one parse leaves behind reaches the next.
    QJSEngine xEngine;
    QJSValue xArg = xEngine.newObject();
    xArg.setProperty(QStringLiteral("data"), _CByteArrayScriptable::_makeJSValue(xEngine, xArgs.m_vData));
    xArg.setProperty(QStringLiteral("src"), xArgs.m_sSrc);
    xArg.setProperty(QStringLiteral("ext"), xArgs.m_sExt);
    xArg.setProperty(QStringLiteral("info"), xArgs.m_sInfo);
    // Script numbers are doubles, so whole numbers up to 2^53 arrive exactly.
    xArg.setProperty(QStringLiteral("limit"), double(xArgs.m_nLimit));
    // Quiet: indexing runs over many documents and must not stop at a box for each failure.
    if (!pMainWnd->runPluginScriptByID(xEngine, QStringLiteral("p.DocParser"), xArg, true))
        return xAnswer;
    // The script answers through a global named returnValue. A top-level var becomes a property of
    // the global object, while let and const do not and would not be found here.
    const QJSValue v = xEngine.globalObject().property(QStringLiteral("returnValue"));
    // Undefined and null are caught first because toString would turn them into the words
    // "undefined" and "null", which would then count as document text.
    xAnswer.m_sText = v.isUndefined() || v.isNull() ? QString() : v.toString();
    xAnswer.m_nKind = xAnswer.m_sText.isEmpty() ? _CDocParserAnswer::NoText : _CDocParserAnswer::Text;
    return xAnswer;
}

void _CPluginRun::requestExit(int nRetCode)
{
    // Exiting at once would tear down the application beneath a running script, so the request
    // waits for the outermost _CRunScope. A later request replaces the code: 2 and then 3 within
    // one run exits with 3.
    if (s_nRunDepth > 0) {
        s_bExitPending = true;
        s_nExitCode = nRetCode;
        return;
    }
    carryOutExit(nRetCode);
}

int _CPluginRun::runDepth()
{
    return s_nRunDepth;
}

int _CPluginRun::interruptRuns(int nMinAgeMs)
{
    // With nMinAgeMs at 500, a run begun 800 ms ago is interrupted and one begun 200 ms ago is
    // not.
    const auto tLatest = std::chrono::steady_clock::now() - std::chrono::milliseconds(nMinAgeMs);
    // Held through the whole loop: a run that is ending needs the same lock to take its entry out,
    // so no listed engine can be destroyed while it is being interrupted.
    std::lock_guard<std::mutex> xLock(s_xRunningLock);
    int n = 0;
    for (const _CRunning& x : s_vRunning) {
        if (x.tStart <= tLatest) {
            x.pEngine->setInterrupted(true);
            // Entries are counted rather than engines, so nested runs on one engine count
            // separately.
            ++n;
        }
    }
    return n;
}
