// The rich-text editor on real databases: loading and export, highlighting per document
// kind, the reading position, find and replace, zoom, the thread chooser, context
// requests, link clicks, the format brush, drops and printing.
#include "EditorsTestEnv.h"
#include "editors/QCodeSyntaxHighlighter.h"
#include "editors/QRichTextEditEx.h"
#include "editors/QTextDocumentEx.h"
#include "model/DbItems.h"
#include "core/ColorUtils.h"
#include "settings/AppSettings.h"
#include "settings/UiMacros.h"

#include "testsupport/CraftedImages.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

using editors_test::pngBytes;
using editors_test::qs;

namespace {

// The folder part, /Viduruvid/data/a1, has to match the folder SetUp stores pic.png in; a relative
// src in the note's HTML is looked up there.
const QString s_sNote = QStringLiteral("/Viduruvid/data/a1/_~_~_notes.qrich");

// A shown editor on a real database holding a picture beside the note.
class RichEditTest : public ::testing::Test
{
protected:
    // The editor receives a raw pointer to the database, so the database exists and is listed
    // before the editor is built. A failed ASSERT ends SetUp early, but TearDown still runs, so it
    // must cope with null members.
    void SetUp() override
    {
        editors_test::resetSettings();
        m_pDb = editors_test::createDb(qs(m_xTmp.file("rich.kvx")));
        ASSERT_TRUE(m_pDb);
        g_vDbItems.append(m_pDb.get()); // listed as open, so its entry URLs resolve
        ASSERT_TRUE(
            editors_test::putFile(*m_pDb, QStringLiteral("/Viduruvid/data/a1/pic.png"), pngBytes(7, 5)));
        // The entry gives noteUrl() something real to point at. Its content "x" is not what the
        // tests edit: they pass their own HTML through loadHtml().
        ASSERT_TRUE(editors_test::putFile(*m_pDb, s_sNote, "x"));
        // No parent widget, so the unique_ptr is the sole owner and the editor can be destroyed at
        // a chosen moment in TearDown.
        m_pEdit = std::make_unique<QRichTextEditEx>(nullptr, m_pDb.get(), 2);
        m_pEdit->resize(500, 300);
        m_pEdit->show();
        // Tests below depend on cursor rectangles, scroll values and repaints, so the window must
        // be on screen before they start.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pEdit.get()));
    }
    // Reverse order of SetUp: the editor goes first because it was given the database pointer,
    // then the pointer leaves the global list, then the database is freed. Freeing it earlier
    // would leave a dangling pointer in g_vDbItems. The settings are reset again because tests
    // change the global g_xOpt.
    void TearDown() override
    {
        m_pEdit.reset();
        if (m_pDb)
            g_vDbItems.take(m_pDb.get());
        m_pDb.reset();
        editors_test::resetSettings();
    }

