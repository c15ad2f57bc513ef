// Loading of syntax definitions and highlight styles: the syntax chooser, the keyword and
// remark classes of each definition, the style files of the base and current themes and
// the language list.
#include "editors/QCodeSyntaxHighlighter.h"

#include "core/CssUtils.h"
#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "core/TextFile.h"
#include "settings/AppSettings.h"
#include "settings/UiMacros.h"
#include "widgets/JSValue.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJSEngine>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString joined(const QString& sFolder, const QString& sName)
{
    return _CLocalFile::concatenate(sFolder, sName, QStringLiteral("/"));
}

// The string form of a script value; undefined and null give an empty text.
QString textOf(const QJSValue& v)
{
    // QJSValue::toString would turn these two into the words "undefined" and "null", which would
    // then pass for a real class name or pattern.
    return (v.isUndefined() || v.isNull()) ? QString() : v.toString();
}

void logScriptError(const QJSValue& vErr, const QString& sPath)
{
    qCritical().noquote() << "Uncaught exception at line"
                          << vErr.property(QStringLiteral("lineNumber")).toInt() << "in file" << sPath << ":"
                          << vErr.toString();
}

// Evaluates a support script file in the engine; an unreadable file is an empty script.
QJSValue evaluateFile(QJSEngine& xEngine, const QString& sPath)
{
    return xEngine.evaluate(_CTextFile::load(sPath, QStringLiteral("auto")), sPath, 1);
}

// The class name of a keyword or remark class: one leading "." removed, lower case, "tag"
// when empty.
QString classNameOf(const QJSValue& vClass)
{
    static const QRegularExpression s_reDot(QStringLiteral("^\\."));
    QString s = textOf(vClass.property(QStringLiteral("classname")));
    // A definition may write its class as a selector: ".Keyword" becomes "keyword", the same key
    // under which _addStyle stores the format for that selector.
    s.remove(s_reDot);
    s = s.toLower();
    return s.isEmpty() ? QStringLiteral("tag") : s;
}

// The multiline option lets ^ and $ match at line breaks inside the subject as well as at its
// ends. Case matters unless the class asks for nocase.
QRE compiled(const QString& sPattern, bool bNoCase)
{
    QRegularExpression::PatternOptions nOpts = QRegularExpression::MultilineOption;
    if (bNoCase)
        nOpts |= QRegularExpression::CaseInsensitiveOption;
    QRE re(sPattern, nOpts);
    re.optimize();
    return re;
}

// Looks the array up among the globals the evaluated definition left in the engine. The callers
// pass alternative names in one comma-separated text and test the result with isArray, since a
// definition need not have such an array.
QJSValue arrayOf(QJSEngine& xEngine, const QString& sNames)
{
    return _CJSValue(xEngine.globalObject()).property(sNames);
}

// The character format of one style rule's properties (names compared exactly).
QTextCharFormat formatOf(const QMap<QString, QString>& mProps)
{
    static const QRegularExpression s_reNotNumber(QStringLiteral("[^0-9.]"));
    static const QRegularExpression s_reItalic(QStringLiteral("\\bitalic\\b"));
    static const QRegularExpression s_reUnderline(QStringLiteral("\\bunderline\\b"));
    static const QRegularExpression s_reStrike(QStringLiteral("\\b(line-through|strikeout)\\b"));
    QTextCharFormat xFmt;
    // The map yields its keys in sorted order, not in the order of the style sheet. When a rule
    // has both "background" and "background-color", the latter comes second and its valid colour
    // replaces the other.
    for (auto it = mProps.constBegin(); it != mProps.constEnd(); ++it) {
        const QString& sName = it.key();
        const QString& sValue = it.value();
        if (sName.isEmpty() || sValue.isEmpty())
            continue;
        if (sName == QLatin1String("color")) {
            // QColor reads names such as "red" and forms such as "#ff0000". Other text gives an
            // invalid colour, and the format then keeps no foreground of its own.
            const QColor c(sValue);
            if (c.isValid())
                xFmt.setForeground(QBrush(c, Qt::SolidPattern));
        } else if (sName == QLatin1String("background") || sName == QLatin1String("background-color")) {
            const QColor c(sValue);
            if (c.isValid())
                xFmt.setBackground(QBrush(c, Qt::SolidPattern));
        } else if (sName == QLatin1String("font-family")) {
            xFmt.setFontFamily(sValue);
        } else if (sName == QLatin1String("font-size")) {
            // Any unit reads as points; a size that reads as nothing is not applied.
            const double d = QString(sValue).remove(s_reNotNumber).toDouble();
            if (d > 0)
                xFmt.setFontPointSize(d);
        } else if (sName == QLatin1String("font-weight")) {
            // The weights are on Qt's scale where 50 is normal and 75 is bold. The lookup is
            // exact, so a CSS number such as 700 is not found and leaves the weight unset.
            static const QMap<QString, int> s_mWeights = {
                {QStringLiteral("bolder"), 87},   {QStringLiteral("bold"), 75},
                {QStringLiteral("demibold"), 63}, {QStringLiteral("normal"), 50},
                {QStringLiteral("light"), 25},    {QStringLiteral("lighter"), 25},
            };
            const auto itWeight = s_mWeights.constFind(sValue);
            if (itWeight != s_mWeights.constEnd())
                xFmt.setFontWeight(itWeight.value());
        } else if (sName == QLatin1String("font-style")) {
            if (s_reItalic.match(sValue).hasMatch())
                xFmt.setFontItalic(true);
        } else if (sName == QLatin1String("text-decoration")) {
            // The first word found in this order decides, and one property sets one attribute:
            // "underline line-through" gives an underlined format.
            if (s_reItalic.match(sValue).hasMatch())
                xFmt.setFontItalic(true);
            else if (s_reUnderline.match(sValue).hasMatch())
                xFmt.setFontUnderline(true);
            else if (s_reStrike.match(sValue).hasMatch())
                xFmt.setFontStrikeOut(true);
        }
    }
    return xFmt;
}

} // namespace

