// One relative-path variable: a name that a stored local path may start with as "${NAME}",
// its folder or file value, and a remark.
#pragma once

#include <QString>

// A value type. Valid when key and value are both non-empty; the normalising setters keep
// a variable either valid or unchanged.
class _CRelaPathVar
{
public:
    _CRelaPathVar() = default;
    _CRelaPathVar(const QString& sKey, const QString& sVal, const QString& sRemark);
    // Reads a "key TAB value TAB remark" line; an unreadable line leaves the variable empty.
    explicit _CRelaPathVar(const QString& sLine);

    // "${NAME}" for the trimmed name; empty for an empty one.
    static QString varName(const QString& sName);
    // Trimmed, upper-cased, every character but ASCII letters, digits and "_" removed.
    static QString validateKey(const QString& sKey);
    // Backslashes become "/" (no trimming).
    static QString validateVal(const QString& sVal);
    // The text holds a reference "${...}" of 1 to 64 characters of 0-9, a-z, "_", "-" (any case).
    static bool existIn(const QString& sText);

    // Stores the normalised fields when key and value stay non-empty; false (fields kept)
    // otherwise. Line breaks and TABs leave the value and become one blank in the remark.
    bool _initWith(const QString& sKey, const QString& sVal, const QString& sRemark);
    // key, separator, value, separator, remark; empty for an invalid variable.
    QString _serialize(const QString& sSep) const;
    // Two or three fields (more are ignored); false for fewer than two or invalid fields.
    bool _unserialize(const QString& sLine, const QString& sSep);
    QString serialize() const { return _serialize(QStringLiteral("\t")); }
    bool unserialize(const QString& sLine) { return _unserialize(sLine, QStringLiteral("\t")); }

    bool isValid() const { return !m_sKey.isEmpty() && !m_sVal.isEmpty(); }

    QString m_sKey;
    QString m_sVal;
    QString m_sRemark;
};
