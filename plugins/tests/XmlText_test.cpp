// The program's XML tree and its text form: node operations, reading (tolerant, stopping
// at the first fault) and the fixed writing layout, deep nesting without recursion.
#include "plugins/XmlDocument.h"
#include "plugins/XmlText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A compact text of a tree: tag, [name=value ...], {text}, (children).
std::string dump(const _CXmlElement& x)
{
    std::string s = x.tag().toStdString();
    if (x.attrCount()) {
        s += '[';
        for (int i = 0; i < x.attrCount(); ++i)
            s += (i ? " " : "") + x.attributes()[i].first.toStdString() + '=' +
                 x.attributes()[i].second.toStdString();
        s += ']';
    }
    if (!x.text().isEmpty())
        s += '{' + x.text().toStdString() + '}';
    if (x.childCount()) {
        s += '(';
        for (int i = 0; i < x.childCount(); ++i)
            s += (i ? "," : "") + dump(*x.childAt(i));
        s += ')';
    }
    return s;
}

std::string dumpDoc(const QByteArray& sXml, bool* pbWhole = nullptr)
{
    _CXmlDocument x;
    const bool b = readDocument(x, sXml);
    if (pbWhole)
        *pbWhole = b;
    return dump(x);
}

// The tree that the written text of x reads back into, without the declaration the writer
// put in front when x had none.
std::string dumpReadBack(const _CXmlElement& x, const QByteArray& sOut)
{
    _CXmlDocument y;
    EXPECT_TRUE(readDocument(y, sOut));
    if (!x.findChild("?xml") && y.childCount() && y.childAt(0)->tag() == "?xml")
        y.deleteChildAt(0);
    return dump(y);
}

} // namespace

TEST(XmlTree, NodeOperations)
{
    _CXmlDocument xDoc;
    _CXmlElement* e = xDoc.appendChild("e", "");
    EXPECT_TRUE(e->setAttribute("a", "1"));
    EXPECT_TRUE(e->setAttribute("b", "2"));
    EXPECT_TRUE(e->setAttribute("a", "3"));
    EXPECT_FALSE(e->setAttribute("", "4"));
    EXPECT_EQ(dump(*e), "e[b=2 a=3]");
    EXPECT_EQ(e->attributeValue("a", "d"), "3");
    EXPECT_EQ(e->attributeValue("z", "d"), "d");
    EXPECT_EQ(e->removeAttributeAt(-1), 0);
    EXPECT_EQ(e->removeAttributeAt(2), 0);
    EXPECT_EQ(e->removeAttributeAt(0), 1);
    EXPECT_EQ(e->removeAttributes("a"), 1);
    EXPECT_EQ(e->attrCount(), 0);

    // Paths: blank and empty components are skipped; create makes each missing level once.
    EXPECT_EQ(xDoc.walkPath("a/b", false), nullptr);
    _CXmlElement* b = xDoc.walkPath("a/b", true);
    ASSERT_TRUE(b);
    EXPECT_EQ(xDoc.walkPath("a/b", true), b);
    EXPECT_EQ(xDoc.walkPath(" a / b ", false), b);
    EXPECT_EQ(xDoc.walkPath("//", false), &xDoc);
    EXPECT_EQ(xDoc.walkPath("", true), &xDoc);
    EXPECT_EQ(xDoc.walkPath("A", false), nullptr);
    EXPECT_EQ(dump(xDoc), "(e,a(b))");

    // Children of one tag: the first is found, all are deleted.
    xDoc.appendChild("x", "1");
    xDoc.appendChild("x", "2");
    EXPECT_EQ(xDoc.findChild("x")->text(), "1");
    EXPECT_EQ(xDoc.deleteChildren("x"), 2);
    EXPECT_EQ(xDoc.deleteChildAt(5), 0);
    EXPECT_EQ(xDoc.deleteChildAt(0), 1); // e
    EXPECT_EQ(dump(xDoc), "(a(b))");

    // Packing: a child is tested before its children are packed.
    xDoc.appendChild("c", "")->setAttribute("k", "");
    EXPECT_EQ(xDoc.packEmptyChildren(), 1); // b
    EXPECT_EQ(xDoc.packEmptyChildren(), 1); // a, emptied by the first pass
    EXPECT_EQ(xDoc.packEmptyChildren(), 0);
    EXPECT_EQ(dump(xDoc), "(c[k=])");
}

