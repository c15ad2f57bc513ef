// The script big integer and the byte array's RSA methods, against Python's int and
// openssl: text in every base, arithmetic, bytes, key pairs and the block layout.
#include "PythonHelper.h"
#include "ScriptFixture.h"

#include "core/QLibraryEx.h"
#include "plugins/Mpz.h"

#include <QProcess>

#include <gtest/gtest.h>

using plugins_test::_CScriptFixture;
using plugins_test::_CScriptRun;
using plugins_test::runPython;

namespace {

// The value a script computes against the value Python computes, case by case.
struct _CCrossCase
{
    // A script expression, evaluated straight after the prelude. Cases that try several things
    // return one array joined with commas, so a single string carries every value to compare.
    const char* pszJs;
    // The matching Python expression. It is placed inside print(), so it must print exactly one
    // line; a second line would shift the answers of all later cases.
    const char* pszPy;
};

// Runs Python once for the whole table and the script engine once per case, then compares output
// line i with case i. The script prelude is evaluated again for each case, so X and Y start from
// their original values whatever an earlier case did to them.
void expectSameAsPython(const QString& sJsPrefix, const QString& sPyPrefix, const QList<_CCrossCase>& vCases)
{
    QString sPy = sPyPrefix + QStringLiteral("\n");
    for (const _CCrossCase& c : vCases)
        sPy += QStringLiteral("print(%1)\n").arg(QString::fromUtf8(c.pszPy));
    // ASSERT inside a helper ends only this function, not the calling test, so nothing placed
    // after a call may rely on the comparison having run.
    const auto r = runPython(sPy);
    ASSERT_EQ(r.nExit, 0) << r.sErr.toStdString();
    const QStringList vWant = r.sOut.split(QLatin1Char('\n'));
    // Output ending in a newline splits into one extra empty string: two cases give "a\nb\n" and
    // three parts. The list may therefore be longer than the table, but a shorter one would make
    // at(i) run past its end.
    ASSERT_GE(vWant.size(), vCases.size());
    for (int i = 0; i < vCases.size(); ++i) {
        SCOPED_TRACE(vCases.at(i).pszJs);
        const _CScriptRun x = _CScriptFixture::evaluate(sJsPrefix + QString::fromUtf8(vCases.at(i).pszJs));
        EXPECT_EQ(x.sResult.toStdString(), vWant.at(i).toStdString());
    }
}

// tob() writes digits, then upper case, then lower case, the order the script's toStr() has to
// match; its loop runs at least once, so zero gives "0". tdiv() exists because Python's // rounds
// down while the script's division truncates toward zero: -7 by 2 is -4 with // but -3 here, with
// remainder -1.
const char* const c_pszPyPrelude = "A='0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz'\n"
                                   "def tob(n,b):\n"
                                   "  s='-' if n<0 else ''; n=abs(n); d=''\n"
                                   "  while True:\n"
                                   "    d=A[n%b]+d; n//=b\n"
                                   "    if n==0: break\n"
                                   "  return s+d\n"
                                   "def tdiv(a,b):\n"
                                   "  q=abs(a)//abs(b)\n"
                                   "  return q if (a<0)==(b<0) else -q\n"
                                   "X=int('9'*40)+12345\nY=-(2**131+977)\n";

// These must stay the same numbers as in the Python prelude: X is 10^40-1+12345 and Y is
// -(2^131+977), written out in decimal. X is built with clone() and add(), so a break in either
// shows up in nearly all cases.
const char* const c_pszJsPrelude =
    "function B(s,b){return new CBigInt(s, b===undefined?10:b);}\n"
    "var X=B('9999999999999999999999999999999999999999').clone(); X.add(B('12345'));\n"
    "var Y=B('-2722258935367507707706996859454145692625');\n";

} // namespace