    QUrl noteUrl() const { return m_pDb->makeUrlForQsfFileToOpenInplace(s_sNote); }
    // Making the editor writable after the load lets a test that switched to read-only call this
    // and go on editing.
    void loadHtml(const QString& sHtml)
    {
        m_pEdit->setHtmlText(sHtml, noteUrl());
        m_pEdit->setReadonly(false);
    }
    // The middle of the character at nPos, in viewport coordinates.
    QPoint pointOf(int nPos) const
    {
        // Needs a position nPos + 1 on the same text line; across a wrap the two rectangles would
        // average to an unrelated x.
        QTextCursor c(m_pEdit->document());
        c.setPosition(nPos);
        const QRect r1 = m_pEdit->cursorRect(c);
        c.setPosition(nPos + 1);
        const QRect r2 = m_pEdit->cursorRect(c);
        // The midpoint keeps the hit away from the boundary between two characters. With left
        // edges at 20 and 28 the result is x = 24.
        return QPoint((r1.left() + r2.left()) / 2, r1.center().y());
    }
    // The event goes to the viewport, where a scroll area receives its mouse input, and sendEvent
    // delivers it before returning, so results can be checked on the next line.
    void mouse(QEvent::Type nType, Qt::MouseButton nButton, const QPoint& pt)
    {
        // Qt reports the buttons still held after the event: a release therefore carries none,
        // while a press includes its own button.
        const Qt::MouseButtons nButtons =
            nType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(nButton);
        QMouseEvent x(nType, pt, m_pEdit->viewport()->mapToGlobal(pt), nButton, nButtons, Qt::NoModifier);
        QApplication::sendEvent(m_pEdit->viewport(), &x);
    }
    // Drag enter and drop of the data at the fifth character.
    void dropOn(QMimeData* pData)
    {
        // The document needs at least five characters: with "start", position 4 is the "t" and
        // position 5 the end of the text, which pointOf() also reads.
        const QPoint pt = pointOf(4);
        // A drop is preceded by a drag enter, as in a real drag. Both events are handled
        // synchronously and the mime data stays with the caller, so a local object is enough.
        QDragEnterEvent xEnter(pt, Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_pEdit->viewport(), &xEnter);
        QDropEvent xDrop(pt, Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_pEdit->viewport(), &xDrop);
    }
    // Sets the selection through the cursor, without mouse events, so it neither clicks a link nor
    // uses a brush stroke.
    void select(int nFrom, int nTo)
    {
        QTextCursor c(m_pEdit->document());
        c.setPosition(nFrom);
        c.setPosition(nTo, QTextCursor::KeepAnchor);
        m_pEdit->setTextCursor(c);
    }

