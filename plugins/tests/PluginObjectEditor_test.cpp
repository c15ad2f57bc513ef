// The plugin object's editor operations: every function against an editor that records
// the operation it receives, then the real editors (the HTML one on its web page) with the
// shipped plug-ins that work on them.
#include "ScriptFixture.h"
#include "testsupport/BuildPaths.h"

#include "editors/EditInterface.h"
#include "editors/QPlainTextEditEx.h"
#include "editors/QRichTextEditEx.h"
#include "plugins/PluginItems.h"
#include "plugins/PluginScriptable.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QWidget>

#include <gtest/gtest.h>

using namespace plugins_test;

namespace {

// Records "operation(arguments)" for every call and answers with fixed values.
class RecordingEditor : public QWidget, public _CEditInterface
{
public:
    // The kind is reported to scripts as the editor type. Plain is the default, and the image
    // resize test asks for the rich kind.
    explicit RecordingEditor(int nKind = PlainEdit) : _CEditInterface(nullptr, nKind) {}

    // Mutable because several const getters record their call as well.
    mutable QStringList m_vCalls;
    // The tests change these four values to switch the answers: write protection, whether an image
    // is at the cursor, the cell colour and the image size.
    bool m_bReadonly = false;
    bool m_bImage = true;
    QColor m_cCell = QColor(255, 0, 0);
    QSize m_szImage = QSize(40, 30);

    void rec(const QString& s) const { m_vCalls << s; }

