// The byte array's first operations: construction from texts and byte arrays in the named
// encodings, and the text forms back.
#include "ScriptFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using plugins_test::_CScriptFixture;

// Pins how arguments become bytes. A number goes in as its decimal text, so 65 gives the bytes 36
// 35, and null gives the four letters "null". Encoding names work in either case and with blanks
// around them. Text output ends at the first zero byte, so 61 62 00 63 64 reads back as "ab",
// while the hex form shows zero bytes in full.
TEST(ByteArrayObject, ConstructionAndTextForms)
{
    // Hex input is cut into pairs at fixed places, with a blank counting as a zero digit: '0a 0b'
    // splits into "0a", " 0" and a lone "b", which is dropped, leaving 0a 00. Without an encoding
    // name, toStr() detects one: the mark ef bb bf is consumed and just "A" comes back. An empty
    // array has no codec name.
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
    // The same array is handed over in two ways. Passed to the constructor it yields an empty
    // array, while init(a) replaces the old 'zz' with a's bytes. Calling init() without arguments
    // empties the array.
    const auto x = _CScriptFixture::evaluate("var a = new CByteArray('abc', 'utf8');"
                                             "var inCtor = new CByteArray(a);"
                                             "var b = new CByteArray('zz', 'utf8'); b.init(a);"
                                             "var c = new CByteArray('zz', 'utf8'); c.init();"
                                             "[inCtor.size(), b.toStr('latin1'), c.size()].join()");
    EXPECT_EQ(x.sResult, "0,abc,0");
    // Exactly one line is expected, from the constructor that was given an object; init(a) must
    // not log it as well.
    EXPECT_EQ(x.logLines("Cannot call qjsEngine(this) from within CByteArray::ctor;", 2).size(), 1);
    // Three digits make one whole pair, "ab"; the leftover "c" is dropped, so one byte remains.
    const auto xOdd = _CScriptFixture::evaluate("new CByteArray('abc', 'hex').size()");
    EXPECT_EQ(xOdd.sResult, "1");
    EXPECT_EQ(
        xOdd.logLines("Odd number of hexadecimal characters supplied to initialize CByteArray.", 1).size(),
        1);
    // The input length is logged too, counted in characters (3) and not in bytes.
    EXPECT_EQ(xOdd.logLines("nLen=3").size(), 1);
}

TEST(ByteArrayObject, EveryEncodingBothWays)
{
    // Text and encoding in; the bytes; the text the same encoding name gives back.
    const struct
    {
        const char* pszText;
        // Used both to build the array and to read it back.
        const char* pszEnc;
        // Lower-case digits without separators, as toStr('hex') writes them, even where the input
        // was upper case.
        const char* pszHex;
        // UTF-8 bytes, because the script result is compared through toStdString(). It differs
        // from the input where the round trip loses or normalises something: U+0416 has no Latin-1
        // byte and returns as "?", and Base64 input with a stray "!" and no padding returns clean
        // and padded.
        const char* pszBack;
    } vRows[] = {
        {"caf\\u00e9", "UTF8", "636166c3a9", "caf\xC3\xA9"},
        {"caf\\u00e9", "UTF-8", "636166c3a9", "caf\xC3\xA9"},
        {"caf\\u00e9", "LOCAL8BIT", "636166c3a9", "caf\xC3\xA9"},
        {"caf\\u00e9", "ANSI", "636166c3a9", "caf\xC3\xA9"},
        {"caf\\u00e9", "ASCII", "636166e9", "caf\xC3\xA9"},
        {"caf\\u00e9", "LATIN1", "636166e9", "caf\xC3\xA9"},
        {"\\u0416x", "latin1", "3f78", "?x"},
        {"Y2Fm6Q==", "BASE64", "636166e9", "Y2Fm6Q=="},
        {"Y2!Fm6Q", "base64", "636166e9", "Y2Fm6Q=="},
        {"636166E9", "HEX", "636166e9", "636166e9"},
        {"63 61", "HEXADECIMAL", "6306", "6306"},
        {"caf\\u00e9", "ISO-8859-15", "636166c3a9", "caf\xC3\x83\xC2\xA9"},
        {"caf\\u00e9", "", "636166c3a9", "caf\xC3\xA9"},
        {"caf\\u00e9", "auto", "636166c3a9", "caf\xC3\xA9"},
    };
    // With ISO-8859-15 the two directions differ: the text is stored as UTF-8, c3 a9 for the last
    // letter, but those two bytes are read back as two separate characters. An empty name and
    // "auto" both store UTF-8 and detect it again on reading.
    for (const auto& r : vRows) {
        // All rows share the same expectation, so a failure needs the text and encoding to tell
        // which row it came from.
        SCOPED_TRACE(testing::Message() << r.pszText << " as " << r.pszEnc);
        // The two-argument arg() fills both %2 places in a single pass, so the encoding name is
        // the same in each direction.
        const plugins_test::_CScriptRun x = _CScriptFixture::evaluate(
            QStringLiteral("var b = new CByteArray('%1', '%2'); b.toStr('hex') + '|' + b.toStr('%2')")
                .arg(QLatin1String(r.pszText), QLatin1String(r.pszEnc)));
        // The std::string must come first: adding '|' to a bare const char* would move the pointer
        // instead of joining text.
        EXPECT_EQ(x.sResult.toStdString(), std::string(r.pszHex) + '|' + r.pszBack);
    }
    // Bytes that are UTF-16 with a byte-order mark are found by detection.
    _CScriptFixture::expectResults(QString(),
                                   {{"new CByteArray('fffe41004200', 'hex').toStr()", "AB"},
                                    {"new CByteArray('fffe41004200', 'hex').codecName()", "UTF-16LE"}});
}

