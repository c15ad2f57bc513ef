// Tooltips of info items and attachments: the exact HTML of the edge cases, the image
// preview scaling and the shortcut targets.
#include "model/DbItem.h"

#include "model/DbTableOps.h"
#include "model/LabelRoot.h"
#include "model/TooltipHtml.h"
#include "model/tests/TooltipFixture.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/FileIconUtils.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <sys/stat.h>

using model_test::itemPath;

// Each test builds items and files through the fixture's helpers, asks the database for a tooltip
// and compares pieces of the returned HTML literally, so a change of one style attribute or one
// space in the markup fails here. Items go through getTooltipForInfoItem and files through
// getTooltipForAttachment; the second argument of both carries the words to mark, and an empty
// string means none. The expected pieces stop right after "Date Modified: ", because the date
// differs from run to run. The text length limit is a global setting that the last test changes
// between its calls.
TEST_F(Tooltips, ImagePreviewIsScaledAndDecodes)
{
    const QString sA = makeItem(QStringLiteral("a"), QStringLiteral("A"));
    QImage x(4000, 1000, QImage::Format_RGB32);
    x.fill(Qt::blue);
    QByteArray b;
    QBuffer xBuf(&b);
    // QBuffer writes straight into b, so the PNG bytes are complete here although the buffer is
    // still open.
    ASSERT_TRUE(xBuf.open(QIODevice::WriteOnly) && x.save(&xBuf, "PNG"));
    const QString sImg = makeFile(sA, QStringLiteral("wide.png"), b);
    // The angle brackets in the hint must come out as &lt; and &gt;, or they would be taken for a
    // tag.
    ASSERT_TRUE(m_pDb->setHint(sImg, QStringLiteral("a <wide> one")));
    const QString s = m_pDb->getTooltipForAttachment(sImg, QString());
    EXPECT_TRUE(s.startsWith(
        QStringLiteral("<html><body style='margin: 6px;'><div style='font-weight: bold;'>wide.png</div>"
                       "<div style='font-style: italic;'>a &lt;wide&gt; one</div><hr /><div style=''><img "
                       "src='data:image/png;base64,")))
        << s.left(300).toStdString();
    // The caption gives the size of the stored picture, not that of the scaled preview.
    EXPECT_TRUE(s.contains(QStringLiteral(
        "<hr /><div style='font-style: italic;'><div>Dimension: 4000 x 1000</div><div>Date Modified: ")));
    // The group runs up to the quote that closes the src attribute, a character base64 never
    // contains.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("base64,([^']+)'")).match(s);
    ASSERT_TRUE(m.hasMatch());
    const QByteArray xPng = QByteArray::fromBase64(m.captured(1).toLatin1());
    EXPECT_TRUE(xPng.startsWith("\x89PNG"));
    // 4000 x 1000 shrinks by the factor 0.15 to 600 x 150, so the 4:1 proportion is kept.
    EXPECT_EQ(QImage::fromData(xPng, "PNG").size(), QSize(600, 150));
    EXPECT_TRUE(s.endsWith(QStringLiteral("</div></div></body></html>")));

    // The default note shown as an attachment takes the item's title.
    const QString sNote = makeFile(sA, QStringLiteral("_~_~_notes.md"), "");
    EXPECT_TRUE(m_pDb->getTooltipForAttachment(sNote, QString())
                    .contains(QStringLiteral("font-weight: bold;'>A</div>")));
}

TEST_F(Tooltips, ItemWithoutNoteShowsAttachmentsOrNoContents)
{
    const QString sA = makeItem(QStringLiteral("a"), QStringLiteral("Title <A>"));
    const QString sB = makeItem(QStringLiteral("b"), QStringLiteral("Empty"));
    makeFile(sA, QStringLiteral("f.txt"), "x");
    const QString s = m_pDb->getTooltipForInfoItem(sA, QString());
    EXPECT_TRUE(s.startsWith(
        QStringLiteral("<html><body style='margin: 6px;'><div style='font-weight: bold; white-space: "
                       "pre;'>Title &lt;A&gt;</div><hr /><div><p style=\"white-space:pre;\"><div><img")))
        << s.toStdString();
    EXPECT_FALSE(s.contains(QStringLiteral("Attachment(s)"))); // no caption here
    EXPECT_TRUE(s.contains(QStringLiteral(
        "</p></div><hr /><div style='font-style: italic; white-space: pre;'>Date Modified: ")));
    EXPECT_TRUE(s.endsWith(QStringLiteral("</div></body></html>")));
    // The item has an attachment but no note, so no size line is expected; compare the note test
    // below, which does expect one.
    EXPECT_FALSE(s.contains(QStringLiteral("File Size")));
    const QString sEmpty = m_pDb->getTooltipForInfoItem(sB, QString());
    EXPECT_TRUE(sEmpty.contains(QStringLiteral("<hr /><div><div>[No contents]</div></div><hr />")))
        << sEmpty.toStdString();
    // A path without an item and an empty path both give an empty string, not an empty HTML frame.
    EXPECT_TRUE(m_pDb->getTooltipForInfoItem(itemPath(QStringLiteral("none")), QString()).isEmpty());
    EXPECT_TRUE(m_pDb->getTooltipForInfoItem(QString(), QString()).isEmpty());
}

