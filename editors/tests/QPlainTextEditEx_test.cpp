// The plain-text editor: loading and the choice of syntax, bookmarks, HTML insertion,
// fonts through the settings, zoom, find and replace, read-only, margins and match
// highlighting.
#include "EditorsTestEnv.h"
#include "editors/QCodeSyntaxHighlighter.h"
#include "editors/QPanelFindReplace.h"
#include "editors/QPlainTextEditEx.h"
#include "settings/AppSettings.h"
#include "testsupport/LogCapture.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Exercises the plain-text editor through one fixture whose settings are reset around each test,
// because the tests write to the global g_xOpt that the editor reads. A test loads text with a
// URL, acts on the editor through its public calls, then checks the document, the caret, the
// settings or the syntax names held by the highlighter. The URL is asked for the extension first
// and the bound file second, so the order of loading and binding matters. A last test outside the
// fixture checks that signals can be connected by their signature strings.
class PlainEditTest : public ::testing::Test
{
protected:
    // The editor member is already constructed when this runs, so its constructor saw the settings
    // as they stood before this reset.
    void SetUp() override { editors_test::resetSettings(); }
    void TearDown() override { editors_test::resetSettings(); }

    // Loads the text as the view does: the text with its URL, then the binding.
    void load(const QString& sText, const QString& sFile, bool bReadonly = false)
    {
        // The text goes in with its URL before the file is bound, so the extension in the URL
        // picks the syntax for this load.
        m_xEdit.setPlainText(sText, QUrl(QStringLiteral("kvx://1a2b.dbptr/Viduruvid/data/a1/") + sFile));
        m_xEdit.setCurDocFile(QStringLiteral("/Viduruvid/data/a1/") + sFile);
        m_xEdit.setReadOnly(bReadonly);
        // Comes last so that a test starts unmodified, whatever the calls above did to the flag.
        m_xEdit.setDirty(false);
    }

    // GoogleTest builds a new fixture for each test, so caret, undo history and pending bookmarks
    // do not carry over; only the global settings could.
    QPlainTextEditEx m_xEdit{nullptr, nullptr, 3};
};

TEST_F(PlainEditTest, LoadingChoosesTheSyntaxFromTheExtension)
{
    // Fetched once and read again after later loads, so the test also relies on the editor keeping
    // the same highlighter object when its text is replaced.
    QCodeSyntaxHighlighter* pH = m_xEdit.highlighter();
    ASSERT_NE(pH, nullptr);
    // No file is bound yet, so the URL alone decides. The extension is lowered: "notes.MD" gives
    // "md".
    m_xEdit.setPlainText(QStringLiteral("# Title"), QUrl(QStringLiteral("kvx://1a.dbptr/d/a/_~_~_notes.MD")));
    EXPECT_EQ(pH->fileType(), QStringLiteral("md"));
    // The comparison includes the order: the main syntax first, then the overlays.
    EXPECT_EQ(pH->syntaxNames(),
              (QStringList{QStringLiteral("markdown"), QStringLiteral("thread"), QStringLiteral("url")}));
    EXPECT_EQ(m_xEdit.language(), QStringLiteral("markdown"));

    // No extension in the URL: the bound file's (the view binds after loading).
    m_xEdit.setCurDocFile(QStringLiteral("/d/a/main.CPP"));
    // The last part of the URL has no dot, so the extension falls back to the bound main.CPP and
    // reads as "cpp".
    m_xEdit.setPlainText(QStringLiteral("int x;"), QUrl(QStringLiteral("kvx://1a.dbptr/d/a/noext")));
    EXPECT_EQ(pH->fileType(), QStringLiteral("cpp"));
    EXPECT_EQ(pH->syntaxNames(),
              (QStringList{QStringLiteral("cpp"), QStringLiteral("url")})); // no thread tags

    // Neither: no syntax.
    m_xEdit.setCurDocFile(QString());
    // The binding had to be cleared first; otherwise the .CPP file would supply the syntax again.
    m_xEdit.setPlainText(QStringLiteral("plain"), QUrl());
    EXPECT_EQ(pH->fileType(), QString());
    EXPECT_EQ(m_xEdit.language(), QString());
    EXPECT_EQ(m_xEdit.toPlainText(), QStringLiteral("plain"));
    EXPECT_EQ(m_xEdit.textCursor().position(), 0);

    // The options add overlays, an explicit language none of them.
    g_xOpt.m_bPlainEditDetectUrls = false;
    g_xOpt.m_bPlainEditHighlightNumbers = g_xOpt.m_bPlainEditHighlightDatestamps =
        g_xOpt.m_bPlainEditHighlightTimestamps = true;
    // A txt file has no main syntax, so the list holds overlays only: thread, then the three
    // options just switched on, and no url because that option is off.
    m_xEdit.setPlainText(QStringLiteral("1 2"), QUrl(QStringLiteral("kvx://1a.dbptr/d/a/x.txt")));
    EXPECT_EQ(pH->syntaxNames(), (QStringList{QStringLiteral("thread"), QStringLiteral("num"),
                                              QStringLiteral("date"), QStringLiteral("time")}));
    m_xEdit.syntaxHighlight(QStringLiteral("python"));
    EXPECT_EQ(pH->syntaxNames(), QStringList{QStringLiteral("python")});
    // An override cursor that is pushed and not popped stays for the whole application; null means
    // the stack is empty again.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Word wrap follows the setting at each load; the text starts a new undo history.
    g_xOpt.m_bPlainEditWordWrappable = false;
    m_xEdit.setPlainText(QStringLiteral("x"), QUrl());
    EXPECT_FALSE(m_xEdit.isTextWrappable());
    EXPECT_FALSE(m_xEdit.canUndo());
}

