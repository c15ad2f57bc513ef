// Text sample widget: preview style sheet and description, the edit buttons through the
// UI responder, Defaults and the dark-mode notice.
#include "widgets/QMsgBox.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/QTextSampleWidget.h"
#include "widgets/UiResponder.h"
#include "widgets/tests/ViewTestUtil.h"

#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace view_test;

namespace {

// Exercises the widget that holds a set of display attributes and previews them in a label. The
// fixture gives g_xOpt a known look, so the expected descriptions are fixed strings. Tests click
// the edit buttons by object name, and the dialogs these open take their answers from the UI
// responder, so an answer is pushed before the click. The outcome is read from m_xDispAttr, the
// signals and, for the general page, the static default attributes.
class TextSampleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetViewSettings();
        g_xOpt.m_xAppUI = _CWidgetDispAttr();
        g_xOpt.m_xAppUI.m_sFontFamily = QStringLiteral("DejaVu Serif");
        g_xOpt.m_xAppUI.m_dFontSize = 13;
        g_xOpt.m_xAppUI.m_clrForeground = QColor(0x11, 0x22, 0x33);
        g_xOpt.m_xAppUI.m_clrBackground = QColor(0xff, 0xee, 0xdd);
        // Family and size differ from those in m_xAppUI above, so a description tells which of the
        // two sources was used.
        g_xOpt.m_xUIFont = QFont(QStringLiteral("DejaVu Sans"));
        g_xOpt.m_xUIFont.setPointSizeF(9.5);
    }
    // Also runs when a test fails, so the dark theme set by one test does not stay in g_xOpt.
    void TearDown() override { g_xOpt.m_sAppUICurTheme = QStringLiteral("default"); }

    static QString description(const QTextSampleWidget& w)
    {
        // The label text starts with the sample on its first line. Everything after the first line
        // break is the description.
        return w.previewLabel()->text().section(QLatin1Char('\n'), 1);
    }
    static void click(QTextSampleWidget& w, const char* pszName)
    {
        auto* pBtn = w.findChild<QPushButtonEx*>(QString::fromLatin1(pszName));
        // A fatal assertion returns from this helper only, and needs it to be void. The calling
        // test goes on after a missing button.
        ASSERT_NE(pBtn, nullptr) << pszName;
        pBtn->click();
    }
};

} // namespace

TEST_F(TextSampleTest, PreviewInheritsTheUiLookOrBlackOnWhite)
{
    QTextSampleWidget xPane(nullptr, QStringLiteral("a < b"));
    // The sample is escaped for HTML, so "<" arrives as an entity.
    EXPECT_EQ(xPane.previewLabel()->text().section(QLatin1Char('\n'), 0, 0), QStringLiteral("a &lt; b"));
    EXPECT_EQ(description(xPane),
              QStringLiteral("DejaVu Serif 13pt  fg: #112233  bg: #ffeedd  opacity: 100"));

    QTextSampleWidget xGlobal(nullptr, QStringLiteral("Sample"));
    // As the general page, the widget does not inherit m_xAppUI: it falls back to the UI font and
    // black on white.
    xGlobal.addButtons(true);
    EXPECT_EQ(description(xGlobal),
              QStringLiteral("DejaVu Sans 9.5pt  fg: #000000  bg: #ffffff  opacity: 100"));

    _CWidgetDispAttr x;
    // The leading dots are dropped in the description.
    x.m_sFontFamily = QStringLiteral("..Hidden Face");
    x.m_dFontSize = 10.25;
    // A valid colour with alpha 0, which must read as transparent and not as black.
    x.m_clrForeground = QColor(0, 0, 0, 0);
    xPane.setDisplayAttr(x);
    // The attributes in x have no background, so both places it could be inherited from, the
    // application look and the static default, are emptied as well.
    g_xOpt.m_xAppUI.m_clrBackground = QColor();
    QTextSampleWidget::s_xDefUIDispAttr.m_clrBackground = QColor();
    // The widget is not told about changes made directly to the settings, so the label has to be
    // refreshed by hand.
    xPane._updatePreviewLabel();
    EXPECT_EQ(description(xPane),
              QStringLiteral("Hidden Face 10.25pt  fg: transparent  bg: transparent  opacity: 100"));
}

