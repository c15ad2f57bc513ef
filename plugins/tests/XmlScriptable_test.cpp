// The script XML objects: documents and elements as scripts see them, and the lifetime of
// documents and element objects with the plug-in run.
#include "ScriptFixture.h"

#include "plugins/PluginContext.h"
#include "plugins/XmlDocScriptable.h"
#include "plugins/XmlDocument.h"
#include "plugins/XmlElmScriptable.h"

#include <QJSEngine>

#include <gtest/gtest.h>

using plugins_test::_CScriptFixture;
using plugins_test::_CScriptRun;

// The scripts join their results into one text, and join writes undefined, null and an empty
// string alike as nothing, so a call whose undefined matters is wrapped in String(). A cleared
// document is invalid and yields no root until the next load. Loading blank text succeeds with 0
// elements, while the unclosed '<a><b>' makes loadFromString return false and still leaves a/b
// reachable.
TEST(XmlScriptObjects, DocumentsAndElements)
{
    _CScriptFixture::expectResults(
        QString(),
        {
            {"var d = new CXmlDocument(); [d.isValid(), JSON.stringify(d.serialize()), "
             "d.getElement('').getTagName()].join('|')",
             "true|\"<?xml version=\\\"1.0\\\" encoding=\\\"UTF-8\\\" ?>\\n\"|"},
            {"var d = new CXmlDoc('<a/>'); d.clear(); [d.isValid(), String(d.getElement('')), d.serialize(), "
             "d.toStr(),"
             " d.load('<b/>'), d.isValid(), d.getElement('b').getTagName()].join('|')",
             "false|undefined|||true|true|b"},
            {"var d = new CXmlDocument(); [d.load(' \\n '), d.isValid(), d.getElement('').getElementCount(),"
             " d.loadFromString('<a><b>'), d.getElement('a/b').isValid(), d.initWith('<a/>'), d.release(),"
             " d.isValid()].join()",
             "true,true,0,false,true,true,,false"},
        });
    // The nested document above, checked apart for readability.
    const _CScriptRun x =
        _CScriptFixture::evaluate("var d = new CXmlDocument(); var c = d.getElement('a/b/c', true);"
                                  "c.getTagName() + '|' + d.serialize('', '\\r\\n', false) + '|' + "
                                  "d.serialize('html') + '|' + d.getElement('').toString()");
    // The true passed to getElement creates the missing a, b and c on the way. The first serialize
    // call uses its own line end and writes the empty c as a tag pair; the 'html' call adds a
    // DOCTYPE after the declaration and keeps the short form. The root's toString gives the
    // content alone, without the declaration.
    EXPECT_EQ(
        x.sResult.toStdString(),
        "c|<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<a>\r\n\t<b>\r\n\t\t<c></c>\r\n\t</b>\r\n</a>\r\n|"
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<!DOCTYPE html>\n<a>\n\t<b>\n\t\t<c />\n\t</b>\n</a>\n|"
        "<a>\n\t<b>\n\t\t<c />\n\t</b>\n</a>\n");
}

// Adding an attribute that exists moves it to the end, so a, b becomes b, a. addAttribute keeps
// blanks in a name, so ' b' counts as a third attribute, but removeAttribute and deleteElement
// trim theirs; getElement doesn't.
TEST(XmlScriptObjects, ElementMethods)
{
    // The setup runs anew for each row, so a row's deletions don't reach the next. An element
    // serializes its children without itself: five lines for r, plus the empty piece after the
    // last line end, split into 6. In the last row k has text, so pack drops just the two empty x,
    // and 5 - 2 leaves 3.
    _CScriptFixture::expectResults(
        "var d = new CXmlDocument('<r><e a=\"1\" b=\"2\">t</e><x/><x/><x>3</x><k/></r>'); var r = "
        "d.getElement('r');"
        "var e = r.getElement('e');\n",
        {
            {"[e.getAttrValue(''), e.getAttrValue('', 'def'), e.getAttrValue('z', 'def'), "
             "e.getAttrValue('a')].join('|')",
             "||def|1"},
            {"[e.addAttribute('a', '9'), e.getAttrName(0), e.getAttrName(1), e.getAttrName(2), "
             "e.getAttrName(-1),"
             " e.addAttribute(''), e.addAttribute(' b'), e.getAttrCount()].join('|')",
             "true|b|a|||false|true|3"},
            {"[e.removeAttribute(' a '), e.removeAttribute(-1), e.removeAttribute(1), e.removeAttribute(0),"
             " e.removeAttribute(true), e.removeAttribute(''), e.getAttrCount()].join('|')",
             "1|-1|0|1|-1|-1|0"},
            {"[r.deleteElement('x'), r.deleteElement(9), String(r.deleteElement('')), "
             "String(r.deleteElement(-1)),"
             " String(r.removeElement(null)), r.removeElement(0), r.getElementCount()].join('|')",
             "3|0|undefined|undefined|undefined|1|1"},
            {"[String(r.getElement(' x ')), r.deleteElement(' x '), r.getElementCount()].join('|')",
             "undefined|3|2"},
            {"var n = r.createElement('x', 'v'); [n.getText(), r.getElementCount(), "
             "r.getElementByTagName('x').getText(),"
             " String(r.createElement('')), r.getElementByIndex(5), r.getElementByIndex(-1)].join('|')",
             "v|6||undefined||"},
            {"var p = r.getElementByIndex(0), q = r.getElementByIndex(0); p.setText('changed');"
             "[p === q, q.getText(), String(r.getElement(true))].join('|')",
             "false|changed|undefined"},
            {"[e.isEmpty(), r.getElement('k').isEmpty(), e.serialize(), r.getElement(0).toString(),"
             " r.serialize().split('\\n').length].join('|')",
             "false|true|||6"},
            {"d.getElement('r').getElement('k').setText('x'); var z = d.getElement('r/x'); [r.pack(), "
             "r.getElementCount()].join()",
             "2,3"},
        });
}

