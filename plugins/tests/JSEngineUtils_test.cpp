// Publishing objects and classes under global names, and the script value helpers.
#include "plugins/ByteArrayScriptable.h"
#include "plugins/GlobalScriptable.h"
#include "plugins/JSEngineUtils.h"
#include "widgets/JSValue.h"
#include "widgets/UiResponder.h"

#include <QJSEngine>

#include <gtest/gtest.h>

namespace {
// A small probe object and the CByteArray class are published in a bare QJSEngine with the
// overloads of _CJSEngineUtils::extend, and short scripts then show which global names exist and
// what they hold. The later tests wrap script values in _CJSValue to look up properties, call
// functions and show an error box, with the answers to the box queued in _CUiResponder beforehand.
// Each test has its own engine, so globals do not pass from one to another.
class _CProbe : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE int twice(int n) const { return 2 * n; }
    // The default argument makes moc list a second form without parameters, which is why a script
    // can call hello() with nothing.
    Q_INVOKABLE QString hello(const QString& s = QStringLiteral("you")) const { return "hello " + s; }
public slots:
    // A slot is in the meta-object too, but is not marked invokable. It shows that extend() tells
    // the two kinds apart.
    void notPublished() {}
};
} // namespace

TEST(JSEngineUtils, ObjectUnderSeveralNames)
{
    QJSEngine e;
    // Commas, semicolons, blanks, bars, colons and plus signs all separate object names. Empty
    // parts are not counted, so " , ,only" sets one name.
    const struct
    {
        const char* pszNames;
        int nSet;
        const char* pszSame; // names that must hold the one object
    } vCases[] = {
        {"plugin,ui,app", 3, "plugin ui app"},
        {"p1; p2 |p3 :p4+ p5", 5, "p1 p2 p3 p4 p5"},
        {" , ,only", 1, "only"},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszNames);
        EXPECT_EQ(_CJSEngineUtils::extend(&e, QString::fromLatin1(c.pszNames), new _CProbe), c.nSet);
        const QStringList v = QString::fromLatin1(c.pszSame).split(' ');
        for (const QString& s : v)
            EXPECT_TRUE(e.evaluate(s + " === " + v.first()).toBool()) << s.toStdString();
    }
    // The engine outlives the loop, so p3 from the second case is still there.
    EXPECT_EQ(e.evaluate("p3.twice(21)").toInt(), 42);
    _CProbe xLocal;
    EXPECT_EQ(_CJSEngineUtils::extend(nullptr, "x", &xLocal), -1);
    EXPECT_EQ(_CJSEngineUtils::extend(&e, QString(), &xLocal), -1);
    // The cast picks the overload for objects; a bare nullptr would fit the one for classes just
    // as well.
    EXPECT_EQ(_CJSEngineUtils::extend(&e, "x", static_cast<QObject*>(nullptr)), -1);
}

TEST(JSEngineUtils, ClassNamesSplitAtCommasOnly)
{
    QJSEngine e;
    EXPECT_EQ(_CJSEngineUtils::extend(&e, "CByteArray, CBytes", &_CByteArrayScriptable::staticMetaObject), 2);
    EXPECT_EQ(e.evaluate("new CBytes('abc', 'utf8').size()").toInt(), 3);
    EXPECT_EQ(e.evaluate("CBytes === CByteArray").toBool(), true);
    // For classes the semicolon is part of the name, so one global is set. Script code cannot
    // write that name as an identifier, hence the lookup with hasProperty().
    EXPECT_EQ(_CJSEngineUtils::extend(&e, "A;B", &_CByteArrayScriptable::staticMetaObject), 1);
    EXPECT_TRUE(e.globalObject().hasProperty("A;B"));
    EXPECT_EQ(_CJSEngineUtils::extend(&e, "X", static_cast<const QMetaObject*>(nullptr)), -1);
}

