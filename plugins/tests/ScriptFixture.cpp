// The script test fixture.
#include "ScriptFixture.h"
#include "testsupport/BuildPaths.h"

#include "core/HtmlUtils.h"
#include "core/KeyValEntries.h"
#include "plugins/PluginContext.h"
#include "plugins/PluginItems.h"
#include "plugins/PluginRun.h"
#include "settings/AppSettings.h"
#include "settings/EventLogItems.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace plugins_test {
namespace {
// Records the log entries and the boxes of one run; the UI responder is started for it
// unless a test runs one already.
class _CRecorder
{
public:
    // Notes where the shared log and the responder's lists stand now, so that finish() can report
    // what came later. Whether a responder already runs is asked here, before the body may start
    // one.
    explicit _CRecorder(const _CScriptFixture::Answers& vAnswers)
        : m_nLogStart(_CEventLogItems::s_vEventLogs.size()), m_bOwnResponder(!_CUiResponder::isActive())
    {
        if (m_bOwnResponder)
            _CUiResponder::start();
        // Both baselines are read once a responder surely runs. With 3 boxes shown before, a run
        // that shows 2 more gets mid(3), just those 2.
        m_nShownStart = _CUiResponder::shown().size();
        m_nUnansweredStart = _CUiResponder::unanswered();
        for (const auto& x : vAnswers)
            _CUiResponder::push(x);
    }
    // To be called once, after the run and its clean-up: there is no destructor that would stop a
    // responder started here.
    void finish(_CScriptRun& xRun)
    {
        const auto& vLogs = _CEventLogItems::s_vEventLogs;
        // With 5 entries at the start and 7 now, entries 5 and 6 are copied.
        for (int i = m_nLogStart; i < vLogs.size(); ++i)
            xRun.vLog << qMakePair(vLogs.at(i).nType, vLogs.at(i).sText);
        xRun.vBoxes = _CUiResponder::shown().mid(m_nShownStart);
        xRun.nUnanswered = _CUiResponder::unanswered() - m_nUnansweredStart;
        // Stopped last, after its lists have been read. A responder the test started itself keeps
        // running for the test's next runs.
        if (m_bOwnResponder)
            _CUiResponder::stop();
    }

private:
    int m_nLogStart;
    bool m_bOwnResponder;
    int m_nShownStart = 0;
    int m_nUnansweredStart = 0;
};

// The error is judged by the completion value: QJSEngine hands a thrown Error back as the result
// of evaluate().
void keepResult(_CScriptRun& x, const QJSValue& xResult)
{
    x.xResult = xResult;
    x.bError = xResult.isError();
    x.sResult = xResult.toString();
}
} // namespace

// Matches are case-sensitive and stay in log order. A negative nType takes any type, and an empty
// sPart matches every text.
QStringList _CScriptRun::logLines(const QString& sPart, int nType) const
{
    QStringList v;
    for (const auto& x : vLog)
        if ((nType < 0 || x.first == nType) && x.second.contains(sPart))
            v << x.second;
    return v;
}

_CScriptRun _CScriptFixture::evaluate(const QString& sCode, const QJSValue& xArg, const _CPluginItem* pItem,
                                      const Answers& vAnswers, const QString& sFile,
                                      const Inspect& fnBeforeCleanUp)
{
    _CScriptRun x;
    // The run shares ownership of the engine because xResult is tied to it and is read after this
    // function has returned.
    x.pEngine = std::make_shared<QJSEngine>();
    // Made before the context is set, and finished after cleanUp(), so entries and boxes from
    // either step belong to the run too.
    _CRecorder xRec(vAnswers);
    _CPluginContext::setContext(x.pEngine.get(), xArg, pItem);
    keepResult(x, x.pEngine->evaluate(sCode, sFile, 1));
    if (fnBeforeCleanUp)
        fnBeforeCleanUp(*x.pEngine);
    // The context is looked up again by its engine; when there is none, the clean-up is skipped.
    if (_CPluginContext* p = _CPluginContext::context(x.pEngine.get()))
        p->cleanUp();
    // No runner is involved here, so bRan is just the opposite of bError.
    x.bRan = !x.bError;
    xRec.finish(x);
    return x;
}

_CScriptRun _CScriptFixture::evaluateFile(const QString& sPath, const QJSValue& xArg, const Answers& vAnswers)
{
    static _CPluginItem s_xItem; // lives past the run, as the runner's copy does
    QFile xFile(sPath);
    // A file that cannot be opened gives empty code, which evaluates to undefined without an
    // error.
    const QString sCode = xFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(xFile.readAll()) : QString();
    // The one static entry is filled anew by each call. When no entry can be loaded from the file,
    // a plain one with the path and a revision, but no id or caption, stands in for it.
    if (!_CPluginItems::_loadEntry(sPath, s_xItem))
        s_xItem = itemFor(sPath);
    return evaluate(sCode, xArg, &s_xItem, vAnswers, sPath);
}

// The runner returns just a bool, so xResult, sResult and bError keep their defaults; tests look
// at bRan, the log, the boxes or the engine's globals.
_CScriptRun _CScriptFixture::runCode(const QString& sCode, const QJSValue& xArg, const _CPluginItem* pItem,
                                     bool bQuiet, const Answers& vAnswers)
{
    _CScriptRun x;
    x.pEngine = std::make_shared<QJSEngine>();
    _CRecorder xRec(vAnswers);
    x.bRan = _CPluginRun::runPluginScriptCode(*x.pEngine, sCode, xArg, bQuiet, pItem);
    xRec.finish(x);
    return x;
}

