// The repair pass after loading: bare hot keys, the document-format priority, the
// extension lists from the file-type lists, the UI theme check, ranges and the code
// highlighting style.
#include "settings/AppSettings.h"

#include "core/LocalFile.h"
#include "core/TextFile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Repairs the loaded settings in place. _validate_settings reads five file-type lists through
// loadFileTypeList, joins them with fixed extensions and lets extensionList turn each joined text
// into a sorted list. Numbers are repaired in two ways: clampInt moves a value to the nearest
// bound, while replaceOutside puts a default in its place. The theme, the highlighting style and
// the content type are checked against what exists or is known. The two opacities have their own
// pass, _validate_uitheme_settings.
void clampInt(int& n, int nLow, int nHigh)
{
    n = qBound(nLow, n, nHigh);
}

// Both bounds are accepted values. With 300, 1000 and 800, a value of 299 becomes 800, not 300.
void replaceOutside(int& n, int nLow, int nHigh, int nReplacement)
{
    if (n < nLow || n > nHigh)
        n = nReplacement;
}

// Accepts ASCII only, so an accented letter or "*" acts as a separator. The set must stay equal to
// the one in s_reNonExt of loadFileTypeList, or the two steps would split the same text
// differently.
bool isExtensionChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '+' || u == '.' || u == '-';
}

// Source text -> extension list: each run of non-extension characters separates two
// entries and the dots that follow it go, then the entries are sorted case-insensitively
// without duplicates or empty entries. One pass over the text, the same entries in the same
// order (empty ones included) as splitting at such runs and then at ";" with its dots.
QStringList extensionList(const QString& sSource)
{
    QStringList vList;
    QString sCur;
    const int n = sSource.size();
    for (int i = 0; i < n;) {
        if (isExtensionChar(sSource.at(i))) {
            const int iStart = i;
            while (i < n && isExtensionChar(sSource.at(i)))
                ++i;
            sCur += sSource.midRef(iStart, i - iStart);
            continue;
        }
        while (i < n && !isExtensionChar(sSource.at(i)))
            ++i;
        // Text that starts with a separator adds an empty entry here, which is removed at the end.
        // "*.png;*.jpg" gives "", "png", "jpg" and finally jpg, png.
        vList.append(sCur);
        sCur.clear();
        // Only dots right after a separator are dropped; a dot inside an entry stays, so "tar.gz"
        // remains one extension.
        while (i < n && sSource.at(i) == QLatin1Char('.'))
            ++i;
    }
    vList.append(sCur);
    std::sort(vList.begin(), vList.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // This comparison is case-sensitive, unlike the sort, so "PNG" and "png" both stay.
    vList.removeDuplicates();
    vList.removeAll(QString());
    return vList;
}

bool isExistingFile(const QString& sPath)
{
    return QFileInfo(sPath).isFile();
}

} // namespace

// Comments have to go first, while the line breaks still exist: with the multiline option "$" ends
// a comment at its line, and the second replacement turns line breaks into ";". For example "png
// // raster", a line break and "*.jpg" become "png;.jpg", and extensionList later drops the dot.
QString _CAppSettings::loadFileTypeList(const QString& sPath)
{
    static const QRegularExpression s_reComments(QStringLiteral("([\"']+)|(//.+$)|(#.+$)"),
                                                 QRegularExpression::MultilineOption);
    static const QRegularExpression s_reNonExt(QStringLiteral("[^a-zA-Z0-9_+.\\-]+"));
    QString sText = _CTextFile::load(sPath, QStringLiteral("utf8")).trimmed();
    sText.remove(s_reComments);
    sText.replace(s_reNonExt, QStringLiteral(";"));
    return sText;
}