TEST_F(PlainEditTest, BookmarksAreCharacterOffsets)
{
    // Offset 15 lies past a text of 10 characters, so the jump fails: the pending anchor and the
    // scroll position are both kept, and the caret stays at 0.
    m_xEdit.m_sAnchorToScroll = QStringLiteral("15");
    m_xEdit.m_xPosToScroll = qMakePair(3LL, 4LL);
    m_xEdit.setPlainText(QStringLiteral("0123456789"), QUrl());
    EXPECT_EQ(m_xEdit.m_sAnchorToScroll, QStringLiteral("15"));
    EXPECT_EQ(m_xEdit.m_xPosToScroll, qMakePair(3LL, 4LL));
    EXPECT_EQ(m_xEdit.textCursor().position(), 0);

    // Offset 5 exists, so the jump succeeds and uses up both pending values: the anchor is emptied
    // and the pair 3, 4 left from the load above returns to 0, 0.
    m_xEdit.m_sAnchorToScroll = QStringLiteral("5");
    m_xEdit.setPlainText(QStringLiteral("0123456789"), QUrl());
    EXPECT_EQ(m_xEdit.textCursor().position(), 5);
    EXPECT_TRUE(m_xEdit.m_sAnchorToScroll.isEmpty());
    EXPECT_EQ(m_xEdit.m_xPosToScroll, qMakePair(0LL, 0LL));
    // The anchor is the caret offset as decimal text, the same form that the jump reads.
    EXPECT_EQ(m_xEdit.makeBookmarkAnchor(), QStringLiteral("5"));

    EXPECT_TRUE(m_xEdit.triggerBookmarkAnchor(QStringLiteral("abc"))); // no number reads as 0
    EXPECT_EQ(m_xEdit.textCursor().position(), 0);
    // characterCount() includes the final paragraph separator, so ten characters give 11. Offset
    // 11 is refused, while 10, just after the last character, is the highest one accepted.
    const int nCount = m_xEdit.document()->characterCount();
    EXPECT_FALSE(m_xEdit.triggerBookmarkAnchor(QString::number(nCount)));
    EXPECT_TRUE(m_xEdit.triggerBookmarkAnchor(QString::number(nCount - 1)));
    EXPECT_FALSE(m_xEdit.triggerBookmarkAnchor(QStringLiteral("-1")));
    // An empty anchor is refused, unlike "abc", which is taken as 0.
    EXPECT_FALSE(m_xEdit.triggerBookmarkAnchor(QString()));
}