TEST(XmlTree, NodesGoneWithTheirAncestor)
{
    auto* pDoc = new _CXmlDocument();
    _CXmlElement* c = pDoc->walkPath("a/b/c", true);
    const auto tC = c->aliveToken();
    const auto tDoc = pDoc->aliveToken();
    EXPECT_TRUE(*tC);
    pDoc->deleteChildren("a");
    EXPECT_FALSE(*tC);
    EXPECT_TRUE(*tDoc);
    delete pDoc;
    EXPECT_FALSE(*tDoc);
}

TEST(XmlText, ReadTreeAndWriteBack)
{
    // Input; the tree read; the document written with "\n" and self-closing tags (the fixed
    // declaration line left out); whether the whole text was read.
    const struct
    {
        const char* pszIn;
        const char* pszTree;
        const char* pszOut;
        bool bWhole;
    } vCases[] = {
        {"<a>  x  </a>", "(a{  x  })", "<a>  x  </a>\n", true},
        {"<a>   </a>", "(a)", "<a />\n", true},
        {"<a>x<b/>y</a>", "(a{x<b/>y})", "<a>x&lt;b/&gt;y</a>\n", true},
        {"<a><b/>tail</a>", "(a{tail}(b))", "<a>\n\t<b />tail</a>\n", true},
        {"<a><b><c/></b>t</a>", "(a{t}(b(c)))", "<a>\n\t<b>\n\t\t<c />\n\t</b>t</a>\n", true},
        {"<a x='1>2'>", "(a[x=1])", "<a x=\"1\" />\n", false},
        {"<a x=\"1>2\"/>", "(a[x=1>2])", "<a x=\"1&gt;2\" />\n", true},
        {"</a>", "", "", false},
        {"<!doctype html>", "(!doctype)", "<!doctype>\n", false},
        {"<![CDATA[x]]>", "(![CDATA[x]])", "<![CDATA[x]]>\n", false},
        {"<a><b></b>", "(a(b))", "<a>\n\t<b />\n</a>\n", true},
        {"<a>", "(a)", "<a />\n", false},
        {"<a b/>", "(a[b/=])", "<a b/=\"\" />\n", false},
        {"<a b />", "(a[b=])", "<a b=\"\" />\n", true},
        {"<a b=\"\"/>", "(a[b=])", "<a b=\"\" />\n", true},
        {"<a>&#65;&#x41;&#x1F600;&#0;&#xD800;&#1114112;</a>", "(a{AA\xF0\x9F\x98\x80&#0;&#xD800;&#1114112;})",
         "<a>AA\xF0\x9F\x98\x80&amp;#0;&amp;#xD800;&amp;#1114112;</a>\n", true},
        {"<a>&nbsp;&amp;&lt;&gt;&quot;&apos;</a>", "(a{&nbsp;&<>\"'})",
         "<a>&amp;nbsp;&amp;&lt;&gt;&quot;&apos;</a>\n", true},
        {"<a t=\"&#9;&#10;\">\t</a>", "(a[t=\t\n])", "<a t=\"&#9;&#10;\" />\n", true},
        {"<?xml version=\"1.0\"?><r/>", "(?xml[version=1.0],r)", "<?xml version=\"1.0\" ?>\n<r />\n", true},
        {"<!-- c --><?pi data?><!DOCTYPE r SYSTEM \"x\"><r/>",
         "(!--{ c },?pi{ data},!DOCTYPE{ r SYSTEM \"x\"},r)",
         "<!-- c -->\n<?pi data ?>\n<!DOCTYPE r SYSTEM \"x\">\n<r />\n", true},
        {"\xEF\xBB\xBF<a/>", "", "", false},
        {"<a/>\n\n", "(a)", "<a />\n", true},
        {"<a></b></a>", "(a)", "<a />\n", false},
        {"<a>x</a >", "(a)", "<a />\n", false},
        {"<a><!-- open", "(a(!--))", "<a>\n\t<!---->\n</a>\n", false},
    };
    for (const auto& c : vCases) {
        const QByteArray sIn = QByteArray(c.pszIn, int(std::strlen(c.pszIn)));
        SCOPED_TRACE(c.pszIn);
        _CXmlDocument x;
        const bool bWhole = readDocument(x, sIn);
        EXPECT_EQ(dump(x), std::string(c.pszTree));
        EXPECT_EQ(bWhole, c.bWhole);
        const QByteArray sOut = writeDocument(x, QByteArray(), "\n", true);
        const QByteArray sDecl =
            x.findChild("?xml") ? QByteArray() : QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n");
        ASSERT_TRUE(sOut.startsWith(sDecl));
        EXPECT_EQ(sOut.mid(sDecl.size()).toStdString(), std::string(c.pszOut));
        // What was read whole reads back into the same tree (a processing instruction's
        // content gains the blank the writer puts before its "?>").
        if (c.bWhole && !x.findChild("?pi"))
            EXPECT_EQ(dumpReadBack(x, sOut), dump(x));
    }
    // The text ends at its first NUL byte.
    bool bWhole = false;
    EXPECT_EQ(dumpDoc(QByteArray("<a/>\0<b/>", 9), &bWhole), "(a)");
    EXPECT_TRUE(bWhole);
}

