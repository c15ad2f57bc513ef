// The script big integer "CBigInt": one integer of any size over GMP (_CMpz), changed in
// place by arithmetic, compared, written in bases 2 to 62 and as bytes, and RSA key pairs.
#pragma once

#include "plugins/Mpz.h"

#include <QJSValue>
#include <QObject>
#include <QString>

class QJSEngine;

class _CBigIntScriptable : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE _CBigIntScriptable();
    Q_INVOKABLE explicit _CBigIntScriptable(const QJSValue& d);
    Q_INVOKABLE _CBigIntScriptable(const QJSValue& d, int b);
    Q_INVOKABLE _CBigIntScriptable(const QJSValue& d, int b, const QString& symbols);
    // A copy of the value.
    explicit _CBigIntScriptable(const _CMpz& x);
    ~_CBigIntScriptable() override;

    // A new engine-owned big integer holding a copy of x.
    static QJSValue _makeJSValue(QJSEngine& xEngine, const _CMpz& x);
    // The big integer of a script value; null when it is none.
    static _CBigIntScriptable* fromJSValue(const QJSValue& v);

    const _CMpz& value() const { return m_xValue; }

    // Replaces the value: undefined 0, a number (ToUint32), a text in base b with the
    // symbols, another big integer or a byte array (unsigned big-endian).
    Q_INVOKABLE bool init(const QJSValue& d = QJSValue(), int b = 10, const QString& symbols = QString());
    Q_INVOKABLE QJSValue clone() const;
    Q_INVOKABLE bool isNeg() const;
    Q_INVOKABLE void clear();
    Q_INVOKABLE bool swap(const QJSValue& d);
    Q_INVOKABLE bool add(const QJSValue& d);
    Q_INVOKABLE bool sub(const QJSValue& d);
    Q_INVOKABLE bool mul(const QJSValue& d);
    // Truncating division by the big integer d; r (another big integer) takes the remainder.
    Q_INVOKABLE bool tdiv(const QJSValue& d, const QJSValue& r);
    Q_INVOKABLE bool pow(const QJSValue& exp);
    Q_INVOKABLE bool powm(const QJSValue& exp, const QJSValue& mod);
    Q_INVOKABLE void neg();
    Q_INVOKABLE void abs();
    // -1, 0, 1; -2 when d cannot be compared.
    Q_INVOKABLE int compare(const QJSValue& d) const;
    Q_INVOKABLE int equals(const QJSValue& d) const;
    Q_INVOKABLE int lt(const QJSValue& d) const;
    Q_INVOKABLE int le(const QJSValue& d) const;
    Q_INVOKABLE int gt(const QJSValue& d) const;
    Q_INVOKABLE int ge(const QJSValue& d) const;
    Q_INVOKABLE double limbs() const;
    Q_INVOKABLE double bytes() const;
    Q_INVOKABLE double sizeInBase(int base) const;
    Q_INVOKABLE double bits() const;
    Q_INVOKABLE double toLong() const;
    Q_INVOKABLE QString toStr(int base = 16, const QString& symbols = QString()) const;
    Q_INVOKABLE QJSValue toByteArray() const;
    Q_INVOKABLE int maxNumberBaseSupported() const;
    Q_INVOKABLE QString defaultSymbolsForNumberBase(int base) const;
    // {base, prefix} of a number text; undefined when no base fits.
    Q_INVOKABLE QJSValue numberBaseOf(const QString& s, bool bSpeculate = true) const;
    // {p, q, n, e, d, s} as big integers; undefined when no key was made.
    Q_INVOKABLE QJSValue rsaKeyGen(int nBits = 1024, int nSeed = 0) const;

    // The set-up script of every run: a global zero and the four functions that do not
    // depend on the value, callable on the constructor.
    static const char* setUpScript();

private:
    QJSValue makeJSValue(const _CMpz& x) const;

    _CMpz m_xValue;
};