    // Declared first and so destroyed last: the directory outlives the database file kept in it.
    tarnel_test::TempDir m_xTmp;
    std::unique_ptr<_CDbItem> m_pDb;
    std::unique_ptr<QRichTextEditEx> m_pEdit;
};

TEST_F(RichEditTest, NoteWithAnImageRoundTripsAndPicksItsHighlighting)
{
    loadHtml(QStringLiteral("<p>Intro <a href=\"https://e.org/\">link</a></p><p><img src=\"pic.png\"></p>"));
    // The picture resolves against the note's item folder in the database.
    EXPECT_EQ(m_pEdit->documentEx()->m_sCurDocPath, QStringLiteral("/Viduruvid/data/a1"));
    EXPECT_EQ(m_pEdit->documentEx()->pixmapOf(QStringLiteral("pic.png")).size(), QSize(7, 5));
    QTextCursor c(m_pEdit->document());
    c.movePosition(QTextCursor::End);
    m_pEdit->setTextCursor(c);
    m_pEdit->ensureCursorVisible();
    QCoreApplication::processEvents(); // the posted repaint lays the image out
    const QVariant vImage =
        m_pEdit->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic.png")));
    EXPECT_EQ(qvariant_cast<QPixmap>(vImage).size(), QSize(7, 5)) << "the layout took it from the database";

    // The baseline is the editor's own export, not the HTML typed above, so what must be stable is
    // export, load, export.
    const QString sFirst = m_pEdit->toHtmlText();
    EXPECT_TRUE(sFirst.contains(QStringLiteral("<img src=\"pic.png\""))) << qPrintable(sFirst);
    m_pEdit->setHtmlText(sFirst, noteUrl());
    EXPECT_EQ(m_pEdit->toHtmlText(), sFirst) << "a second pass changes nothing";
    EXPECT_FALSE(m_pEdit->isDirty());

    // This pointer is kept across the loads below, so the editor has to retarget the same
    // highlighter object instead of replacing it. The kind follows the URL's suffix: .qrich gives
    // txt, read.md gives md, code.js gives js, and thread tags are highlighted in the first two
    // but not in the script.
    QCodeSyntaxHighlighter* pH = m_pEdit->highlighter();
    EXPECT_EQ(pH->fileType(), QStringLiteral("txt"));
    EXPECT_TRUE(pH->syntaxNames().contains(QStringLiteral("thread")));
    m_pEdit->setPlainText(QStringLiteral("# t"), QUrl(QStringLiteral("kvx://1.dbptr/d/a/read.md")));
    EXPECT_EQ(pH->fileType(), QStringLiteral("md"));
    EXPECT_TRUE(pH->syntaxNames().contains(QStringLiteral("thread")));
    m_pEdit->setPlainText(QStringLiteral("var x;"), QUrl(QStringLiteral("kvx://1.dbptr/d/a/code.js")));
    EXPECT_EQ(pH->fileType(), QStringLiteral("js"));
    EXPECT_FALSE(pH->syntaxNames().contains(QStringLiteral("thread")));
    EXPECT_TRUE(m_pEdit->documentEx()->m_sCurDocPath.isEmpty()) << "not an entry of this database";

    // Settings never touch the modified flag.
    for (bool bDirty : {false, true}) {
        // Both starting values are needed: false catches applySettings() marking the document as
        // modified, true catches it clearing a real modification.
        m_pEdit->setDirty(bDirty);
        m_pEdit->applySettings();
        EXPECT_EQ(m_pEdit->isDirty(), bDirty);
    }
    // The loop above ended with the flag set, so the clean state checked below comes from this
    // call.
    m_pEdit->clearContents();
    EXPECT_TRUE(m_pEdit->documentEx()->m_sCurDocPath.isEmpty());
    EXPECT_FALSE(m_pEdit->isDirty());
}

TEST_F(RichEditTest, PendingAnchorOrScrollPositionIsRestored)
{
    QString sLong;
    // Eighty paragraphs are far taller than the 300 pixel window, so the scroll bar has room for
    // the values used below and a 0 cannot result from a range too short to scroll.
    for (int i = 0; i < 80; ++i)
        sLong += QStringLiteral("<p>line %1</p>").arg(i);
    const QString sHtml = sLong + QStringLiteral("<p><a name=\"kvx_end\"></a>end</p>");

    // An anchor the document lacks stays pending; the scroll values wait with it.
    m_pEdit->m_sAnchorToScroll = QStringLiteral("kvx_missing");
    // Anchor and position are set before the load because loading is what consumes them. The
    // second number of the pair is the vertical value.
    m_pEdit->m_xPosToScroll = qMakePair(0LL, 50LL);
    loadHtml(sHtml);
    EXPECT_EQ(m_pEdit->m_sAnchorToScroll, QStringLiteral("kvx_missing"));
    EXPECT_EQ(m_pEdit->verticalScrollBar()->value(), 0);

    // Blanks around the name are ignored, since the HTML has plain kvx_end. The position (0, 50)
    // is still waiting from the previous load; finding the anchor clears both, so a later load
    // does not jump again.
    m_pEdit->m_sAnchorToScroll = QStringLiteral(" kvx_end ");
    loadHtml(sHtml);
    EXPECT_TRUE(m_pEdit->m_sAnchorToScroll.isEmpty());
    EXPECT_EQ(m_pEdit->m_xPosToScroll, qMakePair(0LL, 0LL));
    EXPECT_GT(m_pEdit->verticalScrollBar()->value(), 0);

    // With no anchor pending, the stored position decides and is applied exactly.
    m_pEdit->m_xPosToScroll = qMakePair(0LL, 40LL);
    loadHtml(sHtml);
    EXPECT_EQ(m_pEdit->verticalScrollBar()->value(), 40);

    // A long note opens at its start without being laid out at once, and a reading
    // position far down is still reached.
    QString sLonger;
    for (int i = 0; i < 10000; ++i)
        sLonger += QStringLiteral("<p>line %1</p>").arg(i);
    // Starts from no pending position, so the zero scroll value below is the plain opening state
    // of a long note.
    m_pEdit->m_xPosToScroll = qMakePair(0LL, 0LL);
    loadHtml(sLonger);
    EXPECT_EQ(m_pEdit->textCursor().position(), 0);
    EXPECT_EQ(m_pEdit->verticalScrollBar()->value(), 0);
    // Reaching 100000 takes a document slightly taller than that: over 10000 paragraphs, a little
    // more than 10 pixels for one on average. A layout that had stopped early would clamp the
    // value lower.
    m_pEdit->m_xPosToScroll = qMakePair(0LL, 100000LL);
    loadHtml(sLonger);
    EXPECT_EQ(m_pEdit->verticalScrollBar()->value(), 100000);
}

TEST_F(RichEditTest, FindAndReplace)
{
    _CFindOptions xOpts;
    m_pEdit->setHtmlText(QString(), noteUrl());
    EXPECT_FALSE(m_pEdit->findText(QStringLiteral("a"), xOpts)) << "empty document";
    loadHtml(QStringLiteral("<p>cat <b>cat</b> dog cat</p>"));
    select(0, 2);
    // An empty search text counts as success and just drops the selection made above.
    EXPECT_TRUE(m_pEdit->findText(QString(), xOpts));
    EXPECT_FALSE(m_pEdit->hasSelection());

    // Nothing selected: only the next match is found.
    EXPECT_TRUE(m_pEdit->replaceText(QStringLiteral("dog"), QStringLiteral("cow"), xOpts));
    EXPECT_EQ(m_pEdit->getSelText(), QStringLiteral("dog"));
    EXPECT_EQ(m_pEdit->toPlainText(), QStringLiteral("cat cat dog cat"));

    // The whole document is covered, not just the text after the caret: "dog" is still selected,
    // yet the two matches before it are replaced too. The bold "cat" counts like the plain ones.
    EXPECT_EQ(m_pEdit->replaceAll(QStringLiteral("cat"), QStringLiteral("owl"), xOpts), 3);
    EXPECT_EQ(m_pEdit->toPlainText(), QStringLiteral("owl owl dog owl"));
    m_pEdit->_undo();
    EXPECT_EQ(m_pEdit->toPlainText(), QStringLiteral("cat cat dog cat")) << "one undo step";

    // An empty search text replaces nothing, although findText() reports success for it.
    EXPECT_EQ(m_pEdit->replaceAll(QString(), QStringLiteral("x"), xOpts), 0);
    xOpts.bRegExp = true;
    // The pattern z* matches zero characters at each position of this text. Replacing those
    // matches would put an x between the letters, so the count has to be 0.
    EXPECT_EQ(m_pEdit->replaceAll(QStringLiteral("z*"), QStringLiteral("x"), xOpts), 0)
        << "empty matches skipped";
    // The replacement reaches the editor as \1ow, where \1 is the captured "c": "cat" becomes
    // "cow", three times.
    EXPECT_EQ(m_pEdit->replaceAll(QStringLiteral("(c)at"), QStringLiteral("\\1ow"), xOpts), 3);
    EXPECT_EQ(m_pEdit->toPlainText(), QStringLiteral("cow cow dog cow"));

    m_pEdit->setReadonly(true);
    // Selects "cow", a real match, so the refusal that follows is due to the read-only state and
    // not to a missing selection.
    select(0, 3);
    EXPECT_FALSE(m_pEdit->replaceText(QStringLiteral("cow"), QStringLiteral("x"), xOpts));
    EXPECT_EQ(m_pEdit->replaceAll(QStringLiteral("cow"), QStringLiteral("x"), xOpts), 0);
    EXPECT_FALSE(m_pEdit->insertPlainText(QStringLiteral("x")));
    EXPECT_FALSE(m_pEdit->insertHtmlText(QStringLiteral("<b>x</b>")));
    EXPECT_EQ(m_pEdit->toPlainText(), QStringLiteral("cow cow dog cow"));
}

TEST_F(RichEditTest, ZoomRewritesPointSizesWithinThePresets)
{
    // Covers both ends of the range, a size in between, and a last letter with no size of its own.
    loadHtml(QStringLiteral("<p><span style=\"font-size:6pt\">a</span><span style=\"font-size:12pt\">b</span>"
                            "<span style=\"font-size:288pt\">c</span>d</p>"));
    QFont xDefault = m_pEdit->document()->defaultFont();
    // Fixes the default size, which otherwise depends on the platform's font; the expected value
    // for "d" is computed from it.
    xDefault.setPointSize(10);
    m_pEdit->document()->setDefaultFont(xDefault);
    const int nDefault = 10;
    // Lists the sizes of the first paragraph by fragment, in text order, with 0 for text that has
    // no explicit size. Neighbours with equal formats would merge into one fragment, so the
    // expected sizes are all different to keep four entries.
    auto sizes = [this]() {
        QList<double> v;
        for (QTextBlock::iterator it = m_pEdit->document()->begin().begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            v << (f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : 0.0);
        }
        return v;
    };
    m_pEdit->zoomIn();
    EXPECT_EQ(sizes(), (QList<double>{7, 13, 288, double(nDefault + 1)}))
        << "text without a size zooms from the default";
    EXPECT_TRUE(m_pEdit->isDirty()) << "a change of the document";
    // From 7, 13, 288 and 11, three steps down give 6 (held at the lower end after the first), 10,
    // 285 and 8.
    for (int i = 0; i < 3; ++i)
        m_pEdit->zoomOut();
    EXPECT_EQ(sizes(), (QList<double>{6, 10, 285, double(nDefault - 2)}));
}

TEST_F(RichEditTest, DoubleBracketAsksForAThread)
{
    loadHtml(QStringLiteral("<p>see </p>"));
    m_pEdit->moveToEndOfDoc();
    // Captured by reference, so changing this variable later changes what the next request is
    // answered with.
    QString sAnswer = QStringLiteral("Project X");
    int nAsked = 0;
    // The answer travels back through the signal's reference parameter. This needs a direct
    // connection: the handler must have written the string before the emit returns to the editor.
    QObject::connect(m_pEdit.get(), &QRichTextEditEx::aboutToThread, [&](QString& s, const QPoint&) {
        ++nAsked;
        s = sAnswer;
    });
    QTest::keyClick(m_pEdit.get(), Qt::Key_BracketLeft);
    EXPECT_EQ(nAsked, 0);
    QTest::keyClick(m_pEdit.get(), Qt::Key_BracketLeft);
    EXPECT_EQ(nAsked, 1);
    // The typed brackets stay, and the answer is added after them with its closing brackets and a
    // trailing space.
    EXPECT_EQ(m_pEdit->toPlainText(), QStringLiteral("see [[ Project X ]] "));

    sAnswer.clear();
    QTest::keyClicks(m_pEdit.get(), QStringLiteral("[["));
    EXPECT_EQ(nAsked, 2);
    EXPECT_EQ(m_pEdit->toPlainText(), QStringLiteral("see [[ Project X ]] [["))
        << "no answer keeps the brackets";
    // The text already ends in brackets, so a further plain bracket would have one before it; Alt
    // has to suppress the request even then.
    QTest::keyClick(m_pEdit.get(), Qt::Key_BracketLeft, Qt::AltModifier);
    EXPECT_EQ(nAsked, 2) << "never with Alt";
}

TEST_F(RichEditTest, RightClickFillsTheContextAndClicksOpenLinks)
{
    loadHtml(QStringLiteral("<p>go <a href=\"https://e.org/a\">there now</a> then</p>"));
    QList<_CContextMenuData> vData;
    QObject::connect(m_pEdit.get(), &QRichTextEditEx::contextMenuRequest,
                     [&](const QPoint&, const _CContextMenuData& x) { vData << x; });
    QSignalSpy xClicked(m_pEdit.get(), &QRichTextEditEx::linkClicked);

    // In "go there now then" the link covers positions 3 to 11, so 6 is the "r" of "there", well
    // inside it.
    const QPoint ptLink = pointOf(6);
    // The request is sent on the press; the release that follows must not add a second one.
    mouse(QEvent::MouseButtonPress, Qt::RightButton, ptLink);
    mouse(QEvent::MouseButtonRelease, Qt::RightButton, ptLink);
    ASSERT_EQ(vData.size(), 1);
    EXPECT_EQ(vData[0].sLinkInContext, QStringLiteral("https://e.org/a"));
    EXPECT_FALSE(vData[0].bReadonly || vData[0].bImageInContext || vData[0].bTableInContext);
    EXPECT_EQ(m_pEdit->getSelText(), QStringLiteral("there now")) << "the whole link run";

    // Press, drag, release: a selection, no click.
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, ptLink);
    // A move event names no button as its cause but lists the left one as held. Six pixels are
    // enough for the release not to count as a click.
    QMouseEvent xMove(QEvent::MouseMove, ptLink + QPoint(6, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_pEdit->viewport(), &xMove);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, ptLink + QPoint(6, 0));
    EXPECT_EQ(xClicked.count(), 0);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, ptLink);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, ptLink);
    // A total of one shows that neither the right click nor the drag was taken for a link click.
    ASSERT_EQ(xClicked.count(), 1);
    EXPECT_EQ(xClicked[0][0].toUrl(), QUrl(QStringLiteral("https://e.org/a")));

    // A plain word gives no link; a table is reported.
    m_pEdit->setReadonly(true);
    mouse(QEvent::MouseButtonPress, Qt::RightButton, pointOf(0));
    ASSERT_EQ(vData.size(), 2);
    EXPECT_TRUE(vData[1].sLinkInContext.isEmpty());
    EXPECT_TRUE(vData[1].bReadonly);
    loadHtml(QStringLiteral("<table><tr><td>cell</td></tr></table>"));
    // The table's opening takes position 0, so the text of the cell starts at 1. The load above
    // also made the editor writable again.
    mouse(QEvent::MouseButtonPress, Qt::RightButton, pointOf(1));
    ASSERT_EQ(vData.size(), 3);
    EXPECT_TRUE(vData[2].bTableInContext);
}

