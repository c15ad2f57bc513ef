// The database road of the program's URLs: stored documents and attachments, the image
// gallery of an item, the page of a new note, image conversion, and which local files a
// requester may read.
#include "htmledit/AppWebResource.h"

#include "core/FileSizeScale.h"
#include "core/HtmlUtils.h"
#include "core/ImageBounds.h"
#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "core/TextFile.h"
#include "editors/PageTemplate.h"
#include "htmledit/PagePictureBudget.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "model/QsfEntryEx.h"
#include "settings/AppSettings.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <QUrlQuery>

#include <utility>
#include <vector>

namespace {
bool readWhole(const QString& sPath, QByteArray& xData)
{
    QFile f(sPath);
    if (!QFileInfo(sPath).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    xData = f.readAll();
    return true;
}

// An absolute path with "." and ".." resolved, "/"-separated; links are not resolved, so
// a link the user made inside an allowed folder is followed.
QString cleaned(const QString& sPath)
{
    return sPath.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(sPath).absoluteFilePath());
}

// A declared size that is a picture past the limit (an empty or unknown one is not).
bool isPastTheLimit(const QSize& xSize)
{
    return xSize.isValid() && !xSize.isEmpty() &&
           !_CImageBounds::isWithin(xSize, CAppWebResource::s_nMaxImageSide,
                                    CAppWebResource::s_nMaxImagePixels);
}

// Whether a picture of these bytes may go to the engine: within the limit of one picture
// and, on a page with a budget, within what is left of it (xKey names the picture, so that
// it counts once). A refusal gets one line, "<pszWhat> refused, ...", with sWhere after it.
bool servableWithin(const QByteArray& xData, const QByteArray& xKey, _CPagePictureBudget* pPictures,
                    const char* pszWhat, const QString& sWhere)
{
    const QSize xSize = _CImageBounds::declaredSize(xData);
    const QString sSize = QStringLiteral("%1x%2").arg(xSize.width()).arg(xSize.height());
    auto fnRefused = [&](const char* pszWhy) {
        QDebug xLog = qWarning();
        xLog << qPrintable(
            QStringLiteral("%1 refused, %2:").arg(QLatin1String(pszWhat), QLatin1String(pszWhy)));
        if (!sWhere.isEmpty())
            xLog << sWhere;
        xLog << sSize;
        return false;
    };
    if (isPastTheLimit(xSize))
        return fnRefused("its declared size is past the limit");
    // Within the limit, or no size this reader knows (nor would it decode).
    if (!pPictures || !xSize.isValid() || xSize.isEmpty() ||
        pPictures->take(xKey, qint64(xSize.width()) * xSize.height()))
        return true;
    return fnRefused("the page's pictures pass its budget of decoded pixels");
}

bool isBelow(const QString& sFile, const QString& sFolder)
{
    const QString sDir = cleaned(sFolder);
    if (sDir.isEmpty())
        return false;
    return sFile == sDir || sFile.startsWith(sDir == QLatin1String("/") ? sDir : sDir + QLatin1Char('/'));
}
} // namespace

bool CAppWebResource::isImageServable(const QByteArray& xData, const QUrl& xUrl)
{
    return isImageServable(xData, xUrl, _CWebRequestContext());
}

bool CAppWebResource::isImageServable(const QByteArray& xData, const QUrl& xUrl,
                                      const _CWebRequestContext& xCtx)
{
    return servableWithin(xData, xUrl.toEncoded(), xCtx.m_pPictures.data(), "Image", urlForLog(xUrl));
}

const char* const CAppWebResource::s_pszEmptyImageDataUrl =
    "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";

