// The extended text document: binding, fonts, image sources, find with wrap-around,
// capture groups, link colours and permanent highlighter formats.
#include "EditorsTestEnv.h"
#include "editors/QTextDocumentEx.h"
#include "settings/AppSettings.h"
#include "widgets/Pixmap.h"

#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QWidget>

#include <gtest/gtest.h>

using editors_test::pngBytes;
using editors_test::qs;

namespace {

// The split falls at the last separator, and a slash and a backslash both count as one. The second
// call has no separator, so the folder must become empty rather than keep "/data/item" from the
// first call.
TEST(TextDocumentEx, SetCurDocPathSplitsFolderAndName)
{
    QTextDocumentEx xDoc(nullptr, nullptr);
    xDoc.setCurDocPath(QStringLiteral("/data/item\\notes.html"));
    EXPECT_EQ(xDoc.m_sCurDocPath, QStringLiteral("/data/item"));
    EXPECT_EQ(xDoc.m_sCurDocName, QStringLiteral("notes.html"));
    xDoc.setCurDocPath(QStringLiteral("plain.txt"));
    EXPECT_EQ(xDoc.m_sCurDocPath, QString());
    EXPECT_EQ(xDoc.m_sCurDocName, QStringLiteral("plain.txt"));
}

TEST(TextDocumentEx, DefaultFontSizeAndFixedPitch)
{
    QTextDocumentEx xDoc(nullptr, nullptr);
    const qreal dBefore = xDoc.defaultFont().pointSizeF();
    // A size of 0.5 is refused and the font keeps the size it had, while a fractional size such as
    // 14.5 is taken over unrounded.
    xDoc.setDefaultFontSize(0.5);
    EXPECT_EQ(xDoc.defaultFont().pointSizeF(), dBefore);
    xDoc.setDefaultFontSize(14.5);
    EXPECT_EQ(xDoc.defaultFont().pointSizeF(), 14.5);
    xDoc.preferFixedPitchFont();
    EXPECT_TRUE(xDoc.defaultFont().fixedPitch());
    EXPECT_EQ(xDoc.defaultFont().styleHint(), QFont::TypeWriter);
    // QFont only holds what was asked for, whereas QFontInfo reports the font that was really
    // resolved, so this also fails on a machine where no monospaced family can be found.
    EXPECT_TRUE(QFontInfo(xDoc.defaultFont()).fixedPitch()); // the fallback maps to a monospaced family
}

// The limit follows the width of the parent widget, and both expected limits fit 97 percent of it:
// 1000 gives 970, and 150 gives 145.5, cut to 145. When there is no parent, or the limit is too
// small to be useful, the picture comes back at full size.
TEST(TextDocumentEx, AutoShrinkImageLimits)
{
    const QPixmap xWide(1200, 100);
    QTextDocumentEx xAlone(nullptr, nullptr);
    EXPECT_EQ(xAlone.autoShrinkImage(xWide).width(), 1200); // no parent widget

    QWidget xNarrow;
    xNarrow.resize(150, 100);
    QTextDocumentEx xInNarrow(nullptr, &xNarrow);
    EXPECT_EQ(xInNarrow.autoShrinkImage(xWide).width(), 1200); // limit 145 is too small

    QWidget xWideParent;
    xWideParent.resize(1000, 100);
    QTextDocumentEx xInWide(nullptr, &xWideParent);
    const QPixmap xShrunk = xInWide.autoShrinkImage(xWide);
    EXPECT_EQ(xShrunk.width(), 970);
    // The aspect ratio is kept: 100 * 970 / 1200 is 80.83, rounded to 81.
    EXPECT_EQ(xShrunk.height(), 81);
    // A picture of 900 is already below the limit of 970 and is not enlarged to fill it.
    EXPECT_EQ(xInWide.autoShrinkImage(QPixmap(900, 10)).width(), 900);
    EXPECT_TRUE(xInWide.autoShrinkImage(QPixmap()).isNull());
}

// Each stored picture has its own size, so the size alone tells which source was loaded: 7x5 from
// the database, 4x3 from disk, 3x9 from the home folder, 2x2 from the name with a blank and 6x6
// from the data URL.
TEST(TextDocumentEx, PixmapOfEachSourceKind)
{
    tarnel_test::TempDir xTmp;
    auto pDb = editors_test::createDb(qs(xTmp.file("img.kvx")));
    ASSERT_TRUE(pDb);
    ASSERT_TRUE(editors_test::putFile(*pDb, QStringLiteral("/Viduruvid/data/a1/pic.png"), pngBytes(7, 5)));
    const QString sDiskFile = qs(xTmp.file("disk.png"));
    ASSERT_TRUE(tarnel_test::writeFileBytes(sDiskFile.toStdString(), pngBytes(4, 3).toStdString()));
    // The rows with ${HOME} are resolved against this folder, so the file has to lie in the home
    // folder and not in xTmp.
    ASSERT_TRUE(tarnel_test::writeFileBytes((QDir::homePath() + QStringLiteral("/home.png")).toStdString(),
                                            pngBytes(3, 9).toStdString()));
    const QString sSpaced = qs(xTmp.file("with blank.png"));
    ASSERT_TRUE(tarnel_test::writeFileBytes(sSpaced.toStdString(), pngBytes(2, 2).toStdString()));

    // The document gets a plain pointer. pDb keeps the ownership and, being declared earlier, is
    // destroyed after xDoc.
    QTextDocumentEx xDoc(pDb.get(), nullptr);
    // Only the folder part matters here: "pic.png" is looked up in "/Viduruvid/data/a1". The test
    // does not store the notes document itself in the database.
    xDoc.setCurDocPath(QStringLiteral("/Viduruvid/data/a1/_~_~_notes.qrich"));

    // QImage leaves its pixels uninitialised, which does not matter because only the size is
    // compared.
    const QString sDataUrl = _CPixmap::dataUrlFromPixmap(
        QPixmap::fromImage(QImage(6, 6, QImage::Format_RGB32)), QStringLiteral("png"));
    const struct
    {
        QString sSrc;
        QSize xSize; // invalid: a null pixmap
    } vCases[] = {
        {QString(), QSize()},
        {sDataUrl, QSize(6, 6)},
        {QStringLiteral("pic.png"), QSize(7, 5)},   // the item folder in the database
        {QStringLiteral("pic%2Epng"), QSize(7, 5)}, // percent-decoded first
        {QStringLiteral("missing.png"), QSize()},
        {sDiskFile, QSize(4, 3)}, // absolute path
        {QStringLiteral("file://") + sDiskFile, QSize(4, 3)},
        {QStringLiteral("FILE://") + sDiskFile, QSize(4, 3)},
        {QString(sSpaced).replace(QLatin1Char(' '), QStringLiteral("%20")), QSize(2, 2)},
        {QStringLiteral("file://") + qs(xTmp.file("nothing.png")), QSize()},
        {QStringLiteral("${HOME}/home.png"), QSize(3, 9)}, // a relative-path variable first
        {QStringLiteral("${home}/home.png"), QSize(3, 9)},
        {QStringLiteral("${NOSUCHVAR}/home.png"), QSize()},
        {QStringLiteral("c:pic.png"), QSize()}, // a name with ":" is never looked up
        {QStringLiteral("sub/pic.png"), QSize()},
        {QStringLiteral("http://example.org/pic.png"), QSize()},
    };
    for (const auto& c : vCases) {
        const QPixmap x = xDoc.pixmapOf(c.sSrc);
        // A default QSize is -1 by -1 and thus invalid, which is how a row says that nothing may
        // be loaded.
        if (c.xSize.isValid())
            EXPECT_EQ(x.size(), c.xSize) << qPrintable(c.sSrc);
        else
            EXPECT_TRUE(x.isNull()) << qPrintable(c.sSrc);
    }

    // Without a database a bare name loads nothing; disk paths still do.
    QTextDocumentEx xNoDb(nullptr, nullptr);
    EXPECT_TRUE(xNoDb.pixmapOf(QStringLiteral("pic.png")).isNull());
    EXPECT_EQ(xNoDb.pixmapOf(sDiskFile).size(), QSize(4, 3));

    // Images of the HTML come through loadResource.
    xDoc.setHtml(QStringLiteral("<p><img src='pic.png'></p>"));
    // QTextDocument::resource asks the virtual loadResource for a picture it does not hold yet. A
    // failed load would give a null pixmap of size 0x0 here.
    const QVariant v = xDoc.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic.png")));
    EXPECT_EQ(qvariant_cast<QPixmap>(v).size(), QSize(7, 5));
}

// In this text "one" starts at 0, 8 and 16, "two" at 4 and "Two" at 12, because the line break
// takes position 11. The expected positions below follow from this.
TEST(TextDocumentEx, FindWithOptionsAndWrap)
{
    // The search is a static function that takes the document as an argument, so a plain
    // QTextDocument is enough.
    QTextDocument xDoc;
    xDoc.setPlainText(QStringLiteral("one two one\nTwo one"));
    QTextCursor c(&xDoc);
    _CFindOptions x;
    // An empty phrase, a null document and an empty document each give a null cursor, so callers
    // can test isNull() for every kind of "not found".
    EXPECT_TRUE(QTextDocumentEx::find(QString(), x, &xDoc, c).isNull());
    EXPECT_TRUE(QTextDocumentEx::find(QStringLiteral("one"), x, nullptr, c).isNull());
    QTextDocument xEmpty;
    EXPECT_TRUE(QTextDocumentEx::find(QStringLiteral("one"), x, &xEmpty, QTextCursor(&xEmpty)).isNull());

    // Forward, case-insensitive by default.
    c.setPosition(5);
    // The start at 5 lies inside the "two" at 4, so a forward search passes over it and reaches
    // "Two" at 12, which fits only while case is ignored.
    QTextCursor r = QTextDocumentEx::find(QStringLiteral("two"), x, &xDoc, c);
    ASSERT_FALSE(r.isNull());
    EXPECT_EQ(r.selectionStart(), 12);
    // With case respected, "Two" at 12 no longer fits and nothing else follows position 5. Only
    // wrapping round to the start can then reach the "two" at 4.
    x.bCaseSensitive = true;
    EXPECT_TRUE(QTextDocumentEx::find(QStringLiteral("two"), x, &xDoc, c).isNull());
    x.bWrapAround = true;
    r = QTextDocumentEx::find(QStringLiteral("two"), x, &xDoc, c);
    ASSERT_FALSE(r.isNull());
    EXPECT_EQ(r.selectionStart(), 4);

    // Backward from a selected match walks to the previous one, then wraps to the end.
    _CFindOptions xBack;
    xBack.bBackward = true;
    xBack.bWrapAround = true;
    QTextCursor xSel(&xDoc);
    xSel.setPosition(8);
    xSel.setPosition(11, QTextCursor::KeepAnchor); // the second "one"
    QList<int> vStarts;
    for (int i = 0; i < 4; ++i) {
        // Each result is the start of the next search. A backward search must therefore begin
        // before the selection, or it would find the same match again and the loop would not move.
        xSel = QTextDocumentEx::find(QStringLiteral("one"), xBack, &xDoc, xSel);
        ASSERT_FALSE(xSel.isNull());
        vStarts << xSel.selectionStart();
    }
    // From the match at 8 the search goes back to 0, wraps to the last match at 16, and then walks
    // through 8 to 0 again.
    EXPECT_EQ(vStarts, (QList<int>{0, 16, 8, 0}));
    // Without wrap-around nothing lies before the first match.
    xBack.bWrapAround = false;
    // After the loop xSel still selects the match at 0, so without wrapping there is nothing left
    // to find.
    EXPECT_TRUE(QTextDocumentEx::find(QStringLiteral("one"), xBack, &xDoc, xSel).isNull());

    // Regular expressions, whole words, and an invalid expression that finds nothing.
    _CFindOptions xRe;
    xRe.bRegExp = true;
    // Case is ignored for expressions too unless the flag is set. The search starts at 0, so the
    // first hit is the "two" at 4.
    r = QTextDocumentEx::find(QStringLiteral("t[wW]o\\b"), xRe, &xDoc, QTextCursor(&xDoc));
    ASSERT_FALSE(r.isNull());
    EXPECT_EQ(r.selectedText(), QStringLiteral("two"));
    EXPECT_TRUE(QTextDocumentEx::find(QStringLiteral("(("), xRe, &xDoc, QTextCursor(&xDoc)).isNull());
    _CFindOptions xWords;
    xWords.bWholeWords = true;
    xDoc.setPlainText(QStringLiteral("ones one"));
    r = QTextDocumentEx::find(QStringLiteral("one"), xWords, &xDoc, QTextCursor(&xDoc));
    ASSERT_FALSE(r.isNull());
    // The "one" at 0 is only the beginning of "ones" and is skipped, which leaves the separate
    // word at 5.
    EXPECT_EQ(r.selectionStart(), 5);
}

TEST(TextDocumentEx, CapturingGroupsLikePythonRe)
{
    _CFindOptions xRe;
    xRe.bRegExp = true;
    // Expected texts are what Python's re.sub gives for the same pattern and template.
    const struct
    {
        // A row holds the selected text, the expression, the replacement template and the text
        // expected back. The selected text is also what the expression is matched against.
        const char* pszSelected;
        const char* pszFind;
        const char* pszReplace;
        const char* pszResult;
    } vCases[] = {
        {"abcdefghij", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "\\1-\\10", "a-j"},
        {"\\2-x", "(.+)-(.+)", "[\\1][\\2]", "[\\2][x]"}, // inserted text is not scanned again
        {"hello world", "(\\w+) (\\w+)", "\\2 \\1\\1", "world hellohello"},
        {"abcdefghijk", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "\\11|\\1\\1", "k|aa"},
        {"key=value", "(\\w+)=(\\w+)", "\\0!", "key=value!"},
        {"plain", "plain", "no refs", "no refs"},
    };
    // References may have two digits: with eleven groups, "\11" gives group 11, "k", and not group
    // 1 followed by a "1". "\0" stands for the whole match, and a template without references
    // comes back as it is.
    for (const auto& c : vCases) {
        const auto r = QTextDocumentEx::applyCapturingGroups(QString::fromUtf8(c.pszSelected),
                                                             QString::fromUtf8(c.pszFind), xRe,
                                                             QString::fromUtf8(c.pszReplace));
        // The first member tells whether the selection matched, the second holds the text to
        // insert.
        EXPECT_TRUE(r.first) << c.pszFind;
        EXPECT_EQ(r.second, QString::fromUtf8(c.pszResult)) << c.pszFind << " / " << c.pszReplace;
    }
}

TEST(TextDocumentEx, CapturingGroupsEdgeCases)
{
    // The capture has to exist before the call that logs the warning counted below.
    tarnel_test::LogCapture xLog;
    _CFindOptions xRe;
    xRe.bRegExp = true;
    // A group beyond the last one becomes empty text, with a warning.
    auto r = QTextDocumentEx::applyCapturingGroups(QStringLiteral("ab"), QStringLiteral("(a)(b)"), xRe,
                                                   QStringLiteral("<\\5\\2>"));
    // An undefined group does not make the call fail: "\5" turns into nothing, "\2" into "b", and
    // the result still counts as a match.
    EXPECT_TRUE(r.first);
    EXPECT_EQ(r.second, QStringLiteral("<b>"));
    EXPECT_EQ(xLog.containing(QStringLiteral("Undefined capturing group: \\5")).size(), 1);
    // The match must start at the selection's first character.
    r = QTextDocumentEx::applyCapturingGroups(QStringLiteral("xab"), QStringLiteral("ab"), xRe,
                                              QStringLiteral("\\0"));
    // "ab" is found only at index 1 of "xab", so this is no match, and the template comes back
    // with its reference unexpanded.
    EXPECT_EQ(r, qMakePair(false, QStringLiteral("\\0")));
    // Case follows the flag.
    r = QTextDocumentEx::applyCapturingGroups(QStringLiteral("AB"), QStringLiteral("(a)b"), xRe,
                                              QStringLiteral("\\1"));
    // The group yields the "A" of the selection, not the "a" written in the expression.
    EXPECT_EQ(r, qMakePair(true, QStringLiteral("A")));
    // The flag stays set for the remaining calls that use xRe.
    xRe.bCaseSensitive = true;
    r = QTextDocumentEx::applyCapturingGroups(QStringLiteral("AB"), QStringLiteral("(a)b"), xRe,
                                              QStringLiteral("\\1"));
    EXPECT_FALSE(r.first);
    // Invalid expressions and empty selections never match.
    EXPECT_FALSE(
        QTextDocumentEx::applyCapturingGroups(QStringLiteral("(("), QStringLiteral("(("), xRe, QString())
            .first);
    EXPECT_FALSE(QTextDocumentEx::applyCapturingGroups(QString(), QStringLiteral("a"), xRe, QString()).first);

    // Without the flag: the whole selection equals the phrase; the replacement as given.
    _CFindOptions xPlain;
    // In plain mode "\1" is ordinary text and is not expanded.
    EXPECT_EQ(QTextDocumentEx::applyCapturingGroups(QStringLiteral("Cat"), QStringLiteral("cat"), xPlain,
                                                    QStringLiteral("\\1")),
              qMakePair(true, QStringLiteral("\\1")));
    xPlain.bCaseSensitive = true;
    EXPECT_FALSE(
        QTextDocumentEx::applyCapturingGroups(QStringLiteral("Cat"), QStringLiteral("cat"), xPlain, QString())
            .first);
    // "cats" begins with "cat" but is longer, and a plain phrase must equal the whole selection.
    EXPECT_FALSE(QTextDocumentEx::applyCapturingGroups(QStringLiteral("cats"), QStringLiteral("cat"), xPlain,
                                                       QString())
                     .first);
}

TEST(TextDocumentEx, HyperlinkColourIsNeitherAnEditNorUndoable)
{
    QTextDocumentEx xDoc(nullptr, nullptr);
    xDoc.setHtml(QStringLiteral("<p>a <a href='x'>link</a> b <a href='y'>two</a></p>"));
    // Loading the HTML may itself set the modified flag and leave undo steps. Both are reset so
    // that the checks below measure only the recolouring.
    xDoc.setModified(false);
    xDoc.clearUndoRedoStacks();
    // An invalid colour leaves the links alone. Otherwise the return value is the number of links
    // recoloured.
    EXPECT_EQ(xDoc.adjustHyperlinkColor(QColor()), 0);
    EXPECT_EQ(xDoc.adjustHyperlinkColor(QColor(Qt::green)), 2);
    EXPECT_FALSE(xDoc.isModified());
    EXPECT_EQ(xDoc.availableUndoSteps(), 0);
    QTextCursor c(&xDoc);
    // The text reads "a link b two", so positions 3 to 4 select the "i" of "link", well inside the
    // first link.
    c.setPosition(3);
    c.setPosition(4, QTextCursor::KeepAnchor);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(Qt::green));