TEST_F(RichEditTest, EveryLeftReleaseUsesOneBrushStroke)
{
    loadHtml(QStringLiteral("<p>one two three</p>"));
    g_xOpt.m_xFormatBrush = _CTextCharFormat();
    g_xOpt.m_xFormatBrush.m_bBold = true;
    g_xOpt.m_xFormatBrush.m_clrForeground = QColor(Qt::red);
    // The mode works as a count of remaining strokes: 2 becomes 1 after the first release and 0
    // after the second.
    g_xOpt.m_nFormatBrushMode = 2;
    QSignalSpy xClicked(m_pEdit.get(), &QRichTextEditEx::linkClicked);

    // A release without a selection uses a stroke and changes nothing.
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, pointOf(1));
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, pointOf(1));
    EXPECT_EQ(g_xOpt.m_nFormatBrushMode, 1);
    select(0, 3);
    EXPECT_FALSE(m_pEdit->isBold());

    select(4, 7);
    // Just the release is sent, because a press at this point would first drop the selection the
    // brush is meant for.
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, pointOf(5));
    EXPECT_EQ(g_xOpt.m_nFormatBrushMode, 0);
    // "two" is selected again so that the format queries read that word, wherever the stroke left
    // the cursor.
    select(4, 7);
    EXPECT_TRUE(m_pEdit->isBold());
    EXPECT_EQ(m_pEdit->foreColor(), QColor(Qt::red));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the brush cursor went with the last stroke";

    // The brush is spent: a selection stays as it is.
    select(0, 3);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, pointOf(1));
    select(0, 3);
    EXPECT_FALSE(m_pEdit->isBold());
    EXPECT_EQ(xClicked.count(), 0);
}