    void _highlightMatchOccurrences() override {}
    bool isDirty() const override { return false; }
    void setDirty(bool) override {}
    bool isEmpty() const override { return false; }
    bool isReadonly() const override { return m_bReadonly; }
    void setReadonly(bool b) override { m_bReadonly = b; }
    // The HTML and plain versions differ, here and for the selection, so a result shows which of
    // the two the script's flag picked.
    QString toHtmlText(const QString&) const override { return QStringLiteral("<p>doc</p>"); }
    QString toPlainText(const QString&) const override { return QStringLiteral("doc"); }
    QString getSelHtml() const override { return QStringLiteral("<b>sel</b>"); }
    QString getSelText() const override { return QStringLiteral("sel"); }
    // The blank in the address shows that scripts get the readable form and not the
    // percent-encoded one.
    QUrl docUrl() const override { return QUrl(QStringLiteral("kvx://doc/a b")); }
    bool insertHtmlText(const QString& s) override
    {
        rec(QStringLiteral("insertHtmlText(%1)").arg(s));
        return true;
    }
    bool insertPlainText(const QString& s) override
    {
        rec(QStringLiteral("insertPlainText(%1)").arg(s));
        return false; // the editor's own answer is passed on
    }
    QWidget* editorWidget() override { return this; }
    QObject* editorObject() override { return this; }
    bool hasSelection() const override { return true; }
    bool hasFocus() const override { return false; }
    void setFocus() override {}
    bool isImageInContext() const override { return m_bImage; }
    bool canUndo() const override { return false; }
    bool canRedo() const override { return false; }
    void _undo() override {}
    void _redo() override {}
    void deleteSelection() override {}
    void selectAll() override { rec(QStringLiteral("selectAll()")); }
    void deselect() override {}
    bool findText(const QString&, const _CFindOptions&) override { return false; }
    bool replaceText(const QString&, const QString&, const _CFindOptions&) override { return false; }
    int replaceAll(const QString&, const QString&, const _CFindOptions&) override { return 0; }
    void moveToStartOfDoc() override {}
    void moveToEndOfDoc() override {}
    void beginContentEditing(const QString&) override {}
    void endContentEditing() override {}
    QString fontFamily() const override { return QStringLiteral("Serif"); }
    double fontSize() const override { return 11.5; }
    bool removeFormatting() override
    {
        rec(QStringLiteral("removeFormatting()"));
        return true;
    }
    // Getters that take an argument from the script record it, so the test can see that it
    // arrived. Getters without one just answer.
    QString getDocumentMargin(const QString& s) const override
    {
        rec(QStringLiteral("getDocumentMargin(%1)").arg(s));
        return QStringLiteral("4px");
    }
    bool setDocumentMargin(const QString& a, const QString& b, const QString& c, const QString& d) override
    {
        rec(QStringLiteral("setDocumentMargin(%1,%2,%3,%4)").arg(a, b, c, d));
        return true;
    }
    QString getIndent(const QString& s) const override
    {
        rec(QStringLiteral("getIndent(%1)").arg(s));
        return QStringLiteral("2em");
    }
    bool setIndent(const QString& a, const QString& b, const QString& c) override
    {
        rec(QStringLiteral("setIndent(%1,%2,%3)").arg(a, b, c));
        return true;
    }
    QString getLineHeight() const override { return QStringLiteral("1.5"); }
    bool setLineHeight(const QString& s) override
    {
        rec(QStringLiteral("setLineHeight(%1)").arg(s));
        // Answers false on purpose: a caller that reported success by itself instead of passing
        // this on would be noticed.
        return false;
    }
    QString getParagraphSpacing(const QString& s) const override
    {
        rec(QStringLiteral("getParagraphSpacing(%1)").arg(s));
        return QStringLiteral("6px");
    }
    bool setParagraphSpacing(const QString& a, const QString& b) override
    {
        rec(QStringLiteral("setParagraphSpacing(%1,%2)").arg(a, b));
        return true;
    }
    QSize viewSize() const override { return QSize(640, 480); }
    QString makeBookmarkAnchor() override { return QString(); }
    bool triggerBookmarkAnchor(const QString&) override { return false; }
    QPair<qlonglong, qlonglong> scrollBarValue() const override { return qMakePair(0LL, 0LL); }
    // The flag is written into the answer as 0 or 1, which makes a record of the call unnecessary.
    QString getSelectedHyperlink(bool b) const override { return QStringLiteral("sel-link:%1").arg(b); }
    QString getCurrentHyperlink(bool b) const override { return QStringLiteral("cur-link:%1").arg(b); }
    // The table operations return nothing, so the true that scripts get from them must come from
    // the plugin object and says only that the editor was asked.
    void insertColumnBefore() override { rec(QStringLiteral("insertColumnBefore()")); }
    void insertColumnAfter() override { rec(QStringLiteral("insertColumnAfter()")); }
    void insertRowBefore() override { rec(QStringLiteral("insertRowBefore()")); }
    void insertRowAfter() override { rec(QStringLiteral("insertRowAfter()")); }
    void deleteColumn() override { rec(QStringLiteral("deleteColumn()")); }
    void deleteRow() override { rec(QStringLiteral("deleteRow()")); }
    void deleteTable() override { rec(QStringLiteral("deleteTable()")); }
    QString getColumnWidth() const override { return QStringLiteral("10%;90%"); }
    void setColumnWidth(const QString& s) override { rec(QStringLiteral("setColumnWidth(%1)").arg(s)); }
    QColor getCellBackColor() const override { return m_cCell; }
    void setCellBackColor(const QColor& c) override
    {
        // An invalid colour gets a word of its own, because name() would give "#000000" for it and
        // it could not be told from black.
        rec(QStringLiteral("setCellBackColor(%1)").arg(c.isValid() ? c.name() : QStringLiteral("invalid")));
    }
    QSize getImageDimension(bool b) const override
    {
        // Recorded although it only reads, so tests that look for changes have to expect this
        // entry or filter it out.
        rec(QStringLiteral("getImageDimension(%1)").arg(b));
        return m_szImage;
    }
    // The sizes arrive as text, which allows "50%" as well as "120"; an empty text stands for a
    // side that was not given.
    void setImageDimension(const QString& w, const QString& h) override
    {
        rec(QStringLiteral("setImageDimension(%1,%2)").arg(w, h));
    }
    QString getImageUrl() const override { return QStringLiteral("img.png"); }
    QString getDataUrlOfImageInContext() const override
    {
        return QStringLiteral("data:image/png;base64,AA==");
    }
    bool rotateImage(double a) override
    {
        rec(QStringLiteral("rotateImage(%1)").arg(a));
        return true;
    }
};

// Installs an editor lookup for the test's length: every position gets the editor.
struct _CEditorScope
{
    // The lookup keeps a plain pointer, so the editor must outlive the scope. Declaring the editor
    // first ensures that, since locals are destroyed in reverse order.
    explicit _CEditorScope(_CEditInterface* p)
    {
        _CPluginScriptable::installEditorLookup([p](int) { return p; });
    }
    // Removes the lookup even if the test stops at a failed assertion, so no later script reaches
    // an editor that is gone.
    ~_CEditorScope() { _CPluginScriptable::installEditorLookup(nullptr); }
};

// One script, the text it must produce and the calls it must cause, joined by ";" if there are
// several.
struct _COpCase
{
    const char* pszCode;
    const char* pszResult;
    const char* pszCall; // the operation the editor received ("" for none)
};

// Each script runs in an evaluation of its own against the same editor. Checking the calls along
// with the result catches functions that answer correctly without reaching the editor, or reach it
// when they should not.
void expectOps(RecordingEditor& xEd, std::initializer_list<_COpCase> vCases)
{
    for (const _COpCase& c : vCases) {
        SCOPED_TRACE(c.pszCode);
        // Without this the calls of the previous case would be counted again.
        xEd.m_vCalls.clear();
        EXPECT_EQ(_CScriptFixture::evaluate(QString::fromUtf8(c.pszCode)).sResult,
                  QString::fromUtf8(c.pszResult));
        EXPECT_EQ(xEd.m_vCalls.join(QLatin1Char(';')), QString::fromUtf8(c.pszCall));
    }
}
} // namespace