TEST_F(PlainEditTest, HtmlArrivesAsTextOrMarkdown)
{
    load(QString(), QStringLiteral("notes.txt"));
    // With a txt file bound, the tags are dropped and the entities decoded: the escaped &lt;b&gt;
    // stays as visible text while the real b element disappears.
    ASSERT_TRUE(m_xEdit.insertHtmlText(QStringLiteral("<p>caf&eacute; &lt;b&gt; <b>x</b></p>")));
    EXPECT_EQ(m_xEdit.toPlainText().trimmed(), QStringLiteral("caf\u00e9 <b> x"));

    load(QString(), QStringLiteral("notes.md"));
    // Allocated without a matching delete because the clipboard takes ownership of the object in
    // setMimeData().
    auto* pData = new QMimeData;
    pData->setHtml(QStringLiteral("<h1>Title</h1><p>some <b>bold</b> text</p>"));
    QApplication::clipboard()->setMimeData(pData);
    // The bound md file now turns the same kind of input into Markdown: h1 becomes "# " and b
    // becomes "**".
    ASSERT_TRUE(m_xEdit.pasteSpecial(QStringLiteral("html")));
    const QString sMd = m_xEdit.toPlainText();
    EXPECT_TRUE(sMd.startsWith(QStringLiteral("# Title"))) << qPrintable(sMd);
    EXPECT_TRUE(sMd.contains(QStringLiteral("some **bold** text"))) << qPrintable(sMd);

    // Kind "htm" of MIME data goes to the same conversion.
    load(QString(), QStringLiteral("notes.txt"));
    QMimeData xData;
    xData.setHtml(QStringLiteral("<i>a&amp;b</i>"));
    // The kind is matched without regard to case. The data stays with the caller, so a stack
    // object will do here.
    ASSERT_TRUE(m_xEdit.insertMimeData(&xData, QStringLiteral("HTM")));
    EXPECT_EQ(m_xEdit.toPlainText(), QStringLiteral("a&b"));
    EXPECT_FALSE(m_xEdit.insertMimeData(nullptr, QStringLiteral("htm")));
}

TEST_F(PlainEditTest, ReadOnlyRefusesEveryChange)
{
    load(QStringLiteral("keep a"), QStringLiteral("notes.txt"), true);
    m_xEdit.moveToEndOfDoc();
    EXPECT_FALSE(m_xEdit.insertPlainText(QStringLiteral("x")));
    EXPECT_FALSE(m_xEdit.insertHtmlText(QStringLiteral("<b>x</b>")));
    m_xEdit.deleteSelection();
    _CFindOptions x;
    m_xEdit.moveToStartOfDoc();
    // Finding still works when read-only. It also proves that a match exists, so the refusals that
    // follow come from the flag and not from a missing phrase.
    ASSERT_TRUE(m_xEdit.findText(QStringLiteral("a"), x));
    EXPECT_FALSE(m_xEdit.replaceText(QStringLiteral("a"), QStringLiteral("b"), x));
    EXPECT_EQ(m_xEdit.replaceAll(QStringLiteral("a"), QStringLiteral("b"), x), 0);
    EXPECT_EQ(m_xEdit.toPlainText(), QStringLiteral("keep a"));
    EXPECT_FALSE(m_xEdit.isDirty());

    // The change of the flag is reported 50 ms later.
    QSignalSpy xSpy(&m_xEdit, &QPlainTextEditEx::readOnlyChanged);
    // The getter shows the new state at once, while the signal waits for the event loop; that is
    // why the count is still 0 here and wait() is needed.
    m_xEdit.setReadonly(false);
    EXPECT_FALSE(m_xEdit.isReadonly());
    EXPECT_EQ(xSpy.count(), 0);
    ASSERT_TRUE(xSpy.wait(2000));
    // The signal's argument carries the new state.
    EXPECT_FALSE(xSpy.at(0).at(0).toBool());
}