TEST(BigIntObject, TextInEveryBaseAndArithmeticAgreeWithPython)
{
    QList<_CCrossCase> vCases;
    // _CCrossCase holds bare pointers, so the generated texts need an owner. This list must stay
    // alive and unchanged until expectSameAsPython() returns.
    QList<QByteArray> vKeep;
    // 62 is the highest base, as the digits, capitals and small letters together give 62 symbols.
    // Each base checks the text itself and then reads it back, for a positive and a negative
    // number. No text starts with "0", so the prefix rules of reading cannot override the base
    // passed in.
    for (int b = 2; b <= 62; ++b) {
        vKeep << QStringLiteral("[X.toStr(%1), B(X.toStr(%1), %1).toStr(10), Y.toStr(%1), B(Y.toStr(%1), "
                                "%1).toStr(10)].join()")
                     .arg(b)
                     .toUtf8();
        vKeep << QStringLiteral("','.join([tob(X,%1), str(X), tob(Y,%1), str(Y)])").arg(b).toUtf8();
    }
    // Entries come in pairs: the even index is the script expression, the odd one the Python
    // expression for the same base.
    for (int i = 0; i < vKeep.size(); i += 2)
        vCases << _CCrossCase{vKeep.at(i).constData(), vKeep.at(i + 1).constData()};
    // Arithmetic changes the object itself and returns success, hence the "true," before each
    // value and the clone() that keeps X and Y intact. tdiv() leaves the quotient in the object
    // and the remainder in its second argument, with the dividend's sign. A negative modulus
    // counts by its size, so the inverse is taken modulo abs(Y). toByteArray() gives the
    // magnitude, big-endian, without the sign. Limbs have 64 bits: X has 133 bits, so 3 limbs and
    // 24 bytes.
    vCases << _CCrossCase{"var a=X.clone(); [a.add(Y), a.toStr(10)].join()", "'true,'+str(X+Y)"}
           << _CCrossCase{"var a=X.clone(); [a.sub(Y), a.toStr(10)].join()", "'true,'+str(X-Y)"}
           << _CCrossCase{"var a=X.clone(); [a.mul(Y), a.toStr(10)].join()", "'true,'+str(X*Y)"}
           << _CCrossCase{"var a=X.clone(), r=B(); [a.tdiv(Y,r), a.toStr(10), r.toStr(10)].join()",
                          "'true,'+str(tdiv(X,Y))+','+str(X-tdiv(X,Y)*Y)"}
           << _CCrossCase{"var a=Y.clone(), r=B(); [a.tdiv(B('7'),r), a.toStr(10), r.toStr(10)].join()",
                          "'true,'+str(tdiv(Y,7))+','+str(Y-tdiv(Y,7)*7)"}
           << _CCrossCase{"var a=Y.clone(); [a.pow(7), a.toStr(10)].join()", "'true,'+str(Y**7)"}
           << _CCrossCase{"var a=Y.clone(); [a.powm(X, B('1000000007')), a.toStr(10)].join()",
                          "'true,'+str(pow(Y,X,1000000007))"}
           << _CCrossCase{"var a=X.clone(); [a.powm(B('-1'), Y), a.toStr(10)].join()",
                          "'true,'+str(pow(X,-1,abs(Y)))"}
           << _CCrossCase{"[X.compare(Y), Y.compare(X), X.compare(X.clone()), X.gt(Y), X.le(Y)].join()",
                          "'1,-1,0,1,0'"}
           << _CCrossCase{"X.toByteArray().toStr('hex') + ',' + Y.toByteArray().toStr('hex')",
                          "X.to_bytes((X.bit_length()+7)//"
                          "8,'big').hex()+','+abs(Y).to_bytes((abs(Y).bit_length()+7)//8,'big').hex()"}
           << _CCrossCase{"[X.bits(), X.sizeInBase(2), X.limbs(), X.bytes()].join()",
                          "','.join(map(str,[X.bit_length(), X.bit_length(), (X.bit_length()+63)//64, "
                          "(X.bit_length()+63)//64*8]))"};
    expectSameAsPython(QString::fromUtf8(c_pszJsPrelude), QString::fromUtf8(c_pszPyPrelude), vCases);
}