namespace {
// A text read as the engine reads the characters of a URL written in it, and where each of
// its characters came from: vAt[i] is the position in the original of the i-th character,
// vAt[size] the end.
struct _CReadText
{
    QString s;
    std::vector<int> vAt;
};

bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Character references ("&#97;", "&#x61;" and the named ones of URL punctuation) decoded.
_CReadText withReferencesRead(const QString& t)
{
    static const struct
    {
        const char* pszName;
        char c;
    } vNamed[] = {{"colon", ':'}, {"comma", ','},  {"sol", '/'},   {"plus", '+'},  {"equals", '='},
                  {"semi", ';'},  {"amp", '&'},    {"quot", '"'},  {"apos", '\''}, {"lpar", '('},
                  {"rpar", ')'},  {"period", '.'}, {"bsol", '\\'}, {"Tab", '\t'},  {"NewLine", '\n'}};
    _CReadText x;
    x.s.reserve(t.size());
    x.vAt.reserve(size_t(t.size()) + 1);
    for (int i = 0; i < t.size();) {
        if (t.at(i) == QLatin1Char('&') && i + 2 < t.size()) {
            int j = i + 1;
            uint nCode = 0;
            bool bRef = false;
            if (t.at(j) == QLatin1Char('#')) {
                const bool bHex =
                    j + 1 < t.size() && (t.at(j + 1) == QLatin1Char('x') || t.at(j + 1) == QLatin1Char('X'));
                j += bHex ? 2 : 1;
                const int nDigits = j;
                while (j < t.size() && j - nDigits < 8 && (bHex ? isHex(t.at(j)) : t.at(j).isDigit()))
                    ++j;
                if (j > nDigits) {
                    nCode = t.mid(nDigits, j - nDigits).toUInt(nullptr, bHex ? 16 : 10);
                    bRef = true;
                }
            } else {
                for (const auto& n : vNamed) {
                    const QLatin1String sName(n.pszName);
                    if (t.midRef(j, sName.size()) == sName) {
                        j += sName.size();
                        nCode = uchar(n.c);
                        bRef = true;
                        break;
                    }
                }
            }
            if (bRef && nCode > 0 && nCode < 0x10000) {
                if (j < t.size() && t.at(j) == QLatin1Char(';'))
                    ++j;
                x.s += QChar(ushort(nCode));
                x.vAt.push_back(i);
                i = j;
                continue;
            }
        }
        x.s += t.at(i);
        x.vAt.push_back(i);
        ++i;
    }
    x.vAt.push_back(t.size());
    return x;
}

// CSS escapes ("\61 ", "\:") decoded and the tabs and line breaks a URL loses dropped, over
// a text already read for its references.
_CReadText withEscapesRead(const _CReadText& r)
{
    const QString& t = r.s;
    _CReadText x;
    x.s.reserve(t.size());
    x.vAt.reserve(size_t(t.size()) + 1);
    for (int i = 0; i < t.size();) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < t.size()) {
            int j = i + 1;
            while (j < t.size() && j - i <= 6 && isHex(t.at(j)))
                ++j;
            QChar cOut = t.at(i + 1);
            if (j > i + 1) {
                cOut = QChar(ushort(t.mid(i + 1, j - i - 1).toUInt(nullptr, 16) & 0xFFFF));
                if (j < t.size() && t.at(j).isSpace())
                    ++j;
            } else {
                j = i + 2;
            }
            x.s += cOut;
            x.vAt.push_back(r.vAt[size_t(i)]);
            i = j;
            continue;
        }
        x.s += c;
        x.vAt.push_back(r.vAt[size_t(i)]);
        ++i;
    }
    x.vAt.push_back(r.vAt.back());
    return x;
}

// The bytes of a data URL's payload as the engine takes them.
QByteArray dataUrlBytes(const QString& sParams, const QString& sPayload)
{
    QString sKind = sParams;
    sKind.remove(QLatin1Char(' '));
    const QByteArray x = QByteArray::fromPercentEncoding(sPayload.toUtf8());
    // Characters outside the alphabet (blanks, breaks) are passed over, as the engine does.
    return sKind.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive) ? QByteArray::fromBase64(x) : x;
}
} // namespace