TEST(PluginEditorOps, EveryFunctionReachesItsOperation)
{
    RecordingEditor xEd;
    _CEditorScope xScope(&xEd);
    // Defaults show up in the calls: rotateImage() sends -1, a size of 0 or a missing one becomes
    // empty text, as in "setImageDimension(,120)", and a missing colour or "transparent" in any
    // case becomes an invalid colour. runDomScript gives undefined for this plain editor.
    expectOps(xEd,
              {
                  {"plugin.getSelText(-1, false) + plugin.getSelText(0, true)", "sel<b>sel</b>", ""},
                  {"plugin.getSelectedText() + plugin.getSelectedText(-1, true)", "sel<b>sel</b>", ""},
                  {"plugin.getTextContent() + plugin.getTextContent(-1, true)", "doc<p>doc</p>", ""},
                  {"plugin.getSelectedHyperlink() + plugin.getCurrentHyperlink(-1, true)",
                   "sel-link:0cur-link:1", ""},
                  {"plugin.getCurDocUri() === plugin.getCurUrl() && plugin.getCurUrl()", "kvx://doc/a b", ""},
                  {"plugin.getCurEditorType()", "PlainEdit", ""},
                  {"JSON.stringify(plugin.getContentViewSize())", "{\"width\":640,\"height\":480}", ""},
                  {"plugin.isContentEditable()", "true", ""},
                  {"plugin.replaceSelectedText(-1, 'x')", "false", "insertPlainText(x)"},
                  {"plugin.replaceSelectedText(-1, '<i>x</i>', true, {bTweaks: true})", "true",
                   "insertHtmlText(<i>x</i>)"},
                  {"String(plugin.runDomScript(-1, '1+1'))", "undefined", ""},
                  {"plugin.selectAllText()", "true", "selectAll()"},
                  {"plugin.removeFormatting()", "true", "removeFormatting()"},
                  {"plugin.getDocumentMargin(-1, 'top')", "4px", "getDocumentMargin(top)"},
                  {"plugin.setDocumentMargin(-1, '1', '2', '3', '4')", "true", "setDocumentMargin(1,2,3,4)"},
                  {"plugin.getIndent(-1, 'p')", "2em", "getIndent(p)"},
                  {"plugin.setIndent(-1, 'a', 'b', 'c')", "true", "setIndent(a,b,c)"},
                  {"plugin.getLineHeight()", "1.5", ""},
                  {"plugin.setLineHeight(-1, '2')", "false", "setLineHeight(2)"},
                  {"plugin.getParagraphSpacing(-1, 'p')", "6px", "getParagraphSpacing(p)"},
                  {"plugin.setParagraphSpacing(-1, '1px', '2px')", "true", "setParagraphSpacing(1px,2px)"},
                  {"plugin.getFontFamilay() + plugin.getFontPointSize()", "Serif11.5", ""},
                  {"[plugin.insertColumnBefore(), plugin.insertColumnAfter(), plugin.insertRowBefore(), "
                   "plugin.insertRowAfter(),"
                   " plugin.deleteColumn(), plugin.deleteRow(), plugin.deleteTable()].join()",
                   "true,true,true,true,true,true,true",
                   "insertColumnBefore();insertColumnAfter();insertRowBefore();insertRowAfter();deleteColumn("
                   ");deleteRow();"
                   "deleteTable()"},
                  {"plugin.getColumnWidth()", "10%;90%", ""},
                  {"plugin.setColumnWidth(-1, '1;2')", "true", "setColumnWidth(1;2)"},
                  {"plugin.getCellBackColor()", "#ff0000", ""},
                  {"plugin.setCellBackColor(-1, '#FF0000')", "true", "setCellBackColor(#ff0000)"},
                  {"plugin.setCellBackColor(-1, 'TransParent')", "true", "setCellBackColor(invalid)"},
                  {"plugin.setCellBackColor()", "true", "setCellBackColor(invalid)"},
                  {"plugin.getImageUrl() + ' ' + plugin.getDataUrlOfImageInContext()",
                   "img.png data:image/png;base64,AA==", ""},
                  {"JSON.stringify(plugin.getImageDimension())", "{\"width\":40,\"height\":30}",
                   "getImageDimension(1)"},
                  {"plugin.setImageDimension(-1, 0, 120)", "true", "setImageDimension(,120)"},
                  {"plugin.setImageDimension(-1, '50%')", "true", "setImageDimension(50%,)"},
                  {"plugin.rotateImage()", "true", "rotateImage(-1)"},
                  {"plugin.rotateImage(-1, 90)", "true", "rotateImage(90)"},
              });

    // Transparent and invalid cell colours read as empty; no image in context reads empty.
    xEd.m_cCell = QColor(Qt::transparent);
    // The recording editor would still return "img.png", so the empty result shows that the plugin
    // object asks isImageInContext first.
    xEd.m_bImage = false;
    // Both sides negative is an invalid QSize, which scripts must see as undefined and not as an
    // object with -1 in it.
    xEd.m_szImage = QSize(-1, -1);
    // JSON.stringify keeps an empty string visible as two quotes, so it cannot be confused with
    // undefined.
    expectOps(xEd,
              {
                  {"JSON.stringify(plugin.getCellBackColor())", "\"\"", ""},
                  {"JSON.stringify(plugin.getImageUrl() + plugin.getDataUrlOfImageInContext())", "\"\"", ""},
                  {"String(plugin.getImageDimension(-1, false))", "undefined", "getImageDimension(0)"},
              });
}