TEST_F(TextSampleTest, StyleSheetDropsTheFileScheme)
{
    QTextSampleWidget w(nullptr, QStringLiteral("Sample"));
    _CWidgetDispAttr x;
    x.m_sBackgroundImgFn = QStringLiteral("file:///tmp/wall.png");
    w.setDisplayAttr(x);
    const QString sQss = w.previewLabel()->styleSheet();
    EXPECT_TRUE(sQss.startsWith(QStringLiteral("QLabel{"))) << qPrintable(sQss);
    EXPECT_TRUE(sQss.endsWith(QLatin1Char('}')));
    EXPECT_FALSE(sQss.contains(QStringLiteral("file://")));
    // Without this check the one above would also pass if the image were left out altogether.
    EXPECT_TRUE(sQss.contains(QStringLiteral("/tmp/wall.png")));
}

TEST_F(TextSampleTest, ColourButtonsGoThroughTheColourDialog)
{
    const _CUiResponder::_CScope xResponder;
    QTextSampleWidget w(nullptr, QStringLiteral("Sample"));
    w.addButtons(true);
    QSignalSpy xChanged(&w, &QTextSampleWidget::globalDispAttrChanged);
    // An image has to be there first, to show that a cancelled dialog keeps it and an accepted
    // colour removes it.
    w.m_xDispAttr.m_sBackgroundImgFn = QStringLiteral("/tmp/old.png");

    _CUiResponder::push(_CUiResponder::_CAnswer::cancel());
    click(w, "BgColor");
    EXPECT_EQ(xChanged.count(), 0);
    EXPECT_EQ(w.m_xDispAttr.m_sBackgroundImgFn, QStringLiteral("/tmp/old.png"));

    _CUiResponder::push(
        _CUiResponder::_CAnswer::accept({{QStringLiteral("currentColor"), QColor(0x20, 0x40, 0x60)}}));
    click(w, "BgColor");
    EXPECT_EQ(w.m_xDispAttr.m_clrBackground, QColor(0x20, 0x40, 0x60));
    EXPECT_TRUE(w.m_xDispAttr.m_sBackgroundImgFn.isEmpty()); // a colour replaces the image
    EXPECT_EQ(xChanged.count(), 1);
    // On the general page an accepted colour also reaches the static defaults shared by the
    // widgets.
    EXPECT_EQ(QTextSampleWidget::s_xDefUIDispAttr.m_clrBackground, QColor(0x20, 0x40, 0x60));

    _CUiResponder::push(
        _CUiResponder::_CAnswer::accept({{QStringLiteral("currentColor"), QColor(0x80, 0x10, 0x10)}}));
    click(w, "FgColor");
    EXPECT_EQ(w.m_xDispAttr.m_clrForeground, QColor(0x80, 0x10, 0x10));
    // The cancelled dialog is recorded too, so the accepted background pick is entry 1 and the
    // foreground pick entry 2.
    ASSERT_EQ(_CUiResponder::shown().size(), 3);
    EXPECT_EQ(_CUiResponder::shown().at(1).sTitle, QStringLiteral("Background color"));
    EXPECT_EQ(_CUiResponder::shown().at(2).sTitle, QStringLiteral("Foreground color"));
    EXPECT_TRUE(description(w).contains(QStringLiteral("fg: #801010  bg: #204060")));
}

