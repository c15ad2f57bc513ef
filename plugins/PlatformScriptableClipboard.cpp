// The platform object's clipboard: reading its formats, URLs, text, HTML, RTF and image,
// and replacing its content with text, HTML or several representations at once.
#include "plugins/PlatformScriptable.h"

#include "core/ImageBounds.h"
#include "plugins/ByteArrayScriptable.h"
#include "plugins/ImageLimits.h"
#include "plugins/JSEngineUtils.h"
#include "plugins/LocalFileScriptable.h"
#include "widgets/JSValue.h"

#include <QBuffer>
#include <QClipboard>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJSEngine>
#include <QMimeData>
#include <QPixmap>
#include <QRegularExpression>
#include <QUrl>

#include <memory>

namespace {
// Null means that there is no clipboard or that it holds no data, so callers must test it. The
// object belongs to the clipboard and may change once control returns to the event loop; the
// readers below therefore take what they need at once and neither keep nor delete it.
const QMimeData* clipData()
{
    QClipboard* p = QGuiApplication::clipboard();
    return p ? p->mimeData(QClipboard::Clipboard) : nullptr;
}

// The whole word is compared only because the patterns carry their own ^ and $; an unanchored
// pattern would match inside a longer word. With the HTML pattern below, "HTML" matches and
// "html5" does not.
bool kindIs(const char* pszPattern, const QString& sType)
{
    return QRegularExpression(QLatin1String(pszPattern), QRegularExpression::CaseInsensitiveOption)
        .match(sType)
        .hasMatch();
}

// QJSValue would turn undefined and null into the words "undefined" and "null", which must not end
// up on the clipboard as text.
QString textOrEmpty(const QJSValue& v)
{
    return (v.isUndefined() || v.isNull()) ? QString() : v.toString();
}

// The URL entries of an item: split at runs of CR, LF and TAB, trimmed, empty ones dropped;
// local paths become file URLs.
QStringList urlEntriesOf(const QJSValue& v)
{
    static const QRegularExpression s_reSplit(QStringLiteral("[\\r\\n\\t]+"));
    // At least two characters are required before the colon, so "C:\a.txt" counts as a path with a
    // drive letter, while "mailto:x" counts as a URL.
    static const QRegularExpression s_reScheme(QStringLiteral("^[a-zA-Z0-9]{2,16}:"));
    QStringList vTexts;
    // An array gives one text per element and a string gives a single text. Other kinds of value
    // leave the list empty, and so the result too.
    if (v.isArray()) {
        const int n = v.property(QStringLiteral("length")).toInt();
        for (int i = 0; i < n; ++i)
            vTexts << textOrEmpty(v.property(quint32(i)));
    } else if (v.isString()) {
        vTexts << v.toString();
    }
    QStringList vOut;
    for (const QString& sText : vTexts)
        for (const QString& sPart : sText.split(s_reSplit)) {
            const QString s = sPart.trimmed();
            if (s.isEmpty())
                continue;
            vOut << (s_reScheme.match(s).hasMatch() ? s : QUrl::fromLocalFile(s).toString());
        }
    return vOut;
}

// The image in an image file below the size limit; null otherwise.
QImage imageOfFile(const QString& sPath)
{
    const QFileInfo xInfo(sPath);
    // The size is checked before anything is decoded, so a huge file is never loaded. The limit
    // itself is excluded: a file of exactly 52428800 bytes gives a null image, as do a folder and
    // an empty file.
    if (sPath.isEmpty() || !xInfo.isFile() || xInfo.size() < 1 ||
        xInfo.size() >= _CPlatformScriptable::s_nMaxClipImageFile)
        return QImage();
    return _CImageBounds::decodeFile(sPath, nullptr, _CImageLimits::c_nMaxSide, _CImageLimits::c_nMaxArea);
}
} // namespace

QStringList _CPlatformScriptable::getClipboardFormats() const
{
    const QMimeData* p = clipData();
    return p ? p->formats() : QStringList();
}

QStringList _CPlatformScriptable::getClipboardUrls() const
{
    QStringList v;
    if (const QMimeData* p = clipData())
        for (const QUrl& x : p->urls())
            v << x.toString();
    return v;
}

QString _CPlatformScriptable::getClipboardText(const QString& sSubType) const
{
    QClipboard* p = QGuiApplication::clipboard();
    if (!p)
        return QString();
    // QClipboard::text takes the subtype by non-const reference and may write to it, hence a local
    // copy. The subtype is the part after "text/": "html" asks for text/html, and a blank argument
    // for text/plain.
    QString sSub = sSubType.trimmed();
    if (sSub.isEmpty())
        sSub = QStringLiteral("plain");
    return p->text(sSub, QClipboard::Clipboard);
}

QString _CPlatformScriptable::getClipboardHtml() const
{
    const QMimeData* p = clipData();
    return (p && p->hasHtml()) ? p->html() : QString();
}

QString _CPlatformScriptable::getClipboardRtf() const
{
    const QMimeData* p = clipData();
    if (!p)
        return QString();
    // The program's own RTF format name, else the name X11 peers offer.
    QByteArray x = p->data(QStringLiteral("application/x-qt-windows-mime;value=\"Rich Text Format\""));
    if (x.isEmpty())
        x = p->data(QStringLiteral("text/rtf"));
    // Text after a terminating zero byte is not part of the RTF and would otherwise reach the
    // script. Latin-1 then maps each remaining byte to one character, so no byte is lost or
    // merged.
    const int nZero = x.indexOf('\0');
    if (nZero >= 0)
        x.truncate(nZero);
    return QString::fromLatin1(x);
}

