// Clipboard monitor dialog from in-process data: the offered types and their preset, the
// suggested title, the target list and window title, the user-pick signal, Deactivate and
// the settings written only on accept; and, under Xvfb, data owned by another program.
#include "dialogs/QDlgClipboardMonitor.h"
#include "testsupport/BuildPaths.h"

#include "DialogsTestEnv.h"
#include "settings/AppSettings.h"

#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The options are one global object that both the tests and the dialog write, so they are reset
// before and after each test; a changed product name or title length would otherwise leak out.
class QDlgClipboardMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override { dialogs_test::resetSettings(); }
    void TearDown() override { dialogs_test::resetSettings(); }

    static QStringList offered(QDlgClipboardMonitor& d)
    {
        // Gives the labels in the order of the radio buttons, with "*" after the checked one, so a
        // single comparison covers both the offer and the preset. Only the ContentType group is
        // searched, which keeps the paste-mode buttons out.
        QStringList v;
        for (auto* p : d.findChild<QGroupBox*>(QStringLiteral("ContentType"))->findChildren<QRadioButton*>())
            v << p->text() + (p->isChecked() ? QStringLiteral("*") : QString());
        return v;
    }
    static QPushButton* button(QDlgClipboardMonitor& d, const char* pszName)
    {
        return d.findChild<QPushButton*>(QLatin1String(pszName));
    }
    // The caller owns the returned object; the tests hold it in a unique_ptr.
    static QMimeData* textData(const QString& s)
    {
        auto* p = new QMimeData;
        p->setText(s);
        return p;
    }
    // The second name has two dots on purpose: the target list shows it as "work", while the
    // window title keeps "work.v2.kvx".
    const QStringList m_vDbs{QStringLiteral("/data/notes.kvx"), QStringLiteral("/data/work.v2.kvx")};
};

TEST_F(QDlgClipboardMonitorTest, NullAndUnusableData)
{
    {
        // A null data pointer is not the same as data of no use: there is no NoClipData label and
        // Capture stays on, whereas the unknown format below brings the label and turns Capture
        // off.
        QDlgClipboardMonitor d(nullptr, m_vDbs, 0, nullptr);
        EXPECT_TRUE(offered(d).isEmpty());
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("NoClipData")), nullptr);
        EXPECT_TRUE(button(d, "Capture")->isEnabled());
        // Set after the dialog is built, so the empty value found later can only come from
        // accept() writing the empty content type over it.
        g_xOpt.m_sDlgCBMonitorContentType = QStringLiteral("txt");
        d.accept();
        EXPECT_TRUE(d.m_sContentType.isEmpty());
        EXPECT_TRUE(g_xOpt.m_sDlgCBMonitorContentType.isEmpty());
        EXPECT_EQ(d.m_sTargetDb, m_vDbs[0]);
    }
    QMimeData xData;
    xData.setData(QStringLiteral("application/x-unknown"), "x");
    QDlgClipboardMonitor d(nullptr, m_vDbs, 0, &xData);
    EXPECT_TRUE(offered(d).isEmpty());
    EXPECT_TRUE(d.findChild<QLabel*>(QStringLiteral("NoClipData")));
    EXPECT_FALSE(button(d, "Capture")->isEnabled());
    EXPECT_EQ(d.m_sItemTitle, QStringLiteral("Content from clipboard"));
}

TEST_F(QDlgClipboardMonitorTest, OfferedTypesFollowTheStoredOne)
{
    QMimeData xData;
    xData.setHtml(QStringLiteral("<p>x</p>"));
    xData.setText(QStringLiteral("x"));
    // The stored type is preset only if it equals an offered one exactly. "img" is not offered by
    // this data and "TXT" differs in case, so both fall back to the first entry, as the empty
    // value does.
    struct
    {
        const char* pszStored;
        QStringList vWant;
    } const vCases[] = {
        {"txt", {QStringLiteral("Webpage/snippet (HTML)"), QStringLiteral("Plain text (TEXT)*")}},
        {"", {QStringLiteral("Webpage/snippet (HTML)*"), QStringLiteral("Plain text (TEXT)")}},
        {"img", {QStringLiteral("Webpage/snippet (HTML)*"), QStringLiteral("Plain text (TEXT)")}},
        {"TXT", {QStringLiteral("Webpage/snippet (HTML)*"), QStringLiteral("Plain text (TEXT)")}},
    };
    for (const auto& c : vCases) {
        g_xOpt.m_sDlgCBMonitorContentType = QLatin1String(c.pszStored);
        QDlgClipboardMonitor d(nullptr, m_vDbs, 0, &xData);
        EXPECT_EQ(offered(d), c.vWant) << c.pszStored;
    }
    QMimeData xAll;
    xAll.setImageData(QImage(4, 4, QImage::Format_RGB32));
    xAll.setUrls({QUrl(QStringLiteral("https://example.org/a"))});
    // The stored type is still "TXT" from the last case above and matches nothing, so the first
    // offered type, plain text, is preset.
    QDlgClipboardMonitor d(nullptr, m_vDbs, 0, &xAll);
    // URLs also give text/uri-list text, so both are offered.
    EXPECT_EQ(offered(d), QStringList({QStringLiteral("Plain text (TEXT)*"),
                                       QStringLiteral("Hyperlink (URL)"), QStringLiteral("Image (PNG)")}));
    // The image decides the title, although the plain text is the preset type.
    EXPECT_EQ(d.m_sItemTitle, QStringLiteral("Image from clipboard"));
}