TEST(PluginEditorOps, ReadOnlyEditorsRefuseChanges)
{
    RecordingEditor xEd;
    xEd.m_bReadonly = true;
    _CEditorScope xScope(&xEd);
    // Each refused change answers false, so the || chain goes on to the next call; a single true
    // would end the chain and show in the result. The empty call list proves that the refusal
    // comes before the editor is asked. Reading still works.
    expectOps(xEd, {
                       {"plugin.isContentEditable()", "false", ""},
                       {"plugin.replaceSelectedText(-1, 'x')", "false", ""},
                       {"plugin.setLineHeight(-1, '2') || plugin.setIndent() || plugin.setDocumentMargin() ||"
                        " plugin.setParagraphSpacing() || plugin.removeFormatting()",
                        "false", ""},
                       {"plugin.insertRowAfter() || plugin.deleteTable() || plugin.setColumnWidth(-1, '1') ||"
                        " plugin.setCellBackColor(-1, 'red') || plugin.setImageDimension(-1, 3, 4) || "
                        "plugin.rotateImage()",
                        "false", ""},
                       {"plugin.getSelectedText() + plugin.getLineHeight()", "sel1.5", ""},
                   });
}

TEST(PluginEditorOps, NoEditor)
{
    // The lookup is installed but finds no editor for any position.
    _CPluginScriptable::installEditorLookup([](int) { return nullptr; });
    // Without an editor each kind of function has its own neutral answer: -1 for the font size,
    // undefined for sizes, empty text for content and false for changes. selectAllText is the
    // exception and still answers true.
    _CScriptFixture::expectResults(
        QString(),
        {
            {"plugin.selectAllText()", "true"},
            {"plugin.getFontPointSize()", "-1"},
            {"String(plugin.getContentViewSize()) + String(plugin.getImageDimension())",
             "undefinedundefined"},
            {"JSON.stringify(plugin.getSelText(-1, true) + plugin.getTextContent() + "
             "plugin.getCurEditorType())",
             "\"\""},
            {"plugin.replaceSelectedText(-1, 'x') || plugin.insertRowAfter() || plugin.isContentEditable()",
             "false"},
        });
    // No _CEditorScope is used here, so the lookup is removed by hand.
    _CPluginScriptable::installEditorLookup(nullptr);
}

