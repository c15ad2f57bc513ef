// AES through the storage library's cipher streams over an in-memory buffer.
#include "core/AesAlgorithms.h"

#include "core/QLibraryEx.h"
#include "core/QsfStreamOverQIODevice.h"

#include <QBuffer>

namespace {

using CipherFactory = decltype(&create_ostream_aes_encrypt);

// Chains the streams so that bytes written to the cipher pass into the target stream and from
// there through xBuf into xResult. A factory name that does not resolve leaves pCipher null and
// the result empty.
QByteArray runCipher(const char* pszFactory, const QByteArray& xData, const void* pKey, short nKeyLen)
{
    QByteArray xResult;
    if (!pKey || xData.isEmpty() || (nKeyLen != 16 && nKeyLen != 24 && nKeyLen != 32))
        return xResult;
    QBuffer xBuf(&xResult);
    if (!xBuf.open(QIODevice::ReadWrite))
        return QByteArray();
    {
        // The inner scope releases both streams before xBuf is closed, because the target stream
        // works on that buffer.
        _CQsfStreamPtr pTarget = _CQsfStreamOverQIODevice::createStream(&xBuf);
        auto fnFactory = g_xQsfDll.resolveAs<CipherFactory>(pszFactory);
        _CQsfStreamPtr pCipher(fnFactory ? fnFactory(pTarget.get(), pKey, nKeyLen) : nullptr);
        if (pCipher) {
            if (auto fnWrite = g_xQsfDll.resolveAs<decltype(&stream_write)>("stream_write"))
                fnWrite(pCipher.get(), xData.constData(), xData.size());
            pCipher.reset(); // the cipher writes its tail into the target when destroyed
        }
    }
    xBuf.close();
    return xResult;
}

} // namespace

QByteArray _CAesAlgorithms::_encrypt(const QByteArray& xData, const void* pKey, short nKeyLen)
{
    // Encryption and decryption both push their input through a writing stream; only the name of
    // the factory differs.
    return runCipher("create_ostream_aes_encrypt", xData, pKey, nKeyLen);
}

QByteArray _CAesAlgorithms::_decrypt(const QByteArray& xData, const void* pKey, short nKeyLen)
{
    return runCipher("create_ostream_aes_decrypt", xData, pKey, nKeyLen);
}