TEST(JSEngineUtils, GlobalFunctionsFromInvokables)
{
    QJSEngine e;
    // Success is 0 here, not a count of names. The object itself is also reachable as g_xGlobal,
    // so the next line adds 8 and 2.
    EXPECT_EQ(_CJSEngineUtils::extend(&e, new _CProbe), 0);
    EXPECT_EQ(e.evaluate("twice(4) + g_xGlobal.twice(1)").toInt(), 10);
    EXPECT_EQ(e.evaluate("hello()").toString(), "hello you");
    EXPECT_EQ(e.evaluate("hello('me')").toString(), "hello me");
    EXPECT_TRUE(e.evaluate("typeof notPublished").toString() == "undefined");
    // deleteLater is a slot that QObject brings along, and it must not become a global function.
    // typeof gives "undefined" for an unknown name instead of throwing.
    EXPECT_TRUE(e.evaluate("typeof deleteLater").toString() == "undefined");
    EXPECT_EQ(_CJSEngineUtils::extend(&e, static_cast<QObject*>(nullptr)), -1);
}

TEST(JSValue, PropertyUnderAliases)
{
    QJSEngine e;
    const QJSValue o = e.evaluate("({sFindPhrase: null, sSearchPhrase: 'text', n: 0, u: undefined})");
    // The first alias with a value other than null or undefined wins, and 0 counts as a value. In
    // the first case sFindStr is missing and sFindPhrase is null, so sSearchPhrase gives "text".
    // With no such value left, a null that was met is returned rather than undefined.
    const struct
    {
        const char* pszNames;
        const char* pszExpected; // "undefined", "null" or a value's text
    } vCases[] = {
        {"sFindStr, sFindPhrase, sSearchPhrase", "text"},
        {"sFindStr;sFindPhrase", "null"},
        {"u | sFindStr", "undefined"},
        {"n,sSearchPhrase", "0"},
        {"a b\tc", "undefined"},
        {"", "undefined"},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszNames);
        const QJSValue v = _CJSValue(o).property(QString::fromLatin1(c.pszNames));
        const QString s = v.isUndefined() ? "undefined" : v.isNull() ? "null" : v.toString();
        EXPECT_EQ(s, QString::fromLatin1(c.pszExpected));
    }
    EXPECT_TRUE(_CJSValue(QJSValue(5)).property("x").isUndefined());
}

TEST(JSValue, CallAndErrorBox)
{
    QJSEngine e;
    EXPECT_EQ(
        _CJSValue(e.evaluate("(function(a, b) { return a + b; })")).call({QJSValue(2), QJSValue(3)}).toInt(),
        5);
    EXPECT_TRUE(_CJSValue(QJSValue(7)).call().isUndefined());

    _CUiResponder::_CScope xScope;
    // The faulty statement stands on the third line of the script, which is where "Line: 3" below
    // comes from.
    const QJSValue xErr = e.evaluate("var a = 1;\n\nnull.x;", "f.js");
    ASSERT_TRUE(xErr.isError());
    // Two answers serve two boxes. The third showErrMsg() gets a value that is no error, returns
    // false and shows nothing, so the list of shown boxes stays at two.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(0x400));
    _CUiResponder::push(_CUiResponder::_CAnswer::button(0x400));
    EXPECT_TRUE(_CJSValue(xErr).showErrMsg("Something failed.", "/p/f.js"));
    EXPECT_TRUE(_CJSValue(xErr).showErrMsg(QString(), QString()));
    EXPECT_FALSE(_CJSValue(QJSValue("no error")).showErrMsg("x", "y"));
    const auto& v = _CUiResponder::shown();
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v[0].sKind, "Critical");
    EXPECT_EQ(v[0].vLines.mid(0, 6),
              (QStringList{"Something failed.", "", "File: /p/f.js", "", "Line: 3", ""}));
    EXPECT_TRUE(v[0].vLines.value(6).startsWith("TypeError:"));
    // An empty message is replaced by a default text, and an empty path drops the file line with
    // its blank line, so "Line: 3" moves from index 4 to index 2.
    EXPECT_EQ(v[1].vLines.mid(0, 4), (QStringList{"Uncaught exception running js code.", "", "Line: 3", ""}));
    EXPECT_FALSE(v[1].text().contains("File:"));
}

#include "JSEngineUtils_test.moc"
