// The event log viewer offscreen, its refresh called directly: filters from the setting,
// date lines, the count label, filter changes, clearing through the question, saving, and
// the highlighter the program puts on its text.
#include "widgets/EventLogViewer.h"

#include "settings/AppSettings.h"
#include "settings/EventLogItems.h"
#include "testsupport/TempDir.h"
#include "widgets/QMsgBox.h"
#include "widgets/QToolButtonTransparent.h"
#include "widgets/UiResponder.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSyntaxHighlighter>
#include <QTextDocument>
#include <QToolButton>

namespace {

// A highlighter that colours nothing, standing for the program's.
class PlainHighlighter : public QSyntaxHighlighter
{
public:
    // The document becomes the parent and owner, which is why findChild() on the document can find
    // the highlighter later.
    explicit PlainHighlighter(QTextDocument* pDoc) : QSyntaxHighlighter(pDoc) {}

protected:
    void highlightBlock(const QString&) override {}
};

using _CAnswer = _CUiResponder::_CAnswer;

// The log list, the filter setting and the highlighter hook are shared by the whole process, not
// held by a viewer. SetUp therefore empties the list and sets a filter that checks all four boxes,
// before a test builds its viewer.
class EventLogViewer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _CEventLogItems::clear();
        g_xOpt.m_sViewEventLogFilter = QStringLiteral("warning,critical,info,debug");
    }
    // The hook installed by one test captures a local list by reference; left in place, it would
    // write to a dead object when a later test builds a viewer.
    void TearDown() override { QEventLogViewer::setHighlighterHook(nullptr); }
    // Appends straight to the list instead of going through push(), so that the test can choose
    // the time. With the default time all items share one moment and no change of day comes
    // between them.
    static void add(int nType, const QString& sText, qint64 tTime = 1700000000)
    {
        _CEventLogItem x(nType, sText);
        x.tTime = tTime;
        _CEventLogItems::s_vEventLogs.append(x);
    }
    // Children are looked up by object name here and in the two helpers below. The results are
    // used without a null check, so renaming a child in the viewer crashes these tests rather than
    // failing them neatly.
    static QCheckBox* box(QEventLogViewer& v, const char* psz)
    {
        return v.findChild<QCheckBox*>(QLatin1String(psz));
    }
    static QString paneText(QEventLogViewer& v)
    {
        return v.findChild<QPlainTextEdit*>(QStringLiteral("Text"))->toPlainText();
    }
    static QString count(QEventLogViewer& v) { return v.findChild<QLabel*>(QStringLiteral("Count"))->text(); }
};

TEST_F(EventLogViewer, FilterSettingChecksTheBoxes)
{
    // Names are split at commas and matched whatever their case, and several names can mean one
    // box: "info" and "General" both check General, "TRACE" checks Debug. Spaces are not trimmed,
    // so in "warning, critical" the second name matches nothing and Critical stays off. An empty
    // name between two commas is passed over.
    const struct
    {
        const char* pszFilter;
        bool bGeneral, bWarnings, bCritical, bDebug;
    } vCases[] = {
        {"Warning,TRACE", false, true, false, true},
        {"warn-ings", false, false, false, false},
        {"warning,critical,info,debug", true, true, true, true},
        {"warning, critical", false, true, false, false},
        {"General,,ERROR,failure", true, false, true, false},
    };
    for (const auto& c : vCases) {
        // Set before the viewer is built, because the constructor takes the state of the boxes
        // from it.
        g_xOpt.m_sViewEventLogFilter = QLatin1String(c.pszFilter);
        QEventLogViewer v(nullptr);
        EXPECT_EQ(box(v, "General")->isChecked(), c.bGeneral) << c.pszFilter;
        EXPECT_EQ(box(v, "Warnings")->isChecked(), c.bWarnings) << c.pszFilter;
        EXPECT_EQ(box(v, "Critical")->isChecked(), c.bCritical) << c.pszFilter;
        EXPECT_EQ(box(v, "Debug")->isChecked(), c.bDebug) << c.pszFilter;
    }
}