// Covers the edges where Python is no reference: the script's own rules for guessing bases,
// converting arguments and refusing them. A refused operation returns false and leaves the old
// value, while a refused init() on a new object leaves 0.
TEST(BigIntObject, ReadingWritingAndFailures)
{
    // Some rows worked out: "0755" is read as octal despite base 10, 7*64+5*8+5=493, while "09"
    // cannot be octal and stays 9. "12" in base 2 has a digit too large, so base 3 is used, 3+2=5.
    // "zz" in base 62 is 61*62+61=3843. With the symbols "9876543210" the digit 9 means 0 and 8
    // means 1, so "98" is 1. Comparing with something that is not a number gives -2, and the tests
    // built on it such as lt() and ge() then give 0.
    _CScriptFixture::expectResults(
        "function B(s,b,y){return new CBigInt(s, b===undefined?10:b, y||'');}\n",
        {
            // reading: prefixes win, guessed bases correct the given one
            {"[B('0x1F').toStr(10), B('0755').toStr(10), B('09').toStr(10), B('1F').toStr(10), "
             "B('-12').toStr(10),"
             " B('--12').toStr(10), B('+-12').toStr(10)].join()",
             "31,493,9,31,-12,-12,-12"},
            {"var a=new CBigInt(); [a.init('   '), a.toStr(10), a.init('0b102'), a.toStr(10)].join()",
             "false,0,false,0"},
            {"[B('z',0).toStr(10), B('zz',62).toStr(10), B('101',2).toStr(10), B('12',2).toStr(10)].join()",
             "35,3843,5,5"},
            {"[B('98',10,'9876543210').toStr(10), new CBigInt().init('ff',16,'0123456789abcdef')].join()",
             "1,false"},
            // a character outside 33..127 inside the digits is refused
            {"var a=new CBigInt(); [a.init('1 0'), a.toStr(10), a.init('12\\u00e9'), a.toStr(10)].join()",
             "false,0,false,0"},
            // writing
            {"[B('255').toStr(16), B('255').toStr(2), B('-5').toStr(2), B('5').toStr(2,'ab'), "
             "B('5').toStr(1),"
             " B('5').toStr(63), B('255').toStr(), B('-255').toStr(10), B('0').toStr(36)].join()",
             "FF,11111111,-101,bab,,,FF,-255,0"},
            // numbers are ToUint32
            {"[new CBigInt(-1).toStr(10), new CBigInt(2.9).toStr(10), new CBigInt().toStr(10),"
             " B('4294967296').compare(-1)].join()",
             "4294967295,2,0,1"},
            {"var a=new CBigInt(null); a.toStr(10)", "0"},
            {"[B('-123456789012').toLong(), B('9007199254740991').toLong(), B('0').toLong()].join()",
             "-123456789012,9007199254740991,0"},
            // objects reach the value only through init
            {"var b=B('77'); var a=new CBigInt(b); var r=[a.toStr(10)]; a.init(b); r.push(a.toStr(10));"
             "a.init(new CByteArray('0100','hex')); r.push(a.toStr(10)); a.init(new CByteArray()); "
             "r.push(a.toStr(10));"
             "r.push(a.init({})); r.join()",
             "0,77,256,0,false"},
            {"var a=B('5'); [a.add(5), a.toStr(10), a.add(B('5')), a.toStr(10), a.add(new CByteArray('x')), "
             "a.toStr(10)].join()",
             "false,5,true,10,false,10"},
            {"var a=B('-7'), r=B(); [a.tdiv(B('2'),r), a.toStr(10), r.toStr(10), a.tdiv(B('0'),r), "
             "a.tdiv(5,r),"
             " a.tdiv(B('2'),a), a.toStr(10)].join()",
             "true,-3,-1,false,false,false,-3"},
            {"var a=B('4'); [a.powm(13,497), a.toStr(10), a.powm(2,0), a.powm('x',5), a.toStr(10)].join()",
             "true,445,false,false,445"},
            // a negative exponent without an inverse is refused rather than dividing by zero
            {"var a=B('4'); [a.powm(B('-1'), B('8')), a.toStr(10), a.powm(B('-1'), B('7')), "
             "a.toStr(10)].join()",
             "false,4,true,2"},
            {"var a=B('3'); [a.compare('3'), a.lt('3'), a.le('3'), a.gt('3'), a.ge('3'), a.equals('3'), "
             "a.compare(B('3')),"
             " a.equals(3), a.compare(new CByteArray())].join()",
             "-2,0,0,0,0,0,0,1,-2"},
            {"[B('-256').toByteArray().toStr('hex'), B('0').toByteArray().size(), "
             "B('65535').toByteArray().toStr('hex')].join()",
             "0100,0,ffff"},
            {"var a=B('0'); [a.limbs(), a.bytes(), a.bits(), a.sizeInBase(1), a.sizeInBase(63), "
             "B('255').sizeInBase(16)].join()",
             "0,0,1,0,0,2"},
            {"var a=B('12345'); a.clear(); var r=[a.toStr(10), a.add(B('2')), a.toStr(10), a.isNeg()]; "
             "a.neg(); r.push(a.isNeg());"
             " a.abs(); r.push(a.toStr(10)); r.join()",
             "0,true,2,false,true,2"},
            {"var a=B('1'), b=B('2'); [a.swap(b), a.toStr(10), b.toStr(10), a.swap(3)].join()",
             "true,2,1,false"},
            // results too large for memory are refused
            {"var a=B('3'); [a.pow(200000000), a.toStr(10), a.pow(2), a.toStr(10)].join()", "false,3,true,9"},
            // the four functions on the constructor
            {"[CBigInt.maxNumberBaseSupported(), CBigInt.defaultSymbolsForNumberBase(16), "
             "CBigInt.defaultSymbolsForNumberBase(63),"
             " typeof g_xBigInt, g_xBigInt.toStr(10)].join()",
             "62,0123456789ABCDEF,,object,0"},
            {"function f(s,b){var x=b===undefined?CBigInt.numberBaseOf(s):CBigInt.numberBaseOf(s,b); return "
             "x===undefined?'u':x.base+':'+x.prefix;}"
             "[f('0x1f'), f('0755'), f('123'), f('123',false), f(''), f('  '), f(' -0x1F '), f('0x'), "
             "f('0xZZ')].join()",
             "16:0x,8:0,4:,u,u,u,16:-0x,16:0x,u"},
            // byte arrays take big integers as their bytes
            {"var b=new CByteArray(); [b.append(B('256')), b.append(B('0')), b.toStr('hex'), new "
             "CByteArray('0100','hex').toBigInt().toStr(10),"
             " new CByteArray().toBigInt().toStr(10)].join()",
             "2,0,0100,256,0"},
            {"[new CByteArray('abc').rsaEncrypt(1,2).size(), new CByteArray('abc').rsaEncrypt(new CBigInt(), "
             "new CBigInt(3)).size()].join()",
             "0,0"},
        });
    // Three separate mistakes in one script: each message must be logged exactly once, so a
    // failure that is reported twice also fails here.
    const _CScriptRun x =
        _CScriptFixture::evaluate("new CBigInt('0b102'); new CBigInt(null); new CBigInt(1).add(1); 1");
    EXPECT_EQ(x.logLines(QStringLiteral("Bad or invalid big integer:")).size(), 1);
    EXPECT_EQ(x.logLines(QStringLiteral("Failed to create big integer from:")).size(), 1);
    EXPECT_EQ(x.logLines(QStringLiteral("Invalid big integer to add():")).size(), 1);
    // Joining 70000 empty slots gives 69999 letters, just above the 65536 bytes at which the
    // warning starts. That is 559992 bits, but "a" is 0x61 and its top bit is 0, so the number has
    // 559991.
    const _CScriptRun y =
        _CScriptFixture::evaluate("new CByteArray(new Array(70000).join('a')).toBigInt().bits()");
    EXPECT_EQ(y.sResult, QStringLiteral("559991"));
    EXPECT_EQ(y.logLines(QStringLiteral(
                             "Creating big number from large memory buffer larger than: 65536 nBytes=69999"))
                  .size(),
              1);
}