TEST(ByteArrayObject, EditingAndSearching)
{
    // The setup line runs afresh for each row, so edits in one row don't reach the next and b
    // starts as "abcab" again. Inserting past the end pads with blanks, so 'z' at 7 in five bytes
    // gives two blanks first. Counts are clipped: chop(99) on five bytes returns 5. replace()
    // refuses a negative start, a zero length or a start past the end, but accepts empty new
    // content, which deletes. The blank field after n.clear() is how join() prints undefined.
    _CScriptFixture::expectResults(
        "var b = new CByteArray('abcab', 'utf8');\n",
        {
            {"[b.at(0, -1), b.at(5, -1), b.at(-1, 7), b.size(), b.length(), b.isNull(), b.isEmpty()].join()",
             "97,-1,7,5,5,false,false"},
            {"var n = new CByteArray(); [n.isNull(), n.append(''), n.isNull(), n.append('x'), n.isNull(), "
             "n.clear(),"
             " n.isNull(), n.size()].join()",
             "true,0,true,1,false,,true,0"},
            {"[b.insert(-1, 'zz'), b.toStr('latin1'), b.insert(7, 'z'), "
             "JSON.stringify(b.toStr('latin1'))].join('|')",
             "2|abcab|1|\"abcab  z\""},
            {"[b.insert(0, 'x'), b.append('y'), b.toStr('latin1'), b.chop(2), b.chop(0), b.chop(99), "
             "b.size()].join()",
             "1,1,xabcaby,2,0,5,0"},
            {"[b.remove(1, 2), b.toStr('latin1'), b.remove(9, 1), b.remove(1, 99), b.toStr('latin1')].join()",
             "2,aab,0,2,a"},
            {"var c = b.clone(); c.append('!'); [b.toStr('latin1'), c.toStr('latin1'), "
             "b.mid(3).toStr('latin1'),"
             " b.mid(1, 2).toStr('latin1'), b.mid(1, 99).toStr('latin1'), b.mid(5).size(), "
             "b.mid(-1).size()].join()",
             "abcab,abcab!,ab,bc,bcab,0,0"},
            {"[b.indexOf('b'), b.indexOf('b', 2), b.indexOf('z'), b.lastIndexOf('b'), b.lastIndexOf('b', 3),"
             " b.lastIndexOf('a', 0), b.indexOf('6263', 0, 'hex')].join()",
             "1,4,-1,4,1,0,1"},
            {"[b.equals('abcab'), b.equals('abca'), b.equals(new CByteArray('abcab')), b.equals('616263', "
             "'hex'),"
             " new CByteArray().equals('')].join()",
             "true,false,true,false,true"},
            {"[b.replace(1, 2, 'XYZ'), b.toStr('latin1'), b.replace(-1, 1, 'q'), b.replace(0, 0, 'q'),"
             " b.replace(9, 1, 'q'), b.replace(0, 1, ''), b.toStr('latin1')].join()",
             "true,aXYZab,false,false,false,true,XYZab"},
        });
    // Objects handed to methods after construction are read as byte arrays.
    EXPECT_EQ(_CScriptFixture::evaluate("var a = new CByteArray('ab'); var b = new CByteArray('x');"
                                        "[b.append(a), b.toStr('latin1'), b.equals(new CByteArray('xab')),"
                                        " new CByteArray('xab').equals(b), b.indexOf(a)].join()")
                  .sResult,
              "2,xab,true,true,1");
}

