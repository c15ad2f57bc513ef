// The plugin object's selections, search results, searches, the results list a script
// fills itself, and the run's progress display.
#include "plugins/PluginContext.h"
#include "plugins/PluginScriptable.h"

#include "core/BooleanSearchEntries.h"
#include "core/QueryItem.h"
#include "dbview/QDbView.h"
#include "model/DbItems.h"
#include "plugins/JSEngineUtils.h"
#include "plugins/WindowQuery.h"
#include "search/QDbSearchResPane.h"
#include "widgets/JSValue.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QMainWndBase.h"

#include <QDateTime>
#include <QDebug>
#include <QJSEngine>

#include <vector>

namespace {
// Null when there is no window, when the window has no results pane, or when the pane is of
// another class, since qobject_cast also accepts a null pointer. Callers need one test for all
// three.
QDbSearchResPane* resultsPane()
{
    QMainWndBase* pWnd = QMainWndBase::s_pMainWnd;
    return pWnd ? qobject_cast<QDbSearchResPane*>(pWnd->searchResPane()) : nullptr;
}

// A list as the script gets it: an array of strings, or one text joined by the delimiter.
QJSValue listValue(QJSEngine* pEngine, const QStringList& v, const QString& sDelimiter)
{
    // With ";" the items a and b become "a;b"; with an empty delimiter they become an array. The
    // text form needs no engine. An empty list gives "" in one form and an empty array in the
    // other, neither of which is undefined.
    if (!sDelimiter.isEmpty())
        return QJSValue(v.join(sDelimiter));
    return pEngine ? _CJSEngineUtils::stringArray(*pEngine, v) : QJSValue();
}

// Hits as lines "db<delim>path<delim>name" joined by "\n", or as an array of objects.
QJSValue hitsValue(QJSEngine* pEngine, const std::vector<_CQueryResult2>& v, const QString& sDelimiter)
{
    // The delimiter separates the fields inside a line, while lines are always separated by a line
    // break. The caller should pick a delimiter that does not occur in paths or names, because
    // nothing is escaped.
    if (!sDelimiter.isEmpty()) {
        QStringList vLines;
        for (const _CQueryResult2& x : v)
            vLines << x.m_sDbPath + sDelimiter + x.m_sItemPath + sDelimiter + x.m_sEntryName;
        return QJSValue(vLines.join(QLatin1Char('\n')));
    }
    if (!pEngine)
        return QJSValue();
    // The array gets its final length at once, and the counter then fills the indices from 0, in
    // the order of the hits.
    QJSValue a = pEngine->newArray(quint32(v.size()));
    quint32 i = 0;
    for (const _CQueryResult2& x : v) {
        QJSValue o = pEngine->newObject();
        o.setProperty(QStringLiteral("sDbFn"), x.m_sDbPath);
        o.setProperty(QStringLiteral("sQsfPath"), x.m_sItemPath);
        o.setProperty(QStringLiteral("sQsfName"), x.m_sEntryName);
        a.setProperty(i++, o);
    }
    return a;
}

// Seconds since the epoch of a script date; 0 for anything else or an invalid date.
qint64 secondsOf(const QJSValue& v)
{
    // Only real Date objects count; a number or a date written as a string gives 0, which
    // scriptQueryOf reads as "no limit given".
    if (!v.isDate())
        return 0;
    const QDateTime t = v.toDateTime();
    return t.isValid() ? t.toSecsSinceEpoch() : 0;
}

} // namespace

// ---- selections ----

#define PLUGINS_SELECTION(NAME, CALL)                                                                        \
    QJSValue _CPluginScriptable::NAME(int iDbPos, const QString& sDelimiter) const                           \
    {                                                                                                        \
        QDbView* pView = viewAt(iDbPos);                                                                     \
        if (!pView)                                                                                          \
            return QJSValue();                                                                               \
        QStringList v;                                                                                       \
        CALL;                                                                                                \
        return listValue(qjsEngine(this), v, sDelimiter);                                                    \
    }

