// The editor interface's shared bodies through a recording editor: binding to a real
// database, the clipboard kinds through the real clipboard, MIME insertion, links, images,
// fonts, text styles, the format brush, match state and code highlighting.
#include "EditorsTestEnv.h"
#include "editors/EditInterface.h"
#include "settings/AppSettings.h"
#include "settings/TextCharFormat.h"
#include "settings/TextStyle.h"

#include "testsupport/TempDir.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTextDocument>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// An editor that records the operations the shared bodies call.
class RecordingEditor : public QWidget, public _CEditInterface
{
public:
    // The kind is the number _CEditInterface::editNameOf knows: the tests pass 1 for the HTML, 2
    // for the rich-text and 3 for the plain-text editor. The database may be null, as it is in
    // every test here but the binding one.
    RecordingEditor(_CDbItem* pDb, int nKind) : _CEditInterface(pDb, nKind) {}

    // The log the tests compare with, in call order, each entry being a name and its argument as
    // "name:argument". Tests usually read it with takeLast(), which also removes the entry, so an
    // empty list afterwards proves that nothing else was called.
    QStringList m_vCalls;
    // Tests also set this member directly, which changes the state without leaving a "setReadonly"
    // entry in the log.
    bool m_bReadonly = false;
    // The selection is this text and nothing more: hasSelection() is true exactly when it is not
    // empty.
    QString m_sSelText;
    // Negative means the editor has no size to report; textFont() is then expected to fall back to
    // the default font's size.
    double m_dFontSize = -1;
    // What isBold() answers. setBold() records its argument but does not store it here, so a test
    // that toggles twice must change the member by hand.
    bool m_bBold = false;

    // Logs the phrase as it stands at the moment of the call, so a bare "highlight:" shows that
    // the phrase had been emptied before the hook ran.
    void _highlightMatchOccurrences() override { m_vCalls << QStringLiteral("highlight:") + m_sMatchPhrase; }
    bool isDirty() const override { return false; }
    void setDirty(bool) override {}
    bool isEmpty() const override { return true; }
    bool isReadonly() const override { return m_bReadonly; }
    // Both stores and records the state. The bool is formatted as a number, so true appears as
    // "setReadonly:1".
    void setReadonly(bool b) override
    {
        m_bReadonly = b;
        m_vCalls << QStringLiteral("setReadonly:%1").arg(b);
    }
    QString toHtmlText(const QString& = QString()) const override { return QString(); }
    QString toPlainText(const QString& = QString()) const override { return QString(); }
    QString getSelHtml() const override { return QString(); }
    QString getSelText() const override { return m_sSelText; }
    QUrl docUrl() const override { return QUrl(); }
    void setPlainText(const QString& s, const QUrl&) override
    {
        m_vCalls << QStringLiteral("setPlainText:") + s;
    }
    // Records the call even when read-only and refuses through the result alone. An empty log
    // therefore means that the shared body gave up before it tried to insert.
    bool insertHtmlText(const QString& s) override
    {
        m_vCalls << QStringLiteral("html:") + s;
        return !m_bReadonly;
    }
    bool insertPlainText(const QString& s) override
    {
        m_vCalls << QStringLiteral("text:") + s;
        return !m_bReadonly;
    }
    QWidget* editorWidget() override { return this; }
    QObject* editorObject() override { return this; }
    bool hasSelection() const override { return !m_sSelText.isEmpty(); }
    bool hasFocus() const override { return false; }
    void setFocus() override {}
    bool canUndo() const override { return false; }
    bool canRedo() const override { return false; }
    void _undo() override {}
    void _redo() override {}
    void deleteSelection() override {}
    void selectAll() override {}
    void deselect() override {}
    bool findText(const QString&, const _CFindOptions&) override { return false; }
    bool replaceText(const QString&, const QString&, const _CFindOptions&) override { return false; }
    int replaceAll(const QString&, const QString&, const _CFindOptions&) override { return 0; }
    void moveToStartOfDoc() override {}
    void moveToEndOfDoc() override {}
    // Begin and end are logged like the setters between them, so a comparison of the whole list
    // also checks that each change of attributes is bracketed.
    void beginContentEditing(const QString& s) override { m_vCalls << QStringLiteral("begin:") + s; }
    void endContentEditing() override { m_vCalls << QStringLiteral("end"); }
    QString fontFamily() const override { return QStringLiteral("Fam"); }
    void setFontFamily(const QString& s) override { m_vCalls << QStringLiteral("family:") + s; }
    double fontSize() const override { return m_dFontSize; }
    // The number is written in its shortest form, so a size of 9.0 is logged as "size:9".
    void setFontSize(double d) override { m_vCalls << QStringLiteral("size:%1").arg(d); }
    bool isBold() const override { return m_bBold; }
    void setBold(bool b) override { m_vCalls << QStringLiteral("bold:%1").arg(b); }
    void setItalic(bool b) override { m_vCalls << QStringLiteral("italic:%1").arg(b); }
    void setUnderline(bool b) override { m_vCalls << QStringLiteral("underline:%1").arg(b); }
    void setStrikeout(bool b) override { m_vCalls << QStringLiteral("strikeout:%1").arg(b); }
    // QColor::name() gives "#rrggbb" in lower case without the alpha part; red is logged as
    // "fore:#ff0000".
    void setForeColor(const QColor& c) override { m_vCalls << QStringLiteral("fore:") + c.name(); }
    void setBackColor(const QColor& c) override { m_vCalls << QStringLiteral("back:") + c.name(); }
    bool removeFormatting() override { return true; }
    QString getDocumentMargin(const QString&) const override { return QString(); }
    bool setDocumentMargin(const QString&, const QString&, const QString&, const QString&) override
    {
        return true;
    }
    QSize viewSize() const override { return QSize(); }
    QString makeBookmarkAnchor() override { return QString(); }
    bool triggerBookmarkAnchor(const QString&) override { return false; }
    QPair<qlonglong, qlonglong> scrollBarValue() const override { return qMakePair(0LL, 0LL); }
};