QString CAppWebResource::withServableDataImages(const QString& sHtml, int* pnRefused,
                                                _CPagePictureBudget* pPictures)
{
    if (pnRefused)
        *pnRefused = 0;
    // Nothing to read when no data URL can be written in the text.
    if (!sHtml.contains(QLatin1String("data"), Qt::CaseInsensitive) && !sHtml.contains(QLatin1String("&#")) &&
        !sHtml.contains(QLatin1Char('\\')))
        return sHtml;
    const _CReadText r = withEscapesRead(withReferencesRead(sHtml));
    static const QRegularExpression reStart(QStringLiteral("data:"),
                                            QRegularExpression::CaseInsensitiveOption);
    std::vector<int> vStarts;
    for (auto it = reStart.globalMatch(r.s); it.hasNext();)
        vStarts.push_back(it.next().capturedStart());
    static const QString s_sStop = QStringLiteral("\"'<>()");
    std::vector<std::pair<int, int>> vRefused; // spans of the original text
    for (size_t k = 0; k < vStarts.size(); ++k) {
        const int nParams = vStarts[k] + 5;
        const int nLimit = k + 1 < vStarts.size() ? vStarts[k + 1] : r.s.size();
        int nComma = nParams;
        while (nComma < nLimit && nComma - nParams < 256 && r.s.at(nComma) != QLatin1Char(',') &&
               !s_sStop.contains(r.s.at(nComma)))
            ++nComma;
        if (nComma >= nLimit || r.s.at(nComma) != QLatin1Char(','))
            continue;
        int nEnd = nComma + 1;
        while (nEnd < nLimit && !s_sStop.contains(r.s.at(nEnd)))
            ++nEnd;
        // Blanks may break the payload; a candidate of a source set ends at its descriptor.
        static const QRegularExpression reDescriptor(QStringLiteral("\\s+\\d+(?:\\.\\d+)?[wx]\\s*(?:,|$)"));
        const QRegularExpressionMatch mDesc = reDescriptor.match(r.s.midRef(nComma + 1, nEnd - nComma - 1));
        if (mDesc.hasMatch())
            nEnd = nComma + 1 + mDesc.capturedStart();
        const QByteArray xBytes =
            dataUrlBytes(r.s.mid(nParams, nComma - nParams), r.s.mid(nComma + 1, nEnd - nComma - 1));
        if (servableWithin(xBytes, xBytes, pPictures, "Inlined image", QString()))
            continue;
        vRefused.emplace_back(r.vAt[size_t(vStarts[k])], r.vAt[size_t(nEnd)]);
    }
    if (vRefused.empty())
        return sHtml;
    QString sOut = sHtml;
    for (auto it = vRefused.rbegin(); it != vRefused.rend(); ++it)
        sOut.replace(it->first, it->second - it->first, QLatin1String(s_pszEmptyImageDataUrl));
    if (pnRefused)
        *pnRefused = int(vRefused.size());
    return sOut;
}

bool CAppWebResource::isLocalFileAllowed(const QString& sPath, const _CWebRequestContext& xCtx)
{
    const QString sFile = cleaned(sPath);
    if (sFile.isEmpty())
        return false;
    QStringList vFolders{g_xOpt.getPathToScripts(), g_xOpt.getPathToApp(), g_xOpt.getPathToMathjax(),
                         g_xOpt.getPathToUIThemes(), g_xOpt.getPathToNewFiles()};
    const QString sCss = g_xOpt.m_sHtmlEditExternalCssFile.trimmed();
    if (!sCss.isEmpty() && sFile == cleaned(sCss))
        return true;
    // Nothing the database itself says grants a folder: its relative-path variables are
    // its own data (a variable "/" would open everything), and its folder is often the home
    // folder. A page reads its database's entries through the entry road instead.
    if (!xCtx.m_sPageFolder.isEmpty())
        vFolders << xCtx.m_sPageFolder;
    for (const QString& sFolder : vFolders) {
        if (isBelow(sFile, sFolder))
            return true;
    }
    return false;
}

QString CAppWebResource::urlForLog(const QUrl& xUrl)
{
    return xUrl.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
}

QString CAppWebResource::composeNewItemContentHtml()
{
    const QString sFile =
        _CLocalFile::concatenate(g_xOpt.getPathToNewFiles(), QStringLiteral("new-infoitem.html"));
    const QString sText = _CTextFile::load(sFile, QStringLiteral("html"));
    if (!sText.isEmpty()) {
        qDebug() << "New info item initialized with template:" << sFile;
        return sText;
    }
    return QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                          "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
                          "<head></head>\n<body><div><br /><br /></div></body></html>\n");
}

QString CAppWebResource::composeImageGalleryHtml(const _CDbItem* pDb, const QString& sFolder)
{
    return composeImageGalleryHtml(pDb, sFolder, _CWebRequestContext::noPage());
}