// Fills the same fields as runCode; the completion value is not available here either.
_CScriptRun _CScriptFixture::runById(const QString& sID, const QJSValue& xArg, bool bQuiet,
                                     const Answers& vAnswers)
{
    _CScriptRun x;
    x.pEngine = std::make_shared<QJSEngine>();
    _CRecorder xRec(vAnswers);
    x.bRan = _CPluginRun::runPluginScriptByID(*x.pEngine, sID, xArg, bQuiet);
    xRec.finish(x);
    return x;
}

// Each case gets a fresh engine, so sPrefix runs again and no global carries over to the next row.
// A mismatch does not stop the table, and a thrown error is compared by its string form.
void _CScriptFixture::expectResults(const QString& sPrefix, std::initializer_list<_CCase> vCases)
{
    for (const _CCase& c : vCases) {
        SCOPED_TRACE(c.pszCode);
        const _CScriptRun x = evaluate(sPrefix + QString::fromUtf8(c.pszCode));
        EXPECT_EQ(x.sResult.toStdString(), std::string(c.pszResult));
    }
}

_CPluginItem _CScriptFixture::itemFor(const QString& sPath, const QString& sID, const QString& sCaption)
{
    _CPluginItem x;
    x.m_sFilePath = sPath;
    x.m_sID = sID;
    x.m_sCaption = sCaption;
    x.m_sRevision = QStringLiteral("1.0.0.0");
    return x;
}

bool _CScriptFixture::writeFile(const QString& sPath, const QString& sText)
{
    QFile xFile(sPath);
    if (!xFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Converted first because write() counts bytes, not characters: one "é" is 2 bytes in UTF-8.
    const QByteArray x = sText.toUtf8();
    return xFile.write(x) == x.size();
}

_CRunFolderSettings::_CRunFolderSettings()
{
    const QString sRun = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");
    QStringList v;
    for (const char* psz : {"Specs=/specs/", "Scripts=/scripts/", "Themes=/themes/", "NewFiles=/newfiles/",
                            "Languages=/lang/"}) {
        // Splits at the '=' and puts the run-time folder after it: with the folder /r,
        // "Specs=/specs/" becomes "App.Path.Specs=/r/specs/".
        const QString s = QLatin1String(psz);
        const int n = s.indexOf(QLatin1Char('='));
        v << QStringLiteral("App.Path.") + s.left(n + 1) + sRun + s.mid(n + 1);
    }
    v << QStringLiteral("App.UI.CurTheme=light") << QStringLiteral("App.UI.BaseTheme=common");
    _CKeyValEntries x(v.join(QLatin1Char('\n')));
    g_xOpt._ddx_settings(x, true);
}

_CRunFolderSettings::~_CRunFolderSettings()
{
    // Empty entries bring back the defaults, not the values from before the constructor. As g_xOpt
    // is global, an object nested in another would end the outer one's folders too.
    _CKeyValEntries xNone;
    g_xOpt._ddx_settings(xNone, true);
    // The defaults point the entity table elsewhere; the tests' own start-up took this one.
    _CHtmlUtils::setEntitiesFilePath(
        tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/specs/htmlentities.ini"));
}

// A program that cannot start and one still running after 30 seconds both give "". The exit code
// is not looked at.
QString pdfInfo(const QString& sPath)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {sPath});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// "Page size: 595 x 842 pts" gives 595 by 842. Without a match the default QSizeF is returned,
// which is -1 by -1 and not 0 by 0.
QSizeF pdfPageSize(const QString& sInfo)
{
    static const QRegularExpression s_re(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const QRegularExpressionMatch m = s_re.match(sInfo);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QString pdfVersion(const QString& sInfo)
{
    static const QRegularExpression s_re(QStringLiteral("PDF version:\\s+(\\S+)"));
    const QRegularExpressionMatch m = s_re.match(sInfo);
    return m.hasMatch() ? m.captured(1) : QString();
}

_CTestMainWnd::_CTestMainWnd(int nTabs)
{
    for (int i = 0; i < nTabs; ++i) {
        // The window owns the tabs as their parent; m_vTabs just points at them.
        auto* p = new QWidget(this);
        p->setObjectName(QStringLiteral("view%1").arg(i));
        m_vTabs << p;
    }
}

_CTestMainWnd::~_CTestMainWnd() = default;

// A position outside the list means the current tab: with two tabs and m_iCurrent 1, both -1 and 7
// give "view1". An m_iCurrent out of range gives null.
QWidget* _CTestMainWnd::dbView(int iPos) const
{
    if (m_vTabs.isEmpty())
        return nullptr;
    if (iPos >= 0 && iPos < m_vTabs.size())
        return m_vTabs.at(iPos);
    return m_vTabs.value(m_iCurrent);
}

bool _CTestMainWnd::runPluginScriptByID(QJSEngine& xEngine, const QString& sID, const QJSValue& vArg,
                                        bool bQuiet)
{
    return _CPluginRun::runPluginScriptByID(xEngine, sID, vArg, bQuiet);
}

bool _CTestMainWnd::runPluginScriptByID(const QString& sID, const QJSValue& vArg, bool bQuiet)
{
    return _CPluginRun::runPluginScriptByID(sID, vArg, bQuiet);
}
} // namespace plugins_test