// The clipboard takes ownership of the data, so it must come from new and must be neither deleted
// nor used again by the caller.
void setClipboard(QMimeData* pData)
{
    QApplication::clipboard()->setMimeData(pData, QClipboard::Clipboard);
}

TEST(EditInterface, NamesAndKinds)
{
    EXPECT_EQ(_CEditInterface::editNameOf(0), QStringLiteral("AutoEdit"));
    EXPECT_EQ(_CEditInterface::editNameOf(1), QStringLiteral("HtmlEdit"));
    EXPECT_EQ(_CEditInterface::editNameOf(2), QStringLiteral("RichEdit"));
    EXPECT_EQ(_CEditInterface::editNameOf(3), QStringLiteral("PlainEdit"));
    // The two numbers outside the range differ: -1 has a name of its own, "Error", while an
    // unknown positive number gives an empty string.
    EXPECT_EQ(_CEditInterface::editNameOf(-1), QStringLiteral("Error"));
    EXPECT_EQ(_CEditInterface::editNameOf(7), QString());
    RecordingEditor x(nullptr, 3);
    EXPECT_TRUE(x.isPlainEdit());
    EXPECT_FALSE(x.isHtmlEdit() || x.isRichEdit());
    // The extension is compared without regard to case, and the long form ".markdown" does not
    // count.
    x.setCurDocFile(QStringLiteral("/a/NOTES.MD"));
    EXPECT_TRUE(x.isMarkdown());
    x.setCurDocFile(QStringLiteral("/a/notes.markdown"));
    EXPECT_FALSE(x.isMarkdown());
}

