// The highlighter's block algorithm, match occurrences and the HTML rendering of code.
#include "editors/QCodeSyntaxHighlighter.h"

#include "core/NamedVar.h"
#include "editors/QTextDocumentEx.h"
#include "settings/AppSettings.h"

#include <QDebug>
#include <QRegularExpression>
#include <QVector>

namespace {

// Formats code one text block at a time and can render it as HTML. highlightBlock runs up to three
// passes, for keywords, remarks and match occurrences; each overwrites the formats of the one
// before where they overlap. The passes find their formats by class name in m_mStyles. The block
// state links the lines: -1 means outside a remark, any other value is the index of the remark
// rule still open at the line's end.
bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

} // namespace

QCodeSyntaxHighlighter::QCodeSyntaxHighlighter(QTextDocument* pDoc, const QString& sFileType)
    : QSyntaxHighlighter(pDoc)
{
    setFileType(sFileType, QString(), 0);
}

QCodeSyntaxHighlighter::QCodeSyntaxHighlighter(QTextDocument* pDoc, const QStringList& vSyntaxNames)
    : QSyntaxHighlighter(pDoc)
{
    _addSyntaxList(vSyntaxNames, true, false);
}

QCodeSyntaxHighlighter::~QCodeSyntaxHighlighter() = default;

QStringList QCodeSyntaxHighlighter::setFileType(const QString& sFileType, const QString& sCode,
                                                unsigned int nFlags)
{
    // The match rules are not cleared, so highlighted occurrences outlive a change of file type.
    m_mStyles.clear();
    m_vKeywordRules.clear();
    m_vRemarkRules.clear();
    QStringList vNames;
    if (!sFileType.isEmpty()) {
        vNames = syntaxFor(sFileType, sCode, nFlags);
        _addSyntaxList(vNames, true, (nFlags & FlagFoundStyle) != 0);
    }
    m_sFileType = sFileType;
    m_vSyntaxNames = vNames;
    return vNames;
}

QString QCodeSyntaxHighlighter::_tagOfStyleFound()
{
    const QString s = g_xOpt.m_sContentStyleNameToHighlightOccurrences;
    return s.isEmpty() ? QStringLiteral("found") : s;
}

// Replaces the earlier rule even when the new expression is invalid, which leaves no occurrences
// marked. Only the rule list changes here; a block shows the new rule when it is next highlighted.
void QCodeSyntaxHighlighter::highlightMatchOccurrences(const QRE& re)
{
    m_vMatchRules.clear();
    if (re.isValid())
        m_vMatchRules.append(qMakePair(_tagOfStyleFound(), re));
    else
        qWarning().noquote() << "Bad regexp:" << QStringLiteral("<%1>").arg(re.pattern())
                             << _CNamedVar<int>("iErrorOff", re.patternErrorOffset());
}

void QCodeSyntaxHighlighter::clearMatchOccurrences()
{
    m_vMatchRules.clear();
}

void QCodeSyntaxHighlighter::highlightBlock(const QString& sText)
{
    const int nPrev = previousBlockState();
    static const QRegularExpression s_reNonBlank(QStringLiteral("\\S"));
    if (!s_reNonBlank.match(sText).hasMatch()) {
        // A blank block neither formats anything nor ends a remark.
        setCurrentBlockState(nPrev);
        return;
    }
    // A line that begins inside a remark gets no keyword formats at all.
    if (nPrev < 0)
        keywordPass(sText);
    // The state is stored with the block and survives from earlier runs. It is reset first because
    // remarkPass sets it only when a remark stays open.
    setCurrentBlockState(-1);
    remarkPass(sText, nPrev);
    matchPass(sText);
}

