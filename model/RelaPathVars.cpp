// A database's relative-path variable table.
#include "model/RelaPathVars.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>

QString _CRelaPathVars::_serialize(const QString& sSep) const
{
    QStringList v;
    // sSep only goes between variables; the fields within each one are always separated by TAB.
    for (const _CRelaPathVar& x : m_vItems)
        v << x.serialize();
    return v.join(sSep);
}

void _CRelaPathVars::_unserialize(const QString& sText, const QString& sSep)
{
    const QStringList vLines = sText.split(sSep, Qt::KeepEmptyParts);
    for (const QString& sLine : vLines) {
        // Skipped without a warning, so a line end after the last variable is harmless.
        if (sLine.trimmed().isEmpty())
            continue;
        // The constructor normalises the key, so "my-dir" after "MYDIR" is caught as a duplicate
        // below.
        const _CRelaPathVar x(sLine);
        if (!x.isValid())
            qWarning() << "Invalid relative-path variable:" << sLine;
        else if (exists(x.m_sKey))
            qWarning() << "Duplicate variable detected;" << x.m_sKey + QLatin1Char(':') + x.m_sVal;
        else
            m_vItems.push_back(x);
    }
}

bool _CRelaPathVars::exists(const QString& sKey) const
{
    _CRelaPathVar x;
    return itemOf(sKey, x);
}

bool _CRelaPathVars::setVar(const QString& sKey, const QString& sVal, const QString& sRemark)
{
    const QString k = _CRelaPathVar::validateKey(sKey);
    if (k.isEmpty())
        return false;
    bool bChanged = false;
    // Removing first keeps keys unique and also serves the empty value, which then adds nothing.
    // Setting the same value again still counts as a change.
    if (exists(k)) {
        remove(k);
        bChanged = true;
    }
    const QString v = sVal.trimmed();
    if (!v.isEmpty()) {
        const _CRelaPathVar x(k, v, sRemark.trimmed());
        if (x.isValid()) {
            m_vItems.push_back(x);
            bChanged = true;
        }
    }
    if (bChanged)
        setModified();
    return bChanged;
}

int _CRelaPathVars::remove(const QString& sKey)
{
    const QString k = _CRelaPathVar::validateKey(sKey);
    if (k.isEmpty())
        return 0;
    // remove_if moves the kept items forward in their order and returns the new end; the count is
    // taken before erase, which invalidates that iterator.
    const auto it = std::remove_if(m_vItems.begin(), m_vItems.end(),
                                   [&](const _CRelaPathVar& x) { return x.m_sKey == k; });
    const int n = int(m_vItems.end() - it);
    m_vItems.erase(it, m_vItems.end());
    if (n > 0)
        setModified();
    return n;
}

QString _CRelaPathVars::valOf(const QString& sKey) const
{
    _CRelaPathVar x;
    // Stored values are never empty, so an empty result means that the key is unknown.
    return itemOf(sKey, x) ? x.m_sVal.trimmed() : QString();
}

bool _CRelaPathVars::itemOf(const QString& sKey, _CRelaPathVar& xItem) const
{
    const QString k = _CRelaPathVar::validateKey(sKey);
    if (k.isEmpty())
        return false;
    // On a miss xItem keeps what the caller had in it.
    for (const _CRelaPathVar& x : m_vItems) {
        if (x.m_sKey == k) {
            xItem = x;
            return true;
        }
    }
    return false;
}

void _CRelaPathVars::readLinkEntryText(const QString& sText)
{
    // Cleared first because _unserialize only appends and skips keys already present: old entries
    // would otherwise win over those being read.
    m_vItems.clear();
    _unserialize(sText, QStringLiteral("\r\n"));
}
