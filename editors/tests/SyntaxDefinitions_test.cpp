// Syntax definitions and highlight styles: the chooser, keyword and remark classes, the
// style pipeline of the base and current themes, the language list, failing definitions,
// and the definitions and styles that ship in the run-time folder.
#include "EditorsTestEnv.h"
#include "editors/QCodeSyntaxHighlighter.h"
#include "settings/AppSettings.h"
#include "settings/UiMacros.h"
#include "widgets/UiResponder.h"
#include "testsupport/LogCapture.h"

#include <QDir>
#include <QFileInfo>
#include <QJSEngine>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// These tests run QCodeSyntaxHighlighter against small JavaScript definitions and CSS files that
// each test writes itself, and then against the definitions and styles in the run-time folder. A
// fixture test puts its files in place through m_xSupport, then calls the static loaders or builds
// a highlighter on a QTextDocument, and compares rules, styles, log lines and message boxes.
// Files, theme and icon colour have to be set before the highlighter loads, because loading reads
// them at that moment. The ShippedSyntax tests do without the fixture: they call resetSettings
// first and take their paths from g_xOpt, the settings object that the whole program shares.
class SyntaxTest : public ::testing::Test
{
protected:
    editors_test::_CScratchSupport m_xSupport;
};

TEST_F(SyntaxTest, ChooserResults)
{
    // One chooser script returns a different kind of JavaScript value per type, so a single
    // definition covers text, array, object, exception and options.
    ASSERT_TRUE(m_xSupport.definition(
        QStringLiteral("syntax"), QStringLiteral("function syntaxFor(sType, x) {\n"
                                                 "  if (sType === 'str') return ' a, b;a+ c / d\\\\e ';\n"
                                                 "  if (sType === 'arr') return ['x', ' ', 'y', 'x', 7];\n"
                                                 "  if (sType === 'empty') return '';\n"
                                                 "  if (sType === 'obj') return {a: 1};\n"
                                                 "  if (sType === 'throw') throw new Error('no');\n"
                                                 "  if (sType === 'opts') return [String(x.thread), "
                                                 "String(x.url), String(x.num), String(x.date),\n"
                                                 "                               String(x.time), x.sCode];\n"
                                                 "  return [];\n"
                                                 "}\n")));
    using H = QCodeSyntaxHighlighter;
    // No branch of the script answers an empty type, so even if the script is called it ends at
    // its last line, the empty array.
    EXPECT_EQ(H::syntaxFor(QString(), QString(), 0), QStringList());
    // The text that reaches the chooser's caller is " a, b;a+ c / d\e ". Comma, semicolon, plus,
    // slash and backslash all divide names, blanks around them go, and the second "a" is dropped.
    EXPECT_EQ(H::syntaxFor(QStringLiteral("str"), QString(), 0),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                           QStringLiteral("e")}));
    // Array items are treated one by one: the blank item goes, the second "x" goes, and the number
    // 7 becomes text.
    EXPECT_EQ(H::syntaxFor(QStringLiteral("arr"), QString(), 0),
              (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("7")}));
    // An empty string chooses nothing that loads.
    const QStringList vEmpty = H::syntaxFor(QStringLiteral("empty"), QString(), 0);
    // Joining the list accepts both an empty list and a list that holds one empty string.
    EXPECT_TRUE(vEmpty.join(QString()).isEmpty());
    // An object is neither text nor a list of names, so it counts as no choice instead of being
    // turned into text.
    EXPECT_EQ(H::syntaxFor(QStringLiteral("obj"), QString(), 0), QStringList());
    // An exception inside the chooser ends in an empty list and does not reach the caller.
    EXPECT_EQ(H::syntaxFor(QStringLiteral("throw"), QString(), 0), QStringList());
    // Each option field carries its own bit, or 0 when the bit is not set. The script returns 2,
    // 0, 8, 0, 32 and the body; the second 0 is dropped as a repeat, which leaves five items.
    EXPECT_EQ(H::syntaxFor(QStringLiteral("opts"), QStringLiteral("body"), 2 | 8 | 32),
              (QStringList{QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("8"),
                           QStringLiteral("32"), QStringLiteral("body")})); // repeated names go
}