TEST_F(RichEditTest, DropsOfAttachmentsAndLocalImages)
{
    loadHtml(QStringLiteral("<p>start</p>"));
    m_pEdit->moveToEndOfDoc();
    auto drop = [this](QMimeData* pData) { dropOn(pData); };
    // Collects images and links in document order. The image test comes first, so a picture that
    // is also a link is listed as a picture.
    auto imagesAndLinks = [this]() {
        QStringList v;
        for (QTextBlock b = m_pEdit->document()->begin(); b.isValid(); b = b.next())
            for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                if (f.isImageFormat())
                    v << QStringLiteral("img:") + f.toImageFormat().name();
                else if (f.isAnchor() && !f.anchorHref().isEmpty())
                    v << QStringLiteral("a:") + f.anchorHref() + QLatin1Char('|') + it.fragment().text();
            }
        return v;
    };

    QMimeData xAttach;
    // The format is a list of entry paths separated by newlines, with none after the last. The
    // picture lies in the note's folder, so its bare name is enough; report.pdf is not stored in
    // this database and still becomes a link built from its path.
    xAttach.setData(QStringLiteral("application/kvx-attachments"),
                    QByteArray("/Viduruvid/data/a1/pic.png\n/Viduruvid/data/a1/report.pdf"));
    drop(&xAttach);
    QStringList v = imagesAndLinks();
    ASSERT_EQ(v.size(), 2) << qPrintable(v.join(QLatin1Char('\n')));
    EXPECT_EQ(v[0], QStringLiteral("img:pic.png")) << "an image by its bare name";
    EXPECT_TRUE(v[1].startsWith(QStringLiteral("a:kvx://"))) << qPrintable(v[1]);
    EXPECT_TRUE(v[1].endsWith(QStringLiteral("|report.pdf")));

    loadHtml(QStringLiteral("<p>start</p>"));
    // The caret is at the start after loading, which gives "typed start". The drop then lands near
    // the end of "typed", so the comparison below removes the image's placeholder character before
    // checking the text.
    QTest::keyClicks(m_pEdit.get(), QStringLiteral("typed "));
    const QString sFile = qs(m_xTmp.file("my pic.png"));
    ASSERT_TRUE(tarnel_test::writeFileBytes(sFile.toStdString(), pngBytes(3, 3).toStdString()));
    QMimeData xUrl;
    xUrl.setUrls({QUrl::fromLocalFile(sFile)});
    drop(&xUrl);
    const QString sHtml = m_pEdit->toHtmlText();
    const QString sEscaped =
        QStringLiteral("file://") + QString(sFile).replace(QLatin1Char(' '), QStringLiteral("%20"));
    EXPECT_EQ(imagesAndLinks(), QStringList{QStringLiteral("img:") + sEscaped});
    EXPECT_EQ(m_pEdit->toPlainText().remove(QChar::ObjectReplacementCharacter), QStringLiteral("typed start"))
        << "the earlier edit stays";
    // Alternative text and title are the unescaped name.
    EXPECT_TRUE(sHtml.contains(QStringLiteral("alt=\"my pic.png\""))) << qPrintable(sHtml);
    EXPECT_TRUE(sHtml.contains(QStringLiteral("title=\"my pic.png\""))) << qPrintable(sHtml);
}