TEST(EditInterface, BindingOnARealDatabase)
{
    tarnel_test::TempDir xTmp;
    auto pDb = editors_test::createDb(QString::fromStdString(xTmp.file("bind.kvx")));
    // Stops the test here on failure, since the following lines dereference the pointer.
    ASSERT_TRUE(pDb);
    const QString sNote = QStringLiteral("/Viduruvid/data/a1/_~_~_notes.txt");
    ASSERT_TRUE(editors_test::putFile(*pDb, sNote, "hello"));
    // A fixed time instead of the time of writing, so that the values the editor remembers can be
    // compared exactly.
    ASSERT_TRUE(pDb->setModifyTime(pDb->getEntry(sNote), 1500000000));

    // The editor gets a plain pointer. It is declared after the database, so it is destroyed first
    // and does not outlive it.
    RecordingEditor x(pDb.get(), 3);
    // Two trailing slashes shrink to one, and docFile() then joins folder and name without
    // doubling it.
    x.setCurDocPath(QStringLiteral("/Viduruvid/data/a1//"), QStringLiteral("_~_~_notes.txt"));
    EXPECT_EQ(x.m_sCurDocPath, QStringLiteral("/Viduruvid/data/a1/"));
    EXPECT_EQ(x.docFile(), sNote);
    EXPECT_EQ(x.m_tModifyTime, 1500000000);
    EXPECT_TRUE(x.isSynced());
    // Changes the entry behind the editor's back: the editor still remembers 1500000000 while the
    // entry now says 1500000042, so it is no longer in step until _syncModifyTime() takes over the
    // new time and returns it.
    ASSERT_TRUE(pDb->setModifyTime(pDb->getEntry(sNote), 1500000042));
    EXPECT_FALSE(x.isSynced());
    EXPECT_EQ(x._syncModifyTime(), 1500000042);
    EXPECT_TRUE(x.isSynced());

    // The item folder moves: the binding follows when the old path is equivalent.
    x.onInfoItemMoved(QStringLiteral("/Viduruvid/data/other"), QStringLiteral("/x"));
    // The folder that moved is not the bound one, so the binding stays.
    EXPECT_EQ(x.docFile(), sNote);
    // The paths come without the trailing slash that the bound folder carries, and still match.
    // The folder part is exchanged and the file name kept.
    x.onInfoItemMoved(QStringLiteral("/Viduruvid/data/a1"), QStringLiteral("/Viduruvid/data/b2"));
    EXPECT_EQ(x.docFile(), QStringLiteral("/Viduruvid/data/b2/_~_~_notes.txt"));
    EXPECT_EQ(x.m_tModifyTime, 0); // no such entry
    // A renamed file: only the bound one counts.
    x.onAttachmentRenamed(QStringLiteral("/Viduruvid/data/b2/other.txt"), QStringLiteral("/y"));
    EXPECT_EQ(x.docFile(), QStringLiteral("/Viduruvid/data/b2/_~_~_notes.txt"));
    // Back to the name that exists in the database: the modify time is read again with the new
    // binding and goes from 0 to 1500000042.
    x.onAttachmentRenamed(QStringLiteral("/Viduruvid/data/b2/_~_~_notes.txt"), sNote);
    EXPECT_EQ(x.docFile(), sNote);
    EXPECT_EQ(x.m_tModifyTime, 1500000042);

    // Edge cases of the binding.
    x.setCurDocFile(QStringLiteral("loose.txt"));
    // A bare name has no folder, so the path stays empty, yet docFile() still puts a slash before
    // the name. Without a name it gives an empty string, not "/".
    EXPECT_EQ(x.m_sCurDocPath, QString());
    EXPECT_EQ(x.docFile(), QStringLiteral("/loose.txt"));
    x.setCurDocFile(QString());
    EXPECT_EQ(x.docFile(), QString());
    x.setCurDocPath(QString(), QStringLiteral("n"));
    EXPECT_EQ(x.m_sCurDocPath, QString());
    // The literal is "/a" followed by two backslashes. Trailing backslashes are treated like
    // slashes and collapse into the single closing one.
    x.setCurDocPath(QStringLiteral("/a\\\\"), QStringLiteral("n"));
    EXPECT_EQ(x.m_sCurDocPath, QStringLiteral("/a/"));
}

TEST(EditInterface, ClearContentsUnbindsAndShowsTheHint)
{
    RecordingEditor xPlain(nullptr, 3);
    xPlain.setCurDocFile(QStringLiteral("/a/b.txt"));
    xPlain.clearContents();
    EXPECT_EQ(xPlain.docFile(), QString());
    EXPECT_TRUE(xPlain.isReadonly());
    EXPECT_TRUE(
        xPlain.m_vCalls.contains(QStringLiteral("setPlainText:\nNo content available to view/edit.\n")));
    RecordingEditor xHtml(nullptr, 1);
    xHtml.clearContents();
    // Comparing the whole log shows that the HTML editor is made read-only but, unlike the plain
    // one, gets no hint through setPlainText().
    EXPECT_EQ(xHtml.m_vCalls, QStringList{QStringLiteral("setReadonly:1")});
}