TEST_F(Tooltips, SymbolicLinkShowsTheTargetAndTwoLocations)
{
    const QString sT = makeItem(QStringLiteral("t"), QStringLiteral("Target"));
    const QString sL = makeItem(QStringLiteral("l"), QStringLiteral("Link"));
    // The file lies in the target while the link has none of its own, so finding x.txt in the
    // link's tooltip proves that the contents are read through the link.
    makeFile(sT, QStringLiteral("x.txt"), "x");
    ASSERT_TRUE(m_pDb->makeSymLink(sL, sT));
    const QString s = m_pDb->getTooltipForInfoItem(sL, QString());
    EXPECT_TRUE(s.contains(QStringLiteral("white-space: pre;'>Link</div>"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("<span>&nbsp;x.txt</span>")));
    EXPECT_TRUE(s.contains(QStringLiteral(
        "<div style='font-style: italic; white-space: pre;'>Symbolic Link: Link</div>"
        "<div style='font-style: italic; white-space: pre; color: blue;'>&#x2794; Target</div>")));
}

TEST_F(Tooltips, ShortcutTargetsAreReadOnlyWhenRegularFiles)
{
    const QString sA = makeItem(QStringLiteral("a"));
    const QString sTarget = local("target.txt");
    ASSERT_TRUE(tarnel_test::writeFileBytes(sTarget.toStdString(), std::string(2048, 'x')));
    const QString sBig = local("big.png");
    {
        QFile f(sBig);
        // 60 MiB by size, yet hardly any disk space is used where the file system supports sparse
        // files.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(60LL * 1024 * 1024)); // sparse
    }
    // Opening a pipe for reading normally blocks until a writer comes, so a tooltip that tried to
    // read this one could hang. The .png name makes it look like a picture to preview.
    const QString sFifo = local("pipe.png");
    ASSERT_EQ(::mkfifo(sFifo.toLocal8Bit().constData(), 0600), 0);
    struct
    {
        QString sLocal;
        const char* pszWant;
    } const vCases[] = {
        {local("missing.txt"), "[File not found]"},
        {sFifo, "[File not found]"},
        {sBig, "[Too large to preview]"},
        {sTarget, " \xE2\x9E\x94 2.0 KiB"},
    };
    int i = 0;
    for (const auto& c : vCases) {
        const QString sLink = _CLocalFile::concatenate(sA, QStringLiteral("s%1.url").arg(i++));
        // Creating the shortcut must succeed for the missing target too; it is the tooltip that
        // reports the problem.
        ASSERT_GT(m_pDb->createFileShortcut(sLink, c.sLocal, false), 0) << c.sLocal.toStdString();
        const QString s = m_pDb->getTooltipForAttachment(sLink, QString());
        EXPECT_TRUE(s.contains(QString::fromUtf8(c.pszWant))) << c.sLocal.toStdString() << "\n"
                                                              << s.toStdString();
        // The arrow before the title is expected in all four cases, also where the target cannot
        // be shown.
        EXPECT_TRUE(s.contains(QString::fromUtf8("font-weight: bold;'>\xE2\x9E\x94 "))) << s.toStdString();
    }
}

TEST_F(Tooltips, ItemNotePreviewWithMarkedWords)
{
    const QString sA = makeItem(QStringLiteral("a"), QStringLiteral("Notes"));
    // The text mixes CRLF, a blank line and a bare LF. Its size is 10 + 4 + 15 + 1 + 8 = 38 bytes,
    // the figure expected below.
    const QString sNote =
        makeFile(sA, QStringLiteral("_~_~_notes.txt"), "first line\r\n\r\nthe Needle here\nlast one");
    makeFile(sA, QStringLiteral("att.txt"), "x");
    const QString s = m_pDb->getTooltipForInfoItem(sA, QStringLiteral("needle"));
    // The search ignores case but the note's own spelling is shown, and the lines without a match
    // are left out.
    EXPECT_TRUE(s.contains(
        QStringLiteral("<hr /><div><div>the <span style='color: inherit; background-color: lightblue;'>"
                       "Needle</span> here</div></div><hr />")))
        << s.toStdString();
    EXPECT_TRUE(s.contains(
        QStringLiteral("<div style='font-style: italic; white-space: pre;'>File Size: 38 Bytes</div>")));
    const QString sPlain = m_pDb->getTooltipForInfoItem(sA, QStringLiteral("absent"));
    // With no match the preview falls back to the whole note, one div per line, with the blank
    // line dropped.
    EXPECT_TRUE(sPlain.contains(
        QStringLiteral("<div><div>first line</div><div>the Needle here</div><div>last one</div></div>")))
        << sPlain.toStdString();
    // The dots count towards the limit: "first l" has 7 characters and the three dots make it 10.
    g_xOpt.m_nAppTweakTooltipTextMaxLen = 10;
    EXPECT_TRUE(m_pDb->getTooltipForInfoItem(sA, QString())
                    .contains(QStringLiteral("<div><div>first l...</div></div>")));
    g_xOpt.m_nAppTweakTooltipTextMaxLen = 5; // no text preview: the attachments instead
    EXPECT_TRUE(
        m_pDb->getTooltipForInfoItem(sA, QString()).contains(QStringLiteral("<span>&nbsp;att.txt</span>")));
    // The setting stays in force until it is changed, so it is raised well above the note's 38
    // characters before the same note is asked for as an attachment.
    g_xOpt.m_nAppTweakTooltipTextMaxLen = 800;
    EXPECT_TRUE(m_pDb->getTooltipForAttachment(sNote, QStringLiteral("needle"))
                    .contains(QStringLiteral("Needle</span>")));
}