// Runs syntax.js in an engine of its own and calls its global function syntaxFor with the file
// type and an options object. The script may answer with one text of names or with an array;
// another kind of result, such as an Error object thrown inside the call, leaves the list empty.
QStringList QCodeSyntaxHighlighter::syntaxFor(const QString& sFileType, const QString& sCode,
                                              unsigned int nFlags)
{
    QStringList vNames;
    if (sFileType.isEmpty())
        return vNames;
    const QString sPath = joined(g_xOpt.getPathToHlqt(), QStringLiteral("syntax.js"));
    QJSEngine xEngine;
    const QJSValue vResult = evaluateFile(xEngine, sPath);
    if (vResult.isError()) {
        logScriptError(vResult, sPath);
        return vNames;
    }
    QJSValue vFunc = xEngine.globalObject().property(QStringLiteral("syntaxFor"));
    if (!vFunc.isCallable())
        return vNames;
    QJSValue vOpts = xEngine.newObject();
    const struct
    {
        const char* pszName;
        unsigned int nBit;
    } vBits[] = {
        {"thread", FlagThread}, {"url", FlagUrl}, {"num", FlagNum}, {"date", FlagDate}, {"time", FlagTime}};
    // Every option is set, to its bit or to 0, so the script can test it as a truth value. With
    // nFlags 12, url is 4, num is 8 and the other three are 0. FlagFoundStyle is not passed on, as
    // it concerns style files and not the choice of syntax.
    for (const auto& b : vBits)
        vOpts.setProperty(QLatin1String(b.pszName), (nFlags & b.nBit) ? b.nBit : 0u);
    vOpts.setProperty(QStringLiteral("sCode"), sCode);

    const QJSValue vNamesOut = vFunc.call({QJSValue(sFileType), vOpts});
    if (vNamesOut.isString()) {
        static const QRegularExpression s_reSep(QStringLiteral("[\\s,;+:/\\\\]+"));
        // This split keeps empty parts, so "cpp;" gives "cpp" and an empty name. Such a name does
        // no harm in _addSyntaxList, because retrieveSyntaxPatterns returns false for it.
        vNames = vNamesOut.toString().trimmed().split(s_reSep);
    } else if (vNamesOut.isArray()) {
        const quint32 n = vNamesOut.property(QStringLiteral("length")).toUInt();
        for (quint32 i = 0; i < n; ++i) {
            const QString s = vNamesOut.property(i).toString().trimmed();
            if (!s.isEmpty())
                vNames << s;
        }
    }
    // The first of several equal names stays in its place, so the script's order is kept. It
    // becomes the order in which _addSyntaxList loads rules and lists style files.
    if (!vNames.isEmpty())
        vNames.removeDuplicates();
    return vNames;
}

