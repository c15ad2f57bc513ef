// URL and thread-tag detection around a text cursor.
#include "editors/QTextCursorEx.h"

#include "editors/QCodeSyntaxHighlighter.h"

#include <QDebug>
#include <QJSEngine>
#include <QTextBlock>

#include <atomic>
#include <mutex>

namespace {

QVector<QRegularExpression>& urlList()
{
    static QVector<QRegularExpression> s_v;
    return s_v;
}

QVector<QRegularExpression>& threadList()
{
    static QVector<QRegularExpression> s_v;
    return s_v;
}

// Whether a list's loader has run: it runs once, and a list it could not fill stays empty.
// A flag is set (release) only once its list is filled, under the loaders' lock, so that a
// detection that sees it set (acquire) reads the whole list without taking the lock.
std::atomic<bool>& urlsRead()
{
    static std::atomic<bool> s_b{false};
    return s_b;
}

std::atomic<bool>& threadsRead()
{
    static std::atomic<bool> s_b{false};
    return s_b;
}

std::mutex& loadLock()
{
    static std::mutex s_x;
    return s_x;
}

bool loadPatterns(QJSEngine& xEngine, const QString& sLang, QVector<QRegularExpression>& vList,
                  const char* pszLog, std::atomic<bool>& bRead)
{
    bool bOk = false;
    // The keyword lists a definition declares are read from the global object: what an
    // earlier definition left there in the same engine must not stand in for them.
    for (const char* pszName : {"vTags", "vKeywords"})
        xEngine.globalObject().setProperty(QLatin1String(pszName), QJSValue());
    if (QCodeSyntaxHighlighter::retrieveSyntaxPatterns(xEngine, sLang)) {
        QCodeSyntaxHighlighter::_CKeywordRules vPairs;
        bOk = QCodeSyntaxHighlighter::loadKeywordPatterns(xEngine, vPairs, sLang) > 0;
        for (const auto& x : qAsConst(vPairs)) {
            if (!vList.contains(x.second))
                vList.append(x.second);
        }
    }
    bRead.store(true, std::memory_order_release);
    qDebug().noquote() << pszLog << vList.size();
    return bOk;
}

// The lists are read when a URL or a thread is first looked for, not at start-up: the
// script engine that reads them maps pages of its library that a start showing its first
// note in the HTML editor (which finds links in its page) never needs.
void readPatternsOnce()
{
    if (!urlsRead().load(std::memory_order_acquire) || !threadsRead().load(std::memory_order_acquire))
        QTextCursorEx::loadUrlAndThreadPatterns();
}

// The block of the cursor and its text; false for a null cursor or an empty block.
bool lineOf(const QTextCursor& c, QTextBlock& b, QString& sLine)
{
    if (c.isNull())
        return false;
    b = c.block();
    sLine = b.text();
    return !sLine.isEmpty();
}

} // namespace

bool QTextCursorEx::loadUrlPatterns()
{
    const std::lock_guard<std::mutex> xLock(loadLock());
    QJSEngine xEngine;
    return loadPatterns(xEngine, QStringLiteral("url"), urlList(), "Url patterns:", urlsRead());
}

bool QTextCursorEx::loadThreadPatterns()
{
    const std::lock_guard<std::mutex> xLock(loadLock());
    QJSEngine xEngine;
    return loadPatterns(xEngine, QStringLiteral("thread"), threadList(), "Thread patterns:", threadsRead());
}

void QTextCursorEx::loadUrlAndThreadPatterns()
{
    // A script engine costs more than the two definitions it runs (most of it the system's
    // work on its memory), so the lists not read yet are read in one. A second caller waits
    // for the first and then finds both read.
    const std::lock_guard<std::mutex> xLock(loadLock());
    if (urlsRead() && threadsRead())
        return;
    QJSEngine xEngine;
    if (!urlsRead())
        (void)loadPatterns(xEngine, QStringLiteral("url"), urlList(), "Url patterns:", urlsRead());
    if (!threadsRead())
        (void)loadPatterns(xEngine, QStringLiteral("thread"), threadList(),
                           "Thread patterns:", threadsRead());
}

const QVector<QRegularExpression>& QTextCursorEx::urlPatterns()
{
    return urlList();
}

const QVector<QRegularExpression>& QTextCursorEx::threadPatterns()
{
    return threadList();
}

QRegularExpressionMatch QTextCursorEx::_matchUrl(const QString& sLine, int nPos) const
{
    if (isNull())
        return QRegularExpressionMatch();
    readPatternsOnce();
    for (const QRegularExpression& re : urlList()) {
        QRegularExpressionMatchIterator it = re.globalMatch(sLine);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedLength() <= 0)
                continue;
            if (nPos < 0 || (m.capturedStart() <= nPos && m.capturedEnd() >= nPos))
                return m;
            if (m.capturedStart() > nPos)
                break; // later matches start further right
        }
    }
    return QRegularExpressionMatch();
}

QPair<QString, QTextCursor> QTextCursorEx::detectUrl() const
{
    QPair<QString, QTextCursor> xResult;
    QTextBlock b;
    QString sLine;
    if (!lineOf(*this, b, sLine))
        return xResult;
    const QRegularExpressionMatch m = _matchUrl(sLine, positionInBlock());
    if (!m.hasMatch() || m.captured().isEmpty())
        return xResult;
    QTextCursor c(b);
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, m.capturedStart());
    c.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, m.capturedLength());
    xResult.first = m.captured();
    xResult.second = c;
    return xResult;
}

QPair<QString, QTextCursor> QTextCursorEx::detectThread() const
{
    QPair<QString, QTextCursor> xResult;
    QTextBlock b;
    QString sLine;
    if (!lineOf(*this, b, sLine))
        return xResult;
    const int nCol = positionInBlock();
    static const QRegularExpression s_reSpace(QStringLiteral("\\s+"));
    readPatternsOnce();
    for (const QRegularExpression& re : threadList()) {
        QRegularExpressionMatchIterator it = re.globalMatch(sLine);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedStart() > nCol)
                break;
            if (m.capturedEnd() < nCol)
                continue;
            // The first match covering the column is the one examined.
            const QString sGroup = m.captured(1);
            const QString sName = sGroup.trimmed().replace(s_reSpace, QStringLiteral(" "));
            if (!sName.isEmpty()) {
                int nLead = 0;
                while (nLead < sGroup.length() && sGroup.at(nLead).isSpace())
                    ++nLead;
                int nTrail = sGroup.length();
                while (nTrail > nLead && sGroup.at(nTrail - 1).isSpace())
                    --nTrail;
                QTextCursor c(b);
                c.setPosition(b.position() + m.capturedStart(1) + nLead);
                c.setPosition(b.position() + m.capturedStart(1) + nTrail, QTextCursor::KeepAnchor);
                xResult.first = sName;
                xResult.second = c;
            }
            break;
        }
    }
    return xResult;
}
