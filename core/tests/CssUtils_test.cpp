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