TEST_F(QDlgClipboardMonitorTest, SuggestedTitle)
{
    // In the first text the title is neither the first nor the last line but the longest, trimmed.
    // In the second, three lines of equal length, it is the last one. Empty text gives the fixed
    // title, and 300 characters are cut to 255.
    struct
    {
        QString sText;
        QString sTitle;
    } const vCases[] = {
        {QStringLiteral("x\n  Hello world  \nmore"), QStringLiteral("Hello world")},
        {QStringLiteral("a\r\nb\r\n\r\nc\n"), QStringLiteral("c")},
        {QString(), QStringLiteral("Content from clipboard")},
        {QString(300, QLatin1Char('w')), QString(255, QLatin1Char('w'))},
    };
    for (const auto& c : vCases) {
        // Declared before the dialog, so the data is destroyed after the dialog that was given a
        // pointer to it.
        std::unique_ptr<QMimeData> p(textData(c.sText));
        QDlgClipboardMonitor d(nullptr, m_vDbs, 0, p.get());
        EXPECT_EQ(d.m_sItemTitle, c.sTitle) << c.sText.left(20).toStdString();
    }
    // The outline's text length option also limits the title: with 5, "Hello world" becomes
    // "Hello". It has to be set before the dialog is built, because the title is ready right after
    // construction.
    g_xOpt.m_nNavOutlineItemTextMaxLen = 5;
    std::unique_ptr<QMimeData> p(textData(QStringLiteral("Hello world")));
    QDlgClipboardMonitor d(nullptr, m_vDbs, 0, p.get());
    EXPECT_EQ(d.m_sItemTitle, QStringLiteral("Hello"));
}

TEST_F(QDlgClipboardMonitorTest, TargetListTitleAndPicks)
{
    g_xOpt.m_sProductName = QStringLiteral("Tarnel");
    g_xOpt.m_sEditionName = QStringLiteral("Edition");
    std::unique_ptr<QMimeData> pData(textData(QStringLiteral("x")));
    QDlgClipboardMonitor d(nullptr, m_vDbs, 0, pData.get());
    auto* pList = d.findChild<QComboBox*>(QStringLiteral("TargetDb"));
    ASSERT_EQ(pList->count(), 2);
    EXPECT_EQ(pList->itemText(0), QStringLiteral("notes"));
    EXPECT_EQ(pList->itemText(1), QStringLiteral("work"));
    EXPECT_EQ(pList->currentIndex(), 0);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Clipboard monitor - notes.kvx - Tarnel Edition"));

    QSignalSpy xSpy(&d, &QDlgClipboardMonitor::targetDbSelChange);
    // The key press below needs a shown window, since the list has to take the focus.
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    pList->setFocus();
    QTest::keyClick(pList, Qt::Key_Down); // a user pick of the second entry
    pList->setCurrentIndex(1);            // set by code: no signal
    ASSERT_EQ(xSpy.count(), 1);
    // The signal carries the full path, not the short name shown in the list.
    EXPECT_EQ(xSpy.at(0).at(0).toString(), m_vDbs[1]);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Clipboard monitor - work.v2.kvx - Tarnel Edition"));
    // Picking the current entry again still emits, so a receiver must expect the same database
    // twice in a row. The index -1, no entry, emits nothing.
    d.onDbSelChange(1); // the same entry picked again
    EXPECT_EQ(xSpy.count(), 2);
    d.onDbSelChange(-1);
    EXPECT_EQ(xSpy.count(), 2);

    // Index 5 is past the two entries: nothing is selected, the title stays empty, and even an
    // accepted dialog then returns an empty target, which a caller has to handle.
    QDlgClipboardMonitor dNone(nullptr, m_vDbs, 5, pData.get());
    EXPECT_EQ(dNone.findChild<QComboBox*>(QStringLiteral("TargetDb"))->currentIndex(), -1);
    EXPECT_TRUE(dNone.windowTitle().isEmpty());
    dNone.accept();
    EXPECT_TRUE(dNone.m_sTargetDb.isEmpty());
}