TEST_F(TextSampleTest, ImageButtonKeepsTheColour)
{
    QTextSampleWidget w(nullptr, QStringLiteral("Sample"));
    w.addButtons(false);
    // Set beforehand to show the one-sided rule: a new colour removes the image, but a new image
    // leaves the colour in place.
    w.m_xDispAttr.m_clrBackground = QColor(Qt::yellow);
    const _CUiResponder::_CScope xResponder;
    _CUiResponder::push(_CUiResponder::_CAnswer::files({QStringLiteral("/tmp/new.png")}));
    click(w, "BgImage");
    EXPECT_EQ(w.m_xDispAttr.m_sBackgroundImgFn, QStringLiteral("/tmp/new.png"));
    EXPECT_EQ(w.m_xDispAttr.m_clrBackground, QColor(Qt::yellow));
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown().at(0).sClass, QStringLiteral("QFileDialog"));
    // The first recorded line of a file dialog is the folder it starts in.
    EXPECT_EQ(_CUiResponder::shown().at(0).vLines.value(0), g_xOpt.getPathToWallpapers());
    // An empty file list stands for a cancelled dialog.
    _CUiResponder::push(_CUiResponder::_CAnswer::files({}));
    click(w, "BgImage"); // cancelled: nothing changes
    EXPECT_EQ(w.m_xDispAttr.m_sBackgroundImgFn, QStringLiteral("/tmp/new.png"));
}

TEST_F(TextSampleTest, FontButtonUsesTheCommonOrTheHtmlFontDialog)
{
    const _CUiResponder::_CScope xResponder;
    QTextSampleWidget w(nullptr, QStringLiteral("Sample"));
    w.addButtons(false);
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPointSizeF(15);
    f.setBold(true);
    _CUiResponder::push(_CUiResponder::_CAnswer::accept({{QStringLiteral("currentFont"), f}}));
    click(w, "Font");
    EXPECT_EQ(w.m_xDispAttr.m_sFontFamily, QStringLiteral("DejaVu Sans Mono"));
    EXPECT_DOUBLE_EQ(w.m_xDispAttr.m_dFontSize, 15);
    EXPECT_TRUE(w.m_xDispAttr.m_bBold);
    EXPECT_EQ(_CUiResponder::shown().last().sTitle, QStringLiteral("Font"));

    // The same button now opens the HTML font dialog.
    w.m_bFontForHtml = true;
    // The HTML dialog starts on the HTML size of 15 points, the row "18".
    _CUiResponder::push(
        _CUiResponder::_CAnswer::accept({{QStringLiteral("FontFamily"), QStringLiteral("DejaVu Serif")}}));
    click(w, "Font");
    EXPECT_EQ(_CUiResponder::shown().last().sClass, QStringLiteral("QDlgFontForHtml"));
    EXPECT_EQ(w.m_xDispAttr.m_sFontFamily, QStringLiteral("DejaVu Serif"));
    // The answer sets the family alone, so the size comes from the row the dialog started on: 15
    // lies between the HTML sizes 13.5 and 18 and went to the larger one.
    EXPECT_DOUBLE_EQ(w.m_xDispAttr.m_dFontSize, 18);

    _CUiResponder::push(_CUiResponder::_CAnswer::cancel());
    click(w, "Font");
    EXPECT_EQ(w.m_xDispAttr.m_sFontFamily, QStringLiteral("DejaVu Serif"));
}

