// What the tests of the window's look share: the run folder's themes as a start loads them,
// choosing a theme as the user does, contrast and colours read from pixels, and a shown,
// active window with a note in its editor.
#pragma once

#include "app/QMainWnd.h"
#include "core/TextFile.h"
#include "dbview/QDbView.h"
#include "settings/AppSettings.h"
#include "settings/NamedColors.h"
#include "testsupport/BuildPaths.h"
#include "widgets/UiResponder.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace app_test {

// The themes and the icon map the build puts in the run folder, in the light theme as at
// a first start.
inline void useRuntimeThemes()
{
    g_xOpt.m_sAppPathThemes = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/themes");
    g_xOpt.m_xBtnIconEntries.unserialize(_CTextFile::load(g_xOpt.getBtnIconIniFilePath(), QString()));
    g_xOpt.switchToUiTheme(QString());
    g_xOpt.loadCommonIcons();
}

// A start as the program makes it: besides the themes and the icon map, the run folder's
// scripts and colour names, the UI font and the macros built before the window.
inline void startLikeTheProgram()
{
    useRuntimeThemes();
    g_xOpt.m_sAppPathScripts = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/scripts/");
    {
        // The colour names as the settings load them from the run folder's table.
        QTemporaryDir xDir;
        const QString sIni = xDir.filePath(QStringLiteral("side.ini"));
        QFile f(sIni);
        if (f.open(QIODevice::WriteOnly))
            f.write("App.Path.Specs=" + tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/specs/").toUtf8());
        f.close();
        _CAppSettings xSide;
        xSide.loadAppSettings(sIni);
        g_xOpt.m_vNamedColors = xSide.m_vNamedColors;
        g_xOpt.m_mColorsByName = xSide.m_mColorsByName;
        g_xOpt.m_mNamesByColor = xSide.m_mNamesByColor;
    }
    _CNamedColors::installColorLookups(g_xOpt);
    g_xOpt.init();
    g_xOpt.updateAppUiMacros();
}

// Contrast of two colours as the web's accessibility rules count it (1 to 21).
inline double contrastRatio(QRgb a, QRgb b)
{
    const auto fnLum = [](QRgb c) {
        const auto fnChannel = [](int v) {
            const double d = v / 255.0;
            return d <= 0.03928 ? d / 12.92 : std::pow((d + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * fnChannel(qRed(c)) + 0.7152 * fnChannel(qGreen(c)) + 0.0722 * fnChannel(qBlue(c));
    };
    const double la = fnLum(a), lb = fnLum(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels of the image have.
inline QRgb mostCommonColour(const QImage& x)
{
    QHash<QRgb, int> m;
    for (int y = 0; y < x.height(); ++y)
        for (int i = 0; i < x.width(); ++i)
            ++m[x.pixel(i, y)];
    QRgb c = 0;
    int n = -1;
    for (auto it = m.cbegin(); it != m.cend(); ++it)
        if (it.value() > n) {
            n = it.value();
            c = it.key();
        }
    return c;
}

// The best contrast of a part of a widget against the colour most of the part shows.
inline double bestContrast(QWidget* p, const QRect& r)
{
    const QImage x = p->grab(r).toImage();
    const QRgb clrBack = mostCommonColour(x);
    double d = 1;
    for (int y = 0; y < x.height(); ++y)
        for (int i = 0; i < x.width(); ++i)
            d = std::max(d, contrastRatio(x.pixel(i, y), clrBack));
    return d;
}

// Chooses a theme in View › Themes as the user does.
inline bool chooseTheme(QMainWnd* pWnd, const char* pszTheme)
{
    QMenu* pMenu = pWnd->menuByKey(QStringLiteral("Menu.Popup.Themes"));
    if (!pMenu)
        return false;
    emit pMenu->aboutToShow();
    for (QAction* p : pMenu->actions())
        if (p->data().toString() == QLatin1String(pszTheme)) {
            p->trigger();
            return true;
        }
    return false;
}

// Waits until the view shows its first note in an editor.
inline bool waitForEditor(QDbView* pView)
{
    return pView && QTest::qWaitFor([pView] { return pView->curContentEditor() != nullptr; }, 5000);
}

// Opens the database with any box of the opening answered by the test seam.
inline QDbView* openAnswered(QMainWnd* pWnd, const QString& sFile)
{
    _CUiResponder::_CScope xUi;
    return pWnd->openMountDb(sFile, false);
}

// Shows the window and makes it the active one, so that widgets can take the focus. (Under
// an X server without a window manager a window takes the focus only once it is mapped.)
inline bool showActive(QWidget* pWnd)
{
    pWnd->show();
    if (!QTest::qWaitForWindowExposed(pWnd))
        return false;
    pWnd->activateWindow();
    QApplication::setActiveWindow(pWnd);
    return QTest::qWaitForWindowActive(pWnd);
}

} // namespace app_test
