// Script value helpers: options under alias names, calls, and the script error box.
#include "widgets/JSValue.h"
#include "widgets/UiResponder.h"

#include <QJSEngine>

#include <gtest/gtest.h>

namespace {

// Checks a thin wrapper around QJSValue on values built by a real QJSEngine. Option lookup is
// tried with several names in one string, calls with functions and with plain numbers, and the
// error box with a real script error. The box test queues its answer in the UI responder first,
// then reads back what was shown.
TEST(JSValue, PropertyTakesTheFirstAliasWithAValue)
{
    QJSEngine xEngine;
    const QJSValue v =
        xEngine.evaluate(QStringLiteral("({sFindPhrase: null, sSearchPhrase: 'text', n: 0, u: undefined})"));
    const _CJSValue x(v);
    // The first name is missing and the second holds null, so the lookup moves on to the third.
    EXPECT_EQ(x.property(QStringLiteral("sFindStr, sFindPhrase, sSearchPhrase")).toString(),
              QStringLiteral("text"));
    EXPECT_EQ(x.property(QStringLiteral("a;n|b")).toInt(), 0); // 0 is a value
    EXPECT_TRUE(x.property(QStringLiteral("none, other")).isUndefined());
    EXPECT_TRUE(x.property(QStringLiteral("u sFindPhrase")).isNull()); // the last listed one that exists
    EXPECT_TRUE(x.property(QString()).isUndefined());
    EXPECT_TRUE(_CJSValue(QJSValue(5)).property(QStringLiteral("n")).isUndefined());
    EXPECT_TRUE(_CJSValue(xEngine.globalObject()).property(QStringLiteral("Math")).isObject());
}

TEST(JSValue, CallRunsFunctionsOnly)
{
    QJSEngine xEngine;
    const _CJSValue xAdd(xEngine.evaluate(QStringLiteral("(function (a, b) { return a + b; })")));
    EXPECT_EQ(xAdd.call({QJSValue(2), QJSValue(3)}).toInt(), 5);
    // Function('return this')() yields the global object, so true means a call without arguments
    // runs with that object as this.
    const _CJSValue xThis(
        xEngine.evaluate(QStringLiteral("(function () { return this === Function('return this')(); })")));
    EXPECT_TRUE(xThis.call().toBool());
    EXPECT_TRUE(_CJSValue(QJSValue(7)).call().isUndefined());
}

TEST(JSValue, ShowErrMsgOnlyForErrors)
{
    _CUiResponder::_CScope xScope;
    QJSEngine xEngine;
    EXPECT_FALSE(_CJSValue(QJSValue(1)).showErrMsg(QStringLiteral("m"), QStringLiteral("f.js")));
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());

    const QJSValue vErr = xEngine.evaluate(QStringLiteral("1;\nnosuch();"), QStringLiteral("x.js"), 1);
    ASSERT_TRUE(vErr.isError());
    _CUiResponder::push(_CUiResponder::_CAnswer::button(0x400));
    EXPECT_TRUE(_CJSValue(vErr).showErrMsg(QString(), QString()));
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    const auto& xBox = _CUiResponder::shown().at(0);
    EXPECT_EQ(xBox.sKind, QStringLiteral("Critical"));
    EXPECT_EQ(xBox.vLines.value(0), QStringLiteral("Uncaught exception running js code."));
    EXPECT_FALSE(xBox.text().contains(QStringLiteral("File:")));
    EXPECT_TRUE(xBox.text().contains(QStringLiteral("\n\nLine: 2\n\nReferenceError")));

    // The first answer is used up, so the second box needs its own; its record lands at index 1.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(0x400));
    EXPECT_TRUE(_CJSValue(vErr).showErrMsg(QStringLiteral("Failed here."), QStringLiteral("x.js")));
    EXPECT_EQ(_CUiResponder::shown().at(1).vLines.mid(0, 3),
              (QStringList{QStringLiteral("Failed here."), QString(), QStringLiteral("File: x.js")}));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

} // namespace