TEST(ByteArrayObject, CompressionAndPercentEncoding)
{
    // Compressed data starts with the plain length in four big-endian bytes: "hello hello hello"
    // has 17, hence 00000011. Overwriting that prefix with 4 for a five-byte text makes unpacking
    // return an empty array. An unknown method such as gzip also gives an empty array, while level
    // 42 still packs. In percentEncoded('/', 'a') the first list stays as it is and the second is
    // encoded although it needn't be. Malformed sequences such as %zz and a cut-off %4 pass
    // through decoding unchanged.
    _CScriptFixture::expectResults(
        QString(),
        {
            {"var b = new CByteArray('hello hello hello', 'utf8'); var c = b.compress();"
             "[c.mid(0, 4).toStr('hex'), c.uncompress().toStr('utf8'), c.decompress().equals(b),"
             " b.compress(' ZLIB ', 9).uncompress().toStr('utf8'), b.compress('zlib', "
             "42).uncompress().size()].join()",
             "00000011,hello hello hello,true,hello hello hello,17"},
            {"[new CByteArray('x').compress('gzip').size(), new CByteArray().compress().size(),"
             " new CByteArray('garbage').uncompress().size(), new "
             "CByteArray('0000').uncompress().size()].join()",
             "0,0,0,0"},
            // A stated length far beyond the data is refused without allocating it.
            {"var c = new CByteArray('hello', 'utf8').compress(); c.replace(0, 4, '7ffffff0', 'hex');"
             "[c.size() > 4, c.uncompress().size()].join()",
             "true,0"},
            {"var c = new CByteArray('hello', 'utf8').compress(); c.replace(0, 4, '00000004', 'hex'); "
             "c.uncompress().size()",
             "0"},
            {"[new CByteArray('a b/c~d_e.f-g%', 'utf8').percentEncoded().toStr('latin1'),"
             " new CByteArray('a b/c', 'utf8').percentEncoded('/', 'a').toStr('latin1'),"
             " new CByteArray('a%20b%2fc%zz%4', 'latin1').percentDecoded().toStr('latin1'),"
             " new CByteArray().percentEncoded().size()].join('|')",
             "a%20b%2Fc~d_e.f-g%25|%61%20b/c|a b/c%zz%4|0"},
        });
}