TEST(XmlText, WriterForms)
{
    _CXmlDocument x;
    _CXmlElement* a = x.appendChild("a", "");
    EXPECT_EQ(writeDocument(x, "html", "\r\n", false).toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<!DOCTYPE html>\r\n<a></a>\r\n");
    a->setText("<&\"\t\n\x01>");
    a->setAttribute("v", "'");
    QByteArray sOut;
    writeChildren(x, "\n", "  ", true, sOut);
    EXPECT_EQ(sOut.toStdString(), "  <a v=\"&apos;\">&lt;&amp;&quot;&#9;&#10;&#1;&gt;</a>\n");
    EXPECT_EQ(xmlEscape("\x1f\x20\x80").toStdString(), "&#31; \x80");
    // An element with text only writes no children of its own text; an element's text form
    // is its children only.
    sOut.clear();
    writeChildren(*a, "\n", "", true, sOut);
    EXPECT_TRUE(sOut.isEmpty());
}

TEST(XmlText, DeepNestingWithoutRecursion)
{
    // Reading and deleting 200,000 levels; writing 3,000 (each line carries its indent).
    auto nested = [](int n) {
        QByteArray s;
        for (int i = 0; i < n; ++i)
            s += "<d>";
        s += "x";
        for (int i = 0; i < n; ++i)
            s += "</d>";
        return s;
    };
    _CXmlDocument x;
    ASSERT_TRUE(readDocument(x, nested(200000)));
    const _CXmlElement* p = &x;
    int nDepth = 0;
    while (p->childCount()) {
        p = p->childAt(0);
        ++nDepth;
    }
    EXPECT_EQ(nDepth, 200000);
    EXPECT_EQ(p->text(), "x");
    EXPECT_EQ(x.packEmptyChildren(), 0);
    x.reset();
    EXPECT_EQ(x.childCount(), 0);

    ASSERT_TRUE(readDocument(x, nested(3000)));
    const QByteArray sOut = writeDocument(x, QByteArray(), "\n", true);
    EXPECT_EQ(dumpReadBack(x, sOut), dump(x));
}
