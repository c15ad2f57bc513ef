// Private texts against the reference form
// base64(struct.pack('>I', len(b)) + zlib.compress(b, 9)), computed once with Python.
#include "core/PrivateText.h"

#include "core/Base64Encoding.h"

#include <gtest/gtest.h>

namespace {

// One text with its payload, which is the packed form after the colon. The method before the colon
// is left out so that each row serves several forms.
struct Reference
{
    const char* pszText; // UTF-8
    const char* pszPayload;
};

// The last text is split after \x9f because a hex escape takes in all hex digits that follow, and
// the next letter, e, is one.
const Reference s_vRefs[] = {
    {"abc", "AAAAA3jaS0xKBgACTQEn"},
    {"Hello, world! Hello, world! Hello, world!", "AAAAKXja80jNycnXUSjPL8pJUVTwwM0DACTlDdw="},
    {"Gr\xc3\xbc\xc3\x9f"
     "e \xe2\x80\x93 \xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9\xe3\x83\x88",
     "AAAAGHjacy86vOfw/FSFRw2TFR43tz1uWvu4aefj5g4AqfcOPw=="},
};

TEST(PrivateText, AgreesWithReferenceBothWays)
{
    for (const Reference& r : s_vRefs) {
        const QString sText = QString::fromUtf8(r.pszText);
        const QString sPayload = QString::fromLatin1(r.pszPayload);
        EXPECT_EQ(_CPrivateText::encode(sText, 0), QStringLiteral("0:") + sPayload) << r.pszText;
        EXPECT_EQ(_CPrivateText::encode(sText, -1), QStringLiteral(":") + sPayload) << r.pszText;
        EXPECT_EQ(_CPrivateText::decode(QStringLiteral("0:") + sPayload), sText) << r.pszText;
        // Four base64 characters hold three bytes, here the upper three of the length. They are
        // zero for texts under 256 bytes, so decodePrivateText can be given the payload without
        // them.
        EXPECT_EQ(decodePrivateText(sPayload.mid(4)), sText) << r.pszText;
    }
    // 300 bytes: the length prefix 00 00 01 2c still starts with "AAAB"
    const QString sLong(300, QLatin1Char('x'));
    EXPECT_EQ(_CPrivateText::encode(sLong, -1), QStringLiteral(":AAABLHjaq6gYBcQCALIKjKE="));
    EXPECT_EQ(_CPrivateText::decode(QStringLiteral(":AAABLHjaq6gYBcQCALIKjKE=")), sLong);
}

TEST(PrivateText, Methods)
{
    EXPECT_EQ(_CPrivateText::encode(QStringLiteral("abc"), 1), QString());
    // An empty text packs to its four length bytes alone, all zero, with no compressed data after
    // them.
    EXPECT_EQ(_CPrivateText::encode(QString(), -1), QStringLiteral(":AAAAAA=="));
    EXPECT_EQ(_CPrivateText::decode(QStringLiteral(":AAAAAA==")), QString());

    // Case and outer blanks in the method do not matter. An empty method and the word abc decode
    // like 0, while 2 is refused below.
    const char* vAccepted[] = {"zb", "ZB", "0", "abc", " 0 ", ""};
    for (const char* pszMethod : vAccepted) {
        const QString sPacked = QString::fromLatin1(pszMethod) + QStringLiteral(":AAAAA3jaS0xKBgACTQEn");
        EXPECT_EQ(_CPrivateText::decode(sPacked), QStringLiteral("abc")) << pszMethod;
    }
    EXPECT_EQ(_CPrivateText::decode(QStringLiteral("2:AAAAA3jaS0xKBgACTQEn")), QString());
    EXPECT_EQ(_CPrivateText::decode(QStringLiteral("  0:AAAAA3jaS0xKBgACTQEn \n")), QStringLiteral("abc"));
}

// A failure has no signal but the empty text, so a caller cannot tell it from a packed empty text.
TEST(PrivateText, FailuresGiveEmptyText)
{
    EXPECT_EQ(_CPrivateText::decode(QStringLiteral("AAAAA3jaS0xKBgACTQEn")), QString()); // no colon
    EXPECT_EQ(_CPrivateText::decode(QStringLiteral("0:")), QString());
    EXPECT_EQ(_CPrivateText::decode(QStringLiteral("0:AAAA A3jaS0xKBgACTQEn")), QString()); // bad base64
    EXPECT_EQ(_CPrivateText::decode(QStringLiteral("0:AAAAA3jaS0xK")), QString());          // cut stream
    EXPECT_EQ(_CPrivateText::decode(QString()), QString());
}

TEST(PrivateText, DecodedTextEndsAtZeroByte)
{
    // The size is given because a plain C string would end at the zero byte. qCompress writes the
    // same length prefix and zlib data as encode, so the five bytes can be packed without it; only
    // the two before the zero come back.
    const QByteArray xRaw("ab\0cd", 5);
    const QString sPacked = QStringLiteral(":") + QString::fromLatin1(qCompress(xRaw, 9).toBase64());
    EXPECT_EQ(_CPrivateText::decode(sPacked), QStringLiteral("ab"));
}

TEST(Base64Encoding, Validity)
{
    // The characters and the place of the padding are checked, not the length: abcde passes
    // although five is no multiple of four. At most two = may stand at the end, and one final
    // newline is allowed but not two.
    struct
    {
        const char* psz;
        bool bValid;
    } vCases[] = {{"", false},     {"abc===", false},  {"ab=c", false},  {"ab c", false},
                  {"abcde", true}, {"AB+/09==", true}, {"abcd\n", true}, {"abcd\n\n", false},
                  {"=", false},    {"a-b", false}};
    for (const auto& c : vCases)
        EXPECT_EQ(_CBase64Encoding::isValid(QString::fromLatin1(c.psz)), c.bValid) << c.psz;
}

} // namespace