TEST_F(EventLogViewer, DateLinesAndCountLabel)
{
    QEventLogViewer v(nullptr);
    v.refreshLogs();
    EXPECT_EQ(count(v), QString()) << "hidden: nothing happens";
    v.show();
    // Every fifth item is of type 4 and the others of type 0, so m4 is the first line with the ">"
    // mark.
    for (int i = 0; i < 25; ++i)
        add(i % 5 == 4 ? 4 : 0, QStringLiteral("m%1").arg(i));
    v.refreshLogs();
    QStringList vLines = paneText(v).split(QLatin1Char('\n'));
    // 25 messages and one date line; a line break at the end of the text would make it 27.
    ASSERT_EQ(vLines.size(), 26);
    EXPECT_TRUE(vLines[0].startsWith(QStringLiteral("@ ")));
    EXPECT_EQ(vLines.filter(QRegularExpression(QStringLiteral("^@ "))).size(), 1);
    EXPECT_EQ(vLines[1], QStringLiteral(". m0"));
    EXPECT_EQ(vLines[5], QStringLiteral("> m4"));
    // The label counts lines of the pane, date line included. The first refresh gives the total
    // alone.
    EXPECT_EQ(count(v), QStringLiteral("( 26 )"));

    add(1, QStringLiteral("w"));
    add(2, QStringLiteral("c"), 1700000000 + 86400 * 40); // another day, but not a tenth item
    v.refreshLogs();
    vLines = paneText(v).split(QLatin1Char('\n'));
    ASSERT_EQ(vLines.size(), 29);
    // The second refresh opens with a date line of its own, although "w" has the same time as the
    // items before it. "c", dated 40 days later, gets none.
    EXPECT_TRUE(vLines[26].startsWith(QStringLiteral("@ ")));
    EXPECT_EQ(vLines[27], QStringLiteral("? w"));
    EXPECT_EQ(vLines[28], QStringLiteral("! c"));
    // Lines added by this refresh, then the total: one date line and two messages make 3, and 26 +
    // 3 = 29.
    EXPECT_EQ(count(v), QStringLiteral("( 3 / 29 )"));

    v.refreshLogs();
    EXPECT_EQ(count(v), QStringLiteral("( 3 / 29 )")) << "nothing new: the label stays";
}

TEST_F(EventLogViewer, FilterChangesRestartTheDisplay)
{
    QEventLogViewer v(nullptr);
    v.show();
    add(0, QStringLiteral("debug"));
    add(4, QStringLiteral("info"));
    add(3, QStringLiteral("script logf"));
    add(5, QStringLiteral("script logu"));
    // Type 7 is never shown, even with all four boxes checked.
    add(7, QStringLiteral("other"));
    v.refreshLogs();
    // mid(1) skips the date line, so only the messages and their marks are compared: "." for type
    // 0, ">" for 4, "*" for 3 and "$" for 5.
    EXPECT_EQ(paneText(v).split(QLatin1Char('\n')).mid(1),
              (QStringList{QStringLiteral(". debug"), QStringLiteral("> info"),
                           QStringLiteral("* script logf"), QStringLiteral("$ script logu")}));

    // Changing a box empties the pane and rewrites the setting at once. The text comes back only
    // with the next refreshLogs(), which starts again from the first item.
    box(v, "Debug")->setChecked(false);
    EXPECT_EQ(paneText(v), QString());
    EXPECT_EQ(g_xOpt.m_sViewEventLogFilter, QStringLiteral("warning,critical,info"));
    v.refreshLogs();
    EXPECT_EQ(paneText(v).split(QLatin1Char('\n')).mid(1),
              (QStringList{QStringLiteral("> info"), QStringLiteral("* script logf"),
                           QStringLiteral("$ script logu")}));

    // With Debug already off, this clears the last three boxes. The two script types belong to no
    // box, so they remain while the setting becomes empty.
    for (const char* psz : {"General", "Warnings", "Critical"})
        box(v, psz)->setChecked(false);
    EXPECT_EQ(g_xOpt.m_sViewEventLogFilter, QString());
    v.refreshLogs();
    EXPECT_EQ(paneText(v).split(QLatin1Char('\n')).mid(1),
              (QStringList{QStringLiteral("* script logf"), QStringLiteral("$ script logu")}));
}