TEST(PluginEditorOps, RealPlainAndRichEditors)
{
    QPlainTextEditEx xPlain(nullptr, nullptr, _CEditInterface::PlainEdit);
    xPlain.setPlainText(QStringLiteral("one two"), QUrl());
    {
        // The plain editor's scope must end before the rich editor's begins: its destructor clears
        // the lookup and would otherwise take away the second editor's.
        _CEditorScope xScope(&xPlain);
        // Selecting everything first makes the replacement cover "one two", so "new" is all that
        // is left. The HTML flag and the option object do not hinder a plain editor.
        EXPECT_EQ(
            _CScriptFixture::evaluate("plugin.selectAllText(); plugin.replaceSelectedText(-1, 'new', true,"
                                      " {sJsPost: 'ignored'}) + '|' + plugin.getTextContent()")
                .sResult,
            "true|new");
        EXPECT_EQ(_CScriptFixture::evaluate("plugin.getCurEditorType()").sResult, "PlainEdit");
    }
    QRichTextEditEx xRich(nullptr, nullptr, _CEditInterface::RichEdit);
    xRich.setHtmlText(QStringLiteral("<p>para</p>"), QUrl());
    _CEditorScope xScope(&xRich);
    // The rich editor has no web page to run a script in, so the answer is undefined just as for
    // the plain one.
    EXPECT_EQ(
        _CScriptFixture::evaluate("plugin.getCurEditorType() + '|' + String(plugin.runDomScript(-1, '1'))")
            .sResult,
        "RichEdit|undefined");
    // The shipped line-spacing plug-ins set the paragraph's line height.
    _CPluginItems::s_vItems.clear();
    // Loads straight from the shipped folder, so the folder setting need not be changed and
    // restored.
    _CPluginItems::s_vItems._loadEntries(tarnel_test::qBuildPath("PLUGINS_BUILTIN_DIR"));
    // Each value differs from the one before, so a plug-in that did nothing would leave the
    // previous height and fail. Ending with 100 also shows that single spacing is set explicitly.
    for (const auto& c : {std::make_pair("p.LineSpacing2x", 200.0), std::make_pair("p.LineSpacing15x", 150.0),
                          std::make_pair("p.LineSpacing1x", 100.0)}) {
        SCOPED_TRACE(c.first);
        EXPECT_TRUE(_CScriptFixture::runById(QLatin1String(c.first)).bRan);
        const QTextBlockFormat f = xRich.document()->firstBlock().blockFormat();
        // The type gives the number its meaning: 200 is a percentage here, while with a fixed
        // height it would be a length.
        EXPECT_EQ(f.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
        EXPECT_DOUBLE_EQ(f.lineHeight(), c.second);
    }
    _CPluginItems::s_vItems.clear();
}

TEST(ShippedPlugins, ImageResizeAsksForTheSize)
{
    using Answer = _CUiResponder::_CAnswer;
    // Reports itself as a rich editor but still only records, so the plug-in's calls can be
    // compared exactly. Its image size stays 40 x 30 during all cases of the table.
    RecordingEditor xEd(_CEditInterface::RichEdit);
    _CEditorScope xScope(&xEd);
    _CPluginItems::s_vItems.clear();
    _CPluginItems::s_vItems._loadEntries(tarnel_test::qBuildPath("PLUGINS_BUILTIN_DIR"));
    // The answers are used up in order: first the one for the size prompt, then, where the input
    // is bad, one that closes the warning.
    struct _CCase
    {
        QList<Answer> vAnswers;
        const char* pszCall; // what reached the editor after reading the size
        bool bWarned;
    };
    // With 40 x 30 as the current size, "50%" gives 20 and 15, and "20" alone gives 20 and 20 * 30
    // / 40 = 15. Cancelling or confirming the current size must not touch the editor. Text that is
    // no size, and a width of 0, lead to a warning.
    const QList<_CCase> vCases = {
        {{Answer::text("80 x 20")}, "setImageDimension(80,20)", false},
        {{Answer::text("50%")}, "setImageDimension(20,15)", false},
        {{Answer::text("20")}, "setImageDimension(20,15)", false}, // a width alone keeps the ratio
        {{Answer::cancel()}, "", false},
        {{Answer::text("40 x 30")}, "", false}, // the current size, as preset
        {{Answer::text("wide"), Answer::accept()}, "", true},
        {{Answer::text("0 x 5"), Answer::accept()}, "", true},
    };
    for (const _CCase& c : vCases) {
        SCOPED_TRACE(c.pszCall);
        xEd.m_vCalls.clear();
        const _CScriptRun x =
            _CScriptFixture::runById(QStringLiteral("p.Image.Resize"), QJSValue(), false, c.vAnswers);
        EXPECT_TRUE(x.bRan);
        ASSERT_FALSE(x.vBoxes.isEmpty()); // the prompt
        QStringList vCalls = xEd.m_vCalls;
        // The plug-in reads the size to preset the prompt. These reads are taken out of a copy of
        // the list, so that what remains are the changes.
        vCalls.removeAll(QStringLiteral("getImageDimension(0)"));
        EXPECT_EQ(vCalls.join(';'), QLatin1String(c.pszCall));
        // The prompt is always the first box, so a second one is the warning; the comparison fails
        // both for a missing warning and for an unexpected one.
        EXPECT_EQ(x.vBoxes.size() == 2, c.bWarned);
    }
    // No image at the cursor: said so, nothing changed.
    xEd.m_szImage = QSize(-1, -1);
    xEd.m_vCalls.clear();
    const _CScriptRun x =
        _CScriptFixture::runById(QStringLiteral("p.Image.Resize"), QJSValue(), false, {Answer::accept()});
    // The single box is the message itself; a size prompt in addition would make it two.
    EXPECT_EQ(x.vBoxes.size(), 1);
    // The size was read once and no change followed, which is why the list is compared unfiltered
    // here.
    EXPECT_EQ(xEd.m_vCalls, QStringList{QStringLiteral("getImageDimension(0)")});
    _CPluginItems::s_vItems.clear();
}