TEST_F(PlainEditTest, FontsLiveInTheSettingsAndReloadTheStyleSheets)
{
    // Counts the style sheet reloads; it must exist before the first setter so that none is
    // missed.
    editors_test::_CRecordingMainWnd xMain;
    m_xEdit.setFontFamily(QStringLiteral("Mono X"));
    EXPECT_EQ(g_xOpt.m_xPlainEditDefTxtFmt.m_sFontFamily, QStringLiteral("Mono X"));
    EXPECT_EQ(m_xEdit.fontFamily(), QStringLiteral("Mono X"));
    m_xEdit.setFontSize(13);
    EXPECT_EQ(m_xEdit.fontSize(), 13.0);
    m_xEdit.setForeColor(QColor());
    m_xEdit.setBackColor(QColor());
    m_xEdit.setForeColor(QColor(Qt::red));
    EXPECT_EQ(g_xOpt.m_xPlainEditDefTxtFmt.m_clrForeground, QColor(Qt::red));
    // Five setters ran but only three caused a reload: the family, the size and red. The two
    // invalid colours are ignored.
    EXPECT_EQ(xMain.m_nReloads, 3);
    // Unset parts come from the defaults (the UI font is 10 points here).
    g_xOpt.m_xPlainEditDefTxtFmt.m_sFontFamily.clear();
    EXPECT_FALSE(m_xEdit.fontFamily().isEmpty());
    // Asks for one more reload without changing a setting, so the count goes from 3 to 4.
    m_xEdit.refreshInterface();
    EXPECT_EQ(xMain.m_nReloads, 4);
}

TEST_F(PlainEditTest, ZoomKeepsWithin6And288)
{
    // One zoom step is one point. At 288 a step up changes nothing and a step down gives 287; the
    // lower limit of 6 mirrors this.
    m_xEdit.setFontSize(288);
    m_xEdit.zoomIn();
    EXPECT_EQ(m_xEdit.fontSize(), 288.0);
    m_xEdit.zoomOut();
    EXPECT_EQ(m_xEdit.fontSize(), 287.0);
    m_xEdit.setFontSize(6);
    m_xEdit.zoomOut();
    EXPECT_EQ(m_xEdit.fontSize(), 6.0);
    m_xEdit.zoomIn();
    EXPECT_EQ(m_xEdit.fontSize(), 7.0);
    // The reset stores 0, which means unset, and not a concrete size; fontSize() then resolves it
    // through the defaults.
    m_xEdit.zoomReset();
    EXPECT_EQ(g_xOpt.m_xPlainEditDefTxtFmt.m_dFontSize, 0.0);
    // The expected size is worked out from the same settings, so the check holds whatever UI font
    // is in force.
    _CTextCharFormat xDefault;
    xDefault.applyDefaults(static_cast<const _CTextCharFormat&>(g_xOpt.m_xAppUI));
    xDefault.applyDefaults(g_xOpt.m_xUIFont);
    EXPECT_EQ(m_xEdit.fontSize(), xDefault.m_dFontSize);
    EXPECT_GE(m_xEdit.fontSize(), 1.0);
}