// The second macro argument is pasted in as code and refers to the macro's local names pView and
// v, so these must not be renamed in just one place. The call fills v, and listValue then shapes
// it; without a view the script gets undefined, not an empty list.
PLUGINS_SELECTION(getSelectedInfoItems, pView->getSelectedInfoItems(v))
PLUGINS_SELECTION(getSelectedTagResults, pView->getSelectedTagResults(v))
PLUGINS_SELECTION(getSelectedItemLinks, pView->getSelectedItemLinks(v))
PLUGINS_SELECTION(getSelectedSymbolicLinks, pView->getSelectedSymbolicLinks(v))
PLUGINS_SELECTION(getSelectedLabels, pView->getSelectedLabels(v))
PLUGINS_SELECTION(getSelectedLabeledItems, pView->getSelectedLabeledItems(v))
PLUGINS_SELECTION(getSelectedThreads, pView->getSelectedThreads(v))
PLUGINS_SELECTION(getSelectedThreadedItems, pView->getSelectedThreadedItems(v))
PLUGINS_SELECTION(getSelectedOverviewItems, pView->getSelectedOverviewItems(v))
#undef PLUGINS_SELECTION

QJSValue _CPluginScriptable::getSelectedAttachments(int iDbPos, bool bFullPath,
                                                    const QString& sDelimiter) const
{
    QDbView* pView = viewAt(iDbPos);
    if (!pView)
        return QJSValue();
    QStringList v;
    pView->getSelectedAttachments(v, bFullPath);
    return listValue(qjsEngine(this), v, sDelimiter);
}

// ---- search results ----

QJSValue _CPluginScriptable::getSearchResults(int iFlag, const QString& sDelimiter) const
{
    std::vector<_CQueryResult2> v;
    if (QDbSearchResPane* pPane = resultsPane()) {
        // 0 asks for the current row, 1 for the selected rows, and any other value for all rows.
        // Without a pane or a current row, v stays empty and the script gets an empty array or
        // text, not undefined.
        if (iFlag == 0) {
            _CQueryResult2 x;
            if (pPane->getCurrentSearchResult(x))
                v.push_back(x);
        } else if (iFlag == 1) {
            pPane->getSelectedSearchResults(v);
        } else {
            pPane->getSearchResults(nullptr, v);
        }
    }
    return hitsValue(qjsEngine(this), v, sDelimiter);
}

QJSValue _CPluginScriptable::getQueryResults(int iFlag, const QString& sDelimiter) const
{
    return getSearchResults(iFlag, sDelimiter);
}

QJSValue _CPluginScriptable::getSelectedResults(const QString& sDelimiter) const
{
    return getSearchResults(1, sDelimiter);
}

// ---- searching ----