// The steps work on members directly. The bare hot keys are appended, so a second call adds them
// again unless the list was emptied in between.
void _CAppSettings::_validate_settings()
{
    // 1. Keys bound without a modifier: F1 to F35, Delete, Insert, Escape.
    for (int nKey = Qt::Key_F1; nKey <= Qt::Key_F35; ++nKey)
        m_vBareHotKeys.append(nKey);
    m_vBareHotKeys << Qt::Key_Delete << Qt::Key_Insert << Qt::Key_Escape;

    // 2. Document-format priority: the HTML group always offers md, qrich and txt.
    {
        static const QRegularExpression s_reBlanks(QStringLiteral("[.\\x20\\t]"));
        m_sFileTypesContentAutoLoad.remove(s_reBlanks);
        // The lower-cased groups are a working copy. They reach the member only if a format has to
        // be added; otherwise the member keeps its case and just loses its dots and blanks.
        QStringList vParts =
            m_sFileTypesContentAutoLoad.toLower().split(QLatin1Char('>'), Qt::SkipEmptyParts);
        for (int i = 0; i < vParts.size(); ++i) {
            if (!vParts.at(i).contains(QLatin1String("html")) && !vParts.at(i).contains(QLatin1String("htm")))
                continue;
            for (const char* psz : {"md", "qrich", "txt"}) {
                // A substring test decides whether a format is present. "txt>html;md" has md in
                // its HTML group, so only qrich and txt are added: "txt>html;md;qrich;txt".
                if (!vParts.at(i).contains(QLatin1String(psz))) {
                    vParts[i] += QLatin1Char(';') + QLatin1String(psz);
                    m_sFileTypesContentAutoLoad = vParts.join(QLatin1Char('>'));
                }
            }
            // Only the first group that mentions HTML is completed.
            break;
        }
    }

    // 3 and 4. The file-type lists and the extension lists derived from them.
    {
        QMap<QString, QString> mLists;
        for (const char* psz : {"filetypes_ignore.txt", "filetypes_image.txt", "filetypes_plaintext.txt",
                                "filetypes_sourcecode.txt", "filetypes_parseastext.txt"}) {
            const QString sFn = QLatin1String(psz);
            const QString sPath =
                _CLocalFile::concatenate(getPathToAppSubDir(m_sAppPathSpecs), sFn, QStringLiteral("/"));
            const QString sList = loadFileTypeList(sPath);
            qDebug().noquote() << _CLocalFile::titleOf(sFn) + QLatin1Char(':') << sList;
            mLists.insert(sFn, sList);
        }
        // These names must match the table above exactly: value() returns an empty string for an
        // unknown key, and the extensions would be missing without any error.
        const QString sIgnore = mLists.value(QStringLiteral("filetypes_ignore.txt"));
        const QString sImage = mLists.value(QStringLiteral("filetypes_image.txt"));
        const QString sPlain = mLists.value(QStringLiteral("filetypes_plaintext.txt"));
        const QString sSource = mLists.value(QStringLiteral("filetypes_sourcecode.txt"));
        const QString sParse = mLists.value(QStringLiteral("filetypes_parseastext.txt"));
        const QString sHtml = QStringLiteral("html;htm");
        const QString sRich = QStringLiteral("qrich");
        const QString sMd = QStringLiteral("md");
        const QString sRtf = QStringLiteral("rtf");
        // The ";" keeps the last extension of one part apart from the first of the next. An empty
        // part does no harm: "html;htm;;cpp" has one separator run before cpp and gives cpp, htm,
        // html.
        auto src = [](std::initializer_list<QString> v) { return QStringList(v).join(QLatin1Char(';')); };

        m_vExtsHtmlEditable = extensionList(src({sHtml, sRich}));
        m_vExtsHtmlViewable = extensionList(src({sHtml, sPlain, sSource, sImage, sRtf, sRich}));
        m_vExtsHtmlContent = extensionList(src({sHtml, sRich}));
        m_vExtsRichEditable = extensionList(src({sRich, sHtml}));
        m_vExtsRichViewable = extensionList(src({sRich, sHtml, sPlain, sSource, sMd, sRtf, sImage}));
        // Images are left out here although they are viewable; m_vExtsTextDocs below leaves out
        // rtf as well.
        m_vExtsPlainEditable = extensionList(src({sRich, sHtml, sPlain, sSource, sMd, sRtf}));
        m_vExtsTextDocs = extensionList(src({sRich, sHtml, sPlain, sSource, sMd}));
        m_vExtsIgnored = extensionList(sIgnore);
        m_vExtsWebHtml = extensionList(src({sHtml, sRich}));
        m_vExtsWebRtf = extensionList(sRtf);
        m_vExtsParseAsText = extensionList(sParse);
        m_vExtsHtmlDocs = extensionList(src({sHtml, sRich}));
        m_vExtsRichDocs = extensionList(sRich);
        m_vExtsMarkdown = extensionList(sMd);
        m_vExtsRtf = extensionList(sRtf);
        m_vExtsSourceCode = extensionList(sSource);
        m_vExtsImages = extensionList(sImage);
    }

    // 5. The UI theme: a missing theme folder falls back to the default theme.
    {
        const QString sTheme = m_sAppUICurTheme.trimmed();
        if (sTheme.isEmpty()) {
            switchToUiTheme(QString());
        } else if (!QDir(getPathToCurUITheme()).exists()) {
            // Logged before the switch, while the path still names the folder just found missing.
            qWarning().noquote() << "UI theme folder not found:" << getPathToCurUITheme();
            switchToUiTheme(QString());
        }
        // Read once the theme is settled, so the log shows the state after a fallback. A missing
        // wallpaper is only marked, not replaced.
        const QString sCurWallpaper = m_xAppUI.m_sBackgroundImgFn;
        const QString sDefWallpaper = getDefWallpaperImageFile();
        qDebug().noquote() << "curTheme:" << m_sAppUICurTheme.trimmed();
        qDebug().noquote() << "baseTheme:" << m_sAppUIBaseTheme.trimmed();
        qDebug().noquote() << "curWallpaper:" << sCurWallpaper
                           << (isExistingFile(sCurWallpaper) ? "" : "[N/A]");
        qDebug().noquote() << "defWallpaper:" << sDefWallpaper
                           << (isExistingFile(sDefWallpaper) ? "" : "[N/A]");
    }

    // 6. Ranges, first group.
    clampInt(m_nAppUIIconSizeCommon, 5, 128);
    // The lower bound also keeps scaled sizes usable: _CCommonIcons::load takes 0.8 of this value,
    // so 5 still gives 4 pixels.
    clampInt(m_nAppUIIconSizeButton, 5, 128);
    clampInt(m_nAppUIIconSizeMenuItem, 5, 128);
    clampInt(m_nAppUIIconSizeListItem, 5, 128);
    clampInt(m_nAppUIIconSizeBadge, 5, 128);
    replaceOutside(m_nAppTweakIntervalUpdateUI, 300, 1000, 800);
    replaceOutside(m_nAppTweakIntervalTrackExternOpens, 1000, 5000, 2000);

    // 7. The code-highlighting style must name a style sheet of the style folder.
    {
        const QDir xDir(getPathToHljsStyles());
        QStringList vStyles;
        if (xDir.exists())
            vStyles = xDir.entryList({QStringLiteral("*.css")}, QDir::Files | QDir::Readable, QDir::Name);
        // The setting holds the bare style name, so the suffix is added before comparing with file
        // names.
        const QString sWanted = m_sHtmlEditSyntaxHighlightStyleName + QStringLiteral(".css");
        // An unknown style gives way to the first sheet in name order. If no sheets were found
        // there is nothing to compare with, and a non-empty name stays as it is.
        if ((m_sHtmlEditSyntaxHighlightStyleName.isEmpty() || !vStyles.contains(sWanted)) &&
            !vStyles.isEmpty())
            m_sHtmlEditSyntaxHighlightStyleName = _CLocalFile::titleOf(vStyles.first());
        if (m_sHtmlEditSyntaxHighlightStyleName.isEmpty())
            m_sHtmlEditSyntaxHighlightStyleName = QStringLiteral("default");
    }

    // 8. Enumerated content settings.
    replaceOutside(m_nContentDefViewerForHtml, 1, 3, 1);
    replaceOutside(m_nContentDefViewerForMarkdown, 1, 3, 1);
    replaceOutside(m_nContentDefViewerForSourceCode, 1, 3, 1);
    static const QStringList s_vContentTypes = {QStringLiteral("html"), QStringLiteral("qrich"),
                                                QStringLiteral("txt"), QStringLiteral("md")};
    // An unknown type is cleared instead of getting a default. The match is case-sensitive, so
    // "HTML" is cleared too.
    if (!s_vContentTypes.contains(m_sContentDefContentType))
        m_sContentDefContentType.clear();

    // 9. Ranges, second group.
    clampInt(m_nContentMathjaxScale, 50, 1000);
    // Zero, negative and too large values all become the default, so 0 and 600001 both give 30000.
    replaceOutside(m_nHtmlEditTimeoutSyncRunJsMajor, 1, 600000, 30000);
    replaceOutside(m_nHtmlEditTimeoutSyncRunJsMinor, 1, 60000, 2000);
    replaceOutside(m_nHtmlEditDelayRunCppInWebChannel, 1, 500, 50);
    replaceOutside(m_nHtmlEditIntervalReplaceAll, 1, 1000, 150);
    clampInt(m_nAppUITreeLineWidth, 0, 8);
    clampInt(m_nAppUITreeLinePenStyle, 0, 5);
    m_dAppUISearchResPaneSize = qBound(0.15, m_dAppUISearchResPaneSize, 0.85);
}

// The foreground keeps an opacity of at least 16 and so never vanishes completely, while the
// background may go down to 0.
void _CAppSettings::_validate_uitheme_settings()
{
    clampInt(m_nAppUIForegroundOpacity, 16, 255);
    clampInt(m_nAppUIBackgroundOpacity, 0, 255);
}