QString CAppWebResource::composeImageGalleryHtml(const _CDbItem* pDb, const QString& sFolder,
                                                 const _CWebRequestContext& xCtx)
{
    QStringList vRecords, vMissing;
    if (pDb && !sFolder.isEmpty()) {
        std::vector<_CQsfEntryEx> vFiles;
        pDb->listFiles(sFolder, vFiles, false);
        for (const _CQsfEntryEx& x : vFiles) {
            if (!g_xOpt.m_vExtsImages.contains(_CLocalFile::extOf(x.sName).toLower()))
                continue;
            const QString sPath = _CLocalFile::concatenate(sFolder, x.sName, QStringLiteral("/"));
            QString sFn = x.sName;
            qint64 nSize = 0;
            _CDbItem::_CShortcutInfo xInfo;
            if (pDb->retrieveShortcutInfo(sPath, xInfo)) {
                const QString sTarget = QFileInfo(xInfo.m_sEvalPath).absoluteFilePath();
                QUrl xUrl = QUrl::fromLocalFile(sTarget);
                xUrl.setScheme(s_sKvxScheme);
                xUrl.setHost(s_sLocalHost);
                sFn = xUrl.toString();
                // The page fetches the target through the local-file road, which serves
                // only allowed files; of any other the page learns nothing, not even its size.
                if (!xCtx.m_bFromPage || isLocalFileAllowed(sTarget, xCtx))
                    nSize = QFileInfo(sTarget).size();
            } else {
                nSize = pDb->getFileSize(sPath);
            }
            if (nSize < 1) {
                vMissing << x.sName;
                continue;
            }
            QString sHint = pDb->getHint(sPath, QString());
            static const QRegularExpression reSep(QStringLiteral("[\\t|\\r\\n]"));
            sHint.replace(reSep, QStringLiteral("_"));
            const qint64 tModify = pDb->getModifyTime(sPath);
            QString sRec =
                QStringLiteral("{sFn: '%sFn%', sHint: '%sHint%', nSize: %nSize%, sSize: '%sSize%', "
                               "tModify: %tModify%, sModify: '%sModify%'}");
            const QString sModify = QLocale::system().toString(
                QDateTime::fromSecsSinceEpoch(tModify).toLocalTime().date(), QLocale::ShortFormat);
            // The placeholder values are escaped before they go in, and the placeholders are
            // replaced in an order in which no value can hold a later one's name.
            sRec.replace(QLatin1String("%nSize%"), QString::number(nSize));
            sRec.replace(QLatin1String("%tModify%"), QString::number(tModify));
            sRec.replace(QLatin1String("%sSize%"), escapeForJsString(_CFileSizeScale(nSize)._format()));
            sRec.replace(QLatin1String("%sModify%"), escapeForJsString(sModify));
            const int nFn = sRec.indexOf(QLatin1String("%sFn%"));
            sRec.replace(nFn, 5, escapeForJsString(sFn));
            const int nHint = sRec.indexOf(QLatin1String("%sHint%"));
            sRec.replace(nHint, 7, escapeForJsString(sHint));
            vRecords << sRec;
        }
    }
    if (vRecords.isEmpty()) {
        QStringList vEncoded;
        for (const QString& s : vMissing)
            vEncoded << _CHtmlUtils::encode(s);
        return QStringLiteral("<html><body><h3>%1</h3><ul><li>%2</li></ul></body></html>")
            .arg(QStringLiteral("Could not find the following image files"),
                 vEncoded.join(QStringLiteral("</li><li>")));
    }
    const QString sTemplate = g_xOpt.getScriptFilePath(QStringLiteral("misc/imagegallery.html"));
    if (!QFileInfo(sTemplate).isFile())
        return QString();
    QString sPage = _CTextFile::load(sTemplate, QStringLiteral("html"));
    sPage.replace(QLatin1String("%vImageEntries%"),
                  QLatin1Char('[') + vRecords.join(QLatin1Char(',')) + QLatin1Char(']'));
    return sPage;
}