// Calls must return their failure value, not crash, when the library's functions cannot be
// reached.
TEST(BigIntObject, EveryMethodFailsWithoutGmp)
{
    // The library object is shared by the whole test program, so its path is remembered to load it
    // again for the tests that follow.
    const QString sPath = g_xGmpDll.path();
    ASSERT_TRUE(g_xGmpDll.setLibrary(QString(), true) || !g_xGmpDll.isLoaded());
    // The key generator's result goes through String() because join() prints undefined as an empty
    // string, which would look the same as an empty text.
    const _CScriptRun x =
        _CScriptFixture::evaluate("var a=new CBigInt('5'), b=new CBigInt(7), r=new CBigInt();"
                                  "[a.toStr(10), a.add(b), a.mul(b), a.tdiv(b,r), a.pow(2), a.powm(2,3), "
                                  "a.compare(b), a.equals(b), a.bits(),"
                                  " a.toByteArray().size(), String(CBigInt.rsaKeyGen(128, 5)), a.init('9'), "
                                  "a.swap(b), new CByteArray('ab').toBigInt().toStr(10)].join()");
    (void)g_xGmpDll.setLibrary(sPath, true);
    // GMP keeps its allocation functions inside the loaded library, and a newly loaded copy starts
    // with the defaults, so this has to come after the reload.
    _CMpz::hookMemoryFunctions();
    // Read in call order: empty text from toStr(), false from each changing method, -2 from
    // compare(), then zeros. The comma at the end is the empty text of the last toStr().
    EXPECT_EQ(x.sResult, QStringLiteral(",false,false,false,false,false,-2,0,0,0,undefined,false,false,"));
}

