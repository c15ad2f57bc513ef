// Style-sheet parsing and the merged rewrite with one block per selector.
#include "core/CssUtils.h"

#include <gtest/gtest.h>

namespace {

struct RewriteCase
{
    const char* pszName;
    const char* pszCss;
    const char* pszExpected;
};

// Shows the case in test names and failure messages.
void PrintTo(const RewriteCase& c, std::ostream* pOut)
{
    *pOut << '"' << c.pszName << '"';
}

const RewriteCase s_vRewriteCases[] = {
    {"later rule wins, selectors split, comment dropped",
     "p, h1 { color: red; margin: 0 }\n/* blue\n paragraphs */\np { color: blue }",
     "h1\n{\n\tcolor: red;\n\tmargin: 0;\n}\np\n{\n\tcolor: blue;\n\tmargin: 0;\n}"},
    {"class and id selectors keep their mark", ".note{color:red} #main{ width : 1px } note{x:y}",
     "#main\n{\n\twidth: 1px;\n}\n.note\n{\n\tcolor: red;\n}\nnote\n{\n\tx: y;\n}"},
    {"compound selectors", "div.note > p#x , a:hover{c:d}",
     "a:hover\n{\n\tc: d;\n}\ndiv.note > p#x\n{\n\tc: d;\n}"},
    {"declaration without colon dropped, value keeps later colons",
     "a{ lone ; :x; b:; background: url(http://h/x.png) }", "a\n{\n\tbackground: url(http://h/x.png);\n}"},
    {"!important gets no precedence", "a{color:red !important}a{color:blue}", "a\n{\n\tcolor: blue;\n}"},
    {"names compared exactly", "a{Color:red;color:blue}", "a\n{\n\tColor: red;\n\tcolor: blue;\n}"},
    {"white space runs become one blank", "a\n\tb  {font-family:  Arial,\n  sans}",
     "a b\n{\n\tfont-family: Arial, sans;\n}"},
    {"lone asterisk is not found", "* {x:y}", ""},
    {"empty block skipped", "a{ } b{c:d}", "b\n{\n\tc: d;\n}"},
    {"no rules", "just text", ""},
    {"upper-case selectors sort first", "b{x:1} A{x:2}", "A\n{\n\tx: 2;\n}\nb\n{\n\tx: 1;\n}"},
    // What the rewrite writes must read back as the same rules.
    {"open comment runs to the end", "b{q:*/}a{p:/*}", "b\n{\n\tq: */;\n}"},
    {"comment reads as a blank", "a{x:1//**/*2} c{d:e}", "a\n{\n\tx: 1/ *2;\n}\nc\n{\n\td: e;\n}"},
    {"selectors cut as rules of their own", "a, *, *.x, > p {c:d}",
     ".x\n{\n\tc: d;\n}\na\n{\n\tc: d;\n}\np\n{\n\tc: d;\n}"},
    {"brace inside a value", "a{p:x{y} b{q:1}", "a\n{\n\tp: x{y;\n}\nb\n{\n\tq: 1;\n}"},
};

class CssRewriteTest : public ::testing::TestWithParam<RewriteCase>
{
};

TEST_P(CssRewriteTest, Rewrites)
{
    const RewriteCase& c = GetParam();
    EXPECT_EQ(_CCssUtils::eliminateRedundant(QString::fromUtf8(c.pszCss)).toStdString(), c.pszExpected)
        << c.pszName;
}

INSTANTIATE_TEST_SUITE_P(Table, CssRewriteTest, ::testing::ValuesIn(s_vRewriteCases));

// The merged sheet reads back as the rules it merges, for any text: a sweep over short
// texts of the characters that matter to the grammar (fixed seed, so failures repeat).
TEST(CssUtilsTest, RewriteReadsBackAsTheSameRules)
{
    const QString sAlphabet = QStringLiteral("ab*/{}:;,.# \n");
    quint32 nState = 49;
    auto next = [&nState] {
        nState = nState * 1664525u + 1013904223u;
        return nState >> 8;
    };
    for (int nCase = 0; nCase < 20000; ++nCase) {
        QString sCss;
        const int nLen = int(next() % 16);
        for (int i = 0; i < nLen; ++i)
            sCss += sAlphabet.at(int(next() % quint32(sAlphabet.size())));
        const _CCssUtils::_CStyleMap xFirst = _CCssUtils::parse(sCss);
        const QString sMerged = _CCssUtils::eliminateRedundant(sCss);
        ASSERT_EQ(_CCssUtils::parse(sMerged), xFirst)
            << sCss.toStdString() << " -> " << sMerged.toStdString();
        ASSERT_EQ(_CCssUtils::eliminateRedundant(sMerged), sMerged) << sCss.toStdString();
    }
}

TEST(CssUtilsTest, ParseMap)
{
    const _CCssUtils::_CStyleMap x = _CCssUtils::parse(
        QStringLiteral("/* head */ body { margin: 0; padding : 2px }\n@media print { p { color: red } }"));
    ASSERT_EQ(x.size(), 2);
    EXPECT_EQ(x.value("body").value("margin"), "0");
    EXPECT_EQ(x.value("body").value("padding"), "2px");
    // A nested block is not understood: the at-rule text becomes the selector.
    EXPECT_TRUE(x.contains("media print"));
}

} // namespace