// The result of a successful run is the set of globals the script leaves in xEngine.
// loadKeywordPatterns and loadRemarkPatterns read them from there, so this must run first and on
// the same engine.
bool QCodeSyntaxHighlighter::retrieveSyntaxPatterns(QJSEngine& xEngine, const QString& sSyntaxName)
{
    if (sSyntaxName.isEmpty())
        return false;
    const QString sPath = joined(g_xOpt.getPathToHlqt(), sSyntaxName + QStringLiteral(".js"));
    const QJSValue vResult = evaluateFile(xEngine, sPath);
    if (vResult.isError()) {
        logScriptError(vResult, sPath);
        _CJSValue(vResult).showErrMsg(
            QStringLiteral("Uncaught exception during retrieval of syntax patterns."), sPath);
        return false;
    }
    return true;
}

// Turns the entries of the definition's keyword array into compiled rules at the end of vRules.
// Rules already there stay in front, so one list can gather the classes of several definitions.
int QCodeSyntaxHighlighter::loadKeywordPatterns(QJSEngine& xEngine, _CKeywordRules& vRules,
                                                const QString& sSyntaxName)
{
    const QJSValue vTags = arrayOf(xEngine, QStringLiteral("vTags, vKeywords"));
    if (!vTags.isArray())
        return 0;
    static const QRegularExpression s_reTagJunk(QStringLiteral("[\\s\\[\\]\\(\\)\\{\\}]+"));
    int nAdded = 0;
    const quint32 n = vTags.property(QStringLiteral("length")).toUInt();
    for (quint32 i = 0; i < n; ++i) {
        const QJSValue vClass = vTags.property(i);
        if (!vClass.isObject())
            continue;
        const QString sClass = classNameOf(vClass);
        QString sPattern = textOf(vClass.property(QStringLiteral("pattern")));
        // A pattern given by the class is used as it stands, and its tags are then ignored. The
        // word list serves classes without a pattern.
        if (sPattern.isEmpty()) {
            QString sWords = textOf(vClass.property(QStringLiteral("tags")));
            // Blanks and brackets go first, then commas become alternatives: "if, else, (while)"
            // turns into "if,else,while" and ends as "\b(if|else|while)\b". Words must be
            // separated by commas, since "if else" would run together as "ifelse".
            sWords.remove(s_reTagJunk);
            sWords.replace(QLatin1Char(','), QLatin1Char('|'));
            sPattern = QStringLiteral("\\b(") + sWords + QStringLiteral(")\\b");
        }
        const QRE re = compiled(sPattern, vClass.property(QStringLiteral("nocase")).toBool());
        // The search covers the whole list, including rules from definitions loaded earlier. Both
        // class and expression must agree; the same pattern under another class is a rule of its
        // own.
        const bool bDuplicate =
            std::any_of(vRules.cbegin(), vRules.cend(),
                        [&](const QPair<QString, QRE>& x) { return x.first == sClass && x.second == re; });
        if (bDuplicate) {
            qWarning().noquote() << "Duplicate keyword class:" << sClass
                                 << _CNamedVar<QString>("lang", sSyntaxName)
                                 << _CNamedVar<QString>("pattern", sPattern);
            continue;
        }
        vRules.append(qMakePair(sClass, re));
        ++nAdded;
    }
    return nAdded;
}

// Works like loadKeywordPatterns, but a rule here is a pair of expressions, one that opens the
// remark and one that closes it.
int QCodeSyntaxHighlighter::loadRemarkPatterns(QJSEngine& xEngine, _CRemarkRules& vRules,
                                               const QString& sSyntaxName)
{
    const QJSValue vRems = arrayOf(xEngine, QStringLiteral("vComments, vRemarks, vRems"));
    if (!vRems.isArray())
        return 0;
    int nAdded = 0;
    const quint32 n = vRems.property(QStringLiteral("length")).toUInt();
    for (quint32 i = 0; i < n; ++i) {
        const QJSValue vClass = vRems.property(i);
        if (!vClass.isObject())
            continue;
        QString sStart = textOf(vClass.property(QStringLiteral("start")));
        QString sEnd = textOf(vClass.property(QStringLiteral("end")));
        const bool bRegExp = vClass.property(QStringLiteral("regexp")).toBool();
        const bool bNoCase = vClass.property(QStringLiteral("nocase")).toBool();
        const QString sClass = classNameOf(vClass);
        if (!bRegExp) {
            sStart = QRegularExpression::escape(sStart);
            sEnd = QRegularExpression::escape(sEnd);
        }
        // An empty expression matches at every position, so a remark class needs both delimiters
        // and is passed over when one is missing.
        if (sStart.isEmpty() || sEnd.isEmpty())
            continue;
        const QRE reStart = compiled(sStart, bNoCase);
        const QRE reEnd = compiled(sEnd, bNoCase);
        // Class, start and end must all agree. Two classes that open alike but close differently
        // are both kept.
        const bool bDuplicate = std::any_of(vRules.cbegin(), vRules.cend(), [&](const auto& x) {
            return x.first == sClass && x.second.first == reStart && x.second.second == reEnd;
        });
        if (bDuplicate) {
            qWarning().noquote() << "Duplicate comment class:" << sClass
                                 << _CNamedVar<QString>("lang", sSyntaxName);
            continue;
        }
        vRules.append(qMakePair(sClass, qMakePair(reStart, reEnd)));
        ++nAdded;
    }
    return nAdded;
}