TEST_F(PlainEditTest, FindAndReplace)
{
    load(QStringLiteral("cat dog cat\ncow cat"), QStringLiteral("notes.txt"));
    _CFindOptions x;
    x.bWrapAround = true;
    EXPECT_TRUE(m_xEdit.findText(QStringLiteral("cat"), x));
    EXPECT_EQ(m_xEdit.textCursor().selectionStart(), 0);
    EXPECT_TRUE(m_xEdit.findText(QString(), x)); // deselects
    EXPECT_FALSE(m_xEdit.hasSelection());
    // Wrapping is on, so a missing phrase must still end the search after the text has been
    // covered.
    EXPECT_FALSE(m_xEdit.findText(QStringLiteral("bird"), x));

    m_xEdit.moveToStartOfDoc();
    // Selects the match at 0 that the replacement then acts on. "lion" is one character longer
    // than "cat", so the next match moves from 8 to 9.
    ASSERT_TRUE(m_xEdit.findText(QStringLiteral("cat"), x));
    EXPECT_TRUE(m_xEdit.replaceText(QStringLiteral("cat"), QStringLiteral("lion"), x));
    EXPECT_EQ(m_xEdit.toPlainText(), QStringLiteral("lion dog cat\ncow cat"));
    EXPECT_EQ(m_xEdit.textCursor().selectionStart(), 9); // the next match is selected

    // Capture groups, one undo step for the whole run.
    _CFindOptions xRe;
    xRe.bRegExp = true;
    // The three matches are "cat", "cow" and "cat". Swapping the two captured letters turns "cat"
    // into "taC" and "cow" into "woC".
    EXPECT_EQ(m_xEdit.replaceAll(QStringLiteral("c(\\w)(\\w)"), QStringLiteral("\\2\\1C"), xRe), 3);
    EXPECT_EQ(m_xEdit.toPlainText(), QStringLiteral("lion dog taC\nwoC taC"));
    m_xEdit._undo(); // one step takes the whole run back
    EXPECT_EQ(m_xEdit.toPlainText(), QStringLiteral("lion dog cat\ncow cat"));

    EXPECT_EQ(m_xEdit.replaceAll(QString(), QStringLiteral("x"), x), 0);
    // A zero-length match is never replaced, and the run ends.
    EXPECT_EQ(m_xEdit.replaceAll(QStringLiteral("z*"), QStringLiteral("Q"), xRe), 0);
    // The text holds no z, so z* matches only zero characters, and does so at every position; a
    // run that did not step past such a match would not end.
    EXPECT_EQ(m_xEdit.toPlainText(), QStringLiteral("lion dog cat\ncow cat"));
    // A replacement that holds the phrase is not replaced again.
    EXPECT_EQ(m_xEdit.replaceAll(QStringLiteral("cat"), QStringLiteral("cat cat"), x), 2);
    // These options still have wrapping on, so the run must also stop at the end of the text: two
    // matches are counted although four occurrences now stand there.
    EXPECT_EQ(m_xEdit.toPlainText(), QStringLiteral("lion dog cat cat\ncow cat cat"));
    // An editor that was never loaded has an empty document, and searching it simply fails.
    QPlainTextEditEx xBlank(nullptr, nullptr, 3);
    EXPECT_FALSE(xBlank.findText(QStringLiteral("a"), x));
}

TEST_F(PlainEditTest, MatchHighlightingMovesTheCaret)
{
    load(QStringLiteral("alpha\nbeta gamma\nbeta"), QStringLiteral("notes.txt"));
    m_xEdit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_xEdit));
    _CFindOptions x;
    x.bAllOccurrences = true;
    // Case is ignored by default, so "BETA" finds "beta". "alpha" and its line break take 6
    // characters, hence offset 6, and the caret goes there without selecting.
    m_xEdit.highlightMatchOccurrences(QStringLiteral("BETA"), x);
    EXPECT_EQ(m_xEdit.textCursor().position(), 6);
    EXPECT_FALSE(m_xEdit.hasSelection());
    // The first occurrence has the match style.
    const QTextBlock b = m_xEdit.document()->findBlockByNumber(1);
    // The layout may hold other format ranges too, so the loop accepts one that covers exactly the
    // four characters and has a background.
    bool bFound = false;
    for (const auto& r : b.layout()->formats())
        bFound = bFound || (r.start == 0 && r.length == 4 && r.format.background().style() != Qt::NoBrush);
    EXPECT_TRUE(bFound);

    // Not found as a whole: any of its plain words.
    m_xEdit.moveToStartOfDoc();
    // "zebra" is absent, but "gamma" starts five characters into the second line: 6 + 5 = 11.
    m_xEdit.highlightMatchOccurrences(QStringLiteral("zebra gamma"), x);
    EXPECT_EQ(m_xEdit.textCursor().position(), 11);
    // Created after the successful searches so that it records only the failing one, which logs a
    // single message and leaves the caret alone.
    tarnel_test::LogCapture xLog;
    m_xEdit.highlightMatchOccurrences(QStringLiteral("zebra"), x);
    EXPECT_EQ(xLog.containing(QStringLiteral("Failed to locate the first occurrence of: zebra")).size(), 1);
    EXPECT_EQ(m_xEdit.textCursor().position(), 11);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    m_xEdit.clearMatchOccurrences();
    EXPECT_TRUE(m_xEdit.m_sMatchPhrase.isEmpty());
}

