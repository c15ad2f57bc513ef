// The rich-text editor in the view: what each file type shows there, the question before a
// file of another type, the saved form of ".qrich" in the rich and the plain editor, a new
// rich note, the rich status text and the pictures a note holds.
#include "dbview/tests/DbViewTestEnv.h"

#include "editors/QPlainTextEditEx.h"
#include "editors/QRichTextEditEx.h"
#include "panes/QDbThreadsView.h"
#include "settings/AppSettings.h"
#include "testsupport/CraftedImages.h"
#include "testsupport/PngBytes.h"
#include "testsupport/TempDir.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiResponder.h"

#include <QAbstractTextDocumentLayout>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>

using namespace dbview_test;

TEST_F(ViewTest, RichEditorShowsEachTypeAsItShould)
{
    struct Case
    {
        const char* pszName;
        const char* pszText;
        int nKind;            // asked of openQsfFileInplace
        const char* pszShown; // part of the editor's plain text
        bool bReadonly;
    };
    const Case vCases[] = {
        {"_~_~_notes.qrich", "<html><body><p>Rich <b>note</b></p></body></html>", 0, "Rich note", false},
        {"old.rtf", "{\\rtf1\\ansi Hello RTF\\par}", 2, "Hello RTF", true},
        {"photo.png", "not really a picture", 2, "Image file", true},
        {"style.css", "a { color: red; }", 2, "a { color: red; }", true},
        {"readme.md", "# Title", 2, "# Title", true},
        {"page.html", "<html><body><p>Attached page</p></body></html>", 2, "Attached page", true},
    };
    for (const Case& c : vCases)
        writeNote(item("A"), QLatin1String(c.pszName), QString::fromUtf8(c.pszText));
    // An RTF file as such programs write it: no mark, code page 1252, an escaped 8-bit
    // character.
    const QByteArray xRtf("{\\rtf1\\ansi\\ansicpg1252 Hello RTF caf\\'e9\\par}");
    ASSERT_GE(m_pDb->importFileFromMem(item("A") + QStringLiteral("/raw.rtf"), xRtf.constData(), xRtf.size(),
                                       false),
              0);
    makeView();
    QSignalSpy xSpy(m_pView, &QDbView::docOpenedInplace);
    for (const Case& c : vCases) {
        const QString sDoc = item("A") + QLatin1Char('/') + QLatin1String(c.pszName);
        xSpy.clear();
        ASSERT_TRUE(m_pView->openQsfFileInplace(sDoc, c.nKind, QString())) << c.pszName;
        EXPECT_EQ(xSpy.count(), 1) << c.pszName;
        EXPECT_EQ(m_pView->curContentEditor(), static_cast<_CEditInterface*>(m_pView->richEdit()))
            << c.pszName;
        EXPECT_EQ(m_pView->curDocFile(), sDoc);
        EXPECT_TRUE(m_pView->richEdit()->toPlainText().contains(QLatin1String(c.pszShown)))
            << c.pszName << ": " << qPrintable(m_pView->richEdit()->toPlainText());
        EXPECT_EQ(m_pView->richEdit()->isReadonly(), c.bReadonly) << c.pszName;
        EXPECT_FALSE(m_pView->richEdit()->isDirty()) << c.pszName;
        EXPECT_TRUE(m_pView->isRichEditorVisible());
        EXPECT_FALSE(m_pView->isPlainEditorVisible());
    }
    ASSERT_TRUE(m_pView->openQsfFileInplace(item("A") + QStringLiteral("/raw.rtf"), 2, QString()));
    EXPECT_TRUE(m_pView->richEdit()->toPlainText().startsWith(QStringLiteral("Hello RTF caf\u00e9")))
        << qPrintable(m_pView->richEdit()->toPlainText());
    EXPECT_TRUE(m_pView->richEdit()->isReadonly());
}

