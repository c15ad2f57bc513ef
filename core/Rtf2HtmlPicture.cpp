// Picture groups of the RTF reader: the picture type, the hexadecimal data, and the source
// that the next flush turns into an img (a file in the picture folder, or a data URI).
// One picture group makes at most one file: the data of its last data token.
#include "core/Rtf2Html.h"

#include "core/Rtf2HtmlReader_p.h"
#include "core/StrUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdlib>

namespace {

struct _CPictType
{
    const char* pszWord;
    const char* pszType;
};

const _CPictType c_vPictTypes[] = {
    {"\\wmetafile", ".wmf"}, {"\\emfblip", ".emf"},  {"\\pngblip", ".png"},
    {"\\jpegblip", ".jpg"},  {"\\dibitmap", ".dib"}, {"\\wbitmap", ".bmp"},
};

// Metafiles and device-independent bitmaps are not shown.
bool isDroppedType(const QByteArray& sType)
{
    return sType == ".dib" || sType == ".wmf" || sType == ".emf";
}

// Decodes the token in pairs of bytes, each read as up to two hex digits after leading
// blanks; pairs that do not read are skipped, a last odd byte is ignored.
QByteArray decodeHexPairs(const QByteArray& sToken)
{
    QByteArray sBytes;
    sBytes.reserve(sToken.size() / 2);
    for (int i = 0; i + 1 < sToken.size(); i += 2) {
        int k = i;
        const int nEnd = i + 2;
        while (k < nEnd && (sToken[k] == ' ' || (sToken[k] >= 0x09 && sToken[k] <= 0x0D)))
            ++k;
        int nValue = -1;
        for (; k < nEnd; ++k) {
            const int nDigit = _CStrUtils::hexDigit(sToken[k]);
            if (nDigit < 0)
                break;
            nValue = (nValue < 0 ? 0 : nValue * 16) + nDigit;
        }
        if (nValue >= 0)
            sBytes += char(nValue & 0xFF);
    }
    return sBytes;
}

} // namespace

int _CRtf2Html::_readPicture(_CReader& xReader, const QByteArray& sText, int nPos)
{
    int nDepth = 1; // nested groups are read by the same rules
    QByteArray sToken;
    bool bHex = false;
    QByteArray sBytes, sBytesType; // the last data that counts, with its type
    xReader.m_sPictType.clear();   // the type of an earlier picture does not carry over
    for (;;) {
        nPos = _readToken(sText, nPos, sToken, &bHex);
        if (!bHex && (sToken.isEmpty() || sToken == "}")) {
            if (--nDepth > 0)
                continue;
            // The last data token is the picture. A picture of a dropped type gives nothing,
            // also when text of a nested group (a property value) was taken as data before
            // the type word came.
            if (!sBytes.isEmpty() && !isDroppedType(xReader.m_sPictType))
                _pictureSource(xReader, sBytes, sBytesType);
            return nPos;
        }
        if (!bHex && sToken == "{") {
            ++nDepth;
            continue;
        }
        if (bHex || !sToken.startsWith('\\')) {
            _pictureData(xReader, sToken, sBytes, sBytesType);
            continue;
        }
        int nLen = sToken.size();
        while (nLen > 0 && static_cast<unsigned char>(sToken[nLen - 1]) <= 0x20)
            --nLen;
        const QByteArray sWord = sToken.left(nLen);
        for (const _CPictType& xType : c_vPictTypes) {
            int nNum = 0;
            if (sWord == xType.pszWord || _wordParam(sWord, xType.pszWord, nNum)) {
                xReader.m_sPictType = xType.pszType;
                break;
            }
        }
    }
}

QByteArray _CRtf2Html::_pictureFileName(const QByteArray& sType)
{
    return "img_" + QByteArray::number(std::rand()) + (sType.isEmpty() ? QByteArray(".dat") : sType);
}

QByteArray _CRtf2Html::picturePath(const QByteArray& sDir, const QByteArray& sName)
{
    int nLen = sDir.size();
    while (nLen > 0 && (sDir[nLen - 1] == '/' || sDir[nLen - 1] == '\\'))
        --nLen;
    if (nLen == 0)
        return sName;
    return sDir.left(nLen) + '/' + sName;
}

void _CRtf2Html::_pictureData(const _CReader& xReader, const QByteArray& sToken, QByteArray& sBytes,
                              QByteArray& sType)
{
    const QByteArray sDecoded = decodeHexPairs(sToken);
    if (sDecoded.isEmpty() || isDroppedType(xReader.m_sPictType))
        return;
    sBytes = sDecoded;
    sType = xReader.m_sPictType;
}

void _CRtf2Html::_pictureSource(_CReader& xReader, const QByteArray& sBytes, const QByteArray& sType)
{
    if (m_sImgDir.isEmpty()) {
        QByteArray sSubtype = sType;
        while (sSubtype.startsWith('.'))
            sSubtype.remove(0, 1);
        xReader.m_sPictSrc = "data:image/" + sSubtype + ";base64," + sBytes.toBase64();
        return;
    }

    // A new file: a name that is taken, or a link of that name, is passed over, and the
    // file is created exclusively so that nothing already there is written through.
    for (int nTry = 0; nTry < 1000; ++nTry) {
        const QByteArray sName = _pictureFileName(sType);
        const QString sPath = QString::fromUtf8(picturePath(m_sImgDir, sName));
        const QFileInfo xInfo(sPath);
        if (xInfo.isFile() || xInfo.isSymLink() || xInfo.exists())
            continue;
        QFile xFile(sPath);
        if (!xFile.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(sPath))
                continue; // made by someone else meanwhile
            return;       // the folder cannot take the file: no source
        }
        const qint64 nWritten = xFile.write(sBytes);
        const bool bFlushed = xFile.flush();
        xFile.close();
        if (nWritten == sBytes.size() && bFlushed) {
            xReader.m_sPictSrc = sName;
        } else {
            // A picture that did not fit is not referenced; its partial file goes.
            xFile.remove();
        }
        return;
    }
}