TEST(EditInterface, ClipboardKinds)
{
    RecordingEditor x(nullptr, 2);

    auto* pHtml = new QMimeData;
    pHtml->setHtml(QStringLiteral("<b>bold</b>"));
    pHtml->setText(QStringLiteral("bold"));
    setClipboard(pHtml);
    // The kind is trimmed and compared without regard to case, so "  HTML " means "html".
    ASSERT_TRUE(x.pasteSpecial(QStringLiteral("  HTML ")));
    EXPECT_EQ(x.m_vCalls.takeLast(), QStringLiteral("html:<b>bold</b>"));
    EXPECT_FALSE(x.pasteSpecial(QStringLiteral("url")));
    EXPECT_FALSE(x.pasteSpecial(QStringLiteral("img")));
    EXPECT_FALSE(x.pasteSpecial(QStringLiteral("jpeg")));
    // The successful paste was taken off the log above, so this shows that the three refused kinds
    // inserted nothing.
    EXPECT_TRUE(x.m_vCalls.isEmpty());

    auto* pImg = new QMimeData;
    QImage xImg(3, 2, QImage::Format_RGB32);
    xImg.fill(Qt::blue);
    pImg->setImageData(xImg);
    setClipboard(pImg);
    ASSERT_TRUE(x.pasteSpecial(QStringLiteral("Img")));
    const QString sImg = x.m_vCalls.takeLast();
    // Checks the start and the end alone, because the base64 text between them depends on the
    // image encoder.
    EXPECT_TRUE(sImg.startsWith(QStringLiteral("html:<img src='data:image/png;base64,"))) << qPrintable(sImg);
    EXPECT_TRUE(sImg.endsWith(QStringLiteral("' alt='' title='' />")));

    auto* pUrls = new QMimeData;
    // The first URL holds an ampersand and quotes to show both escapings: inside the single-quoted
    // href a quote becomes "&#39;", in the visible text "&apos;". With two URLs each gets a div of
    // its own, separated by a line feed.
    pUrls->setUrls(
        {QUrl(QStringLiteral("https://a.example/x?y=1&z='2'")), QUrl(QStringLiteral("file:///tmp/f.txt"))});
    setClipboard(pUrls);
    ASSERT_TRUE(x.pasteSpecial(QStringLiteral("url")));
    EXPECT_EQ(x.m_vCalls.takeLast(),
              QStringLiteral("html:<div><a "
                             "href='https://a.example/x?y=1&amp;z=&#39;2&#39;'>https://a.example/"
                             "x?y=1&amp;z=&apos;2&apos;</a></div>\n"
                             "<div><a href='file:///tmp/f.txt'>file:///tmp/f.txt</a></div>"));

    auto* pRtf = new QMimeData;
    // The length is passed explicitly because the data holds a NUL, at which a plain C string
    // would end: 30 bytes of RTF, the NUL and 4 bytes of "junk" make 35. What follows the NUL must
    // not reach the document.
    pRtf->setData(QStringLiteral("application/x-qt-windows-mime;value=\"Rich Text Format\""),
                  QByteArray("{\\rtf1\\ansi Hello \\b world\\b0}\0junk", 35));
    setClipboard(pRtf);
    ASSERT_TRUE(x.pasteSpecial(QStringLiteral("rtf")));
    const QString sRtf = x.m_vCalls.takeLast();
    EXPECT_TRUE(sRtf.startsWith(QStringLiteral("html:"))) << qPrintable(sRtf);
    EXPECT_TRUE(sRtf.contains(QStringLiteral("<html"))) << qPrintable(sRtf);
    // The converted RTF keeps its html element but loses the document type line, and a gray border
    // is put into it.
    EXPECT_FALSE(sRtf.contains(QStringLiteral("DOCTYPE")));
    EXPECT_TRUE(sRtf.contains(QStringLiteral("1px solid gray")));
    EXPECT_TRUE(sRtf.contains(QStringLiteral("world")));
    EXPECT_FALSE(sRtf.contains(QStringLiteral("junk")));

    auto* pText = new QMimeData;
    pText->setText(QStringLiteral("one\r\ntwo"));
    setClipboard(pText);
    ASSERT_TRUE(x.pasteSpecial(QStringLiteral("TXT")));
    EXPECT_EQ(x.m_vCalls.takeLast(), QStringLiteral("text:one\ntwo"));

    // Text whose subtype is html (no plain text on the clipboard, so the kind "txt" is
    // refused) is turned into plain text with its entities decoded.
    auto* pHtmlText = new QMimeData;
    pHtmlText->setData(QStringLiteral("text/html"), QByteArray("<p>caf&eacute; &amp; <b>tea</b></p>"));
    setClipboard(pHtmlText);
    EXPECT_FALSE(x.pasteSpecial(QStringLiteral("text")));
    ASSERT_TRUE(x._pasteUnformatted());
    // mid(5) drops the five-character prefix of the log entry, and trimmed() keeps blank space
    // around the converted paragraph from mattering.
    EXPECT_EQ(x.m_vCalls.takeLast().mid(5).trimmed(), QStringLiteral("caf\u00e9 & tea"));

    // Pasted URL text stays text.
    auto* pUrlText = new QMimeData;
    pUrlText->setText(QStringLiteral("https://example.org"));
    setClipboard(pUrlText);
    ASSERT_TRUE(x.pasteSpecial(QStringLiteral("txt")));
    EXPECT_EQ(x.m_vCalls.takeLast(), QStringLiteral("text:https://example.org"));

    QApplication::clipboard()->clear();
    // An empty clipboard is a failure, not an insertion of empty text.
    EXPECT_FALSE(x.pasteSpecial(QStringLiteral("txt")));
}