// A chooser that cannot be parsed must not interrupt the user: the error goes to the log and no
// message box appears.
TEST_F(SyntaxTest, ChooserErrorsAreLoggedOnly)
{
    // The parameter list is never closed, so the script already fails when it is parsed and
    // syntaxFor is never defined.
    ASSERT_TRUE(m_xSupport.definition(QStringLiteral("syntax"), QStringLiteral("function syntaxFor( {")));
    _CUiResponder::_CScope xScope;
    tarnel_test::LogCapture xLog;
    EXPECT_EQ(QCodeSyntaxHighlighter::syntaxFor(QStringLiteral("cpp"), QString(), 0), QStringList());
    EXPECT_FALSE(xLog.containing(QStringLiteral("Uncaught exception at line 1 in file")).isEmpty());
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
}

// Covers how entries of vKeywords become rules: retrieveSyntaxPatterns runs the definition in the
// engine, and loadKeywordPatterns then reads the variable from that same engine, so the order of
// the two calls matters.
TEST_F(SyntaxTest, KeywordClasses)
{
    // Seven entries give five rules. The plain string is skipped, and the sixth entry repeats the
    // class and pattern of the first once both are normalised.
    ASSERT_TRUE(m_xSupport.definition(
        QStringLiteral("k"), QStringLiteral("var vKeywords = [\n"
                                            "  {classname: '.KeyWord', tags: ' [ if, else ,  (while) ] '},\n"
                                            "  {classname: '', pattern: 'ab+c', nocase: 1},\n"
                                            "  {pattern: 42},\n"
                                            "  {},\n"
                                            "  'not an object',\n"
                                            "  {classname: 'keyword', tags: 'if,else,while'},\n"
                                            "  {classname: 'keyword', tags: 'if,else'}\n"
                                            "];\n")));
    QJSEngine xEngine;
    ASSERT_TRUE(QCodeSyntaxHighlighter::retrieveSyntaxPatterns(xEngine, QStringLiteral("k")));
    QCodeSyntaxHighlighter::_CKeywordRules vRules;
    tarnel_test::LogCapture xLog;
    // The return value is the number of rules kept, not the number of entries in the script.
    EXPECT_EQ(QCodeSyntaxHighlighter::loadKeywordPatterns(xEngine, vRules, QStringLiteral("k")), 5);
    ASSERT_EQ(vRules.size(), 5);
    const QRegularExpression::PatternOptions nMulti = QRegularExpression::MultilineOption;
    // ".KeyWord" loses its dot and its capitals, the same form that the style names take, so rule
    // and style can meet.
    EXPECT_EQ(vRules.at(0).first, QStringLiteral("keyword"));
    // Brackets, parentheses and blanks in the tags text are dropped and the words are joined with
    // "|", so this untidy list equals "if,else,while".
    EXPECT_EQ(vRules.at(0).second, QRE(QStringLiteral("\\b(if|else|while)\\b"), nMulti));
    // An empty class name falls back to "tag".
    EXPECT_EQ(vRules.at(1).first, QStringLiteral("tag"));
    // The number 1 is enough to switch nocase on; the flag need not be a JavaScript boolean.
    EXPECT_EQ(vRules.at(1).second,
              QRE(QStringLiteral("ab+c"), nMulti | QRegularExpression::CaseInsensitiveOption));
    // A pattern given as a number is used as its text.
    EXPECT_EQ(vRules.at(2).second.pattern(), QStringLiteral("42"));
    // Neither pattern nor tags: an empty group that never highlights.
    EXPECT_EQ(vRules.at(3).second.pattern(), QStringLiteral("\\b()\\b"));
    // This is the seventh entry. It shares its class with the first rule but has another pattern,
    // so it stays.
    EXPECT_EQ(vRules.at(4).second.pattern(), QStringLiteral("\\b(if|else)\\b"));
    // The same class with the same pattern is dropped.
    const QStringList vDup = xLog.containing(QStringLiteral("Duplicate keyword class: keyword"));
    ASSERT_EQ(vDup.size(), 1);
    // The log line names the language, which is how the faulty definition can be found among many.
    EXPECT_TRUE(vDup.first().contains(QStringLiteral("lang=k")));
}