TEST(ByteArrayObject, LocalFiles)
{
    // Owns the directory and deletes it with its contents, out.bin included, when it goes out of
    // scope, so it must outlive the script rows below.
    QTemporaryDir xDir;
    ASSERT_TRUE(xDir.isValid());
    const QString sFull = xDir.filePath(QStringLiteral("full.bin"));
    const QString sEmpty = xDir.filePath(QStringLiteral("empty.bin"));
    // Ten bytes whose values equal their offsets, so a loaded piece shows where it was read from.
    ASSERT_TRUE(_CScriptFixture::writeFile(sFull, QStringLiteral("0123456789")));
    ASSERT_TRUE(_CScriptFixture::writeFile(sEmpty, QString()));
    // Offsets may be numeric text and fractions are cut off: 2.9 reads from 2. A length beyond the
    // end is clipped, so 9, 99 loads one byte. Offset 10 is already the end and gives -1, as do an
    // empty file, a directory and a zero length. After these failures the array is empty, and the
    // initial 'keep' is gone. Saving an empty array truncates an existing file to 0 bytes, and
    // missing directories are not created.
    _CScriptFixture::expectResults(
        QStringLiteral("var F = '%1', E = '%2', DIR = '%3'; var b = new CByteArray('keep');\n")
            .arg(sFull, sEmpty, xDir.path()),
        {
            {"[b.loadFromFile(F), b.toStr('latin1'), b.loadFromFile(F, 3, 4), b.toStr('latin1'),"
             " b.loadFromFile(F, '8'), b.toStr('latin1'), b.loadFromFile(F, 2.9, 1), b.toStr('latin1'),"
             " b.loadFromFile(new CLocalFile(F), 9, 99)].join()",
             "10,0123456789,4,3456,2,89,1,2,1"},
            {"[b.loadFromFile(E), b.size(), b.loadFromFile(DIR), b.loadFromFile(F, 0, 0), b.loadFromFile(F, "
             "10),"
             " b.loadFromFile(F, -1), b.loadFromFile(F, 'x'), b.loadFromFile(F, Infinity), b.loadFromFile(F "
             "+ '.no'),"
             " b.size()].join()",
             "-1,0,-1,-1,-1,-1,-1,-1,-1,0"},
            {"var o = DIR + '/out.bin'; [b.saveToFile(o), new CByteArray().saveToFile(o), new "
             "CLocalFile(o).getFileSize(),"
             " new CByteArray('xyz').saveToFile(o), new CLocalFile(o).getFileSize(), b.saveToFile(''),"
             " b.saveToFile(DIR + '/no/such/file')].join()",
             "4,0,0,3,3,-1,-1"},
        });
}

TEST(ByteArrayObject, DigestsAndCiphers)
{
    // Digests come as hex text, two digits a byte, so 20 bytes of SHA-1 make 40 characters;
    // passing true returns the raw bytes instead. Raw Adler-32 has its lowest byte first: 11e60398
    // becomes 98 03 e6 11, and the empty input's value 1 becomes 01 00 00 00. String() makes the
    // undefined result for md5 visible, since join() would print it as nothing.
    _CScriptFixture::expectResults(
        "var b = new CByteArray('Wikipedia', 'utf8'); var n = new CByteArray();\n",
        {
            {"[b.digest('adler32'), b.hash(' Adler '), b.digest('SHA256') === b.digest('sha-2/256'),"
             " b.digest('sha1').length, b.digest('sha224').length, b.digest('sha384').length, "
             "b.digest('sha512').length,"
             " b.digest('md5'), String(b.digest('md5', true))].join()",
             "11e60398,11e60398,true,40,56,96,128,,undefined"},
            {"[n.digest('sha256'), n.digest('adler-32'), n.digest('sha2', true).toStr('hex').slice(0, 8),"
             " n.digest('adler', true).toStr('hex'), b.digest('adler', true).toStr('hex')].join()",
             "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855,00000001,e3b0c442,01000000,"
             "9803e611"},
            {"[b.aesEncrypt('00112233445566778899aabbccddeeff').size(), "
             "b.aesDecrypt('00112233445566778899aabbccddeeff').size(),"
             " n.aesEncrypt('0011').size(), b.aesEncrypt('').size()].join()",
             "0,0,0,0"},
        });
    // The closing 1 gives the script a plain final value; only the log is checked here.
    const auto x =
        _CScriptFixture::evaluate("var b = new CByteArray('x'); "
                                  "b.aesEncrypt('00112233445566778899aabbccddeeff'); b.aesDecrypt('zz'); 1");
    EXPECT_EQ(x.logLines("aesEncrypt:", 1).size(), 1);
    EXPECT_EQ(x.logLines("aesDecrypt:", 1).size(), 1);
}