TEST(EditInterface, InsertMimeDataByKind)
{
    RecordingEditor x(nullptr, 2);
    EXPECT_FALSE(x.insertMimeData(nullptr, QStringLiteral("txt")));
    // May live on the stack, as it is handed straight to insertMimeData() and not to the
    // clipboard, which would want to own it.
    QMimeData xText;
    xText.setText(QStringLiteral("a\r\nb\rc"));
    ASSERT_TRUE(x.insertMimeData(&xText, QStringLiteral("Text")));
    // Carriage returns are removed, not turned into line feeds: "\r\n" leaves "\n", but the lone
    // "\r" between b and c vanishes and joins them to "bc".
    EXPECT_EQ(x.m_vCalls.takeLast(), QStringLiteral("text:a\nbc"));
    // The kind has to fit what the data holds: plain text is not converted to a URL or to HTML,
    // and an unknown kind is refused as well.
    EXPECT_FALSE(x.insertMimeData(&xText, QStringLiteral("url")));
    EXPECT_FALSE(x.insertMimeData(&xText, QStringLiteral("htm")));
    EXPECT_FALSE(x.insertMimeData(&xText, QStringLiteral("other")));

    QMimeData xHtml;
    xHtml.setHtml(QStringLiteral("<i>x</i>"));
    ASSERT_TRUE(x.insertMimeData(&xHtml, QStringLiteral("HTM")));
    EXPECT_EQ(x.m_vCalls.takeLast(), QStringLiteral("html:<i>x</i>"));

    QMimeData xImg;
    xImg.setImageData(QImage(2, 2, QImage::Format_ARGB32));
    // The option goes into the data URL as it is, giving "image/jpg".
    g_xOpt.m_sAppTweakPreferredFormatToSaveImage = QStringLiteral("jpg");
    ASSERT_TRUE(x.insertMimeData(&xImg, QStringLiteral("img")));
    EXPECT_TRUE(x.m_vCalls.takeLast().startsWith(QStringLiteral("html:<img src='data:image/jpg;base64,")));
    // Put back because the option object is global and shared with the other tests of the process.
    g_xOpt.m_sAppTweakPreferredFormatToSaveImage = QStringLiteral("png");

    QMimeData xUrl;
    xUrl.setUrls({QUrl(QStringLiteral("http://x.y/a'b"))});
    ASSERT_TRUE(x.insertMimeData(&xUrl, QStringLiteral("URL")));
    // A single URL is set between two non-breaking spaces, where several would each get a div.
    EXPECT_EQ(x.m_vCalls.takeLast(),
              QStringLiteral("html:<span>&nbsp;</span><a "
                             "href='http://x.y/a&#39;b'>http://x.y/a&apos;b</a><span>&nbsp;</span>"));
}

