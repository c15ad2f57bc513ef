// The rich-text editor's format operations: alignment, lists, indents, line heights,
// bookmarks, hyperlinks, column widths, cell colours and images.
#include "EditorsTestEnv.h"
#include "core/Clock.h"
#include "editors/QRichTextEditEx.h"
#include "editors/QTextCursorEx.h"
#include "model/DbItems.h"
#include "editors/QTextDocumentEx.h"
#include "settings/AppSettings.h"
#include "widgets/Pixmap.h"

#include "testsupport/TempDir.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

using editors_test::pngBytes;

namespace {

// Checks the rich-text editor's formatting: a test loads a small HTML document, selects by
// character offset or block number, runs an operation and reads the result back through the
// editor's getters or straight from the QTextDocument. Loading comes first, since it replaces the
// document and lifts read-only. Several tests undo once to show that an operation is a single
// step. The image test stands outside the fixture because it needs a temporary database, listed in
// the global g_vDbItems while the test runs.
class RichFormatTest : public ::testing::Test
{
protected:
    void SetUp() override { editors_test::resetSettings(); }
    void TearDown() override { editors_test::resetSettings(); }

    void load(const QString& sHtml)
    {
        m_xEdit.setHtmlText(sHtml, QUrl());
        // Lifted after the HTML is set, because the operations under test change the document.
        m_xEdit.setReadonly(false);
    }
    void select(int nFrom, int nTo)
    {
        // textCursor() returns a copy, so a cursor must be handed back through setTextCursor().
        // The first position sets the anchor and the second extends from it; equal values leave a
        // bare caret.
        QTextCursor c(m_xEdit.document());
        c.setPosition(nFrom);
        c.setPosition(nTo, QTextCursor::KeepAnchor);
        m_xEdit.setTextCursor(c);
    }
    // From the start of block iFrom to the end of block iTo.
    void selectBlocks(int iFrom, int iTo)
    {
        const QTextDocument* pDoc = m_xEdit.document();
        const QTextBlock bTo = pDoc->findBlockByNumber(iTo);
        // length() counts the block's separator, so 1 is taken off to stay inside the last block.
        // For "a" and "b", block 1 starts at 2 with length 2, and the selection ends at 3.
        select(pDoc->findBlockByNumber(iFrom).position(), bTo.position() + bTo.length() - 1);
    }
    // Looked up anew on each call, so a check after an edit or an undo does not read an old block.
    QTextBlock block(int i) const { return m_xEdit.document()->findBlockByNumber(i); }