// One script makes the keys and blocks and returns everything as 29 fields joined with "|";
// openssl then judges the primes and Python recomputes the rest. The size given to rsaKeyGen() is
// that of each prime, not of the modulus. The loop tries seeds until the 256-bit primes give a
// modulus above 504 bits, which fixes the block at 64 bytes: (505+7)/8=64.
TEST(BigIntObject, RsaKeysAndBlocksAgreeWithPythonAndOpenssl)
{
    const _CScriptRun x = _CScriptFixture::evaluate(
        "var r=[String(CBigInt.rsaKeyGen(72, 1)), typeof CBigInt.rsaKeyGen(73, 1), "
        "String(CBigInt.rsaKeyGen(16385, 1)),"
        " String(CBigInt.rsaKeyGen(-1, 1))];"
        "var k1=CBigInt.rsaKeyGen(1024, 12345), k2=CBigInt.rsaKeyGen(1024, 12345), "
        "k3=CBigInt.rsaKeyGen(1024, 0);"
        "r.push(k1.n.equals(k2.n) && k1.d.equals(k2.d) && k1.p.equals(k2.p) ? 'same' : 'differs', "
        "k1.s.toStr(10),"
        " k1.n.equals(k3.n) ? 'same' : 'differs', k3.s.gt(0) ? 'seeded' : 'zero');"
        "var s=1, k; do { k=CBigInt.rsaKeyGen(256, s++); } while (k.n.bits() <= 504);"
        "function enc(h){return new CByteArray(h,'hex').rsaEncrypt(k.n,k.e);}"
        "var m1=enc('41'), m53=enc(new Array(54).join('42')), m54=enc(new Array(55).join('43'));"
        "var z=new CByteArray('0000000000'+new Array(60).join('00')+'0001ff','hex');"
        "var ez=z.rsaEncrypt(k.n,k.e), dz=ez.rsaDecrypt(k.n,k.d);"
        "r.push(m1.size(), m53.size(), m54.size(), m1.mid(64).toStr('hex'), m53.mid(64).toStr('hex'), "
        "m54.mid(128).toStr('hex'),"
        " dz.equals(z), dz.size(), m54.rsaDecrypt(k.n,k.d).toStr('hex'));"
        "var bad=ez.clone(); bad.append(new CByteArray('01','hex'));"
        "r.push(bad.rsaDecrypt(k.n,k.d).size(), ez.mid(0,10).rsaDecrypt(k.n,k.d).size());"
        "r.push(k1.p.toStr(10), k1.q.toStr(10), k1.n.toStr(10), k1.e.toStr(10), k1.d.toStr(10), "
        "k.n.toStr(10), k.e.toStr(10),"
        " m1.mid(0,64).toStr('hex'), m54.mid(0,64).toStr('hex'), m54.mid(64,64).toStr('hex'));"
        "r.join('|')");
    // A failed script has no fields to split, so its result text is shown instead.
    ASSERT_FALSE(x.bError) << x.sResult.toStdString();
    const QStringList v = x.sResult.split(QLatin1Char('|'));
    // The fields are read by fixed position below. Adding a value to the script means changing
    // this count and every later index.
    ASSERT_EQ(v.size(), 29) << x.sResult.toStdString();
    // The limits of the size: 72 is refused and 73 accepted, while 16385 and a negative size are
    // refused.
    EXPECT_EQ(v.mid(0, 4), (QStringList{"undefined", "object", "undefined", "undefined"}));
    // The same seed must give the same key again, which makes the rest of this test repeatable.
    EXPECT_EQ(v.at(4), QStringLiteral("same"));
    EXPECT_EQ(v.at(5), QStringLiteral("12345"));
    // Seed 0 asks for a seed to be chosen; the key then differs from that of seed 12345, and its s
    // field holds a value above zero.
    EXPECT_EQ(v.at(6), QStringLiteral("differs"));
    EXPECT_EQ(v.at(7), QStringLiteral("seeded"));
    // A 64-byte block carries 53 bytes of data, and two bytes at the end hold the length modulo
    // 53. So 1 byte gives 64+2=66 with 0001, 53 bytes give 66 with 0000, and 54 bytes need two
    // blocks, 128+2=130, with 0001.
    EXPECT_EQ(v.mid(8, 6), (QStringList{"66", "66", "130", "0001", "0000", "0001"}));
    EXPECT_EQ(v.at(14), QStringLiteral("true"));
    EXPECT_EQ(v.at(15), QStringLiteral("67"));
    // The sample is 5+59 zero bytes followed by 00 01 ff, 67 in all. A number drops its leading
    // zeros, so decryption has to restore them from the block size and the stored length.
    EXPECT_EQ(v.at(16), QString(QStringLiteral("43")).repeated(54));
    EXPECT_EQ(v.mid(17, 2), (QStringList{"0", "0"}));
    // Decimal texts, which both openssl and Python's int() accept as they are.
    const QString p = v.at(19), q = v.at(20), n = v.at(21), e = v.at(22), d = v.at(23);
    // The check comes from a separate program, so an error in the library's own prime test cannot
    // hide itself.
    for (const QString& s : {p, q}) {
        QProcess xSsl;
        xSsl.start(QStringLiteral("openssl"), {QStringLiteral("prime"), s});
        ASSERT_TRUE(xSsl.waitForFinished(60000));
        // A composite number is reported as "is not prime", which does not contain the text
        // searched for.
        EXPECT_TRUE(QString::fromUtf8(xSsl.readAllStandardOutput()).contains(QStringLiteral("is prime")))
            << s.toStdString();
    }
    // Arguments 1 to 7 are decimal numbers and 8 to 10 the hex blocks. A block must equal m^e mod
    // n, with its data read as one big-endian number and the result padded to k bytes. The 54-byte
    // message splits into 53 bytes and 1, so its second block is the power of the single byte
    // 0x43.
    const auto r = runPython(
        QStringLiteral("import sys\np,q,n,e,d,n2,e2=map(int,sys.argv[1:8])\nb1,b2,b3=sys.argv[8:11]\n"
                       "print(p*q==n, e==65537, (e*d)%((p-1)*(q-1))==1, p.bit_length()<=1024)\n"
                       "k=(n2.bit_length()+7)//8\n"
                       "print(pow(0x41,e2,n2).to_bytes(k,'big').hex()==b1, "
                       "pow(int('43'*53,16),e2,n2).to_bytes(k,'big').hex()==b2,"
                       " pow(0x43,e2,n2).to_bytes(k,'big').hex()==b3, k)\n"),
        {p, q, n, e, d, v.at(24), v.at(25), v.at(26), v.at(27), v.at(28)});
    // The exit code needs no check of its own: if Python fails, lines are missing here and its
    // error text is shown.
    EXPECT_EQ(r.sOut.toStdString(), "True True True True\nTrue True True 64\n") << r.sErr.toStdString();
}
