// The style sheets of a document shown as HTML: the stack of links in the program's own
// URL scheme, and the same stack resolved into one CSS text.
#include "model/DbItem.h"

#include "core/AppUrlScheme.h"
#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "core/PrivateText.h"
#include "core/TextFile.h"
#include "core/Url.h"
#include "settings/AppSettings.h"
#include "settings/EditorCss.h"
#include "settings/UiMacros.h"

#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {
// Marks the place in a stack where the current theme's overrides go; cssLinksForDoc removes it
// before it returns.
const QString kPlaceholder = QStringLiteral("*");
// Names of CSS generated from the settings instead of read from a file. They travel as
// appResLink() links, and cssTextForDoc recognises them by comparing whole links, so both sides
// must build them the same way.
const QString kTagParaHtml = QStringLiteral("default-paragraph-css-for-html");
const QString kTagCharHtml = QStringLiteral("default-charformat-css-for-html");
const QString kTagCharRich = QStringLiteral("default-charformat-css-for-rich");
const QString kTagCharPlain = QStringLiteral("default-charformat-css-for-plain");

QString raw(const QString& sUrl)
{
    return _CAppUrlScheme::setRawFile(sUrl, true);
}

// The external style sheet of the settings, or empty when none is usable.
QString externalCssLink()
{
    const QString s = g_xOpt.m_sHtmlEditExternalCssFile.trimmed();
    if (s.isEmpty())
        return QString();
    const QFileInfo xInfo(s);
    if (xInfo.isFile()) {
        // The file URL is moved to the program's scheme with localhost as host, the same shape as
        // the theme links, so cssTextForDoc can treat both alike.
        QUrl u = QUrl::fromLocalFile(xInfo.absoluteFilePath());
        u.setScheme(_CAppUrlScheme::s_sKvxScheme);
        u.setHost(QStringLiteral("localhost"));
        return u.isValid() ? raw(u.toString()) : QString();
    }
    // Only text that is not an existing file gets here. It must start with a scheme, so a mistyped
    // style.css or C:/style.css is dropped with a warning, as neither has :// after a leading
    // name.
    static const QRegularExpression reScheme(QStringLiteral("^([a-z0-9]{1,32})://"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (!reScheme.match(s).hasMatch()) {
        qWarning() << "File not found or invalid css link:" << s << "[Ignored]";
        return QString();
    }
    if (!QUrl(s).isValid()) {
        qWarning() << "Invalid external stylesheet link:" << s << "[Ignored]";
        return QString();
    }
    return raw(s);
}

// The header of a generated CSS text.
QString cssHeader()
{
    QString sVer =
        QStringLiteral("%1.%2.%3").arg(g_xOpt.m_nVerMajor).arg(g_xOpt.m_nVerMinor).arg(g_xOpt.m_nVerRevision);
    // Drops one trailing .0 at most: 3.2.0 gives 3.2, and 3.0.0 gives 3.0.
    if (sVer.endsWith(QLatin1String(".0")))
        sVer.chop(2);
    if (g_xOpt.m_bStorageCanEncrypt)
        sVer += QLatin1Char('e');
    sVer = (sVer + QLatin1Char(' ') + g_xOpt.m_sVerState).trimmed();
    const QString sTitle = (g_xOpt.m_sProductName + QLatin1Char(' ') + g_xOpt.m_sEditionName).trimmed();
    return QStringList{
        QStringLiteral("/*"),
        QStringLiteral("Generated with ") + QStringList{sTitle, sVer}.join(QLatin1Char(' ')),
        decodePrivateText(
            QStringLiteral("L3jaCy6pzElVKM5ITS0pVshPUyjJSFVIyU8uzU3NK9FRyMxTSE4sTk5MSVXIL0pJLbIGAJ4RERE=")),
        decodePrivateText(QStringLiteral("Injay0ksSS1SKCrNSS1WyC9LLSrKTElVSE0syskECufnpRZbAwDmLQz4")),
        decodePrivateText(
            QStringLiteral("LXjaBcGBCQAgCATAVX6CdpL6SEqFFFq/O0pfSPbScLgYE7WIo76hhSeJSxmYN6x9eoQQMA==")),
        QStringLiteral("*/"),
    }
        .join(QLatin1Char('\n'));
}

// The link of a theme's document CSS file ("${curtheme}", or "${basetheme}" with a base
// theme), empty when the theme has no such file.
QString _themeCssLink(const _CDbItem& xDb, const QString& sFileName)
{
    if (sFileName.isEmpty())
        return QString();
    const bool bBase = !g_xOpt.m_sAppUIBaseTheme.trimmed().isEmpty();
    const QString sVar = bBase ? QStringLiteral("basetheme") : QStringLiteral("curtheme");
    const QString sFolder = bBase ? g_xOpt.getPathToBaseUITheme() : g_xOpt.getPathToCurUITheme();
    // The folder serves only to test that the file exists. The link returned keeps the variable,
    // for example ${curtheme}/htmldoc.css without a base theme, so it is resolved when it is used.
    const QString sFile =
        xDb.evalRelativePath(_CLocalFile::concatenate(sFolder, sFileName, QStringLiteral("/")));
    if (!QFileInfo(sFile).isFile())
        return QString();
    return raw(QStringLiteral("kvx://localhost/${%1}/%2").arg(sVar, sFileName));
}

// "./<name>" for a style sheet attached to the item folder, empty when it has none.
QString _docFolderCssLink(const QString& sItemFolder, const _CDbItem& xDb, const QString& sFileName)
{
    if (sItemFolder.isEmpty() || sFileName.isEmpty())
        return QString();
    if (!xDb.isFile(_CLocalFile::concatenate(sItemFolder, sFileName, QStringLiteral("/"))))
        return QString();
    // The leading ./ tells cssTextForDoc to read the sheet from the item folder inside the
    // database, not from disk.
    return raw(QStringLiteral("./%1").arg(sFileName));
}
} // namespace

// Builds the stack by the document's extension, testing Markdown, then HTML, then text. The order
// of the links matters: in CSS a later sheet wins over an earlier one of equal specificity, so
// general sheets come first and the item's own per-infoitem.css last. A sheet that does not exist
// gives an empty entry, removed at the end. A document of another type gets an empty list.
QStringList _CDbItem::cssLinksForDoc(const QString& sPath) const
{
    const QString sFolder = _CLocalFile::dirOf(sPath, true);
    const QString sName = _CLocalFile::leafOf(sPath);
    const QString sExt = _CLocalFile::extOf(sName).toLower();
    const bool bDefHtml = !sName.isEmpty() && sName == g_xOpt.getDefNoteFn(QStringLiteral("html"));

    auto T = [this](const char* psz) { return _themeCssLink(*this, QLatin1String(psz)); };
    auto D = [&](const char* psz) { return _docFolderCssLink(sFolder, *this, QLatin1String(psz)); };
    const QString sTextHtml = _CAppUrlScheme::appResLink(kTagCharHtml);
    const QString sParaHtml = _CAppUrlScheme::appResLink(kTagParaHtml);
    const QString sTextPlain = _CAppUrlScheme::appResLink(kTagCharPlain);
    const QString sHljs =
        raw(QStringLiteral("kvx://localhost/${scripts}/hljs/styles/${SyntaxHighlightStyleName}.css"));

    // Rich-text and source-code documents reach the HTML and text-like lists first, so
    // they get those stacks.
    QStringList v;
    if (!sExt.isEmpty() && g_xOpt.m_vExtsMarkdown.contains(sExt)) {
        v << sTextHtml << T("htmldoc.css") << T("htmldoc_anchor.css") << T("htmldoc_code.css")
          << T("htmldoc_table.css") << T("htmldoc_thread.css") << T("htmldoc_toc.css") << sHljs
          << T("htmldoc_md.css") << kPlaceholder << externalCssLink() << D("markdown.css")
          << D("per-infoitem.css");
    } else if (!sExt.isEmpty() && g_xOpt.m_vExtsHtmlDocs.contains(sExt)) {
        v << sTextHtml;
        // Only the default HTML note gets the paragraph sheet, and these three precede htmldoc.css
        // so that it can still override them.
        if (bDefHtml)
            v << T("htmldoc_code.css") << T("htmldoc_table.css") << sParaHtml;
        v << T("htmldoc.css") << T("htmldoc_anchor.css") << T("htmldoc_thread.css") << T("htmldoc_toc.css")
          << sHljs << kPlaceholder << externalCssLink() << D("per-infoitem.css");
    } else if (!sExt.isEmpty() && g_xOpt.m_vExtsTextDocs.contains(sExt)) {
        // The plain text format stands after the placeholder, so the settings beat the theme's
        // overrides here; in the other lists the text format comes before it and the theme can
        // change it.
        v << T("htmldoc.css") << T("htmldoc_anchor.css") << kPlaceholder << sTextPlain
          << D("per-infoitem.css");
    } else if (sPath.isEmpty()) {
        v << T("docfmtpicker.css") << sTextHtml << T("htmldoc.css") << kPlaceholder;
    }

    // The current theme's own copies of the files the base theme provides.
    static const QRegularExpression reThemeLink(
        QStringLiteral("^kvx://localhost/\\$\\{(basetheme|commontheme|css)\\}/([^/]+)[?][^?]+$"),
        QRegularExpression::CaseInsensitiveOption);
    // Links through ${curtheme} do not match, so without a base theme no sheet is added twice.
    // With one, an htmldoc.css found in both folders yields the base copy at its usual place and
    // the current theme's copy at the placeholder. The pattern also needs a query after the file
    // name, so it depends on the form raw() gives a link.
    QStringList vOverrides;
    for (const QString& s : qAsConst(v)) {
        const QRegularExpressionMatch m = reThemeLink.match(s);
        if (!m.hasMatch())
            continue;
        const QString sFile = m.captured(2);
        if (QFileInfo(_CLocalFile::concatenate(g_xOpt.getPathToCurUITheme(), sFile, QStringLiteral("/")))
                .isFile())
            vOverrides << raw(QStringLiteral("kvx://localhost/${curtheme}/%1").arg(sFile));
    }
    if (!vOverrides.isEmpty()) {
        // Inserting at nAt + i keeps the overrides in stack order and ahead of the external and
        // attached sheets: with the placeholder at 5, two overrides land at 5 and 6 and push it to
        // 7.
        const int nAt = v.lastIndexOf(kPlaceholder);
        if (nAt < 0)
            v << vOverrides;
        else
            for (int i = 0; i < vOverrides.size(); ++i)
                v.insert(nAt + i, vOverrides.at(i));
    }
    v.removeAll(kPlaceholder);
    v.removeAll(QString());
    return v;
}

// Turns the links of cssLinksForDoc into one text: the header, then for each link a comment naming
// it and the sheet's content. Attached sheets come from the database, generated ones from
// _CEditorCss, the others from disk.
QString _CDbItem::cssTextForDoc(const QString& sPath) const
{
    static const QRegularExpression reComment(QStringLiteral("/\\*([\\s\\S]*?)\\*/"));
    static const QRegularExpression reKvx(QStringLiteral("^kvx://"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString sFolder = _CLocalFile::dirOf(sPath, true);
    QStringList vParts{cssHeader()};
    for (const QString& sLink : cssLinksForDoc(sPath)) {
        const QString s = _CAppUrlScheme::setRawFile(sLink, false).trimmed();
        if (s.isEmpty())
            continue;
        vParts << QStringLiteral("/********** %1 **********/").arg(s);
        QString sCss;
        if (s.startsWith(QLatin1String("./"))) {
            sCss = loadText(_CLocalFile::concatenate(sFolder, _CLocalFile::leafOf(s), QStringLiteral("/")),
                            QStringLiteral("auto"));
        } else if (s == _CAppUrlScheme::appResLink(kTagParaHtml)) {
            sCss = _CEditorCss::cssForParaAttr_HtmlEdit(g_xOpt);
        } else if (s == _CAppUrlScheme::appResLink(kTagCharHtml)) {
            sCss = _CEditorCss::cssForCharFmt_HtmlEdit(g_xOpt);
        } else if (s == _CAppUrlScheme::appResLink(kTagCharRich)) {
            sCss = _CEditorCss::cssForCharFmt_RichEdit(g_xOpt);
        } else if (s == _CAppUrlScheme::appResLink(kTagCharPlain)) {
            sCss = _CEditorCss::cssForCharFmt_PlainEdit(g_xOpt);
        } else {
            QString sFile = s;
            sFile.replace(reKvx, QStringLiteral("file://"));
            sFile = _CUrl::toLocalFile(sFile, true);
            // The highlight style is named by a setting (as the URL handler does).
            sFile.replace(QLatin1String("${SyntaxHighlightStyleName}"),
                          g_xOpt.m_sHtmlEditSyntaxHighlightStyleName);
            // The path may still start with a variable reference here; evalRelativePath accepts it
            // with or without a leading slash.
            sFile = evalRelativePath(sFile);
            if (!sFile.isEmpty()) {
                sCss = _CTextFile::load(sFile, QStringLiteral("auto"));
                // UI macros are applied to sheets from disk only; attached and generated ones go
                // in without them.
                if (!sCss.isEmpty())
                    sCss = uiMacros().apply(sCss, true);
            }
        }
        // A space rather than nothing takes the place of a comment, so the tokens around it do not
        // run together. The header and the link names stay, since they go straight into vParts.
        sCss.replace(reComment, QStringLiteral(" "));
        qDebug() << "cssExport:" << s << _CNamedVar<qint64>("nLen", sCss.size());
        if (!sCss.isEmpty())
            vParts << sCss;
    }
    return vParts.join(QStringLiteral("\n\n"));
}