// Covers the start and end pairs of vRems, loaded in the same two steps as the keywords.
TEST_F(SyntaxTest, RemarkClasses)
{
    // Four entries give two rules: the third has an empty start and is left out, and the fourth
    // repeats the first.
    ASSERT_TRUE(m_xSupport.definition(
        QStringLiteral("r"),
        QStringLiteral("var vRems = [\n"
                       "  {classname: 'cmt', start: '/*', end: '*/'},\n"
                       "  {classname: 'cmt', start: '//', end: '$', regexp: true, nocase: true},\n"
                       "  {classname: 'x', start: '', end: 'y'},\n"
                       "  {classname: 'cmt', start: '/*', end: '*/'}\n"
                       "];\n")));
    QJSEngine xEngine;
    ASSERT_TRUE(QCodeSyntaxHighlighter::retrieveSyntaxPatterns(xEngine, QStringLiteral("r")));
    QCodeSyntaxHighlighter::_CRemarkRules vRules;
    tarnel_test::LogCapture xLog;
    EXPECT_EQ(QCodeSyntaxHighlighter::loadRemarkPatterns(xEngine, vRules, QStringLiteral("r")), 2);
    ASSERT_EQ(vRules.size(), 2);
    // Literal delimiters match although they are special in regular expressions.
    EXPECT_TRUE(vRules.at(0).second.first.match(QStringLiteral("a /* b")).hasMatch());
    EXPECT_FALSE(vRules.at(0).second.first.match(QStringLiteral("a / b")).hasMatch());
    // The second entry sets regexp and nocase, and the option has to arrive on the start
    // expression.
    EXPECT_TRUE(vRules.at(1).second.first.patternOptions() & QRegularExpression::CaseInsensitiveOption);
    // The count is one because the entry with the empty start is left out without being reported
    // as a duplicate.
    EXPECT_EQ(xLog.containing(QStringLiteral("Duplicate comment class: cmt")).size(), 1);
}