TEST(EditInterface, HyperlinksAndUrlLists)
{
    RecordingEditor xRich(nullptr, 2);
    // With an empty label the URL itself becomes the visible text, escaped separately for the
    // attribute and for the text.
    EXPECT_TRUE(xRich.insertHyperlink(QStringLiteral("http://e.org/?a=1&b='q'"), QString()));
    EXPECT_EQ(xRich.m_vCalls.takeLast(),
              QStringLiteral("html:<span>&nbsp;</span><a "
                             "href='http://e.org/?a=1&amp;b=&#39;q&#39;'>http://e.org/"
                             "?a=1&amp;b=&apos;q&apos;</a><span>&nbsp;</span>"));
    EXPECT_TRUE(xRich.insertHyperlink(QStringLiteral("http://e.org/"), QStringLiteral("<Label>")));
    EXPECT_EQ(xRich.m_vCalls.takeLast(),
              QStringLiteral(
                  "html:<span>&nbsp;</span><a href='http://e.org/'>&lt;Label&gt;</a><span>&nbsp;</span>"));
    // A label cannot stand in for the URL: without a target nothing is inserted.
    EXPECT_FALSE(xRich.insertHyperlink(QString(), QStringLiteral("label")));
    xRich.m_bReadonly = true;
    EXPECT_FALSE(xRich.insertHyperlink(QStringLiteral("http://e.org/"), QString()));
    EXPECT_FALSE(xRich._insertUrls({QUrl(QStringLiteral("http://e.org/"))}));
    // insertHtmlText() logs even in a read-only editor, so the empty log shows that both calls
    // were refused before reaching it.
    EXPECT_TRUE(xRich.m_vCalls.isEmpty());

    RecordingEditor xPlain(nullptr, 3);
    xPlain.setCurDocFile(QStringLiteral("/a/b.txt"));
    // Plain text has no place for a label, so the URL goes in alone. The bound file's name decides
    // this: after the switch to "b.md" below, the same call writes a Markdown link.
    EXPECT_TRUE(xPlain._insertUrl(QStringLiteral("http://e.org/x"), QStringLiteral("label")));
    EXPECT_EQ(xPlain.m_vCalls.takeLast(), QStringLiteral("text:http://e.org/x"));
    xPlain.setCurDocFile(QStringLiteral("/a/b.md"));
    // The characters that would break Markdown's link syntax are dealt with: the brackets are
    // dropped from the label, "[My] link" becoming "My link", and in the target the blank becomes
    // "%20" and the parentheses "%28" and "%29".
    EXPECT_TRUE(xPlain._insertUrl(QStringLiteral("http://e.org/a b(c)"), QStringLiteral("[My] link")));
    EXPECT_EQ(xPlain.m_vCalls.takeLast(), QStringLiteral("text:[My link](http://e.org/a%20b%28c%29)"));
    // The insertion's own result comes back.
    xPlain.m_bReadonly = false;
    EXPECT_TRUE(
        xPlain._insertUrls({QUrl(QStringLiteral("http://a.b/1")), QUrl(QStringLiteral("kvx://entry/x"))}));
    // Although "b.md" is still bound, a list of several URLs is written as bare lines and not as
    // Markdown links.
    EXPECT_EQ(xPlain.m_vCalls.takeLast(), QStringLiteral("text:http://a.b/1\nkvx://entry/x"));
    EXPECT_FALSE(xPlain._insertUrls({}));

    // One URL whose text holds a line feed: only its first line.
    QUrl xOdd;
    xOdd.setUrl(QStringLiteral("http://a.b/one\ntwo"), QUrl::TolerantMode);
    const QString sText = xOdd.toString();
    // Whether the line feed survives in the URL is up to QUrl, so the check runs just when it
    // does.
    if (sText.contains(QLatin1Char('\n'))) {
        EXPECT_TRUE(xPlain._insertUrls({xOdd}));
        EXPECT_EQ(xPlain.m_vCalls.takeLast(), QStringLiteral("text:http://a.b/one"));
    }
}