// Adds to the rules and styles already held and does not clear them. The result is the total now
// in both rule lists, not the growth: with 12 keyword and 3 remark rules it is 15.
int QCodeSyntaxHighlighter::_addSyntaxList(const QStringList& vSyntaxNames, bool bBaseStyle, bool bFoundStyle)
{
    qDebug().noquote() << "applyHlqt:" << vSyntaxNames.join(QStringLiteral(" + "));
    QStringList vTags;
    for (const QString& sName : vSyntaxNames) {
        // A new engine for each definition keeps its globals apart. In a shared one, a definition
        // without vTags would still find the array of the one before and load its classes again
        // under the wrong name.
        QJSEngine xEngine;
        if (retrieveSyntaxPatterns(xEngine, sName)) {
            loadKeywordPatterns(xEngine, m_vKeywordRules, sName);
            loadRemarkPatterns(xEngine, m_vRemarkRules, sName);
            // A definition whose script failed is left out here, so its style files are not looked
            // for either.
            vTags << sName;
        }
    }
    // With no usable definition there is nothing to colour, and no style file is read, not even
    // the general hlqt.css.
    if (!vTags.isEmpty()) {
        QStringList vFiles;
        // A path listed before keeps its first place, so when both themes use the same folder the
        // second round adds nothing new.
        auto add = [&vFiles](const QString& sPath) {
            if (!vFiles.contains(sPath))
                vFiles << sPath;
        };
        auto styleFile = [](const QString& sFolder, const QString& sTag) {
            return joined(sFolder, sTag.isEmpty() ? QStringLiteral("hlqt.css")
                                                  : QStringLiteral("hlqt_%1.css").arg(sTag));
        };
        const QString sBase = g_xOpt.getPathToBaseUITheme();
        const bool bBase = !sBase.isEmpty() && QFileInfo(sBase).isDir();
        // Added without a look at the disk, because _loadCssFiles falls back to the qss file of
        // the same name. The other files are listed if their css file exists.
        if (bBaseStyle && bBase)
            add(styleFile(sBase, QString()));
        // Appended after the syntax names, so the match style file follows those of the syntaxes
        // in both theme folders.
        if (bFoundStyle)
            vTags << _tagOfStyleFound();
        if (bBase) {
            for (const QString& sTag : qAsConst(vTags)) {
                const QString sPath = styleFile(sBase, sTag);
                if (QFileInfo(sPath).isFile())
                    add(sPath);
            }
        }
        const QString sCur = g_xOpt.getPathToCurUITheme();
        // The leading empty tag stands for the general hlqt.css of the current theme, which is
        // taken whatever bBaseStyle says. For the syntax "cpp" the full order is base hlqt.css,
        // base hlqt_cpp.css, current hlqt.css, current hlqt_cpp.css.
        for (const QString& sTag : QStringList(QString()) + vTags) {
            const QString sPath = styleFile(sCur, sTag);
            if (QFileInfo(sPath).isFile())
                add(sPath);
        }
        _loadCssFiles(vFiles);
    }
    return m_vKeywordRules.size() + m_vRemarkRules.size();
}