QJSValue _CPlatformScriptable::getClipboardImage(const QString& sFmt) const
{
    const QMimeData* p = clipData();
    // The engine is needed to build the byte array for the script; without one the result is
    // undefined, as it is when there is no image.
    QJSEngine* pEngine = qjsEngine(this);
    if (!p || !pEngine || !p->hasImage())
        return QJSValue();
    const QPixmap xPixmap = QPixmap::fromImage(
        _CImageBounds::imageOfMimeData(p, _CImageLimits::c_nMaxSide, _CImageLimits::c_nMaxArea));
    if (xPixmap.isNull())
        return QJSValue();
    // The name goes to Qt's image writer. A format it cannot write makes the save below fail, and
    // the script gets undefined instead of an empty array.
    const QString sFormat = sFmt.trimmed().isEmpty() ? QStringLiteral("png") : sFmt.trimmed();
    QByteArray x;
    QBuffer xBuf(&x);
    xBuf.open(QIODevice::WriteOnly);
    if (!xPixmap.save(&xBuf, sFormat.toLatin1().constData()))
        return QJSValue();
    return _CByteArrayScriptable::_makeJSValue(*pEngine, x);
}

bool _CPlatformScriptable::setClipboardText(const QString& sTxt) const
{
    QClipboard* p = QGuiApplication::clipboard();
    if (!p)
        return false;
    // Replaces the whole content, not just its text. Qt reports no outcome here, so true means
    // only that a clipboard was there.
    p->setText(sTxt, QClipboard::Clipboard);
    return true;
}

bool _CPlatformScriptable::setClipboardHtml(const QString& sHtml) const
{
    QClipboard* p = QGuiApplication::clipboard();
    if (!p)
        return false;
    // Not deleted here, because setMimeData passes ownership to the clipboard. HTML is the only
    // representation set; setClipboardData can put plain text beside it.
    auto* pData = new QMimeData;
    pData->setHtml(sHtml);
    p->setMimeData(pData, QClipboard::Clipboard);
    return true;
}

// Collects all items in one data object and sets it once at the end, since each call to
// setMimeData replaces the previous content. The result lists the type names applied, as the
// script spelled them: items of type "text" and "HTML" give ["text", "HTML"]. With nothing applied
// it is undefined and the clipboard keeps its content. Of two items of the same kind the later
// value wins, though both names are listed.
QJSValue _CPlatformScriptable::setClipboardData(const QJSValue& vData) const
{
    QClipboard* pClip = QGuiApplication::clipboard();
    QJSEngine* pEngine = qjsEngine(this);
    if (!vData.isArray() || !pClip || !pEngine)
        return QJSValue();
    const int n = vData.property(QStringLiteral("length")).toInt();
    if (n <= 0)
        return QJSValue();
    // Owned here until the release below, so the return for an empty result frees it.
    auto pData = std::make_unique<QMimeData>();
    QStringList vApplied;
    for (int i = 0; i < n; ++i) {
        const QJSValue xItem = vData.property(quint32(i));
        const QString sType = xItem.property(QStringLiteral("type")).toString().trimmed();
        const QJSValue v = _CJSValue(xItem).property(QStringLiteral("obj, val, value, dat, data"));
        // A missing type has already become the word "undefined" in sType, hence the extra test on
        // the property itself. A null value passes and counts as empty text.
        if (sType.isEmpty() || xItem.property(QStringLiteral("type")).isUndefined() || v.isUndefined())
            continue;
        if (kindIs("^(txt|text|string|str|plain)$", sType)) {
            pData->setText(textOrEmpty(v));
            vApplied << sType;
        } else if (kindIs("^(html|htm|qrich|rich)$", sType)) {
            pData->setHtml(textOrEmpty(v));
            vApplied << sType;
        } else if (kindIs("^(url|urls|uri|uris)$", sType)) {
            // One URL of every entry joined by a percent-encoded tab; the program's own URL
            // reader splits it back.
            const QString sJoined = urlEntriesOf(v).join(QLatin1String("%09"));
            pData->setUrls({QUrl(sJoined, QUrl::TolerantMode)});
            vApplied << sType;
        } else if (kindIs("^(imgbase64|base64img|img64)$", sType)) {
            // Characters outside the Base64 alphabet, such as line breaks, are skipped by
            // fromBase64. Data that yields no image is left out of the result, which is how the
            // script learns of it.
            const QString s = textOrEmpty(v);
            const QImage xImg = _CImageBounds::decode(QByteArray::fromBase64(s.toLatin1()), nullptr,
                                                      _CImageLimits::c_nMaxSide, _CImageLimits::c_nMaxArea);
            if (!xImg.isNull()) {
                pData->setImageData(xImg);
                vApplied << sType;
            }
        } else if (kindIs("^(imgfn|imgfile|picfn)$", sType)) {
            // The value may be a script's local file object, which is asked for its path, or the
            // path itself as text.
            const auto* pFile = qobject_cast<const _CLocalFileScriptable*>(v.toQObject());
            const QImage xImg = imageOfFile(pFile ? pFile->toStr(QString()) : textOrEmpty(v));
            if (!xImg.isNull()) {
                pData->setImageData(xImg);
                vApplied << sType;
            }
        } else {
            qWarning().noquote() << "Unknown/Unsupported clip data type:" << sType;
        }
    }
    if (vApplied.isEmpty())
        return QJSValue();
    // Read before the release: afterwards pData is null and the data belongs to the clipboard.
    const QStringList vFormats = pData->formats();
    pClip->setMimeData(pData.release(), QClipboard::Clipboard);
    qDebug().noquote() << "Set clipboard data:" << vFormats.join(QLatin1String(", "));
    return _CJSEngineUtils::stringArray(*pEngine, vApplied);
}