TEST_F(EventLogViewer, ClearAsksFirstAndSaveWritesThePane)
{
    QEventLogViewer v(nullptr);
    v.show();
    add(4, QStringLiteral("one"));
    add(4, QStringLiteral("two"));
    v.refreshLogs();
    const QString sShown = paneText(v);

    _CUiResponder::_CScope xResponder;
    // The answer has to be waiting before the click, since the question is asked and answered
    // inside click().
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnNo));
    v.findChild<QToolButton*>(QStringLiteral("Clear"))->click();
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown()[0].sKind, QStringLiteral("Question"));
    EXPECT_EQ(_CUiResponder::shown()[0].vLines.value(0),
              QStringLiteral("Clearing all the logged events; Proceed?"));
    EXPECT_FALSE(_CUiResponder::shown()[0].vBtnIds.contains(QMsgBox::BtnCancel));
    EXPECT_EQ(_CEventLogItems::s_vEventLogs.size(), 2) << "No keeps everything";
    EXPECT_EQ(paneText(v), sShown);

    tarnel_test::TempDir xDir;
    const QString sFile = QString::fromStdString(xDir.file("saved.log"));
    // Answers the file chooser with a path in the temporary directory, so that the suggested name
    // is not the one written.
    _CUiResponder::push(_CAnswer::files({sFile}));
    v.findChild<QToolButton*>(QStringLiteral("Save"))->click();
    ASSERT_EQ(_CUiResponder::shown().size(), 2);
    const _CUiResponder::_CShown& xChooser = _CUiResponder::shown()[1];
    EXPECT_EQ(xChooser.sTitle, QStringLiteral("Save event logs"));
    // Only the form of the suggested name is checked: eight digits, an underscore, six digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Tarnel_\\d{8}_\\d{6}\\.log$"))
                    .match(xChooser.vLines.value(0))
                    .hasMatch())
        << xChooser.vLines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(xChooser.vLines.value(1),
              QStringLiteral("Log files (*.log);;Text files (*.txt);;All files (*.*)"));
    QFile f(sFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark, followed by the pane's text. It was opened
    // without text mode, so converted line ends would show up as a difference.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF") + sShown.toUtf8());

    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnYes));
    v.findChild<QToolButton*>(QStringLiteral("Clear"))->click();
    // Shows that the question really came up and took the Yes.
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
    EXPECT_TRUE(_CEventLogItems::s_vEventLogs.isEmpty());
    EXPECT_EQ(paneText(v), QString());
    // Clearing must also reset how far the viewer has read: a position kept from the two removed
    // items could make it pass over this first new one.
    add(4, QStringLiteral("fresh"));
    v.refreshLogs();
    EXPECT_EQ(paneText(v).split(QLatin1Char('\n')).mid(1), QStringList{QStringLiteral("> fresh")});
}

TEST_F(EventLogViewer, VisibilitySignalAndCatchingUp)
{
    QEventLogViewer v(nullptr);
    QSignalSpy xSpy(&v, &QEventLogViewer::visibilityChanged);
    v.setVisible(true);
    // Added while the viewer is visible but closed before a refresh, so "a" has not been drawn
    // yet.
    add(4, QStringLiteral("a"));
    v.findChild<QToolButton*>(QStringLiteral("Close"))->click();
    EXPECT_FALSE(v.isVisible());
    ASSERT_EQ(xSpy.size(), 2);
    EXPECT_EQ(xSpy[0][0].toBool(), true);
    EXPECT_EQ(xSpy[1][0].toBool(), false);
    // A refresh while hidden must not mark "a" as read either; the check at the end expects both
    // items after the viewer is shown again.
    v.refreshLogs();
    EXPECT_EQ(paneText(v), QString()) << "hidden: no work";
    add(4, QStringLiteral("b"));
    v.setVisible(true);
    v.refreshLogs();
    EXPECT_EQ(paneText(v).split(QLatin1Char('\n')).mid(1),
              (QStringList{QStringLiteral("> a"), QStringLiteral("> b")}));
}

