// Size display texts.
#include "core/FileSizeScale.h"

#include <QRegularExpression>

namespace {

// Built at its first use, so the setter works even from another file's static initializer; setter
// and getter share this one string through the reference.
QString& bytesText()
{
    static QString s_sText = QStringLiteral("Bytes");
    return s_sText;
}

} // namespace

void _CFileSizeScale::setBytesUnitText(const QString& sText)
{
    bytesText() = sText;
}

QString _CFileSizeScale::bytesUnitText()
{
    return bytesText();
}

QString _CFileSizeScale::_format() const
{
    if (m_nSize < 1)
        return m_sEmpty;
    struct Band
    {
        int nShift;
        const char* pszUnit;
        int nDecimals;
    };
    // Largest unit first, because the loop stops at the first band that fits: 1536 is below 1 <<
    // 20, reaches 1 << 10 and gives "1.5 KiB".
    static const Band s_vBands[] = {
        {60, "EiB", 3}, {50, "PiB", 3}, {40, "TiB", 2}, {30, "GiB", 2}, {20, "MiB", 1}, {10, "KiB", 1},
    };
    QString sUnit = bytesText();
    double dDivisor = 1.0;
    int nDecimals = 0;
    for (const Band& b : s_vBands) {
        if (m_nSize >= (qint64(1) << b.nShift)) {
            sUnit = QString::fromLatin1(b.pszUnit);
            dDivisor = double(qint64(1) << b.nShift);
            nDecimals = b.nDecimals;
            break;
        }
    }
    QString sOut;
    sOut.setNum(double(m_nSize) / dDivisor, 'f', nDecimals);
    if (m_bSpace)
        sOut += QLatin1Char(' ');
    return sOut + sUnit;
}

QString _CFileSizeScale::thousandths(qint64 nNum, const QString& sNegative)
{
    if (nNum < 0)
        return sNegative;
    // Matches one to three digits only where a multiple of three digits follows: in 1234567 it
    // takes 1, then 234, which gives "1,234,567".
    static const QRegularExpression s_re(QStringLiteral("(\\d{1,3})(?=(\\d{3})+(?:$|\\.))"));
    return QString::number(nNum).replace(s_re, QStringLiteral("\\1,"));
}