TEST_F(PlainEditTest, MarginsSettingsAndClearing)
{
    load(QStringLiteral("x"), QStringLiteral("notes.txt"));
    EXPECT_EQ(m_xEdit.getDocumentMargin(QStringLiteral("top")), QStringLiteral("8"));
    // A document has a single margin, so the first argument alone sets it, and "top", "left" and
    // an empty name all read it back.
    EXPECT_TRUE(m_xEdit.setDocumentMargin(QStringLiteral("12.5"), QString(), QString(), QString()));
    EXPECT_EQ(m_xEdit.getDocumentMargin(QStringLiteral("left")), QStringLiteral("12.5"));
    // A negative value returns true yet leaves 12.5 in place, while "wide" below reads as 0 and
    // that is applied.
    EXPECT_TRUE(m_xEdit.setDocumentMargin(QStringLiteral("-3"), QString(), QString(), QString()));
    EXPECT_EQ(m_xEdit.getDocumentMargin(QString()), QStringLiteral("12.5"));
    EXPECT_TRUE(m_xEdit.setDocumentMargin(QStringLiteral("wide"), QString(), QString(), QString()));
    EXPECT_EQ(m_xEdit.getDocumentMargin(QString()), QStringLiteral("0"));

    g_xOpt.m_nPlainEditTabStopWidth = 33;
    // Cleared so that the check below shows that applying settings does not mark the document as
    // modified.
    m_xEdit.setDirty(false);
    m_xEdit.applySettings();
    EXPECT_FALSE(m_xEdit.isDirty());
    EXPECT_EQ(m_xEdit.tabStopDistance(), 33.0);
    // With equal colours a selection looks the same when the focus is elsewhere.
    EXPECT_EQ(m_xEdit.palette().color(QPalette::Inactive, QPalette::Highlight),
              m_xEdit.palette().color(QPalette::Active, QPalette::Highlight));

    // Leaves a notice in place of the text, unbinds the file and turns read-only on; the notice
    // does not count as a modification.
    m_xEdit.clearContents();
    EXPECT_TRUE(m_xEdit.isReadonly());
    EXPECT_FALSE(m_xEdit.isDirty());
    EXPECT_EQ(m_xEdit.docFile(), QString());
    EXPECT_EQ(m_xEdit.toPlainText(), QStringLiteral("\nNo content available to view/edit.\n"));
}

} // namespace

namespace {

// The database view connects the editor's and the panel's signals by their signatures.
TEST(ViewSide, SignalsConnectBySignature)
{
    QPlainTextEditEx xEdit(nullptr, nullptr, 3);
    QPanelFindReplace xPanel;
    QObject xReceiver;
    // SIGNAL() only makes a string, so a changed parameter type still compiles and shows up at run
    // time as a failed connection. This table lists the signatures to keep.
    const struct
    {
        QObject* pSender;
        const char* pszSignal;
    } vSignals[] = {
        {&xEdit, SIGNAL(focusIn())},
        {&xEdit, SIGNAL(focusOut())},
        {&xEdit, SIGNAL(linkHover(QUrl))},
        {&xEdit, SIGNAL(linkLeave())},
        {&xEdit, SIGNAL(contextMenuRequest(QPoint, _CContextMenuData))},
        {&xEdit, SIGNAL(setFocusForBackTab())},
        {&xEdit, SIGNAL(editorHotkeyPressed(int, Qt::KeyboardModifiers))},
        {&xEdit, SIGNAL(aboutToThread(QString&, QPoint))},
        {&xEdit, SIGNAL(readOnlyChanged(bool))},
        {&xEdit, SIGNAL(selectionChanged())},
        {&xPanel, SIGNAL(highlightMatchOccurrences(QString, _CFindOptions))},
        {&xPanel, SIGNAL(findNext(QString, _CFindOptions))},
        {&xPanel, SIGNAL(replace(QString, QString, _CFindOptions))},
        {&xPanel, SIGNAL(replaceAll(QString, QString, _CFindOptions))},
        {&xPanel, SIGNAL(advancedSearch())},
        {&xPanel, SIGNAL(visibilityChanged(bool))},
    };
    for (const auto& s : vSignals) {
        // A slot may take fewer arguments than the signal, so deleteLater(), which has none, fits
        // every entry.
        const QMetaObject::Connection c =
            QObject::connect(s.pSender, s.pszSignal, &xReceiver, SLOT(deleteLater()));
        EXPECT_TRUE(bool(c)) << s.pszSignal;
        // Disconnected at once, because the receiver lives on the stack and must not be deleted by
        // its slot.
        QObject::disconnect(c);
    }
}

} // namespace