// Joins the files into one text, which then passes through the macros, the removal of redundant
// parts and the removal of line comments before it is parsed. Each parsed rule becomes a format in
// m_mStyles.
int QCodeSyntaxHighlighter::_loadCssFiles(const QStringList& vFiles)
{
    QString sText;
    for (const QString& sFile : vFiles) {
        // The line break keeps files apart. Without it, a line comment at the end of one file
        // would swallow the first line of the next.
        if (!sText.isEmpty())
            sText += QLatin1Char('\n');
        QString sPath = sFile;
        if (!QFileInfo(sPath).isFile())
            sPath = _CLocalFile::changeExtension(sPath, QStringLiteral("qss"));
        if (QFileInfo(sPath).isFile()) {
            sText += _CTextFile::load(sPath, QStringLiteral("auto"));
            qDebug().noquote() << "applyCss:" << sPath;
        }
    }
    sText = uiMacros().apply(sText, true);
    sText = _CCssUtils::eliminateRedundant(sText);
    // The dump shows the text after macro replacement but still with its line comments. A failed
    // write is merely logged, and loading goes on.
    if (g_xOpt.m_bAppTweakDumpAppQssToFile) {
        const QString sName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                              QString::number(g_xOpt.m_nVerMajor) + QStringLiteral("_hlqt.css");
        if (_CTextFile::saveUtf8(joined(QDir::homePath(), sName), sText, true) < 0)
            qWarning().noquote() << "Failed to write the highlight style dump:" << sName;
    }
    if (!sText.isEmpty()) {
        static const QRegularExpression s_reLines(QStringLiteral("[\\r\\n]+"));
        static const QRegularExpression s_reLineComment(QStringLiteral("//(.*)$"));
        QStringList vLines;
        for (QString sLine : sText.split(s_reLines, Qt::SkipEmptyParts)) {
            // Comments have to be cut while the lines are still separate; after the join below,
            // one "//" would remove all the text behind it. The cut starts at the first "//"
            // wherever it stands, so a property value cannot contain one.
            sLine = sLine.remove(s_reLineComment).trimmed();
            if (!sLine.isEmpty())
                vLines << sLine;
        }
        sText = vLines.join(QLatin1Char(' '));
    }
    int nAdded = 0;
    const _CCssUtils::_CStyleMap mRules = _CCssUtils::parse(sText);
    for (auto it = mRules.constBegin(); it != mRules.constEnd(); ++it)
        nAdded += _addStyle(it.key(), formatOf(it.value()));
    return nAdded;
}

int QCodeSyntaxHighlighter::_addStyle(const QString& sSelectors, const QTextCharFormat& xFormat)
{
    static const QRegularExpression s_reComma(QStringLiteral("[,]+"));
    static const QRegularExpression s_reDot(QStringLiteral("^\\."));
    const int nBefore = m_mStyles.size();
    for (QString sName : sSelectors.split(s_reComma, Qt::SkipEmptyParts)) {
        sName = sName.remove(s_reDot).trimmed().toLower();
        if (!sName.isEmpty())
            m_mStyles.insert(sName, xFormat);
    }
    return m_mStyles.size() - nBefore;
}

// Runs each script of the folder in an engine of its own just to read its caption. The chooser
// syntax.js matches the filter too and is listed if it sets a caption.
void QCodeSyntaxHighlighter::languagesAvailable(QList<QPair<QString, QString>>& vList)
{
    const QDir xDir(g_xOpt.getPathToHlqt());
    const QFileInfoList vFiles =
        xDir.entryInfoList(QStringList(QStringLiteral("*.js")), QDir::Files, QDir::Name);
    for (const QFileInfo& xFile : vFiles) {
        const QString sName = _CLocalFile::titleOf(xFile.fileName());
        QJSEngine xEngine;
        const QJSValue vResult = evaluateFile(xEngine, xFile.filePath());
        if (vResult.isError()) {
            qCritical().noquote() << "Uncaught exception at line"
                                  << vResult.property(QStringLiteral("lineNumber")).toInt() << "@"
                                  << xFile.fileName() << ":" << vResult.toString();
            // A broken script costs its own entry and a log line; no error box appears, unlike in
            // retrieveSyntaxPatterns.
            continue;
        }
        const QString sCaption =
            textOf(_CJSValue(xEngine.globalObject()).property(QStringLiteral("sCaption, sTitle")));
        if (!sCaption.isEmpty())
            vList.append(qMakePair(sName, sCaption));
    }
    // QString's < compares character codes, so capitals come before small letters: "XML" stands
    // before "awk". Entries with equal captions may come out in either order.
    std::sort(vList.begin(), vList.end(),
              [](const QPair<QString, QString>& a, const QPair<QString, QString>& b) {
                  return a.second < b.second;
              });
}