// An element object whose node is gone answers with -1, an empty text or undefined instead of
// raising an error.
TEST(XmlScriptObjects, ElementObjectsOutliveTheirNodes)
{
    // Deleting a also ends b, which is held on its own. A load makes the document valid again but
    // doesn't revive r. In the last row pack removes b and keeps a, though a has no child left.
    _CScriptFixture::expectResults(
        "var d = new CXmlDocument('<r><a><b/></a></r>'); var r = d.getElement('r'); var a = "
        "r.getElement('a');"
        "var b = a.getElement('b');\n",
        {
            {"r.deleteElement('a'); [a.isValid(), b.isValid(), b.getTagName(), b.getAttrCount(), "
             "b.isEmpty(), b.pack(),"
             " String(b.createElement('c')), String(b.deleteElement('c')), b.getElementCount(), "
             "b.serialize()].join('|')",
             "false|false||-1|true|-1|undefined|undefined|-1|"},
            {"d.clear(); [r.isValid(), b.isValid(), d.isValid()].join()", "false,false,false"},
            {"d.load('<q/>'); [r.isValid(), d.getElement('q').isValid()].join()", "false,true"},
            {"r.pack(); [r.isValid(), a.isValid(), b.isValid()].join()", "true,true,false"},
        });
}

TEST(XmlScriptObjects, DocumentsGoWithTheRun)
{
    // The documents a run made are released by its clean-up; its element objects then
    // reach no node.
    std::shared_ptr<bool> pAlive;
    QJSValue xElm;
    // The callback looks at the engine before the clean-up; what it stores is checked after the
    // run.
    const _CScriptRun x = _CScriptFixture::evaluate(
        "var d = new CXmlDocument('<r/>'); var e = d.getElement('r'); var u = new CXmlDoc(); u.clear();"
        "var w = new CXmlDoc('<w/>'); w.isValid(); 'ok'",
        QJSValue(), nullptr, _CScriptFixture::Answers(), QString(), [&](QJSEngine& xEngine) {
            auto* p = qobject_cast<_CXmlDocScriptable*>(xEngine.globalObject().property("d").toQObject());
            // A failure here leaves the callback alone, not the test, so pAlive is asserted again
            // below.
            ASSERT_TRUE(p && p->_doc());
            // The shared flag can be read after the document itself is gone.
            pAlive = p->_doc()->aliveToken();
            xElm = xEngine.globalObject().property("e");
            // Three documents were made, but u was cleared, which leaves d and w.
            EXPECT_EQ(_CPluginContext::context(&xEngine)->pendingReleases(), 2);
        });
    EXPECT_EQ(x.sResult, "ok");
    ASSERT_TRUE(pAlive);
    EXPECT_FALSE(*pAlive);
    auto* pElm =
        qobject_cast<_CXmlElmScriptable*>(xElm.prototype().toQObject()); // handed out over its wrapper
    ASSERT_TRUE(pElm);
    EXPECT_FALSE(pElm->isValid());
    // The globals can still be called after the clean-up, and each reports itself invalid.
    EXPECT_EQ(x.pEngine->evaluate("[d.isValid(), e.isValid(), w.isValid()].join()").toString(),
              "false,false,false");
}