_CPluginScriptable::_CScriptQuery _CPluginScriptable::scriptQueryOf(const QJSValue& p)
{
    // Each option is looked up by a comma-separated list of accepted names, so scripts can use any
    // of the spellings given. The two helpers below build on this one.
    const auto opt = [&p](const char* pszAliases) {
        return _CJSValue(p).property(QLatin1String(pszAliases));
    };
    // The default applies only when the option is missing, undefined or null. An explicit false or
    // 0 therefore switches off an option that is on by default.
    const auto flag = [&opt](const char* pszAliases, bool bDefault) {
        const QJSValue v = opt(pszAliases);
        return (v.isUndefined() || v.isNull()) ? bDefault : v.toBool();
    };
    const auto text = [&opt](const char* pszAliases) {
        const QJSValue v = opt(pszAliases);
        return (v.isUndefined() || v.isNull()) ? QString() : v.toString();
    };

    _CScriptQuery x;
    const QJSValue vPos = opt("iDbPos");
    // -1 is used when no position is given. -2 is a separate value that further down widens the
    // search to all databases, so negative positions are not interchangeable here as they are in
    // existingTabPos.
    x.iDbPos = (vPos.isUndefined() || vPos.isNull()) ? -1 : vPos.toInt();
    const QString sPhrase = text("sFindStr, sFindPhrase, sSearchPhrase").trimmed();
    x.sDelimiter = text("sDelimiter, sSeparator");

    _CQueryItem& q = x.xQuery;
    // The three scopes are on unless switched off, so { sFindStr: "x" } searches titles, notes and
    // attachments. To search titles alone, a script has to set the other two to false.
    q.m_bScopeTitles = flag("bFindInTitles, bSearchTitles, bTitles", true);
    q.m_bScopeNotes = flag("bFindInNotes, bSearchNotes, bNotes", true);
    q.m_bScopeAttachments = flag("bFindInAttachments, bSearchAttachments, bAttachments", true);
    q.m_bRangeCurBranch = flag("bCurBranch", false);
    q.m_bMatchPartialWords = flag("bPartialWords, bFindPartialWords", false);
    q.m_bMatchRegExp = flag("bRegExp, bRE, bRegularExpression", false);
    q.m_bLabels = flag("bLabels", false);
    const QString sLabels = text("sLabels").trimmed();
    // Empty parts are dropped, so "a;b;" and "a;;b" both give the two labels a and b. Without any
    // text the label list keeps its initial state.
    if (!sLabels.isEmpty())
        q.m_vLabels = sLabels.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // A missing or unknown logic word keeps the query's own logic (any of the labels).
    const int nLogic = logicOprOf(text("sLabelLogic"));
    // Zero is a valid operator, so only a negative number means that the word was not recognised.
    if (nLogic >= 0)
        q.m_nLabelsLogicOpr = nLogic;
    q.m_bLabelsInclSub = flag("bSubLabels", false);
    q.m_bTweakDeepScan = flag("bDeepScan", true);
    q.m_bTweakMergeTitles = flag("bMergeTitles", true);
    x.bListOut = flag("bListOut", true);
    q.m_tCalendarStart = secondsOf(opt("tCalendarStart"));
    q.m_tCalendarEnd = secondsOf(opt("tCalendarEnd"));
    // A range counts only when both ends are valid dates. With just a start date the calendar
    // condition stays off; the range of modification times below follows the same rule.
    q.m_bCalendar = q.m_tCalendarStart != 0 && q.m_tCalendarEnd != 0;
    q.m_tLastModifiedStart = secondsOf(opt("tModifyStart"));
    q.m_tLastModifiedEnd = secondsOf(opt("tModifyEnd"));
    q.m_bLastModified = q.m_tLastModifiedStart != 0 && q.m_tLastModifiedEnd != 0;
    q.m_bRangeAllDbs = (x.iDbPos == -2);
    // This comes after the flags because it reads m_bMatchRegExp: regular expressions are allowed
    // when either the application setting or the script asks for them.
    q.findPhrase(sPhrase, _CQueryItem::deepScanPolicySetting(),
                 _CQueryItem::autoDetectRegExpSetting() || q.m_bMatchRegExp);
    return x;
}

// Has three kinds of result. Undefined means that the argument was no object, there is no main
// window or the query did not succeed; true means that the hits went to the results list;
// otherwise the hits themselves are returned. Since bListOut is on by default, a script that wants
// the hits must set it to false.
QJSValue _CPluginScriptable::runQuery(const QJSValue& p) const
{
    if (!p.isObject())
        return QJSValue();
    const _CScriptQuery x = scriptQueryOf(p);
    std::vector<_CQueryResult2> vHits;
    QMainWndBase* pWnd = QMainWndBase::s_pMainWnd;
    if (!pWnd || !runWindowQuery(*pWnd, x.iDbPos, x.xQuery, vHits, x.bListOut))
        return QJSValue();
    if (x.bListOut)
        return QJSValue(true);
    // Reached only with bListOut off. A query without hits gives an empty array or text, which
    // differs from the undefined of a failed one.
    return hitsValue(qjsEngine(this), vHits, x.sDelimiter);
}

// ---- the results list a script fills ----

