// Names of the database layout: default notes, trash marks, random child names.
#include "model/DbLayout.h"

#include <QRegularExpression>

bool isDefNoteFn(const QString& sName, bool bAllowRtf)
{
    static const QString s[] = {QStringLiteral("_~_~_notes.html"), QStringLiteral("_~_~_notes.qrich"),
                                QStringLiteral("_~_~_notes.txt"), QStringLiteral("_~_~_notes.md")};
    for (const QString& x : s)
        if (sName == x)
            return true;
    return bAllowRtf && sName == QLatin1String("_~_~_notes.rtf");
}

bool isTrashedName(const QString& sName)
{
    static const QRegularExpression re(QStringLiteral("\\.~\\.[0-9]+$"));
    const QRegularExpressionMatch m = re.match(sName);
    return m.hasMatch() && m.capturedStart() > 0;
}

bool isInRecycleBin(const QString& sPath)
{
    // Every ".~." with a character of the name before it and only digits after it up to
    // the end of its name.
    const QLatin1String sMark(".~.");
    const int n = sPath.size();
    for (int i = sPath.indexOf(sMark); i >= 0; i = sPath.indexOf(sMark, i + 1)) {
        if (i == 0 || sPath.at(i - 1) == QLatin1Char('/'))
            continue;
        int j = i + sMark.size();
        const int iDigits = j;
        while (j < n && sPath.at(j) >= QLatin1Char('0') && sPath.at(j) <= QLatin1Char('9'))
            ++j;
        if (j > iDigits && (j == n || sPath.at(j) == QLatin1Char('/')))
            return true;
    }
    return false;
}

bool isBelowDataRoot(const QString& sPath)
{
    const QString& sRoot = _CDbLayout::sDataRoot;
    // The library reads names in any case.
    if (sPath.size() <= sRoot.size() || !sPath.startsWith(sRoot, Qt::CaseInsensitive) ||
        sPath.contains(QLatin1Char('\\')))
        return false;
    for (const QStringRef& s : sPath.midRef(sRoot.size()).split(QLatin1Char('/')))
        if (s == QLatin1String(".") || s == QLatin1String(".."))
            return false;
    return true;
}

QString base36LsdFirst(quint32 nValue)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString s;
    do {
        s += QLatin1Char(digits[nValue % 36]);
        nValue /= 36;
    } while (nValue);
    return s;
}