TEST(EditInterface, FontsStylesAndTheFormatBrush)
{
    RecordingEditor x(nullptr, 2);
    x.toggleBold();
    EXPECT_EQ(x.m_vCalls.takeLast(), QStringLiteral("bold:1"));
    x.m_bBold = true;
    x.toggleBold();
    EXPECT_EQ(x.m_vCalls.takeLast(), QStringLiteral("bold:0"));

    // A default-constructed QFont carries the application's default font, so the comparison does
    // not depend on the machine's size.
    const QFont xDefault;
    EXPECT_EQ(x.textFont().pointSizeF(), xDefault.pointSizeF()); // fontSize -1: the default size
    EXPECT_EQ(x.textFont().family(), QStringLiteral("Fam"));
    EXPECT_EQ(x.textFont().weight(), QFont::Bold);
    x.m_dFontSize = 17;
    EXPECT_EQ(x.textFont().pointSizeF(), 17.0);

    // The two weights on either side of the limit: 57 is still passed on as not bold, 58 as bold.
    for (int nWeight : {57, 58}) {
        x.m_vCalls.clear();
        QFont f(QStringLiteral("Fx"), 9);
        f.setWeight(nWeight);
        x.setTextFont(f);
        // The exact list fixes the order and shows that a font sets six attributes and leaves the
        // colours alone.
        EXPECT_EQ(x.m_vCalls,
                  (QStringList{QStringLiteral("begin:Set text font"), QStringLiteral("family:Fx"),
                               QStringLiteral("size:9"), QStringLiteral("bold:%1").arg(nWeight == 58),
                               QStringLiteral("italic:0"), QStringLiteral("underline:0"),
                               QStringLiteral("strikeout:0"), QStringLiteral("end")}))
            << nWeight;
    }

    x.m_vCalls.clear();
    _CTextStyle xStyle;
    xStyle.m_clrForeground = QColor(Qt::red);
    // The flags decide what is applied. With this one alone set, the style's size, bold and italic
    // values are left out and the colour is the sole change.
    xStyle.m_bForegroundSet = true;
    x.setTextStyle(xStyle);
    EXPECT_EQ(x.m_vCalls, (QStringList{QStringLiteral("begin:Set text style"), QStringLiteral("fore:#ff0000"),
                                       QStringLiteral("end")}));
    x.m_vCalls.clear();
    // One flag covers bold, italic, underline and strikeout together, so the three that are off
    // are written too and clear what the text had. The family has no part in it and stays out of
    // the list.
    xStyle.m_bStyleSet = true;
    xStyle.m_bItalic = true;
    xStyle.m_bSizeSet = true;
    xStyle.m_dFontSize = 20;
    x.setTextStyle(xStyle);
    EXPECT_EQ(x.m_vCalls, (QStringList{QStringLiteral("begin:Set text style"), QStringLiteral("size:20"),
                                       QStringLiteral("bold:0"), QStringLiteral("italic:1"),
                                       QStringLiteral("underline:0"), QStringLiteral("strikeout:0"),
                                       QStringLiteral("fore:#ff0000"), QStringLiteral("end")}));

    _CTextCharFormat xFmt;
    EXPECT_TRUE(x.getTextFormatAtCursor(xFmt));
    EXPECT_EQ(xFmt.m_sFontFamily, QStringLiteral("Fam"));
    EXPECT_EQ(xFmt.m_dFontSize, 17.0);
    EXPECT_TRUE(xFmt.m_bBold);
    // The recording editor supplies no foreground, so the format carries an invalid colour.
    // Applying it below still calls the setter for it.
    EXPECT_FALSE(xFmt.m_clrForeground.isValid());
    x.m_vCalls.clear();
    xFmt.m_clrBackground = QColor(Qt::yellow);
    EXPECT_TRUE(x.applyTextFormatAtCursor(xFmt));
    EXPECT_EQ(x.m_vCalls.first(), QStringLiteral("begin:Format brush"));
    EXPECT_EQ(x.m_vCalls.size(), 10); // all eight attributes, unconditionally
    // Ten entries are the begin, eight attributes and the end. Index 8 is thus the last attribute,
    // the background, just before the closing "end".
    EXPECT_EQ(x.m_vCalls.at(8), QStringLiteral("back:#ffff00"));
}