void _CPluginScriptable::showResultsPane(bool bVisible, bool bClear) const
{
    if (QMainWndBase::s_pMainWnd)
        QMainWndBase::s_pMainWnd->showResultsPane(bVisible, bClear);
}

// Starts the sequence begin, append, end. The context is needed as well as the pane, because it
// keeps the mark that an update is open.
bool _CPluginScriptable::beginUpdateResultsList(const QString& sTitle, bool bCleanUp) const
{
    _CPluginContext* pContext = context();
    QDbSearchResPane* pPane = resultsPane();
    if (!pContext || !pPane)
        return false;
    const QString s = sTitle.isEmpty() ? QStringLiteral("Untitled search") : sTitle;
    if (!pPane->beginUpdate(s, bCleanUp))
        return false;
    // Set only after the pane has accepted the start, so that the mark does not claim an update
    // that never began. endUpdateResultsList takes it back.
    pContext->setResultsUpdateOpen(true);
    return true;
}

bool _CPluginScriptable::appendToResults(const QString& sDbFn, const QString& sQsfPath,
                                         const QString& sQsfName) const
{
    QDbSearchResPane* pPane = resultsPane();
    if (sDbFn.isEmpty() || sQsfPath.isEmpty() || !pPane)
        return false;
    // Rows name the item folder with its closing "/"; a row listed already is not added.
    const QString sPath = sQsfPath.endsWith(QLatin1Char('/')) ? sQsfPath : sQsfPath + QLatin1Char('/');
    const _CQueryResult2 xRow(sPath, sQsfName, sDbFn);
    std::vector<_CQueryResult2> vListed;
    // The current rows are read again on each call, so rows added earlier in the same update are
    // found too. The cost of one call grows with the length of the list.
    pPane->getSearchResults(nullptr, vListed);
    const QString sId = _CDbItems::identityOf(sDbFn);
    for (const _CQueryResult2& x : vListed)
        if (x == xRow && _CDbItems::identityOf(x.m_sDbPath) == sId)
            return false;
    // The result says whether the pane really listed the row, as it reports how many it took.
    return pPane->listOut(std::vector<_CQueryResult2>{xRow}, nullptr) > 0;
}

int _CPluginScriptable::endUpdateResultsList(const QString& sToHilite, bool bCache) const
{
    QDbSearchResPane* pPane = resultsPane();
    if (!pPane)
        return 0;
    // The mark is cleared before the pane finishes. Without a pane the method has already
    // returned, and the mark is left as it was.
    if (_CPluginContext* pContext = context())
        pContext->setResultsUpdateOpen(false);
    return pPane->endUpdate(sToHilite, bCache);
}

// ---- progress display ----

int _CPluginScriptable::initProgressRange(const QString& sTitle, int nMax) const
{
    // An empty title is replaced so that the display has a caption. The method returns 0 with or
    // without a context, so the value carries no information.
    if (_CPluginContext* pContext = context())
        pContext->progressIndicator()->init(sTitle.isEmpty() ? QStringLiteral("Untitled task") : sTitle, nMax,
                                            0);
    return 0;
}

// Advances the display by one step along with the message; ctrlProgressBar lets the script choose
// the step.
bool _CPluginScriptable::showProgressMsg(const QString& sMsg, bool bNonBlocking) const
{
    return ctrlProgressBar(sMsg, 1, bNonBlocking);
}

bool _CPluginScriptable::ctrlProgressBar(const QString& sMsg, int nStep, bool bNonBlocking) const
{
    _CPluginContext* pContext = context();
    // Without a context there is nothing to display, and true lets a script that loops on this
    // result carry on. With one, the indicator's own answer is returned.
    if (!pContext)
        return true;
    return pContext->progressIndicator()->stepIt(sMsg, bNonBlocking, nStep);
}

bool _CPluginScriptable::destroyProgressBar() const
{
    _CPluginContext* pContext = context();
    // Here a missing context gives false, unlike in ctrlProgressBar, because there was no display
    // to remove.
    return pContext && pContext->destroyProgressBar();
}