// Scans the line left to right, each time formatting the earliest match of all the rules and going
// on behind it.
void QCodeSyntaxHighlighter::keywordPass(const QString& sText)
{
    const int nLen = sText.length();
    const int nRules = m_vKeywordRules.size();
    // The first match of each rule at or after the scan position. A match found from an
    // earlier position stays the first one until the scan passes its start, so it is kept
    // and each rule searches the line left to right once.
    struct _CNext
    {
        int nStart = -2; // -2: not searched yet, -1: no further match
        int nLen = 0;
    };
    QVector<_CNext> vNext(nRules);
    int nPos = 0;
    while (nPos < nLen) {
        int iBest = -1;
        int nBestStart = 0;
        int nBestLen = 0;
        for (int i = 0; i < nRules; ++i) {
            _CNext& x = vNext[i];
            if (x.nStart == -1)
                continue;
            // Also true for the initial -2, so the first round searches every rule. Later only
            // rules whose stored match starts before the scan position search again.
            if (x.nStart < nPos) {
                const QRegularExpressionMatch m = m_vKeywordRules.at(i).second.match(sText, nPos);
                x.nStart = m.hasMatch() ? m.capturedStart() : -1;
                x.nLen = m.hasMatch() ? m.capturedLength() : 0;
                if (x.nStart == -1)
                    continue;
            }
            if (x.nLen == 0)
                continue; // a zero-length match does not count
            // At the same start the longer match wins, so "int" beats "in"; at equal length the
            // earlier rule does.
            if (iBest < 0 || x.nStart < nBestStart || (x.nStart == nBestStart && x.nLen > nBestLen)) {
                iBest = i;
                nBestStart = x.nStart;
                nBestLen = x.nLen;
            }
        }
        if (iBest < 0)
            return;
        const QString& sClass = m_vKeywordRules.at(iBest).first;
        const auto itStyle = m_mStyles.constFind(sClass);
        // A class without a style ends the pass for this line; formats already set stay.
        if (itStyle == m_mStyles.constEnd()) {
            qWarning().noquote() << "Syntax stylesheet class not found:" << sClass;
            return;
        }
        const int nEnd = nBestStart + nBestLen;
        // Blanks at both ends stay unformatted. A match " if " at 3 to 6 formats 4 and 5.
        int s = nBestStart;
        while (s < nEnd && isBlank(sText.at(s)))
            ++s;
        int e = nEnd;
        while (e > s && isBlank(sText.at(e - 1)))
            --e;
        if (s >= e) {
            nPos = nEnd;
            continue;
        }
        setFormat(s, e - s, itStyle.value());
        // Continues at the trimmed end, 6 in that example, so that another rule can still match
        // from the trailing blank.
        nPos = e;
    }
}

// Formats the remarks of one line, starting inside the remark that nPrevState names, if any.
void QCodeSyntaxHighlighter::remarkPass(const QString& sText, int nPrevState)
{
    const int nRules = m_vRemarkRules.size();
    // Tries the rules in list order; the first one with a match at or after nFrom is taken,
    // wherever in the line that match starts.
    auto firstStarting = [&](int nFrom, int& k, int& p, int& m) {
        for (int i = 0; i < nRules; ++i) {
            const QRegularExpressionMatch x = m_vRemarkRules.at(i).second.first.match(sText, nFrom);
            if (x.hasMatch()) {
                k = i;
                p = x.capturedStart();
                m = x.capturedLength();
                return true;
            }
        }
        return false;
    };
    int k = -1;
    int p = 0;
    int m = 0;
    if (nPrevState < 0) {
        if (!firstStarting(0, k, p, m))
            return;
    } else {
        // The open remark continues from the line's start: p and m stay 0, so its end is sought
        // from the first character.
        k = nPrevState;
    }
    // The upper bound also covers a state left over from a longer rule list.
    while (k >= 0 && k < nRules) {
        const auto& xRule = m_vRemarkRules.at(k);
        const QRegularExpressionMatch e = xRule.second.second.match(sText, p + m);
        int nLen = 0;
        if (!e.hasMatch()) {
            setCurrentBlockState(k);
            nLen = sText.length() - p;
        } else {
            nLen = e.capturedStart() - p + e.capturedLength();
        }
        // An empty stretch would leave the position unchanged and the loop would not end.
        if (nLen < 1)
            break;
        setFormat(p, nLen, m_mStyles.value(xRule.first));
        if (!firstStarting(p + nLen, k, p, m))
            break;
    }
}

void QCodeSyntaxHighlighter::matchPass(const QString& sText)
{
    for (const auto& xRule : qAsConst(m_vMatchRules)) {
        const QTextCharFormat xFmt = m_mStyles.value(xRule.first);
        int nPos = 0;
        while (true) {
            const QRegularExpressionMatch m = xRule.second.match(sText, nPos);
            // An empty match ends the rule's scan of this line, as the position could not advance.
            if (!m.hasMatch() || m.capturedLength() <= 0)
                break;
            setFormat(m.capturedStart(), m.capturedLength(), xFmt);
            nPos = m.capturedEnd();
        }
    }
}

// Works on a temporary document, with the syntax names split at blanks and punctuation: "cpp,
// html" gives "cpp" and "html".
QString QCodeSyntaxHighlighter::highlight(const QString& sCode, const QString& sSyntaxes, double dFontSize)
{
    if (sCode.isEmpty())
        return QString();
    QTextDocumentEx xDoc(nullptr, nullptr);
    xDoc.preferFixedPitchFont();
    xDoc.setDefaultFontSize(dFontSize);
    xDoc.setPlainText(sCode);
    static const QRegularExpression s_reSep(QStringLiteral("[\\s,;+:/\\\\]+"));
    const QStringList vNames = sSyntaxes.split(s_reSep);
    {
        // The highlighter must still exist when applyAdditionalFormats runs: its destructor
        // detaches it from the document and removes its formats from the block layouts. The
        // explicit rehighlight is needed because Qt otherwise defers the first run to the event
        // loop.
        QCodeSyntaxHighlighter xHighlighter(&xDoc, vNames);
        xHighlighter.rehighlight();
        xDoc.applyAdditionalFormats();
    }
    return xDoc.toHtml("UTF-8");
}