TEST_F(TextSampleTest, DefaultsOnTheGeneralAndOtherPages)
{
    QTextSampleWidget xGlobal(nullptr, QStringLiteral("Sample"));
    xGlobal.addButtons(true);
    xGlobal.m_xDispAttr.m_sFontFamily = QStringLiteral("X");
    xGlobal.m_xDispAttr.m_clrForeground = QColor(Qt::red);
    QSignalSpy xRevert(&xGlobal, &QTextSampleWidget::revertToUIDefaults);
    click(xGlobal, "Defaults");
    EXPECT_TRUE(xGlobal.m_xDispAttr.m_sFontFamily.isEmpty());
    EXPECT_FALSE(xGlobal.m_xDispAttr.m_clrForeground.isValid());
    // The general page goes back to the default wallpaper, while the other page below ends with no
    // image at all.
    EXPECT_EQ(xGlobal.m_xDispAttr.m_sBackgroundImgFn, g_xOpt.getDefWallpaperImageFile());
    EXPECT_EQ(xRevert.count(), 1);

    QTextSampleWidget xPane(nullptr, QStringLiteral("Sample"));
    xPane.addButtons(false);
    xPane.m_xDispAttr.m_sBackgroundImgFn = QStringLiteral("/tmp/x.png");
    QSignalSpy xRevertPane(&xPane, &QTextSampleWidget::revertToUIDefaults);
    QSignalSpy xChangedPane(&xPane, &QTextSampleWidget::globalDispAttrChanged);
    click(xPane, "Defaults");
    EXPECT_TRUE(xPane.m_xDispAttr.m_sBackgroundImgFn.isEmpty());
    // Resetting an ordinary page stays within that page, so neither signal is sent.
    EXPECT_EQ(xRevertPane.count(), 0);
    EXPECT_EQ(xChangedPane.count(), 0);
}

TEST_F(TextSampleTest, DarkModeShowsTheNoticeInsteadOfEditing)
{
    g_xOpt.m_sAppUICurTheme = QStringLiteral("dark");
    // Fatal, since outside dark mode the buttons would open their normal dialogs and the answers
    // queued below would not fit.
    ASSERT_TRUE(g_xOpt.isDarkMode());
    const _CUiResponder::_CScope xResponder;
    QTextSampleWidget w(nullptr, QStringLiteral("Sample"));
    w.addButtons(false);
    const _CWidgetDispAttr xBefore = w.m_xDispAttr;

    for (const char* pszBtn : {"FgColor", "BgColor", "BgImage"}) {
        _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
        click(w, pszBtn);
        // Fetched again for each button, because every click adds an entry to the record.
        const _CUiResponder::_CShown& x = _CUiResponder::shown().last();
        EXPECT_EQ(x.sClass, QStringLiteral("QMsgBox")) << pszBtn;
        EXPECT_EQ(x.sKind, QStringLiteral("Warning")) << pszBtn;
        EXPECT_TRUE(x.text().contains(QStringLiteral("Dark mode"))) << pszBtn;
        // The notice has to name the files of the current theme, which is where the look is set in
        // dark mode.
        EXPECT_TRUE(x.text().contains(g_xOpt.getPathToCurUITheme() + QStringLiteral("/appui.ini"))) << pszBtn;
        EXPECT_TRUE(x.text().contains(g_xOpt.getPathToCurUITheme() + QStringLiteral("/*.qss"))) << pszBtn;
    }
    EXPECT_EQ(w.m_xDispAttr.m_clrForeground, xBefore.m_clrForeground);

    // the Font button of a non-global page still opens the font dialog
    _CUiResponder::push(_CUiResponder::_CAnswer::cancel());
    click(w, "Font");
    // The checks need only the kind of dialog, so it is cancelled.
    EXPECT_NE(_CUiResponder::shown().last().sClass, QStringLiteral("QMsgBox"));

    // on the general page Font and Defaults show the notice too
    QTextSampleWidget xGlobal(nullptr, QStringLiteral("Sample"));
    xGlobal.addButtons(true);
    QSignalSpy xRevert(&xGlobal, &QTextSampleWidget::revertToUIDefaults);
    for (const char* pszBtn : {"Font", "Defaults", "Wallpaper"}) {
        _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
        click(xGlobal, pszBtn);
        EXPECT_EQ(_CUiResponder::shown().last().sClass, QStringLiteral("QMsgBox")) << pszBtn;
    }
    // The notice takes the place of the reset, so Defaults must not announce one.
    EXPECT_EQ(xRevert.count(), 0);
    // No click opened a second dialog that found the queue empty.
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}
