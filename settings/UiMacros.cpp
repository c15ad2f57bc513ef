// Computing and expanding the UI macros.
#include "settings/UiMacros.h"

#include "core/ColorUtils.h"
#include "core/LocalFile.h"
#include "core/TemporaryFile.h"
#include "core/TextFile.h"
#include "settings/AppSettings.h"
#include "settings/UiIcons.h"
#include "settings/UiMacroTable_p.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace uimacros;

namespace {

// The table names are plain ASCII, so the Latin-1 conversion reproduces them exactly.
QString latin(const char* psz)
{
    return QString::fromLatin1(psz);
}

// Returns a pointer into the settings object, valid only as long as that object lives, or null for
// an unknown key.
const _CWidgetDispAttr* attrOfKey(const _CAppSettings& x, const QString& sKey)
{
    // Built anew on each call because it holds addresses inside x. A static map would go on
    // pointing into the first settings object it was made from.
    const QMap<QString, const _CWidgetDispAttr*> mAttrs = {
        {QStringLiteral("App.UI"), &x.m_xAppUI},
        {QStringLiteral("Nav.Outline"), &x.m_xNavOutline},
        {QStringLiteral("Nav.Label"), &x.m_xNavLabel},
        {QStringLiteral("Nav.Thread"), &x.m_xNavThread},
        {QStringLiteral("Nav.Calendar"), &x.m_xNavCalendar},
        {QStringLiteral("Nav.SavedSearches"), &x.m_xNavSavedSearches},
        {QStringLiteral("Nav.Overview"), &x.m_xNavOverview},
        {QStringLiteral("Results.List"), &x.m_xResultsList},
        {QStringLiteral("Relation.Pane"), &x.m_xRelationPane},
        {QStringLiteral("HtmlEdit.DefTxtFmt"), &x.m_xHtmlEditDefTxtFmt},
        {QStringLiteral("RichEdit.DefTxtFmt"), &x.m_xRichEditDefTxtFmt},
        {QStringLiteral("PlainEdit.DefTxtFmt"), &x.m_xPlainEditDefTxtFmt},
    };
    return mAttrs.value(sKey, nullptr);
}

// The text settings that macros read, by key.
QString textOfKey(const _CAppSettings& x, const QString& sKey)
{
    // Holds addresses of the fields and not their texts, so only the one string asked for is
    // copied out. It must not become static, for the same reason as the map in attrOfKey().
    const QMap<QString, const QString*> mTexts = {
        {QStringLiteral("App.UI.Tooltip.ForeColor"), &x.m_sAppUITooltipForeColor},
        {QStringLiteral("App.UI.Tooltip.BackColor"), &x.m_sAppUITooltipBackColor},
        {QStringLiteral("App.UI.Tooltip.Highlighted.ForeColor"), &x.m_sAppUITooltipHighlightedForeColor},
        {QStringLiteral("App.UI.Tooltip.Highlighted.BackColor"), &x.m_sAppUITooltipHighlightedBackColor},
        {QStringLiteral("App.UI.Selection.ForeColor"), &x.m_sAppUISelectionForeColor},
        {QStringLiteral("App.UI.Selection.BackColor"), &x.m_sAppUISelectionBackColor},
        {QStringLiteral("App.UI.SvgIconColor"), &x.m_sAppUISvgIconColor},
        {QStringLiteral("App.UI.TreeLineColor"), &x.m_sAppUITreeLineColor},
        {QStringLiteral("App.UI.DocFmtPickerColor"), &x.m_sAppUIDocFmtPickerColor},
        {QStringLiteral("Document.HyperlinkColor"), &x.m_sDocumentHyperlinkColor},
        {QStringLiteral("Document.MatchOccur.ForeColor"), &x.m_sDocumentMatchOccurForeColor},
        {QStringLiteral("Document.MatchOccur.BackColor"), &x.m_sDocumentMatchOccurBackColor},
        {QStringLiteral("Document.Highlighting.ForeColor"), &x.m_sDocumentHighlightingForeColor},
        {QStringLiteral("Document.Highlighting.BackColor"), &x.m_sDocumentHighlightingBackColor},
        {QStringLiteral("App.UI.TabNormal.Background"), &x.m_sAppUITabNormalBackground},
        {QStringLiteral("App.UI.TabSelected.Background"), &x.m_sAppUITabSelectedBackground},
        {QStringLiteral("App.UI.TabHover.Background"), &x.m_sAppUITabHoverBackground},
        {QStringLiteral("App.UI.TabNormal.Foreground"), &x.m_sAppUITabNormalForeground},
        {QStringLiteral("App.UI.TabSelected.Foreground"), &x.m_sAppUITabSelectedForeground},
        {QStringLiteral("App.UI.TabHover.Foreground"), &x.m_sAppUITabHoverForeground},
    };
    const QString* p = mTexts.value(sKey, nullptr);
    // A missing key is a mistake in the macro table: debug builds stop here, release builds carry
    // on with a null string.
    Q_ASSERT(p);
    return p ? *p : QString();
}

// Six significant digits without trailing zeros: 10.0 becomes "10" and 9 * 0.9 becomes "8.1", with
// rounding noise cut off. QString::number ignores the locale, so the decimal sign is the point
// that style sheets require.
QString macroSizeText(double dSize)
{
    return QString::number(dSize, 'g', 6);
}

// An invalid colour means "not set" and gives an empty value, which lets the clean-up in apply()
// remove the declaration that used it.
QString opacityForm(const QColor& c, int nAlpha)
{
    if (!c.isValid())
        return QString();
    return _CColorUtils::smartName(_CColorUtils::adjustOpacity(c, nAlpha));
}

// With the trailing slashes gone, a style sheet can write %ThemeDir%/name without doubling the
// slash. Backslashes are turned round because CSS reads them as escapes.
QString folderText(const QString& sPath)
{
    return _CLocalFile::eliminateTrailingSlashes(sPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Lighter (1-3) and darker (4-6) variants of a colour; 0 is the colour itself.
QColor variantOf(const _CAppSettings& x, const QColor& c, int nVariant)
{
    // Returned before any lightness arithmetic, so variant 0 is exactly the colour that was set.
    if (nVariant == 0)
        return c;
    // A second or third factor of 0 or less falls back to the first one, and the result is capped
    // at 100 percent. Factors 30, 0 and 70 therefore act as 30, 30 and 70.
    const auto pick = [](int nFactor, int nFirst) { return qMin(nFactor > 0 ? nFactor : nFirst, 100); };
    const int L = c.lightness();
    int nTarget = L;
    if (nVariant <= 3) {
        const int vFactors[] = {qMin(x.m_nAppUILighterColorFactor1, 100),
                                pick(x.m_nAppUILighterColorFactor2, x.m_nAppUILighterColorFactor1),
                                pick(x.m_nAppUILighterColorFactor3, x.m_nAppUILighterColorFactor1)};
        // Moves the lightness by the factor's share of the distance to white (255). With L = 100
        // and factor 50 this is 100 + 155 * 0.5 = 177.5, cut to 177; factor 100 gives 255.
        nTarget = static_cast<int>(L + (255 - L) * vFactors[nVariant - 1] / 100.0);
    } else {
        const int vFactors[] = {qMin(x.m_nAppUIDarkerColorFactor1, 100),
                                pick(x.m_nAppUIDarkerColorFactor2, x.m_nAppUIDarkerColorFactor1),
                                pick(x.m_nAppUIDarkerColorFactor3, x.m_nAppUIDarkerColorFactor1)};
        // Takes the factor's share off the lightness itself: L = 100 and factor 50 give 50, and
        // factor 100 gives 0, which is black.
        nTarget = static_cast<int>(L * (1 - vFactors[nVariant - 4] / 100.0));
    }
    return _CColorUtils::adjustLightness(c, nTarget);
}

// Enters all 14 names under sBase even for an invalid colour, then with empty values, so the set
// of names does not depend on the theme. nAlpha is the opacity for the names without "NoAlpha";
// the caller picks the foreground or the background one.
void enterFamily(QMap<QString, QString>& m, const _CAppSettings& x, const QString& sBase, const QColor& c,
                 int nAlpha)
{
    for (const auto& f : s_vFamilyMacros) {
        QString sVal;
        if (c.isValid()) {
            const QColor v = variantOf(x, c, f.nVariant);
            sVal = f.bNoAlpha ? v.name() : opacityForm(v, nAlpha);
        }
        m.insert(sBase + latin(f.pszSuffix), sVal);
    }
}

// Writes bytes into a file this process created itself (see _CTemporaryFile): never
// through a link, and only into a regular file of ours.
bool writeIntoOwnFile(const QString& sPath, const QByteArray& xBytes)
{
    // Without O_CREAT the file must already exist. O_NOFOLLOW makes the call fail when the last
    // part of the path is a symbolic link, and O_CLOEXEC keeps the descriptor out of programs
    // started later.
    const int fd = ::open(QFile::encodeName(sPath).constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // Asks about the open descriptor and not the path, so the answer concerns the very file that
    // the bytes go to.
    bool bOk = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid();
    qint64 nDone = 0;
    // write() may take fewer bytes than offered. If 600 of 1000 go out first, the next round
    // offers the remaining 400 from offset 600. A result of 0 or less ends the loop as a failure,
    // and an empty array skips it.
    while (bOk && nDone < xBytes.size()) {
        const ssize_t n = ::write(fd, xBytes.constData() + nDone, size_t(xBytes.size() - nDone));
        bOk = n > 0;
        nDone += n > 0 ? n : 0;
    }
    // close() stands first so that the descriptor is released after a failure too. Its own error
    // counts as well, since some file systems report a failed write only here.
    return ::close(fd) == 0 && bOk;
}

} // namespace

// The table stays empty until update() has run; before that, apply() would drop every reference
// with a warning.
_CUiMacros& uiMacros()
{
    static _CUiMacros s_xMacros;
    return s_xMacros;
}

// Gives the path for the DropDownIconFile macro. A style sheet can only name a file, so a
// recoloured SVG has to be written to disk before it can be used. The steps that can fail fall
// back to the path of the theme's own image.
QString _CUiMacros::dropDownIconFile(const _CAppSettings& xOpt)
{
    const QString sPath = _CUiIcons::getImgFilePathByKey(xOpt, QStringLiteral("Btn.Dropdown"));
    const QString sColor = xOpt.m_sAppUISvgIconColor.trimmed();
    // Only an existing SVG file can be recoloured, and only with a colour set; in the other cases
    // the path goes out as it was found.
    if (!QFileInfo(sPath).isFile() || QFileInfo(sPath).suffix().toLower() != QLatin1String("svg") ||
        sColor.isEmpty())
        return sPath;
    if (sColor == m_sLastIconColor && !m_sLastIconFile.isEmpty())
        return m_sLastIconFile;
    m_sLastIconColor = sColor;
    const QString sSvg = _CUiIcons::svgWithIconColor(xOpt, _CTextFile::load(sPath, QStringLiteral("auto")));
    // Empty when the SVG text is not well-formed XML; the macro then names the uncoloured file.
    if (sSvg.isEmpty())
        return sPath;
    for (const _CDeferFileDeletion* p : m_vIconFiles)
        p->perform();
    const QString sNew =
        _CTemporaryFile(xOpt.getPathToTempFiles())._getTempFile(QString(), QStringLiteral("svg"));
    // No temporary file could be had, so the theme's own image is used.
    if (sNew.isEmpty())
        return sPath;
    // Handed to the deletion list before anything is written, so a file whose writing fails is
    // still removed later.
    m_vIconFiles.push_back(new _CDeferFileDeletion(sNew));
    // The three bytes in front are the UTF-8 byte order mark, which tells a reader the encoding of
    // the text.
    if (!writeIntoOwnFile(sNew, QByteArray("\xEF\xBB\xBF") + sSvg.toUtf8()))
        return sPath;
    m_sLastIconFile = sNew;
    qDebug().noquote() << "Dropdown icon:" << sNew << "color" << sColor;
    return sNew;
}

// Works in three steps: the attributes of each prefix, then the single macros, then the optional
// dump, which must come last because it prints the finished table. The settings are only read; the
// table and the remembered drop-down icon change.
int _CUiMacros::update(const _CAppSettings& xOpt)
{
    auto& m = m_mUiMacros;
    m.clear();
    const int nFore = xOpt.m_nAppUIForegroundOpacity;
    const int nBack = xOpt.m_nAppUIBackgroundOpacity;

    for (const auto& p : s_vPrefixes) {
        const _CWidgetDispAttr* pAttr = attrOfKey(xOpt, latin(p.pszKey));
        Q_ASSERT(pAttr);
        // Works on a copy because applyDefaults() fills in values, which must not reach the
        // settings themselves.
        _CWidgetDispAttr a = *pAttr;
        // The order matters: what App.UI supplies is already in place when the general UI font is
        // applied. The cast passes on only the character format, so the background image of App.UI
        // does not become a default for the panes.
        a.applyDefaults(static_cast<const _CTextCharFormat&>(xOpt.m_xAppUI));
        a.applyDefaults(xOpt.m_xUIFont);
        const QString sPrefix = latin(p.pszPrefix);
        for (const auto& am : s_vAttrMacros) {
            const QString sName = sPrefix + latin(am.pszSuffix);
            switch (am.ePart) {
            case FontFamily:
                m.insert(sName, a.m_sFontFamily);
                break;
            case FontSize:
                m.insert(sName, macroSizeText(a.m_dFontSize) + QStringLiteral("pt"));
                break;
            case FontSizeMinor:
                // Nine tenths of the normal size: 12 gives "10.8pt".
                m.insert(sName, macroSizeText(a.m_dFontSize * 0.9) + QStringLiteral("pt"));
                break;
            case FontWeight:
                m.insert(sName, a.m_bBold ? QStringLiteral("bold") : QStringLiteral("normal"));
                break;
            case FontStyle:
                m.insert(sName, a.m_bItalic ? QStringLiteral("italic") : QStringLiteral("normal"));
                break;
            // Both flags give "underline line-through", since CSS takes a list here. Neither gives
            // "none" and not an empty value, so the declaration survives the clean-up.
            case TextDecoration: {
                QStringList v;
                if (a.m_bUnderline)
                    v << QStringLiteral("underline");
                if (a.m_bStrikeout)
                    v << QStringLiteral("line-through");
                m.insert(sName, v.isEmpty() ? QStringLiteral("none") : v.join(QLatin1Char(' ')));
                break;
            }
            case BackImg:
                // Replaces in a temporary copy, since replace() changes the string it is called
                // on.
                m.insert(sName, QString(a.m_sBackgroundImgFn).replace(QLatin1Char('\\'), QLatin1Char('/')));
                break;
            case TextColor:
                m.insert(sName, opacityForm(a.m_clrForeground, nFore));
                break;
            case TextColorNoAlpha:
                // name() of an invalid QColor is "#000000", so without the check an unset colour
                // would turn into black.
                m.insert(sName, a.m_clrForeground.isValid() ? a.m_clrForeground.name() : QString());
                break;
            case BackColorFamily:
                // sName serves as the stem here: "NavCalendarBackColor" also brings
                // "NavCalendarBackColorLighter" and the rest of the family.
                enterFamily(m, xOpt, sName, a.m_clrBackground, nBack);
                break;
            }
        }
    }

    for (const auto& o : s_vOtherMacros) {
        const QString sName = latin(o.pszName);
        const QString sSource = latin(o.pszSource);
        switch (o.eKind) {
        case SmartColor:
            m.insert(sName, _CColorUtils::smartName(_CColorUtils::fromString(textOfKey(xOpt, sSource))));
            break;
        case OpacityFore:
            m.insert(sName, opacityForm(_CColorUtils::fromString(textOfKey(xOpt, sSource)), nFore));
            break;
        case OpacityBack:
            m.insert(sName, opacityForm(_CColorUtils::fromString(textOfKey(xOpt, sSource)), nBack));
            break;
        case FamilyFore:
            // Icons count as foreground, so this family takes the text opacity, unlike the
            // BackColor families.
            enterFamily(m, xOpt, sName, _CColorUtils::fromString(textOfKey(xOpt, sSource)), nFore);
            break;
        case AlwaysEmpty:
            m.insert(sName, QString());
            break;
        case TextBoxSize:
            // Sizes below 1 mean that none is set. The value has no "pt", unlike the FontSize
            // macros, so the text that uses it must supply the unit.
            m.insert(sName, xOpt.m_dDlgTextBoxFontSize >= 1.0 ? macroSizeText(xOpt.m_dDlgTextBoxFontSize)
                                                              : QString());
            break;
        case PlainText:
            m.insert(sName, textOfKey(xOpt, sSource));
            break;
        case CurThemeDir:
            m.insert(sName, folderText(xOpt.getPathToCurUITheme()));
            break;
        case BaseThemeDir:
            m.insert(sName, folderText(xOpt.getPathToBaseUITheme()));
            break;
        case DropDownIcon:
            // The one macro whose computation may write a file and change members besides the
            // table.
            m.insert(sName, dropDownIconFile(xOpt));
            break;
        case ImageOfKey:
            m.insert(sName, _CUiIcons::getImgFilePathByKey(xOpt, sSource));
            break;
        case FullWidthFlag:
            // Empty when the option is off, so a line such as "max-width: %MaxWidthOfImages%;" is
            // removed by the clean-up.
            m.insert(sName, xOpt.m_bHtmlEditConstrainImgMaxWidth ? QStringLiteral("100%") : QString());
            break;
        }
    }

    if (xOpt.m_bAppTweakDumpAppQssToFile) {
        const QString sDump = dumpFilePath(xOpt);
        // A negative result means the save failed, and the permissions are then left alone. After
        // a successful save only the owner may read and write the file.
        if (_CTextFile::saveUtf8(sDump, dumpText(), true) >= 0)
            QFile::setPermissions(sDump, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    qDebug().noquote() << "updateUIMacros:" << m.size();
    return m.size();
}

QString _CUiMacros::dumpFilePath(const _CAppSettings& xOpt)
{
    // completeBaseName() cuts only the last suffix: "my.app.exe" with major version 3 gives
    // "my.app3_macros.txt".
    const QString sName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                          QString::number(xOpt.m_nVerMajor) + QStringLiteral("_macros.txt");
    return _CLocalFile::concatenate(QDir::homePath(), sName, QStringLiteral("/"));
}

QString _CUiMacros::dumpText() const
{
    // A first pass finds the longest name, so that the second can pad each one. With a longest
    // name of 12 characters, "ThemeDir" gets 4 spaces.
    int nWidth = 0;
    for (auto it = m_mUiMacros.cbegin(); it != m_mUiMacros.cend(); ++it)
        nWidth = qMax(nWidth, it.key().size());
    QStringList vLines;
    // The three texts go into a single arg() call, which fills all places in one pass. With
    // chained calls, a value containing "%1" or "%3" would itself be taken for a place to fill.
    for (auto it = m_mUiMacros.cbegin(); it != m_mUiMacros.cend(); ++it)
        vLines << QStringLiteral("%1%2 = %3")
                      .arg(it.key(), QString(nWidth - it.key().size(), QLatin1Char(' ')), it.value());
    return vLines.join(QLatin1Char('\n'));
}

namespace {

// Searches from the second character on, so a match at the very start of the line does not count.
bool foundAfterStart(const QRegularExpression& re, const QString& s)
{
    return re.match(s, 1).hasMatch() && re.match(s, 1).capturedStart() > 0;
}

// Decides over one line. A line holding a complete {...} group loses just its empty declarations,
// because the rest of the rule may still be good: "a { color: ; margin: 1px; }" becomes "a {
// margin: 1px; }". Another line is dropped whole when it matches one of the patterns for a missing
// value.
QString cleanLine(const QString& sLine)
{
    using RE = QRegularExpression;
    static const RE s_reGroup(QStringLiteral("\\{[^{}]+\\}"));
    static const RE s_reEmptyDecl(QStringLiteral("\\s*[a-z0-9-]+:\\s*;"));
    // Runs after the expansion, so a reference still found here came from inside a macro's value,
    // which apply() does not expand again.
    static const RE s_reMacro(QStringLiteral("%[a-z0-9_]+%"), RE::CaseInsensitiveOption);
    // Left behind by an empty image macro, as in "background-image: url();".
    static const RE s_reEmptyUrl(QStringLiteral("\\burl\\(\\s*\\);"), RE::CaseInsensitiveOption);
    static const RE s_reGradient(QStringLiteral("\\bqlineargradient\\b"), RE::CaseInsensitiveOption);
    // A gradient stop that lost its colour: "stop: 0 %A%, stop: 1 %B%)" with empty values leaves
    // "stop: 0 , stop: 1 )".
    static const RE s_reStop(QStringLiteral("\\bstop:\\s*[0-9.]+\\s+(,|\\))"), RE::CaseInsensitiveOption);
    // Width and style followed directly by the semicolon, as in "border-left: 1px solid ;". With a
    // colour after the style, as in "1px solid #888;", the pattern does not match.
    static const RE s_reBorder(QStringLiteral("\\bborder\\b[a-z-]*:\\s*\\d+px\\s+\\w+\\s*;$"),
                               RE::CaseInsensitiveOption);
    static const RE s_reEndDecl(QStringLiteral("\\s*[a-z0-9-]+:\\s*;\\s*$"), RE::CaseInsensitiveOption);

    const QString sTrimmed = sLine.trimmed();
    // A line of blanks alone goes back as it is and stays in the text, since apply() drops only
    // lines of length 0.
    if (sTrimmed.isEmpty())
        return sLine;
    QString t = sTrimmed;
    if (s_reGroup.match(t).hasMatch()) {
        t.remove(s_reEmptyDecl);
    } else if (foundAfterStart(s_reMacro, t) || foundAfterStart(s_reEmptyUrl, t) ||
               (foundAfterStart(s_reGradient, t) && foundAfterStart(s_reStop, t)) ||
               s_reBorder.match(t).hasMatch() || s_reEndDecl.match(t).hasMatch()) {
        t.clear();
    }
    // An untouched line keeps its indentation; a changed one comes back trimmed.
    return t != sTrimmed ? t : sLine;
}

} // namespace

// Runs in a fixed order: comments and line ends, expansion, then the check line by line. The
// clean-up must follow the expansion, because only then does it show which declarations got no
// value. Without bCleanUp, just the references change.
QString _CUiMacros::apply(const QString& sText, bool bCleanUp) const
{
    QString s = sText;
    if (bCleanUp) {
        static const QRegularExpression s_reComment(QStringLiteral("/\\*([\\s\\S]*?)\\*/"));
        s.remove(s_reComment);
        // Windows pairs go first; the other way round, each "\r\n" would become two line ends. The
        // later split relies on "\n" alone.
        s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }

    // References are expanded wherever they stand, the first character included.
    static const QRegularExpression s_reRef(QStringLiteral("%([a-z0-9_]+?)%|\\$\\{([a-z0-9_]+?)\\}"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::MultilineOption);
    QString sOut;
    int iPos = 0;
    auto it = s_reRef.globalMatch(s);
    while (it.hasNext()) {
        const auto m = it.next();
        sOut += s.midRef(iPos, m.capturedStart() - iPos);
        // The first group holds the name from %name%, the second the one from ${name}; just one of
        // them is filled for each match.
        const QString sName = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        if (!sName.isEmpty()) {
            // The pattern accepts letters of either case, but the lookup is exact: %themedir% is
            // reported as undefined although ThemeDir exists.
            const auto itMacro = m_mUiMacros.constFind(sName);
            if (itMacro == m_mUiMacros.constEnd())
                qWarning().noquote() << "Undefined macro:" << sName;
            else
                sOut += itMacro.value();
        }
        // Goes on behind the reference in the source text. The inserted value is not scanned, so a
        // "100%" from a macro cannot form a new reference with a later percent sign.
        iPos = m.capturedEnd();
    }
    // The text behind the last reference, or the whole text when there is none.
    sOut += s.midRef(iPos);

    if (!bCleanUp || sOut.isEmpty())
        return sOut;
    QStringList vLines;
    for (const QString& sLine : sOut.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString sClean = cleanLine(sLine);
        if (!sClean.isEmpty())
            vLines << sClean;
    }
    // The joined text has no line end after its last line.
    return vLines.join(QLatin1Char('\n'));
}