TEST_F(ViewTest, RichEditorAsksBeforeAFileOfAnotherType)
{
    writeNote(item("A"), QStringLiteral("data.zz9"), QStringLiteral("raw"));
    const QString sDoc = item("A") + QStringLiteral("/data.zz9");
    makeView();
    QSignalSpy xSpy(m_pView, &QDbView::docOpenedInplace);
    _CUiResponder::_CScope xScope;
    // No: refused, and the question names the file.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    EXPECT_FALSE(m_pView->openQsfFileWithRichEditor(sDoc, QString()));
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_TRUE(_CUiResponder::shown().at(0).text().startsWith(QStringLiteral(
        "Opening the selected attachment file within the integarted rich text editor; Proceed?")));
    EXPECT_TRUE(_CUiResponder::shown().at(0).text().contains(QStringLiteral("data.zz9")));
    // Yes: shown, read-only as text of an unknown type.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    EXPECT_TRUE(m_pView->openQsfFileWithRichEditor(sDoc, QString()));
    EXPECT_TRUE(m_pView->richEdit()->isReadonly());
    // With the question switched off such a file is refused without one.
    g_xOpt.m_bAppPromptOnOpenRandomFiles = false;
    EXPECT_FALSE(m_pView->openQsfFileWithRichEditor(sDoc, QString()));
    g_xOpt.m_bAppPromptOnOpenRandomFiles = true;
    EXPECT_EQ(_CUiResponder::shown().size(), 2);
    ASSERT_EQ(xSpy.count(), 3);
    EXPECT_FALSE(xSpy.at(0).at(0).toBool());
    EXPECT_TRUE(xSpy.at(1).at(0).toBool());
    EXPECT_FALSE(xSpy.at(2).at(0).toBool());
}

