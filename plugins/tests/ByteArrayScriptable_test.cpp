// The byte array's first operations: construction from texts and byte arrays in the named
// encodings, and the text forms back.
#include "ScriptFixture.h"

#include <gtest/gtest.h>

using plugins_test::_CScriptFixture;

TEST(ByteArrayObject, ConstructionAndTextForms)
{
    _CScriptFixture::expectResults(
        QString(),
        {
            {"var b = new CByteArray(); [b.size(), b.isEmpty()].join()", "0,true"},
            {"new CByteArray('').length()", "0"},
            {"new CByteArray(65).toStr('hex')", "3635"},
            {"new CByteArray(null).toStr('latin1')", "null"},
            {"new CByteArray('\\u00e9', ' utf-8 ').toStr('HEX')", "c3a9"},
            {"new CByteArray('\\u00e9', 'latin1').toStr('hex')", "e9"},
            {"new CByteArray('\\u0416', 'ascii').toStr('hex')", "3f"},
            {"new CByteArray('FF', 'hex').toStr('hex') + new CByteArray('ff', 'Hexadecimal').toStr('hex')",
             "ffff"},
            {"new CByteArray('0a 0b', 'hex').toStr('hex')", "0a00"},
            {"new CByteArray('05a000', 'hex').toStr('hex')", "05a000"},
            {"new CByteArray('6162006364', 'hex').toStr('LATIN1')", "ab"},
            {"new CByteArray('6162006364', 'hex').toStr('ansi')", "ab"},
            {"new CByteArray('aGVsbG8=', 'base64').toStr('utf-8')", "hello"},
            {"new CByteArray('hello', 'utf8').base64() + ' ' + new CByteArray('hi', 'utf8').toBase64()",
             "aGVsbG8= aGk="},
            {"new CByteArray('hello', 'utf8').toStr('base64')", "aGVsbG8="},
            {"new CByteArray('caf\\u00e9', 'utf8').codecName()", "UTF-8"},
            {"new CByteArray('efbbbf41', 'hex').toStr()", "A"},
            {"new CByteArray().codecName()", ""},
            {"new CByteArray('text').toStr()", "text"},
        });
}

TEST(ByteArrayObject, OtherByteArrays)
{
    const auto x = _CScriptFixture::evaluate("var a = new CByteArray('abc', 'utf8');"
                                             "var inCtor = new CByteArray(a);"
                                             "var b = new CByteArray('zz', 'utf8'); b.init(a);"
                                             "var c = new CByteArray('zz', 'utf8'); c.init();"
                                             "[inCtor.size(), b.toStr('latin1'), c.size()].join()");
    EXPECT_EQ(x.sResult, "0,abc,0");
    EXPECT_EQ(x.logLines("Cannot call qjsEngine(this) from within CByteArray::ctor;", 2).size(), 1);
    const auto xOdd = _CScriptFixture::evaluate("new CByteArray('abc', 'hex').size()");
    EXPECT_EQ(xOdd.sResult, "1");
    EXPECT_EQ(
        xOdd.logLines("Odd number of hexadecimal characters supplied to initialize CByteArray.", 1).size(),
        1);
    EXPECT_EQ(xOdd.logLines("nLen=3").size(), 1);
}