// A picture dragged from another program: the platform hands over its bytes under an image
// type and, asked for the picture, decodes them with no bound (as this stand-in does).
class ForeignImageData : public QMimeData
{
public:
    explicit ForeignImageData(const QByteArray& xBytes) : m_xBytes(xBytes) {}
    QStringList formats() const override
    {
        return {QStringLiteral("image/png"), QStringLiteral("application/x-qt-image")};
    }
    bool hasFormat(const QString& sType) const override { return formats().contains(sType); }

protected:
    // QMimeData calls this for both data() and imageData(). A request for a picture runs the full
    // decode; a request for bytes under either listed type gets the encoded data, and an unlisted
    // type gets an invalid value.
    QVariant retrieveData(const QString& sType, QVariant::Type nType) const override
    {
        if (sType == QLatin1String("application/x-qt-image") && nType == QVariant::Image)
            return QImage::fromData(m_xBytes);
        return hasFormat(sType) ? QVariant(m_xBytes) : QVariant();
    }

private:
    QByteArray m_xBytes;
};

// A dropped picture past the bounds (a 389 KB PNG declaring 20000 x 20000, also inside an
// icon file) is not decoded and not inserted; a small one is embedded as before.
TEST_F(RichEditTest, PicturesDroppedFromAnotherProgramWithinBoundsOnly)
{
    // 20000 x 20000 is 400 million pixels, about 1.6 GB at four bytes each, so the size must be
    // judged before decoding, not by the small length of the data.
    const std::string sBomb = tarnel_test::pngOfZeros(20000, 20000);
    const std::string sIcon = tarnel_test::icoHolding(sBomb);
    const struct
    {
        const char* pszName;
        QByteArray xBytes;
        QSize xInserted; // invalid: nothing inserted
    } vCases[] = {
        {"small picture", pngBytes(37, 11), QSize(37, 11)},
        {"png bomb", QByteArray(sBomb.data(), int(sBomb.size())), QSize()},
        {"icon holding a png bomb", QByteArray(sIcon.data(), int(sIcon.size())), QSize()},
    };
    for (const auto& c : vCases) {
        // Reloading for each case keeps a picture inserted by an earlier one from being counted
        // again.
        loadHtml(QStringLiteral("<p>start</p>"));
        ForeignImageData xData(c.xBytes);
        dropOn(&xData);
        QStringList vImages;
        for (QTextBlock b = m_pEdit->document()->begin(); b.isValid(); b = b.next())
            for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    vImages << it.fragment().charFormat().toImageFormat().name();
        // A default QSize is -1 x -1 and so invalid, which marks the cases where the drop must
        // leave no image.
        if (!c.xInserted.isValid()) {
            EXPECT_TRUE(vImages.isEmpty()) << c.pszName;
            continue;
        }
        ASSERT_EQ(vImages.size(), 1) << c.pszName;
        // No file or database entry stands behind these bytes, so the picture is carried inside
        // the document as a data URL.
        EXPECT_TRUE(vImages[0].startsWith(QStringLiteral("data:image/png;base64,"))) << c.pszName;
        // Reads the embedded data back as a picture, so a truncated or rescaled copy would show
        // here.
        EXPECT_EQ(m_pEdit->documentEx()->pixmapOf(vImages[0]).size(), c.xInserted) << c.pszName;
    }
}