// ".qrich" is HTML from the rich-text editor and the text the plain editor holds from that
// editor; the plain editor hands its text to the thread table as it is.
TEST_F(ViewTest, QrichIsHtmlFromTheRichEditorAndTextFromThePlainEditor)
{
    const QString sDoc = item("A") + QStringLiteral("/_~_~_notes.qrich");
    writeNote(item("A"), QStringLiteral("_~_~_notes.qrich"),
              QStringLiteral("<html><body><p>First</p></body></html>"));
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    QRichTextEditEx* pRich = m_pView->richEdit();
    ASSERT_EQ(m_pView->curContentEditor(), static_cast<_CEditInterface*>(pRich));
    pRich->moveCursor(QTextCursor::End);
    pRich->insertPlainText(QStringLiteral(" [[ Rich topic ]]"));
    ASSERT_TRUE(m_pView->saveCurrentChanges());
    QByteArray x = stored(*m_pDb, sDoc);
    ASSERT_TRUE(x.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(x.contains("<html")) << x.constData();
    EXPECT_TRUE(x.contains("First [[ Rich topic ]]"));
    // Threads follow the saved main text.
    EXPECT_NE(m_pView->threadsView()->itemOf(QStringLiteral("Rich topic")), nullptr);

    ASSERT_TRUE(m_pView->openQsfFileInplace(sDoc, 3, QString()));
    QPlainTextEditEx* pPlain = m_pView->plainEdit();
    ASSERT_TRUE(pPlain->toPlainText().contains(QStringLiteral("<html")));
    pPlain->setReadonly(false);
    pPlain->setPlainText(QStringLiteral("source <b>now</b>"), pPlain->docUrl());
    pPlain->setDirty(true);
    ASSERT_TRUE(m_pView->saveCurrentChanges());
    x = stored(*m_pDb, sDoc);
    EXPECT_EQ(x, QByteArray("\xEF\xBB\xBFsource <b>now</b>"));
}

TEST_F(ViewTest, NewRichNoteFromItsTemplate)
{
    tarnel_test::TempDir xTemplates;
    ASSERT_TRUE(tarnel_test::writeFileBytes(xTemplates.file("new-infoitem.qrich"),
                                            "<html><body><p>Rich template</p></body></html>"));
    const QString sKeep = g_xOpt.m_sAppPathNewFiles;
    g_xOpt.m_sAppPathNewFiles = qs(xTemplates.path());
    makeView();
    ASSERT_TRUE(m_pView->prepareForNewItemContent(item("B"), QStringLiteral("qrich")));
    g_xOpt.m_sAppPathNewFiles = sKeep;
    EXPECT_EQ(m_pView->curContentEditor(), static_cast<_CEditInterface*>(m_pView->richEdit()));
    EXPECT_EQ(m_pView->curDocFile(), item("B") + QStringLiteral("/_~_~_notes.qrich"));
    EXPECT_EQ(m_pView->richEdit()->toPlainText(), QStringLiteral("Rich template"));
    EXPECT_FALSE(m_pView->richEdit()->isReadonly());
    EXPECT_FALSE(m_pView->richEdit()->isDirty());
    EXPECT_FALSE(m_pDb->exists(m_pView->curDocFile()));
    EXPECT_EQ(m_pView->contentEditorStatsMsg(), QStringLiteral("Rich Text Document (RichEdit: 1, 1)"));
}

TEST_F(ViewTest, RichStatusTextNamesTheTable)
{
    makeView();
    ASSERT_TRUE(m_pView->prepareForNewItemContent(item("B"), QStringLiteral("qrich")));
    QTextCursor c = m_pView->richEdit()->textCursor();
    c.insertTable(3, 4);
    m_pView->richEdit()->setTextCursor(c);
    EXPECT_EQ(m_pView->contentEditorStatsMsg(),
              QStringLiteral("Rich Text Document (RichEdit: 2, 1 Table: 3x4)"));
}

// A received note's pictures are read only within bounds, by any name or form: a PNG of
// 389 KB declaring 20000 x 20000 (1.6 GB once decoded) shows as a missing picture, at once,
// as an attachment whatever its name, inside an icon file, as a data URL of either form
// and as a local file. The note's own small picture still shows.
TEST_F(ViewTest, RichNotePicturesPastTheBoundsShowAsMissing)
{
    const std::string sBomb = tarnel_test::pngOfZeros(20000, 20000);
    const QByteArray xBomb(sBomb.data(), int(sBomb.size()));
    const std::string sIcon = tarnel_test::icoHolding(sBomb);
    const QByteArray xIcon(sIcon.data(), int(sIcon.size()));
    const QByteArray xSmall = tarnel_test::pngBytes(37, 11, Qt::green);
    const QString sLocal = qs(m_xDir.file("bomb.png"));
    ASSERT_TRUE(tarnel_test::writeFileBytes(sLocal.toStdString(), sBomb));
    for (const auto& x : {std::make_pair("ok.png", xSmall), std::make_pair("bomb.png", xBomb),
                          std::make_pair("bomb.bin", xBomb), std::make_pair("bomb.ico", xIcon)}) {
        const QString sPath = item("A") + QLatin1Char('/') + QLatin1String(x.first);
        ASSERT_GE(m_pDb->importFileFromMem(sPath, x.second.constData(), x.second.size(), false), 0);
    }
    const struct
    {
        const char* pszName;
        QString sSrc;
        QSize xShown; // invalid: missing
    } vCases[] = {
        {"small attachment", QStringLiteral("ok.png"), QSize(37, 11)},
        {"attachment", QStringLiteral("bomb.png"), QSize()},
        {"attachment of no image type", QStringLiteral("bomb.bin"), QSize()},
        {"icon attachment holding it", QStringLiteral("bomb.ico"), QSize()},
        {"data URL", QStringLiteral("data:image/png;base64,") + QString::fromLatin1(xBomb.toBase64()),
         QSize()},
        {"data URL of another type",
         QStringLiteral("data:image/x-icon;base64,") + QString::fromLatin1(xIcon.toBase64()), QSize()},
        {"local file", QUrl::fromLocalFile(sLocal).toString(), QSize()},
    };
    QString sHtml = QStringLiteral("<html><body><p>Pictures</p>");
    for (const auto& c : vCases)
        sHtml += QStringLiteral("<p><img src=\"%1\"></p>").arg(c.sSrc);
    writeNote(item("A"), QStringLiteral("_~_~_notes.qrich"), sHtml + QStringLiteral("</body></html>"));
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    QRichTextEditEx* pRich = m_pView->richEdit();
    ASSERT_EQ(m_pView->curContentEditor(), static_cast<_CEditInterface*>(pRich));
    QTextDocument* pDoc = pRich->document();
    // Laid out to the end, every picture asked for, as the view shows and scrolls it.
    pDoc->documentLayout()->blockBoundingRect(pDoc->lastBlock());
    for (const auto& c : vCases) {
        const QPixmap x = qvariant_cast<QPixmap>(pDoc->resource(QTextDocument::ImageResource, QUrl(c.sSrc)));
        EXPECT_EQ(x.isNull() ? QSize() : x.size(), c.xShown) << c.pszName;
    }
    EXPECT_LT(pDoc->size().width(), 2000.0);
    EXPECT_TRUE(pRich->toPlainText().startsWith(QStringLiteral("Pictures")));
}