// The buttons are the program's own tool buttons, and the highlighter the program installs
// goes on the text once and is asked for the log syntax again at every refresh.
TEST_F(EventLogViewer, ProgramButtonsAndTheInstalledHighlighter)
{
    {
        // This block has to run before the hook is set, as the hook is static and applies to
        // viewers built later.
        QEventLogViewer v(nullptr);
        EXPECT_TRUE(qobject_cast<QToolButtonWhite*>(v.findChild<QToolButton*>(QStringLiteral("Clear"))));
        EXPECT_TRUE(qobject_cast<QToolButtonWhite*>(v.findChild<QToolButton*>(QStringLiteral("Save"))));
        EXPECT_TRUE(
            qobject_cast<QToolButtonTransparent*>(v.findChild<QToolButton*>(QStringLiteral("Close"))));
        EXPECT_FALSE(v.findChild<QPlainTextEdit*>(QStringLiteral("Text"))
                         ->document()
                         ->findChild<QSyntaxHighlighter*>())
            << "nothing installed: plain text";
    }
    QStringList vCalls;
    QEventLogViewer::setHighlighterHook([&](QTextDocument* pDoc, const QString& sTag) {
        vCalls << sTag;
        // The hook is called again for the same document, so it must look before it creates;
        // otherwise each call would add another highlighter.
        if (!pDoc->findChild<QSyntaxHighlighter*>())
            new PlainHighlighter(pDoc);
    });
    QEventLogViewer v(nullptr);
    v.refreshInterface();
    // One call comes from building the viewer, the other from refreshInterface().
    EXPECT_EQ(vCalls, (QStringList{QStringLiteral("kvxlog"), QStringLiteral("kvxlog")}));
    EXPECT_EQ(v.findChild<QPlainTextEdit*>(QStringLiteral("Text"))
                  ->document()
                  ->findChildren<QSyntaxHighlighter*>()
                  .size(),
              1);
}

// A long session's log: the viewer opened after the log's bound dropped its oldest messages
// shows what the log keeps, no more lines than that, and follows on from there without a gap
// or a repeat while more of the oldest go.
TEST_F(EventLogViewer, OpenedAfterALongSessionShowsWhatTheLogKeeps)
{
    // Long texts reach the log's memory bound with fewer items.
    const QString sBody(1000, QLatin1Char('x'));
    // How many items fit: the bound divided by the cost of one, rounded down. The sample has the
    // same length as the pushed texts, one digit and the body, so the cost is the same.
    const int nKeepable = int(_CEventLogItems::kMemoryBound /
                              _CEventLogItems::costOf(_CEventLogItem(4, QStringLiteral("0") + sBody)));
    int nPushed = 0;
    // Uses push(), which keeps the log within its bound, unlike add(). The leading digit is the
    // running number modulo 10, so a missing or repeated message breaks the sequence.
    auto fnPush = [&](int n) {
        for (int i = 0; i < n; ++i, ++nPushed)
            _CEventLogItems(4).push(QString::number(nPushed % 10) + sBody);
    };
    fnPush(nKeepable + 200);
    ASSERT_GT(_CEventLogItems::s_nEventLogsDropped, 0);

    QEventLogViewer v(nullptr);
    v.show();
    v.refreshLogs();
    auto* pText = v.findChild<QPlainTextEdit*>(QStringLiteral("Text"));
    // A reference, so the later checks see the log's size after the further pushes.
    const auto& vLogs = _CEventLogItems::s_vEventLogs;
    QStringList vShown =
        paneText(v).split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^> ")));
    EXPECT_EQ(vShown.size(), vLogs.size());
    // Leaves room for one date line per message and one more: 100 messages allow 201 lines.
    EXPECT_LE(pText->document()->blockCount(), 2 * vLogs.size() + 1);

    // Fifteen more, each of which drops the oldest: exactly those fifteen are added.
    const int nBefore = vShown.size();
    fnPush(15);
    v.refreshLogs();
    vShown = paneText(v).split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^> ")));
    ASSERT_GE(vShown.size(), 15);
    // Only an upper limit, as the pane may drop old lines of its own while the new ones come in.
    EXPECT_LE(vShown.size(), nBefore + 15);
    // With nPushed at 1015, the last fifteen are numbers 1000 to 1014, so the expected digits run
    // from 0 to 9 and then from 0 to 4.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(vShown[vShown.size() - 15 + i],
                  QStringLiteral("> ") + QString::number((nPushed - 15 + i) % 10) + sBody)
            << i;
    EXPECT_LE(pText->document()->blockCount(), 2 * vLogs.size() + 1);
}

} // namespace