TEST(EditInterface, MatchHighlightingState)
{
    RecordingEditor x(nullptr, 2);
    _CFindOptions xOpts;
    xOpts.bRegExp = xOpts.bCaseSensitive = xOpts.bWholeWords = true;
    EXPECT_TRUE(x.highlightMatchOccurrences(QStringLiteral("p"), xOpts));
    EXPECT_EQ(x.m_sMatchPhrase, QStringLiteral("p"));
    EXPECT_EQ(x.m_xMatchOptions.toString(QStringLiteral(",")),
              QStringLiteral("RegExp,CaseSensitive,WholeWords"));
    EXPECT_TRUE(x.clearMatchOccurrences());
    EXPECT_TRUE(x.m_sMatchPhrase.isEmpty());
    // Cleared options do not print as an empty string but as "AllOccurrences", which was absent
    // while the other three were set.
    EXPECT_EQ(x.m_xMatchOptions.toString(QStringLiteral(",")), QStringLiteral("AllOccurrences"));
    // Clearing runs through the same hook as marking, with the phrase already empty, so an editor
    // needs no separate way to remove its marks.
    EXPECT_EQ(x.m_vCalls, (QStringList{QStringLiteral("highlight:p"), QStringLiteral("highlight:")}));
}

TEST(EditInterface, SyntaxHighlightOfTheSelection)
{
    editors_test::resetSettings();
    RecordingEditor xRich(nullptr, 2);
    xRich.syntaxHighlight(QStringLiteral("cpp")); // nothing selected
    xRich.m_sSelText = QStringLiteral("int x;");
    xRich.m_bReadonly = true;
    xRich.syntaxHighlight(QStringLiteral("cpp"));
    // Covers both calls above, the one without a selection and the one in a read-only editor;
    // neither may insert anything.
    EXPECT_TRUE(xRich.m_vCalls.isEmpty());
    xRich.m_bReadonly = false;
    xRich.syntaxHighlight(QStringLiteral("cpp"));
    ASSERT_EQ(xRich.m_vCalls.size(), 1);
    // The rich-text editor receives a complete HTML document, starting with its document type.
    EXPECT_TRUE(xRich.m_vCalls.first().startsWith(QStringLiteral("html:<!DOCTYPE")));

    // The HTML editor gets the body only, as preformatted code.
    RecordingEditor xHtml(nullptr, 1);
    // Two lines of code, so that the check for paragraph tags below means something: the lines
    // must not arrive as separate paragraphs.
    xHtml.m_sSelText = QStringLiteral("int x;\nreturn x;");
    xHtml.syntaxHighlight(QStringLiteral("cpp"));
    ASSERT_EQ(xHtml.m_vCalls.size(), 1);
    const QString s = xHtml.m_vCalls.first();
    EXPECT_TRUE(s.startsWith(QStringLiteral("html:<pre style='padding: 8px;'><code>"))) << qPrintable(s);
    EXPECT_TRUE(s.endsWith(QStringLiteral("</code></pre>")));
    EXPECT_FALSE(s.contains(QStringLiteral("<p ")));
    EXPECT_FALSE(s.contains(QStringLiteral("</p>")));
    EXPECT_FALSE(s.contains(QStringLiteral("<body")));
    // Reads the fragment back through a document, which resolves tags and entities, to show that
    // the code's text survives whatever markup the colouring adds. mid(5) removes the log's
    // "html:" prefix.
    QTextDocument xBack;
    xBack.setHtml(s.mid(5));
    EXPECT_TRUE(xBack.toPlainText().contains(QStringLiteral("return")));
}

} // namespace