void CAppWebResource::transformImage(QByteArray& xData, QString& sMimeType, const QUrl& xUrl)
{
    const QUrlQuery xQuery(xUrl);
    const int nW = xQuery.queryItemValue(QStringLiteral("width")).toInt();
    const int nH = xQuery.queryItemValue(QStringLiteral("height")).toInt();
    static const QRegularExpression reConv(QStringLiteral("^(webp|svg)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const bool bConvert = reConv.match(_CLocalFile::extOf(xUrl.path())).hasMatch();
    QSize xTarget;
    auto finish = [&](bool bDone) {
        qDebug() << "transformImage:" << urlForLog(xUrl) << _CNamedVar<qint64>("nDataSize", xData.size())
                 << (bDone ? QStringLiteral("--> %1 @ %2x%3")
                                 .arg(QStringLiteral("PNG"))
                                 .arg(xTarget.width())
                                 .arg(xTarget.height())
                           : QStringLiteral("[Raw]"));
    };
    if (nW < 1 && nH < 1 && !bConvert)
        return finish(false);
    const QImage xImg = _CImageBounds::decode(xData, nullptr, s_nMaxImageSide, s_nMaxImagePixels);
    if (xImg.isNull()) {
        qWarning() << "Failed to load image data:" << urlForLog(xUrl)
                   << _CNamedVar<qint64>("nBytes", xData.size());
        return finish(false);
    }
    if (xImg.width() < 1 || xImg.height() < 1)
        return finish(false);
    xTarget = xImg.size();
    if (nW >= 1 && nH < 1)
        xTarget = QSize(nW, int(double(nW) * xImg.height() / xImg.width()));
    else if (nH >= 1 && nW < 1)
        xTarget = QSize(int(double(nH) * xImg.width() / xImg.height()), nH);
    // A query can ask for any size; a huge target would take all memory.
    if (xTarget.width() < 1 || xTarget.height() < 1 || xTarget.width() > s_nMaxImageSide ||
        xTarget.height() > s_nMaxImageSide ||
        qint64(xTarget.width()) * xTarget.height() > s_nMaxImagePixels) {
        qWarning() << "transformImage: target size refused:" << urlForLog(xUrl)
                   << QStringLiteral("%1x%2").arg(xTarget.width()).arg(xTarget.height());
        return finish(false);
    }
    const QImage xScaled = xImg.scaled(xTarget, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (xScaled.isNull())
        return finish(false);
    QByteArray xPng;
    QBuffer xBuf(&xPng);
    xBuf.open(QIODevice::WriteOnly);
    if (!xScaled.save(&xBuf, "PNG"))
        return finish(false);
    sMimeType = g_xOpt.mimeTypeOf(QStringLiteral("PNG"));
    xData = xPng;
    finish(true);
}

void CAppWebResource::handleRequestOfQsfEntry(const QUrl& xUrl, QByteArray& xData, QString& sMimeType)
{
    handleRequestOfQsfEntry(xUrl, xData, sMimeType, _CWebRequestContext::noPage());
}

void CAppWebResource::handleRequestOfQsfEntry(const QUrl& xUrl, QByteArray& xData, QString& sMimeType,
                                              const _CWebRequestContext& xCtx)
{
    QPair<_CDbItem*, QString> xRef;
    if (!_CDbItem::parseQsfFileUrl(xUrl, xRef))
        return;
    auto fail = [&]() { qWarning() << "QSF entry not found:" << urlForLog(xUrl); };
    _CDbItem* pDb = xRef.first;
    // The parser has decoded the path once, which is how the maker encoded it; decoding
    // again would turn a stored "%41" into "A".
    const QString sPath = xRef.second;
    if (!pDb || sPath.isEmpty())
        return fail();
    // A page reads entries of its own database only (or anything, as the program's page).
    if (xCtx.m_bFromPage) {
        QPair<QString, QString> xPageRef, xReqRef;
        const bool bAppRes =
            !appResTag(xCtx.m_xPageUrl).isEmpty() || xCtx.m_xPageUrl.host().toLower() == s_sAppRes;
        const bool bSame = _CDbItem::parseQsfFileUrl(xCtx.m_xPageUrl, xPageRef) &&
                           _CDbItem::parseQsfFileUrl(xUrl, xReqRef) &&
                           xPageRef.first.toLower() == xReqRef.first.toLower();
        if (!bAppRes && !bSame) {
            qWarning() << "QSF entry refused to a page of another origin:" << urlForLog(xUrl) << "from"
                       << urlForLog(xCtx.m_xPageUrl);
            return;
        }
    }
    _CWebRequestContext xLocal = xCtx;
    xLocal.m_pDb = pDb;
    if (pDb->isFolder(sPath)) {
        const QString sPage = composeImageGalleryHtml(pDb, sPath, xLocal);
        if (sPage.isEmpty())
            return fail();
        // The program's page: its own scripts carry the nonce, nothing else runs.
        const QString sNonce = newScriptNonce();
        xData = _utf8WithBom(withContentPolicy(_CPageTemplate::withScriptNonce(sPage, sNonce), sNonce));
        sMimeType = g_xOpt.mimeTypeOf(QStringLiteral("html"));
        return;
    }
    const QString sName = _CLocalFile::leafOf(sPath);
    const QString sExt = _CLocalFile::extOf(sPath);
    const QString sItem = _CLocalFile::parentOf(sPath);
    const QString sTitle = isDefNoteFn(sName, true) ? pDb->getHint(sItem, QStringLiteral("....")) : sName;
    if (!pDb->isFile(sPath)) {
        if (!sName.isEmpty() && sName == g_xOpt.getDefNoteFn(QStringLiteral("html"))) {
            const QString sPage = composeNewItemContentHtml();
            if (sPage.isEmpty())
                return fail();
            xData = _utf8WithBom(withContentPolicy(sPage));
            sMimeType = g_xOpt.mimeTypeOf(QStringLiteral("html"));
            return;
        }
        const QString sDbDir = QFileInfo(pDb->dbFilePath()).absolutePath();
        const QString vTries[] = {pDb->evalRelativePath(sPath), _CLocalFile::concatenate(sDbDir, sPath),
                                  _CLocalFile::concatenate(sDbDir, sName)};
        QString sTried;
        bool bFound = false;
        for (const QString& sTry : vTries) {
            sTried = sTry;
            if (QFileInfo(sTry).isFile() && isLocalFileAllowed(sTry, xLocal)) {
                bFound = true;
                break;
            }
        }
        qDebug() << "localRedirect:" << sTried << (bFound ? "[OK]" : "[Not found]");
        QByteArray xFile;
        if (!bFound || !readWhole(sTried, xFile))
            return fail();
        if (!isImageServable(xFile, xUrl, xCtx))
            return;
        xData = xFile;
        sMimeType = g_xOpt.mimeTypeOf(sExt.toLower());
        bool bPage = false;
        if (g_xOpt.m_vExtsImages.contains(sExt.toLower()))
            transformImage(xData, sMimeType, xUrl);
        else if (g_xOpt.m_vExtsHtmlDocs.contains(sExt.toLower()))
            bPage = processContent(xData, sMimeType, sName, sTried,
                                   xCtx.m_pPictures); // a page: served under the policy
        if (xCtx.m_bMainDocument && !bPage)
            asTextForMainFrame(sMimeType, xUrl);
        return;
    }
    QByteArray xBytes;
    _CDbItem::_CShortcutInfo xInfo;
    if (pDb->retrieveShortcutInfo(sPath, xInfo)) {
        // The target path is written in the database, which may be someone else's: a page
        // gets it only where any local file would be served to it.
        if (xCtx.m_bFromPage && !xInfo.m_sEvalPath.isEmpty() &&
            !isLocalFileAllowed(xInfo.m_sEvalPath, xLocal)) {
            qWarning() << "Shortcut target refused to a page:" << urlForLog(xUrl);
            return;
        }
        if (!xInfo.m_sEvalPath.isEmpty())
            readWhole(xInfo.m_sEvalPath, xBytes);
    } else {
        pDb->catchFileToMem(sPath, xBytes);
    }
    if (xBytes.isEmpty())
        return fail();
    // The engine decodes a picture whole, whatever the entry's name: one that declares too
    // many pixels is not served.
    if (!isImageServable(xBytes, xUrl, xCtx))
        return;
    xData = xBytes;
    sMimeType = g_xOpt.mimeTypeOf(sExt.toLower());
    bool bPage = false;
    if (!isRawFile(xUrl)) {
        if (g_xOpt.m_vExtsImages.contains(sExt.toLower()))
            transformImage(xData, sMimeType, xUrl);
        else
            bPage = processContent(xData, sMimeType, sTitle, sPath, xCtx.m_pPictures);
    }
    if (xCtx.m_bMainDocument && !bPage)
        asTextForMainFrame(sMimeType, xUrl);
}