    // A modified document stays modified.
    QTextCursor(&xDoc).insertText(QStringLiteral("z"));
    // The recolouring has to put back the flag it found. Simply clearing it afterwards would lose
    // the edit made just above.
    EXPECT_TRUE(xDoc.isModified());
    EXPECT_EQ(xDoc.adjustHyperlinkColor(QColor(Qt::blue)), 2);
    EXPECT_TRUE(xDoc.isModified());

    QTextDocumentEx xNoLinks(nullptr, nullptr);
    xNoLinks.setPlainText(QStringLiteral("text"));
    // The count is taken before the call instead of assumed to be zero, since only a change caused
    // by the call matters.
    const int nSteps = xNoLinks.availableUndoSteps();
    EXPECT_EQ(xNoLinks.adjustHyperlinkColor(QColor(Qt::blue)), 0);
    EXPECT_EQ(xNoLinks.availableUndoSteps(), nSteps);
}

// Colours every "x" red.
class RedX : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    // Qt calls this for one block at a time, so the index into s is relative to the block, as
    // setFormat expects.
    void highlightBlock(const QString& s) override
    {
        QTextCharFormat f;
        f.setForeground(Qt::red);
        for (int i = 0; i < s.size(); ++i) {
            if (s.at(i) == QLatin1Char('x'))
                setFormat(i, 1, f);
        }
    }
};

TEST(TextDocumentEx, AdditionalFormatsBecomeText)
{
    QTextDocumentEx xDoc(nullptr, nullptr);
    xDoc.setPlainText(QStringLiteral("axb\nxx"));
    {
        // The highlighter lives only in this scope. Its destructor takes its formats off the
        // layout, so any red seen afterwards must be part of the text itself.
        RedX xHighlighter(&xDoc);
        // A new highlighter does its first pass later, from the event loop. Without this direct
        // call there would be no formats to copy yet.
        xHighlighter.rehighlight();
        // A highlighter puts its colours into the block layouts, not into the character formats.
        // This call copies them over and has to run while the highlighter still exists.
        xDoc.applyAdditionalFormats();
    }
    QTextCursor c(&xDoc);
    c.setPosition(2);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(Qt::red)); // the "x" before position 2
    c.setPosition(1);
    EXPECT_NE(c.charFormat().foreground().color(), QColor(Qt::red));
    // The HTML export writes character formats and not layout formats, so the colour appears here
    // only if it was really copied.
    EXPECT_TRUE(xDoc.toHtml().contains(QStringLiteral("color:#ff0000")));
}

} // namespace