TEST_F(RichEditTest, PrintsToPdf)
{
    loadHtml(QStringLiteral("<p>Printable <b>words</b> here</p>"));
    const QString sPdf = qs(m_xTmp.file("out.pdf"));
    QPrinter xPrinter(QPrinter::HighResolution);
    xPrinter.setOutputFormat(QPrinter::PdfFormat);
    xPrinter.setOutputFileName(sPdf);
    m_pEdit->printOut(&xPrinter);
    QProcess xProc;
    // Needs pdftotext on the search path; the "-" sends the text to standard output. If it cannot
    // start, waitForFinished() returns false and the test fails there.
    xProc.start(QStringLiteral("pdftotext"), {sPdf, QStringLiteral("-")});
    ASSERT_TRUE(xProc.waitForFinished(30000));
    // The bold word is set in another font, so this also shows that the runs keep their order and
    // spacing on the page.
    EXPECT_TRUE(
        QString::fromUtf8(xProc.readAllStandardOutput()).contains(QStringLiteral("Printable words here")));
}

TEST_F(RichEditTest, ThemeRecolouringWaitsWhileThereIsUndo)
{
    g_xOpt.m_sDocumentHyperlinkColor = QStringLiteral("#123456");
    uiMacros().update(g_xOpt);
    // Without a valid link colour in the macros there might be nothing to recolour, and the final
    // check would prove little.
    ASSERT_TRUE(_CColorUtils::fromString(uiMacros().macros().value(QStringLiteral("DocumentHyperlinkColor")))
                    .isValid());
    loadHtml(QStringLiteral("<p><a href=\"https://e.org/\">link</a> text</p>"));
    m_pEdit->moveToEndOfDoc();
    // Typing creates the undo step; it must exist before the refresh for its survival to mean
    // anything.
    QTest::keyClicks(m_pEdit.get(), QStringLiteral("!"));
    ASSERT_TRUE(m_pEdit->canUndo());
    m_pEdit->refreshInterface();
    EXPECT_TRUE(m_pEdit->canUndo()) << "a theme change keeps the undo history";
}

} // namespace