    QRichTextEditEx m_xEdit{nullptr, nullptr, 2};
};

TEST_F(RichFormatTest, AlignmentSettersToggle)
{
    load(QStringLiteral("<p>a</p>"));
    EXPECT_TRUE(m_xEdit.isAlignLeft()) << "no alignment counts as left";
    // Setting the alignment that is already in force switches to justify. Left is in force from
    // the start, so this first call already toggles.
    m_xEdit.setAlignLeft();
    EXPECT_TRUE(m_xEdit.isAlignJustify());
    // Justify has left as its counterpart: repeating it goes back to left.
    m_xEdit.setAlignJustify();
    EXPECT_TRUE(m_xEdit.isAlignLeft());
    EXPECT_FALSE(m_xEdit.isAlignJustify());
    // From another alignment the setter simply applies; only the repeated call below falls back to
    // justify.
    m_xEdit.setAlignCenter();
    EXPECT_TRUE(m_xEdit.isAlignCenter());
    m_xEdit.setAlignCenter();
    EXPECT_TRUE(m_xEdit.isAlignJustify());
    m_xEdit.setAlignRight();
    EXPECT_TRUE(m_xEdit.isAlignRight());
    m_xEdit.setAlignRight();
    EXPECT_TRUE(m_xEdit.isAlignJustify());
}

TEST_F(RichFormatTest, ListsAndIndents)
{
    // Toggling a list on and off leaves no indent behind.
    load(QStringLiteral("<p>one</p>"));
    m_xEdit.toggleNumberedList();
    EXPECT_TRUE(m_xEdit.isNumberedList());
    m_xEdit.toggleNumberedList();
    EXPECT_FALSE(m_xEdit.isNumberedList());
    EXPECT_EQ(block(0).textList(), nullptr);
    EXPECT_EQ(block(0).blockFormat().indent(), 0);

    // A numbered and a bulleted paragraph are neither; toggling makes one numbered list.
    load(QStringLiteral("<ol><li>n</li></ol><ul><li>b</li></ul>"));
    selectBlocks(0, 1);
    EXPECT_FALSE(m_xEdit.isNumberedList());
    EXPECT_FALSE(m_xEdit.isBulletedList());
    m_xEdit.toggleNumberedList();
    ASSERT_NE(block(0).textList(), nullptr);
    // Both blocks must share one list object; two separate decimal lists would each start their
    // numbering again.
    EXPECT_EQ(block(0).textList(), block(1).textList());
    EXPECT_EQ(block(0).textList()->format().style(), QTextListFormat::ListDecimal);
    EXPECT_TRUE(m_xEdit.isNumberedList());
    // The other kind converts the list directly, with no need to toggle the first one off.
    m_xEdit.toggleBulletedList();
    EXPECT_TRUE(m_xEdit.isBulletedList());

    // Outdent never goes below 0; both run as one undo step.
    load(
        QStringLiteral("<p>a</p><p style=\"-qt-block-indent:1\">b</p><p style=\"-qt-block-indent:3\">c</p>"));
    selectBlocks(0, 2);
    // Indents 0, 1 and 3 become 0, 0 and 2.
    m_xEdit.outdent();
    EXPECT_EQ(block(0).blockFormat().indent(), 0);
    EXPECT_EQ(block(1).blockFormat().indent(), 0);
    EXPECT_EQ(block(2).blockFormat().indent(), 2);
    m_xEdit._undo();
    EXPECT_EQ(block(2).blockFormat().indent(), 3);
    // Selected again, since the undo may have moved the cursor; the indents 0 and 3 then become 1
    // and 4.
    selectBlocks(0, 2);
    m_xEdit.indent();
    EXPECT_EQ(block(0).blockFormat().indent(), 1);
    EXPECT_EQ(block(2).blockFormat().indent(), 4);
}

TEST_F(RichFormatTest, MarginsIndentsAndLineHeights)
{
    load(QStringLiteral("<p>a</p><p>b</p>"));
    selectBlocks(0, 1);
    // The arguments are first line, left and right. Spaces around a number are ignored, and block
    // 1 is checked to show that the whole selection changes.
    EXPECT_TRUE(m_xEdit.setIndent(QString(), QStringLiteral(" 12 "), QString()));
    EXPECT_EQ(block(1).blockFormat().leftMargin(), 12);
    // The empty left argument keeps the 12 set above, whereas "x" is not empty and sets the right
    // indent to 0.
    EXPECT_TRUE(m_xEdit.setIndent(QStringLiteral("7"), QString(), QStringLiteral("x")));
    // Names are trimmed and matched without regard to case; one that is no indent, such as "top",
    // gives an empty string.
    EXPECT_EQ(m_xEdit.getIndent(QStringLiteral("  First ")), QStringLiteral("7"));
    EXPECT_EQ(m_xEdit.getIndent(QStringLiteral("left")), QStringLiteral("12"));
    EXPECT_EQ(m_xEdit.getIndent(QStringLiteral("right")), QStringLiteral("0")) << "no number reads as 0";
    EXPECT_EQ(m_xEdit.getIndent(QStringLiteral("top")), QString());
    m_xEdit.setParagraphSpacing(QStringLiteral("4.5"), QStringLiteral("6"));
    // The space above and below a paragraph can be asked for by different words: "Before" reads
    // the first value and "bottom" the second.
    EXPECT_EQ(m_xEdit.getParagraphSpacing(QStringLiteral("Before")), QStringLiteral("4.5"));
    EXPECT_EQ(m_xEdit.getParagraphSpacing(QStringLiteral("bottom")), QStringLiteral("6"));
    EXPECT_EQ(m_xEdit.getParagraphSpacing(QStringLiteral("left")), QString());
    // A negative margin is not applied; the value read back is the default from the settings.
    m_xEdit.setDocumentMargin(QStringLiteral("-3"), QString(), QString(), QString());
    EXPECT_EQ(m_xEdit.getDocumentMargin(QString()), QString::number(g_xOpt.m_dContentDefDocumentMargin));
    m_xEdit.setDocumentMargin(QStringLiteral("20"), QString(), QString(), QString());
    EXPECT_EQ(m_xEdit.getDocumentMargin(QString()), QStringLiteral("20"));

    // The unit chooses the height type: a percentage is proportional, px is fixed, and px with a
    // leading plus is extra distance between lines. Spaces and upper case are accepted; a bare
    // number, zero percent, a negative value and an empty text are refused.
    const struct
    {
        const char* pszHeight;
        bool bOk;
        double dValue;
        int nType;
    } vCases[] = {
        {"150%", true, 150, QTextBlockFormat::ProportionalHeight},
        {"12 px", true, 12, QTextBlockFormat::FixedHeight},
        {" +4PX ", true, 4, QTextBlockFormat::LineDistanceHeight},
        {"-4px", false, 0, 0},
        {"0%", false, 0, 0},
        {"1.5", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : vCases) {
        // Loaded again for each case so that no height from the case before remains.
        load(QStringLiteral("<p>a</p>"));
        EXPECT_EQ(m_xEdit.setLineHeight(QLatin1String(c.pszHeight)), c.bOk) << c.pszHeight;
        if (c.bOk) {
            EXPECT_EQ(block(0).blockFormat().lineHeight(), c.dValue) << c.pszHeight;
            EXPECT_EQ(block(0).blockFormat().lineHeightType(), c.nType) << c.pszHeight;
            // Only the number is returned: "150%" reads back as "150", and the type has to be
            // taken from the block format.
            EXPECT_EQ(m_xEdit.getLineHeight(), QString::number(c.dValue)) << c.pszHeight;
        }
    }
    load(QStringLiteral("<p>a</p><p>b</p>"));
    // -1 stands for no proportional height, so it cannot be confused with a real percentage.
    EXPECT_EQ(m_xEdit.lineHeightProportional(), -1);
    selectBlocks(0, 1);
    for (double d : {100.0, 150.0, 200.0}) {
        m_xEdit.setLineSpacingProportional(d);
        EXPECT_LT(qAbs(m_xEdit.lineHeightProportional() - d), 0.00001);
        EXPECT_EQ(block(1).blockFormat().lineHeight(), d);
    }
}

TEST_F(RichFormatTest, BookmarksAddNamesAndNeverCollide)
{
    load(QString());
    EXPECT_EQ(m_xEdit.makeBookmarkAnchor(), QString()) << "empty document";
    EXPECT_TRUE(m_xEdit.isEmpty());

    load(QStringLiteral("<p>first</p><p>second</p>"));
    // Fixes the clock for the rest of the test. The name is "kvx_" and the seconds in hexadecimal,
    // so the expected names can be written out.
    const _CClock::_CFixed xNow(QDateTime::fromSecsSinceEpoch(0x5f000000));
    const QString sOne = m_xEdit.makeBookmarkAnchor();
    EXPECT_EQ(sOne, QStringLiteral("kvx_5f000000"));
    // The same second again: the next free number, beside the first one.
    const QString sTwo = m_xEdit.makeBookmarkAnchor();
    EXPECT_EQ(sTwo, QStringLiteral("kvx_5f000001"));
    // Collects the names from each text fragment of the block, in order: the second bookmark must
    // be added to the first and not replace it.
    QStringList vNames;
    for (QTextBlock::iterator it = block(0).begin(); !it.atEnd(); ++it)
        vNames << it.fragment().charFormat().anchorNames();
    EXPECT_EQ(vNames, (QStringList{sOne, sTwo}));

    // They survive the export and can be jumped to; an unknown one is reported.
    const QString sHtml = m_xEdit.toHtmlText();
    // From here on the names are known only from the exported HTML.
    load(sHtml);
    EXPECT_TRUE(m_xEdit.triggerBookmarkAnchor(sOne));
    EXPECT_TRUE(m_xEdit.triggerBookmarkAnchor(sTwo));
    EXPECT_FALSE(m_xEdit.triggerBookmarkAnchor(QStringLiteral("kvx_nope")));
    select(block(1).position(), block(1).position());
    // The clock still gives the same second, and the two names in block 0 count as taken although
    // the caret is in block 1, so the number moves on to ...02.
    EXPECT_EQ(m_xEdit.makeBookmarkAnchor(), QStringLiteral("kvx_5f000002"));
}

TEST_F(RichFormatTest, HyperlinksMadeAndCancelled)
{
    load(QStringLiteral("<p>plain <span style=\"color:#00ff00\">green</span> end</p>"));
    // "plain " takes 6 characters, so 6 to 11 is exactly "green".
    select(6, 11);
    m_xEdit.makeHyperlink(QStringLiteral("https://e.org/"));
    EXPECT_TRUE(m_xEdit.isLinkInContext());
    EXPECT_EQ(m_xEdit.getSelectedHyperlink(false), QStringLiteral("https://e.org/"));
    EXPECT_EQ(m_xEdit.getCurrentHyperlink(false), QStringLiteral("https://e.org/"));
    EXPECT_TRUE(m_xEdit.isUnderline());
    m_xEdit.cancelHyperlink();
    EXPECT_FALSE(m_xEdit.isLinkInContext());
    EXPECT_FALSE(m_xEdit.isUnderline());
    // The green from before the link is not restored: the text ends up with no colour of its own.
    EXPECT_FALSE(m_xEdit.foreColor().isValid()) << "the text colour goes too";
    EXPECT_EQ(m_xEdit.getSelectedHyperlink(false), QString());

    // Deep look-ups: a link inside the selection, then a URL typed in the text.
    QTextCursorEx::loadUrlPatterns();
    load(QStringLiteral("<p>a <a href=\"https://x.org/\">x</a> b https://y.org/z</p>"));
    select(0, 5);
    EXPECT_EQ(m_xEdit.getSelectedHyperlink(false), QString());
    EXPECT_EQ(m_xEdit.getSelectedHyperlink(true), QStringLiteral("https://x.org/"));
    // The typed URL starts at 6, so the caret at 10 is within it. It is plain text without a link
    // format and is found by the patterns loaded above.
    select(10, 10);
    m_xEdit.makeHyperlink(QStringLiteral("https://nothing/")); // no selection: nothing
    EXPECT_FALSE(m_xEdit.isLinkInContext());
    EXPECT_EQ(m_xEdit.getCurrentHyperlink(true), QStringLiteral("https://y.org/z"));
}

TEST_F(RichFormatTest, CharacterFormatsAndRemoveFormatting)
{
    load(QStringLiteral("<p>abc def</p>"));
    select(0, 3);
    m_xEdit.setBold(true);
    m_xEdit.setItalic(true);
    m_xEdit.setStrikeout(true);
    m_xEdit.setSuperscript(true);
    m_xEdit.setFontFamily(QStringLiteral("DejaVu Serif"));
    m_xEdit.setFontSize(17);
    m_xEdit.setForeColor(QColor(Qt::blue));
    m_xEdit.setBackColor(QColor(Qt::yellow));
    // Superscript and subscript are values of one vertical alignment property, so setting one
    // excludes the other.
    EXPECT_TRUE(m_xEdit.isBold() && m_xEdit.isItalic() && m_xEdit.isStrikeout() && m_xEdit.isSuperscript());
    EXPECT_FALSE(m_xEdit.isSubscript());
    EXPECT_EQ(m_xEdit.fontFamily(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(m_xEdit.fontSize(), 17);
    EXPECT_EQ(m_xEdit.foreColor(), QColor(Qt::blue));
    m_xEdit.setBackColor(QColor(Qt::transparent));
    EXPECT_FALSE(m_xEdit.backColor().isValid()) << "a transparent colour removes it";

    // Starts from an empty format so that only the size and colour set next differ from it. The
    // transparent foreground stands for no colour, and the text comes out black.
    g_xOpt.m_xRichEditDefTxtFmt = _CWidgetDispAttr();
    g_xOpt.m_xRichEditDefTxtFmt.m_dFontSize = 11;
    g_xOpt.m_xRichEditDefTxtFmt.m_clrForeground = QColor(Qt::transparent);
    m_xEdit.deselect();
    EXPECT_TRUE(m_xEdit.removeFormatting()) << "no selection: the whole document";
    select(0, 3);
    EXPECT_FALSE(m_xEdit.isBold() || m_xEdit.isItalic() || m_xEdit.isStrikeout());
    EXPECT_EQ(m_xEdit.fontSize(), 11);
    EXPECT_EQ(m_xEdit.foreColor(), QColor(Qt::black));
    // Bold must come back after a single undo, although several attributes were removed.
    m_xEdit._undo();
    select(0, 3);
    EXPECT_TRUE(m_xEdit.isBold()) << "one undo step";
}

TEST_F(RichFormatTest, TablesColumnsAndCells)
{
    load(QStringLiteral("<p>x</p>"));
    m_xEdit.setColumnWidth(QStringLiteral("5")); // outside a table: nothing
    EXPECT_EQ(m_xEdit.getColumnWidth(), QString());
    QTextTable* pTable = m_xEdit.textCursor().insertTable(2, 3);
    ASSERT_TRUE(pTable);
    // A selection that spans cells becomes a cell selection, which covers the whole first row
    // here; the column and colour calls below work on it.
    select(pTable->cellAt(0, 0).firstPosition(), pTable->cellAt(0, 2).firstPosition());
    ASSERT_TRUE(m_xEdit.textCursor().hasComplexSelection());
    EXPECT_EQ(m_xEdit.getColumnWidth(), QString()) << "no constraints: nothing fixed";
    // Two widths for three columns: the last one is repeated, giving 100, 50 and 50. The "px" is
    // accepted but not returned.
    m_xEdit.setColumnWidth(QStringLiteral("100px, 50"));
    EXPECT_EQ(m_xEdit.getColumnWidth(), QStringLiteral("100, 50, 50"));

    m_xEdit.setCellBackColor(QColor(Qt::cyan));
    EXPECT_EQ(m_xEdit.getCellBackColor(), QColor(Qt::cyan));
    // The last cell is checked to show that the colour reached the whole selected row; an invalid
    // colour then removes it.
    EXPECT_EQ(pTable->cellAt(0, 2).format().background().color(), QColor(Qt::cyan));
    m_xEdit.setCellBackColor(QColor());
    EXPECT_FALSE(m_xEdit.getCellBackColor().isValid());

    // The caret is in the last row and column, so inserting after it has no following column to
    // insert before.
    QTextCursor c = pTable->cellAt(1, 2).firstCursorPosition();
    m_xEdit.setTextCursor(c);
    m_xEdit.insertColumnAfter();
    EXPECT_EQ(pTable->columns(), 4) << "past the last column: appended";
    // The new row goes above the caret, whose own row moves down; deleteRow() then brings the
    // count back from 3 to 2.
    m_xEdit.insertRowBefore();
    EXPECT_EQ(pTable->rows(), 3);
    m_xEdit.deleteRow();
    EXPECT_EQ(pTable->rows(), 2);
    m_xEdit.setTextCursor(pTable->cellAt(0, 0).firstCursorPosition());
    m_xEdit.deleteColumn();
    EXPECT_EQ(pTable->columns(), 3);
    m_xEdit.deleteTable();
    EXPECT_FALSE(m_xEdit.isTableInContext());
    EXPECT_EQ(m_xEdit.toPlainText().trimmed(), QStringLiteral("x"));
}

TEST(RichFormatImages, DimensionsAndRotationOfAnAttachment)
{
    // This test has no fixture, so it resets the settings itself.
    editors_test::resetSettings();
    tarnel_test::TempDir xTmp;
    auto pDb = editors_test::createDb(QString::fromStdString(xTmp.file("img.kvx")));
    ASSERT_TRUE(pDb);
    g_vDbItems.append(pDb.get()); // listed as open, so its entry URLs resolve
    // Takes the database off the global list when the test ends, also when an ASSERT returns
    // early. It is declared after pDb and so destroyed before it, which means the list does not
    // keep a pointer to a released database.
    struct _CUnlist
    {
        _CDbItem* p;
        ~_CUnlist() { g_vDbItems.take(p); }
    } xUnlist{pDb.get()};
    const QString sNote = QStringLiteral("/Viduruvid/data/a1/_~_~_notes.qrich");
    // Stored in the note's folder so that the relative name "pic.png" resolves against the note's
    // URL. Unequal sides, 8 by 4, make a rotation visible in the size.
    ASSERT_TRUE(editors_test::putFile(*pDb, QStringLiteral("/Viduruvid/data/a1/pic.png"), pngBytes(8, 4)));
    ASSERT_TRUE(editors_test::putFile(*pDb, sNote, "x"));
    QRichTextEditEx xEdit(nullptr, pDb.get(), 2);
    xEdit.setHtmlText(QStringLiteral("<p>a<img src=\"pic.png\" width=\"40\">b</p>"),
                      pDb->makeUrlForQsfFileToOpenInplace(sNote));
    // An image takes up one character, here at offset 1 between "a" and "b". The selection is made
    // again after each change, before the format is read.
    auto selectImage = [&]() {
        QTextCursor c(xEdit.document());
        c.setPosition(1);
        c.setPosition(2, QTextCursor::KeepAnchor);
        xEdit.setTextCursor(c);
    };
    EXPECT_EQ(xEdit.getImageUrl(), QString()) << "nothing selected";
    EXPECT_FALSE(xEdit.rotateImage(90));
    selectImage();
    EXPECT_TRUE(xEdit.isImageInContext());
    EXPECT_EQ(xEdit.getImageUrl(), QStringLiteral("pic.png"));
    // With true the picture's own size is returned. With false the size set in the document
    // counts, but only once both width and height are there, as they are after 30 by 20 below.
    EXPECT_EQ(xEdit.getImageDimension(true), QSize(8, 4));
    EXPECT_EQ(xEdit.getImageDimension(false), QSize(8, 4)) << "no height: the picture's size";
    // A zero removes the width property instead of storing 0, so only the height of 80 remains.
    xEdit.setImageDimension(0, 80);
    selectImage();
    QTextImageFormat f = xEdit.textCursor().charFormat().toImageFormat();
    EXPECT_FALSE(f.hasProperty(QTextFormat::ImageWidth));
    EXPECT_EQ(f.height(), 80);
    xEdit.setImageDimension(QStringLiteral("30"), QStringLiteral("20"));
    selectImage();
    EXPECT_EQ(xEdit.getImageDimension(false), QSize(30, 20));
    // The image is still the attachment, so its content is encoded here; after the rotation the
    // name is itself a data URL and is returned as it is.
    EXPECT_TRUE(xEdit.getDataUrlOfImageInContext().startsWith(QStringLiteral("data:image/png;base64,")));

    // A turn by 0 degrees changes nothing and reports false.
    EXPECT_FALSE(xEdit.rotateImage(0));
    ASSERT_TRUE(xEdit.rotateImage(90));
    selectImage();
    f = xEdit.textCursor().charFormat().toImageFormat();
    EXPECT_TRUE(_CPixmap::isImageDataUrl(f.name())) << qPrintable(f.name().left(40));
    EXPECT_EQ(f.width(), 30) << "the size properties stay";
    // The picture itself is turned from 8 by 4 to 4 by 8, while the display width of 30 is left as
    // it was.
    EXPECT_EQ(xEdit.documentEx()->pixmapOf(f.name()).size(), QSize(4, 8));
    EXPECT_EQ(xEdit.getDataUrlOfImageInContext(), f.name());
}

} // namespace
