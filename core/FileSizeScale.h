// A byte count as display text with a binary unit (Bytes, KiB ... EiB), and digit grouping.
#pragma once

#include <QString>
#include <QtGlobal>

class _CFileSizeScale
{
public:
    // sEmpty is returned for a size below 1; bSpace puts a blank between number and unit.
    explicit _CFileSizeScale(qint64 nSize, const QString& sEmpty = QString(), bool bSpace = true)
        : m_nSize(nSize), m_sEmpty(sEmpty), m_bSpace(bSpace)
    {
    }

    // "1.5 KiB", "1023 Bytes", "1.00 GiB": fixed decimals per band, "." as decimal point.
    QString _format() const;

    // Digits grouped by three with commas; a negative number gives sNegative unchanged.
    static QString thousandths(qint64 nNum, const QString& sNegative);

    // The unit text of sizes below 1 KiB (the UI text "Info.Hint.Bytes"); "Bytes" until set.
    static void setBytesUnitText(const QString& sText);
    static QString bytesUnitText();

    qint64 m_nSize;
    QString m_sEmpty;
    bool m_bSpace;
};
