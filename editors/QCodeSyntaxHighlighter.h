// Block-by-block colouring of a text document by syntax definitions (keyword and remark
// rules from scripts in the "hlqt" folder) and highlight styles (the "hlqt" CSS files of
// the themes), plus match occurrences; also renders code into highlighted HTML. The file
// formats are described in docs/syntax-definitions.md.
#pragma once

#include "core/QRE.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QJSEngine;

class QCodeSyntaxHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    using _CKeywordRules = QList<QPair<QString, QRE>>;
    using _CRemarkRules = QList<QPair<QString, QPair<QRE, QRE>>>;

    // Bits of the flags of setFileType.
    enum : unsigned int {
        FlagFoundStyle = 1, // also load the style files of the match-occurrence class
        FlagThread = 2,     // the chooser's option "thread"
        FlagUrl = 4,        // "url"
        FlagNum = 8,        // "num"
        FlagDate = 16,      // "date"
        FlagTime = 32,      // "time"
    };

    // setFileType(sFileType, "", 0).
    QCodeSyntaxHighlighter(QTextDocument* pDoc, const QString& sFileType);
    // Exactly the named definitions with the base styles, no chooser and no
    // match-occurrence styles; file type and syntax names stay empty.
    QCodeSyntaxHighlighter(QTextDocument* pDoc, const QStringList& vSyntaxNames);
    ~QCodeSyntaxHighlighter() override;

    // Replaces the rules and styles (the match rule stays) with those the chooser picks
    // for the file type; returns the syntax names chosen. Does not re-highlight.
    QStringList setFileType(const QString& sFileType, const QString& sCode, unsigned int nFlags);
    const QString& fileType() const { return m_sFileType; }
    const QStringList& syntaxNames() const { return m_vSyntaxNames; }

    // Sets the one match rule (class _tagOfStyleFound()); an invalid pattern leaves none,
    // with the warning "Bad regexp:". Neither re-highlights.
    void highlightMatchOccurrences(const QRE& re);
    void clearMatchOccurrences();

    // The code as the rich-text HTML export of a fixed-pitch document (font size below 1:
    // the default) highlighted with the syntaxes (names separated by blanks , ; + : / \);
    // empty for empty code.
    static QString highlight(const QString& sCode, const QString& sSyntaxes, double dFontSize);
    // "Content.StyleNameToHighlightOccurrences", or "found" when that is empty.
    static QString _tagOfStyleFound();

    // --- loading (QCodeSyntaxHighlighterLoad.cpp) ---
    // The chooser's syntax names for a file type, without repeats; empty for an empty file
    // type or when the chooser fails (logged).
    static QStringList syntaxFor(const QString& sFileType, const QString& sCode, unsigned int nFlags);
    // Loads the rules of each name, then the style files; the number of rules now held.
    int _addSyntaxList(const QStringList& vSyntaxNames, bool bBaseStyle, bool bFoundStyle);
    // Reads the style files in order into the style table; the number of entries added.
    int _loadCssFiles(const QStringList& vFiles);
    // Stores the format under each class of the selectors; the growth of the table.
    int _addStyle(const QString& sSelectors, const QTextCharFormat& xFormat);
    // Appends (syntax name, caption) for every definition with a caption, then sorts the
    // whole list by caption.
    static void languagesAvailable(QList<QPair<QString, QString>>& vList);
    // Evaluates one definition in the engine; false for an empty name or a script error
    // (logged and shown in the script error box). A missing file evaluates as empty.
    static bool retrieveSyntaxPatterns(QJSEngine& xEngine, const QString& sSyntaxName);
    // Append the keyword (remark) classes of the definition evaluated in the engine;
    // return the number appended. The name serves the log only.
    static int loadKeywordPatterns(QJSEngine& xEngine, _CKeywordRules& vRules, const QString& sSyntaxName);
    static int loadRemarkPatterns(QJSEngine& xEngine, _CRemarkRules& vRules, const QString& sSyntaxName);

    const QMap<QString, QTextCharFormat>& styles() const { return m_mStyles; }
    const _CKeywordRules& keywordRules() const { return m_vKeywordRules; }
    const _CRemarkRules& remarkRules() const { return m_vRemarkRules; }

protected:
    void highlightBlock(const QString& sText) override;

private:
    void keywordPass(const QString& sText);
    void remarkPass(const QString& sText, int nPrevState);
    void matchPass(const QString& sText);

    QString m_sFileType;
    QStringList m_vSyntaxNames;
    QMap<QString, QTextCharFormat> m_mStyles; // lower-case class name, no leading "."
    _CKeywordRules m_vKeywordRules;
    _CRemarkRules m_vRemarkRules;
    _CKeywordRules m_vMatchRules; // at most one
};