TEST_F(QDlgClipboardMonitorTest, OnlyAcceptWritesTheSettings)
{
    QMimeData xData;
    xData.setHtml(QStringLiteral("<p>x</p>"));
    xData.setText(QStringLiteral("x"));
    // The starting values are the opposite of what the dialogs below are switched to, so an
    // unwanted write would show.
    g_xOpt.m_bDlgCBMonitorPasteNewItem = true;
    g_xOpt.m_sDlgCBMonitorContentType = QStringLiteral("html");
    {
        QDlgClipboardMonitor d(nullptr, m_vDbs, 1, &xData);
        EXPECT_TRUE(d.findChild<QRadioButton*>(QStringLiteral("PasteNewItem"))->isChecked());
        d.findChild<QRadioButton*>(QStringLiteral("PasteAtCaret"))->setChecked(true);
        d.findChild<QRadioButton*>(QStringLiteral("TypeText"))->setChecked(true);
        // Deactivate ends the dialog as rejected, just as Ignore does; only m_bDeactivate tells
        // them apart. The results stay empty although radio buttons were changed first.
        button(d, "Deactivate")->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_TRUE(d.m_bDeactivate);
        EXPECT_TRUE(d.m_sTargetDb.isEmpty());
        EXPECT_TRUE(d.m_sContentType.isEmpty());
    }
    {
        QDlgClipboardMonitor d(nullptr, m_vDbs, 1, &xData);
        d.findChild<QRadioButton*>(QStringLiteral("TypeText"))->setChecked(true);
        button(d, "Ignore")->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_FALSE(d.m_bDeactivate);
    }
    // Checked after both dialogs are gone, so a write on destruction would be caught as well.
    EXPECT_TRUE(g_xOpt.m_bDlgCBMonitorPasteNewItem);
    EXPECT_EQ(g_xOpt.m_sDlgCBMonitorContentType, QStringLiteral("html"));

    QDlgClipboardMonitor d(nullptr, m_vDbs, 1, &xData);
    d.findChild<QRadioButton*>(QStringLiteral("PasteAtCaret"))->setChecked(true);
    d.findChild<QRadioButton*>(QStringLiteral("TypeText"))->setChecked(true);
    // The same choices as before, now confirmed: they go into the dialog's results and into the
    // settings.
    button(d, "Capture")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.m_sTargetDb, m_vDbs[1]);
    EXPECT_EQ(d.m_sContentType, QStringLiteral("txt"));
    EXPECT_FALSE(d.m_bPasteNewItem);
    EXPECT_FALSE(g_xOpt.m_bDlgCBMonitorPasteNewItem);
    EXPECT_EQ(g_xOpt.m_sDlgCBMonitorContentType, QStringLiteral("txt"));
}

// A second program owns the X clipboard with HTML and text; the probe (run under Xvfb with
// the xcb platform) reads the application clipboard and prints what both dialogs offer.
TEST(ClipboardUnderXvfbTest, DataOwnedByAnotherProgramIsOffered)
{
    const QString sXvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    ASSERT_FALSE(sXvfbRun.isEmpty()) << "xvfb-run is installed by scripts/install-deps.sh";
    QProcess x;
    QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
    // Set for the child process only; this test's own platform is left alone.
    xEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    x.setProcessEnvironment(xEnv);
    // The -a option lets xvfb-run look for a free display number, so runs side by side do not
    // collide.
    x.start(sXvfbRun, {QStringLiteral("-a"), tarnel_test::qBuildPath("DIALOGS_CLIPBOARD_PROBE"),
                       QStringLiteral("read")});
    // Waits up to two minutes. It also returns false if the program could not be started, so the
    // output is read only after a finished run.
    ASSERT_TRUE(x.waitForFinished(120000));
    const QString sOut = QString::fromUtf8(x.readAllStandardOutput());
    EXPECT_EQ(x.exitCode(), 0) << sOut.toStdString() << x.readAllStandardError().toStdString();
    // The line break belongs to the match: it proves that nothing is offered after plain text. The
    // two dialogs word the HTML type differently, hence two strings.
    EXPECT_TRUE(sOut.contains(QStringLiteral("monitor: Webpage/snippet (HTML)|Plain text (TEXT)\n")))
        << sOut.toStdString();
    EXPECT_TRUE(sOut.contains(QStringLiteral("paste: Web content (HTML)|Plain text (TEXT)\n")))
        << sOut.toStdString();
    EXPECT_TRUE(sOut.contains(QStringLiteral("title: Owned text\n"))) << sOut.toStdString();
}

} // namespace
