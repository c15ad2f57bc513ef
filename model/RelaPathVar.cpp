// Relative-path variables: normalising, reading and writing one variable.
#include "model/RelaPathVar.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
// TAB is in the class because serialize() separates fields with it: one left inside a value or
// remark would shift the fields when the line is read back.
const QRegularExpression& lineBreaks()
{
    static const QRegularExpression re(QStringLiteral("[\\r\\n\\t]+"));
    return re;
}
} // namespace

// The result is dropped, so rejected input leaves all three fields empty; callers check isValid().
_CRelaPathVar::_CRelaPathVar(const QString& sKey, const QString& sVal, const QString& sRemark)
{
    (void)_initWith(sKey, sVal, sRemark);
}

_CRelaPathVar::_CRelaPathVar(const QString& sLine)
{
    (void)unserialize(sLine);
}

QString _CRelaPathVar::varName(const QString& sName)
{
    const QString s = sName.trimmed();
    return s.isEmpty() ? QString() : QStringLiteral("${%1}").arg(s);
}

QString _CRelaPathVar::validateKey(const QString& sKey)
{
    // ASCII word characters only: no Unicode classes.
    static const QRegularExpression reNonWord(QStringLiteral("[^A-Za-z0-9_]"));
    // Different spellings can meet in one key: " my-dir 1 " and "MYDIR1" both give "MYDIR1".
    return sKey.trimmed().toUpper().remove(reNonWord);
}

QString _CRelaPathVar::validateVal(const QString& sVal)
{
    QString s = sVal;
    return s.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

bool _CRelaPathVar::existIn(const QString& sText)
{
    // Unanchored, so a reference anywhere in the text counts, whether or not such a variable is
    // defined.
    static const QRegularExpression re(QStringLiteral("\\$\\{[0-9a-z_-]{1,64}\\}"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sText).hasMatch();
}

bool _CRelaPathVar::_initWith(const QString& sKey, const QString& sVal, const QString& sRemark)
{
    const QString k = validateKey(sKey);
    const QString v = validateVal(sVal.trimmed().remove(lineBreaks()));
    const QString r = sRemark.trimmed().replace(lineBreaks(), QStringLiteral(" "));
    // Checked while the results are still in locals, so a refusal leaves the previous fields
    // whole.
    if (k.isEmpty() || v.isEmpty())
        return false;
    m_sKey = k;
    m_sVal = v;
    m_sRemark = r;
    return true;
}

QString _CRelaPathVar::_serialize(const QString& sSep) const
{
    if (!isValid())
        return QString();
    return m_sKey + sSep + m_sVal + sSep + m_sRemark;
}

bool _CRelaPathVar::_unserialize(const QString& sLine, const QString& sSep)
{
    // Empty parts keep their positions: "A", TAB, TAB, "note" has an empty value and is refused,
    // instead of "note" becoming the value.
    const QStringList v = sLine.split(sSep, Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (v.size() < 2)
        return false;
    return _initWith(v.at(0), v.at(1), v.size() > 2 ? v.at(2) : QString());
}