// Follows one set of styles through five files and checks both the merged result and the order in
// which the files were read.
TEST_F(SyntaxTest, StylePipelineAndProperties)
{
    // This chooser returns the type it is given, so file type "lang" selects the definition
    // "lang".
    ASSERT_TRUE(m_xSupport.definition(QStringLiteral("syntax"),
                                      QStringLiteral("function syntaxFor(s) { return s; }")));
    // An empty vTags list is enough for a definition that loads; this test looks at styles, not at
    // rules.
    ASSERT_TRUE(m_xSupport.definition(QStringLiteral("lang"), QStringLiteral("var vTags = [];")));
    // Base general, base per syntax, base found; current general, current per syntax,
    // current found: later files override per property.
    ASSERT_TRUE(m_xSupport.style(QStringLiteral("hlqt.css"),
                                 QStringLiteral("/* base */\n.a { color: #111111; font-weight: bold; }\n"
                                                ".size { font-size: 12px; }\n.w { font-weight: 700; }\n"
                                                ".deco { text-decoration: underline line-through; }\n"
                                                ".strike { text-decoration: strikeout; }\n"
                                                ".it { font-style: oblique italic; }\n"
                                                ".fam { font-family: Some Mono, monospace; }\n"
                                                ".bg { background: #00ff00; color: nosuchcolour; }\n"),
                                 true));
    ASSERT_TRUE(
        m_xSupport.style(QStringLiteral("hlqt_lang.css"), QStringLiteral(".a { color: #222222; }"), true));
    ASSERT_TRUE(m_xSupport.style(QStringLiteral("hlqt_found.css"),
                                 QStringLiteral(".found { color: #333333; }"), true));
    // The current theme's file covers a selector group, a macro as colour value and a "//" mark
    // inside a rule.
    ASSERT_TRUE(m_xSupport.style(
        QStringLiteral("hlqt.css"),
        QStringLiteral(".B, .c { color: %AppUISvgIconColor%; }\n"
                       ".cut { color: #444444; // cut from here\n font-style: italic; }\n")));
    ASSERT_TRUE(m_xSupport.style(QStringLiteral("hlqt_lang.css"), QStringLiteral(".a { color: #555555; }")));
    // The colour has to be in the macros before setFileType reads the styles, since
    // %AppUISvgIconColor% is replaced during reading.
    g_xOpt.m_sAppUISvgIconColor = QStringLiteral("#123456");
    uiMacros().update(g_xOpt);

    QTextDocument xDoc;
    QCodeSyntaxHighlighter xH(&xDoc, QString());
    // Capturing starts after the highlighter is built, so the list of files below holds those read
    // by setFileType alone.
    tarnel_test::LogCapture xLog;
    // The last argument 1 switches the found styles on; the call at the end of this test passes 0.
    EXPECT_EQ(xH.setFileType(QStringLiteral("lang"), QString(), 1), QStringList{QStringLiteral("lang")});
    const auto& m = xH.styles();
    // Three files set this colour in turn, #111111, #222222 and #555555, and the last one read
    // wins.
    EXPECT_EQ(m.value(QStringLiteral("a")).foreground().color(), QColor(0x55, 0x55, 0x55));
    EXPECT_EQ(m.value(QStringLiteral("a")).fontWeight(), QFont::Bold); // kept from the base file
    EXPECT_EQ(m.value(QStringLiteral("found")).foreground().color(), QColor(0x33, 0x33, 0x33));
    // The group ".B, .c" is split into two styles, and "B" is stored in lower case.
    EXPECT_EQ(m.value(QStringLiteral("b")).foreground().color(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(m.value(QStringLiteral("c")).foreground().color(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(m.value(QStringLiteral("cut")).foreground().color(), QColor(0x44, 0x44, 0x44));
    // The italic declaration stands on the line after the mark and is expected to be missing as
    // well, so the cut reaches past the line end.
    EXPECT_FALSE(m.value(QStringLiteral("cut")).fontItalic()); // the line was cut at "//"
    // The number of "12px" is taken over as a point size without conversion.
    EXPECT_EQ(m.value(QStringLiteral("size")).fontPointSize(), 12.0);
    // A numeric weight sets nothing, while the word "bold" in .a does.
    EXPECT_FALSE(m.value(QStringLiteral("w")).hasProperty(QTextFormat::FontWeight));
    EXPECT_TRUE(m.value(QStringLiteral("deco")).fontUnderline());
    // "line-through" beside "underline" sets no strike-out; the word "strikeout" in .strike does.
    EXPECT_FALSE(m.value(QStringLiteral("deco")).fontStrikeOut());
    EXPECT_TRUE(m.value(QStringLiteral("strike")).fontStrikeOut());
    // "italic" is found although another word stands before it.
    EXPECT_TRUE(m.value(QStringLiteral("it")).fontItalic());
    // The family list stays one text; it is not reduced to its first name.
    EXPECT_EQ(m.value(QStringLiteral("fam")).fontFamily(), QStringLiteral("Some Mono, monospace"));
    EXPECT_EQ(m.value(QStringLiteral("bg")).background().color(), QColor(Qt::green));
    // An unknown colour name leaves the property unset, so the text keeps its normal colour
    // instead of turning black.
    EXPECT_FALSE(m.value(QStringLiteral("bg")).hasProperty(QTextFormat::ForegroundBrush));
    // The files in the order they were read.
    QStringList vRead;
    // The last two path sections, such as "base/hlqt.css", are enough to tell the themes apart
    // without the scratch folder's path.
    for (const QString& s : xLog.containing(QStringLiteral("applyCss:")))
        vRead << s.section(QLatin1Char('/'), -2);
    EXPECT_EQ(vRead, (QStringList{QStringLiteral("base/hlqt.css"), QStringLiteral("base/hlqt_lang.css"),
                                  QStringLiteral("base/hlqt_found.css"), QStringLiteral("cur/hlqt.css"),
                                  QStringLiteral("cur/hlqt_lang.css")}));

    // Without the found flag the found files are not read.
    xH.setFileType(QStringLiteral("lang"), QString(), 0);
    // The second call starts from empty styles; otherwise "found" would still be there from the
    // first call.
    EXPECT_FALSE(xH.styles().contains(QStringLiteral("found")));
}

// Two selectors of one file that end up under the same name do not merge, unlike the same name in
// two different files.
TEST_F(SyntaxTest, SelectorsDifferingInCaseOrDotReplaceEachOtherWhole)
{
    ASSERT_TRUE(m_xSupport.definition(QStringLiteral("lang"), QStringLiteral("var vTags = [];")));
    ASSERT_TRUE(m_xSupport.style(
        QStringLiteral("hlqt.css"),
        QStringLiteral(".Key { color: #ff0000; font-weight: bold; }\nkey { color: #0000ff; }\n"
                       "div .key { color: #00ff00; }\n")));
    QTextDocument xDoc;
    // This constructor takes the definition names directly, so no chooser script is needed, and
    // the styles are ready once it returns.
    QCodeSyntaxHighlighter xH(&xDoc, QStringList{QStringLiteral("lang")});
    // ".Key" sorts before "key": the later one replaces the format, without merging.
    EXPECT_EQ(xH.styles().value(QStringLiteral("key")).foreground().color(), QColor(Qt::blue));
    // The bold weight belongs to the replaced ".Key" and must go with it.
    EXPECT_FALSE(xH.styles().value(QStringLiteral("key")).hasProperty(QTextFormat::FontWeight));
    EXPECT_TRUE(xH.styles().contains(QStringLiteral("div .key"))); // never matches a class
}

TEST_F(SyntaxTest, QssTwinOfTheBaseGeneralFile)
{
    ASSERT_TRUE(m_xSupport.definition(QStringLiteral("lang"), QStringLiteral("var vTags = [];")));
    // No CSS file is written in this test, so the colour found below can come from the .qss file
    // alone.
    ASSERT_TRUE(m_xSupport.style(QStringLiteral("hlqt.qss"), QStringLiteral(".q { color: #010203; }"), true));
    QTextDocument xDoc;
    QCodeSyntaxHighlighter xH(&xDoc, QStringList{QStringLiteral("lang")});
    EXPECT_EQ(xH.styles().value(QStringLiteral("q")).foreground().color(), QColor(1, 2, 3));
}

// Separates two cases: a definition that does not exist is tolerated, while one that fails to
// parse is reported in a message box.
TEST_F(SyntaxTest, MissingAndFailingDefinitions)
{
    ASSERT_TRUE(m_xSupport.style(QStringLiteral("hlqt.css"), QStringLiteral(".g { color: #010101; }")));
    // The stray semicolon inside the array is a syntax error, so the script defines nothing.
    ASSERT_TRUE(m_xSupport.definition(QStringLiteral("bad"), QStringLiteral("var vTags = [;\n")));
    QTextDocument xDoc;
    {
        // A missing definition loads as empty: no rules, but the styles are read.
        QCodeSyntaxHighlighter xH(&xDoc, QStringList{QStringLiteral("nosuch")});
        EXPECT_TRUE(xH.keywordRules().isEmpty());
        EXPECT_TRUE(xH.styles().contains(QStringLiteral("g")));
    }
    _CUiResponder::_CScope xScope;
    // The answer has to be queued before the highlighter is built, because the box appears inside
    // the constructor.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(0x400));
    QCodeSyntaxHighlighter xH(&xDoc, QStringList{QStringLiteral("bad")});
    EXPECT_TRUE(xH.styles().isEmpty()); // nothing loaded, so no style file is read
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    const auto& xBox = _CUiResponder::shown().first();
    EXPECT_EQ(xBox.sKind, QStringLiteral("Critical"));
    EXPECT_EQ(xBox.vLines.value(0),
              QStringLiteral("Uncaught exception during retrieval of syntax patterns."));
    // The box has to give the full path, so the user can tell which definition file failed.
    EXPECT_TRUE(
        xBox.text().contains(QStringLiteral("File: ") + m_xSupport.hlqt() + QStringLiteral("/bad.js")));
    EXPECT_TRUE(xBox.text().contains(QStringLiteral("Line: ")));
    EXPECT_TRUE(xBox.text().contains(QStringLiteral("SyntaxError")));
    // The box used up the queued answer; one left over would mean that it was never asked.
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// File names and captions run in opposite orders here, so a list sorted by file name would fail.
TEST_F(SyntaxTest, LanguagesSortedByCaption)
{
    ASSERT_TRUE(m_xSupport.definition(QStringLiteral("zeta"), QStringLiteral("var sCaption = 'Alpha';")));
    // This file has sTitle and no sCaption; the title takes the caption's place.
    ASSERT_TRUE(m_xSupport.definition(QStringLiteral("alpha"), QStringLiteral("var sTitle = 'Zed';")));
    ASSERT_TRUE(m_xSupport.definition(QStringLiteral("mid"), QStringLiteral("var sCaption = 'Mid';")));
    // The chooser has no caption and must not turn up as a language.
    ASSERT_TRUE(m_xSupport.definition(QStringLiteral("syntax"), QStringLiteral("function syntaxFor() {}")));
    ASSERT_TRUE(m_xSupport.definition(QStringLiteral("broken"), QStringLiteral("var sCaption = ;")));
    _CUiResponder::_CScope xScope;
    // The caller's own entry is kept and sorted in with the others: Alpha, Beta, Mid, Zed.
    QList<QPair<QString, QString>> v{qMakePair(QStringLiteral("pre"), QStringLiteral("Beta"))};
    QCodeSyntaxHighlighter::languagesAvailable(v);
    EXPECT_EQ(v, (QList<QPair<QString, QString>>{
                     qMakePair(QStringLiteral("zeta"), QStringLiteral("Alpha")),
                     qMakePair(QStringLiteral("pre"), QStringLiteral("Beta")),
                     qMakePair(QStringLiteral("mid"), QStringLiteral("Mid")),
                     qMakePair(QStringLiteral("alpha"), QStringLiteral("Zed")),
                 }));
    EXPECT_TRUE(_CUiResponder::shown().isEmpty()); // a broken file is only logged here
}

// --- the files that ship ---

TEST(ShippedSyntax, EveryDefinitionLoadsAndEveryClassHasAStyle)
{
    // The settings come back to their defaults first, so that the paths lead to the run-time
    // folder and not to a scratch folder.
    editors_test::resetSettings();
    const QDir xDir(g_xOpt.getPathToHlqt());
    const QStringList vFiles = xDir.entryList(QStringList(QStringLiteral("*.js")), QDir::Files, QDir::Name);
    // Without a lower limit a wrong path would give an empty list, and the loops below would pass
    // without checking anything.
    ASSERT_GE(vFiles.size(), 15);
    for (const QString& sTheme : {QStringLiteral("light"), QStringLiteral("dark")}) {
        // The theme has to be set before the highlighter is built, which is when it picks its
        // style files.
        g_xOpt.m_sAppUICurTheme = sTheme;
        for (const QString& sFile : vFiles) {
            const QString sName = QFileInfo(sFile).completeBaseName();
            // "syntax" holds the chooser function, not rules, so the check for at least one rule
            // would fail on it.
            if (sName == QLatin1String("syntax"))
                continue;
            QTextDocument xDoc;
            // A new capture per definition, started before loading, ties an undefined macro to the
            // definition and theme that caused it.
            tarnel_test::LogCapture xLog;
            QCodeSyntaxHighlighter xH(&xDoc, QStringList{sName});
            EXPECT_GT(xH.keywordRules().size() + xH.remarkRules().size(), 0) << qPrintable(sName);
            for (const auto& r : xH.keywordRules()) {
                EXPECT_TRUE(r.second.isValid()) << qPrintable(sName) << " " << qPrintable(r.second.pattern());
                // Catches a class that was added or renamed in a definition but not in the styles
                // of this theme.
                EXPECT_TRUE(xH.styles().contains(r.first))
                    << qPrintable(sName) << " ." << qPrintable(r.first);
            }
            for (const auto& r : xH.remarkRules()) {
                // A comment rule needs both ends, so the start and the end expression are checked
                // together.
                EXPECT_TRUE(r.second.first.isValid() && r.second.second.isValid()) << qPrintable(sName);
                EXPECT_TRUE(xH.styles().contains(r.first))
                    << qPrintable(sName) << " ." << qPrintable(r.first);
            }
            EXPECT_TRUE(xLog.containing(QStringLiteral("Undefined macro")).isEmpty()) << qPrintable(sTheme);
        }
    }
}

// Checks the chooser that ships with real file types, and the language list built from the
// definitions.
TEST(ShippedSyntax, ChooserAndLanguageList)
{
    editors_test::resetSettings();
    using H = QCodeSyntaxHighlighter;
    EXPECT_EQ(H::syntaxFor(QStringLiteral("cpp"), QString(), 0), QStringList{QStringLiteral("cpp")});
    // Plain text has no syntax of its own, so what comes back is the found kinds of the five bits,
    // in bit order.
    EXPECT_EQ(H::syntaxFor(QStringLiteral("txt"), QString(), 2 | 4 | 8 | 16 | 32),
              (QStringList{QStringLiteral("thread"), QStringLiteral("url"), QStringLiteral("num"),
                           QStringLiteral("date"), QStringLiteral("time")}));
    // The language comes before the found kinds, and the type "md" leads to the definition
    // "markdown".
    EXPECT_EQ(H::syntaxFor(QStringLiteral("md"), QString(), 2 | 4),
              (QStringList{QStringLiteral("markdown"), QStringLiteral("thread"), QStringLiteral("url")}));
    EXPECT_EQ(H::syntaxFor(QStringLiteral("kvxlog"), QString(), 0), QStringList{QStringLiteral("kvxlog")});
    // With an unknown type the first line of the body decides, here the interpreter named after
    // "#!".
    EXPECT_EQ(H::syntaxFor(QStringLiteral("unknown"), QStringLiteral("#!/usr/bin/env python3\n"), 0),
              QStringList{QStringLiteral("python")});
    EXPECT_EQ(H::syntaxFor(QStringLiteral("unknown"), QString(), 0), QStringList());

    QList<QPair<QString, QString>> v;
    H::languagesAvailable(v);
    QStringList vNames, vCaptions;
    for (const auto& x : v) {
        vNames << x.first;
        vCaptions << x.second;
    }
    for (const char* psz :
         {"cpp", "javascript", "python", "shell", "html", "xml", "css", "sql", "json", "ini", "markdown"})
        EXPECT_TRUE(vNames.contains(QLatin1String(psz))) << psz;
    EXPECT_FALSE(vNames.contains(QStringLiteral("syntax")));
    // "url" can be chosen for found text, as above, but is not offered as a language.
    EXPECT_FALSE(vNames.contains(QStringLiteral("url")));
    QStringList vSorted = vCaptions;
    // This sort compares character codes, so capitals come before small letters; the list has to
    // follow the same order.
    std::sort(vSorted.begin(), vSorted.end());
    EXPECT_EQ(vCaptions, vSorted);
}

// The style reader cuts at "//", as the pipeline test shows, so a mark in a shipped file would
// lose the declarations behind it.
TEST(ShippedSyntax, StyleFilesHoldNoLineCommentMarks)
{
    const QDir xThemes(editors_test::runDir() + QStringLiteral("/themes"));
    int nFiles = 0;
    for (const QString& sTheme : xThemes.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir xTheme(xThemes.filePath(sTheme));
        for (const QString& sFile : xTheme.entryList(QStringList(QStringLiteral("hlqt*.css")), QDir::Files)) {
            QFile f(xTheme.filePath(sFile));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The raw bytes are searched, so "//" inside an address or an ordinary comment fails
            // the test too.
            EXPECT_FALSE(f.readAll().contains("//")) << qPrintable(sTheme) << "/" << qPrintable(sFile);
            ++nFiles;
        }
    }
    // Guards against a wrong folder, where the loops would find no file and check nothing.
    EXPECT_GE(nFiles, 3);
}

} // namespace
