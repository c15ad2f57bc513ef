// Named values in log output: name=value, no quoting, the stream's spacing kept.
#include "core/NamedVar.h"

#include <gtest/gtest.h>

namespace {

TEST(NamedVar, PrintsAsNameEqualsValue)
{
    QString s;
    // The QDebug is a temporary, so it is finished and its text complete in s when the statement
    // ends. The space after the value is the stream's own, added after each item.
    QDebug(&s) << "Fatal error: Bad resouce data;" << _CNamedVar("sFn", QStringLiteral("/a/b"));
    EXPECT_EQ(s, QStringLiteral("Fatal error: Bad resouce data; sFn=/a/b "));
}

TEST(NamedVar, ValueForms)
{
    struct Case
    {
        QString sOut;
        const char* pszExpected;
    };
    // Generic because _CNamedVar has a different type for each kind of value.
    auto print = [](auto xVar) {
        QString s;
        QDebug(&s) << xVar;
        return s;
    };
    // The texts are made while the table is built. A double keeps six significant digits, so
    // 3.14159265 prints as 3.14159, and a null string leaves nothing after the equals sign.
    const Case vCases[] = {
        {print(_CNamedVar("n", -12)), "n=-12 "},
        {print(_CNamedVar("n", 9000000000L)), "n=9000000000 "},
        {print(_CNamedVar("n", 18000000000000000000UL)), "n=18000000000000000000 "},
        {print(_CNamedVar<qint64>("n", -9000000000LL)), "n=-9000000000 "},
        {print(_CNamedVar("d", 3.14159265)), "d=3.14159 "},
        {print(_CNamedVar("bRO", false)), "bRO=false "},
        {print(_CNamedVar("b", true)), "b=true "},
        {print(_CNamedVar("s", QString())), "s= "},
        {print(_CNamedVar("s", QStringLiteral("say \"hi\"\nnext"))), "s=say \"hi\"\nnext "},
    };
    for (const Case& c : vCases)
        EXPECT_EQ(c.sOut, QString::fromUtf8(c.pszExpected));
}

TEST(NamedVar, StreamStateRestored)
{
    QString s;
    // The last string comes out in quotes, which shows that quoting is switched off only for the
    // named value itself.
    QDebug(&s) << _CNamedVar("a", 1) << _CNamedVar("b", 2) << QStringLiteral("q");
    EXPECT_EQ(s, QStringLiteral("a=1 b=2 \"q\" "));

    QString t;
    QDebug(&t).nospace() << _CNamedVar("a", 1) << _CNamedVar("b", 2) << "x";
    EXPECT_EQ(t, QStringLiteral("a=1b=2x"));
}

} // namespace
