// The global functions textbox and input: their options as case tables, a modeless tagged
// box fed and read by later runs, and the values of every field kind.
#include "ScriptFixture.h"

#include "core/Clock.h"
#include "plugins/QDlgTextBox.h"
#include "plugins/QPlainTextEdit2.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using plugins_test::_CScriptFixture;
using plugins_test::_CScriptRun;
using Answer = _CUiResponder::_CAnswer;

namespace {

// Closes every cached box (and deletes it) at the end of a test.
struct _CBoxesGone
{
    ~_CBoxesGone()
    {
        // keys() returns a list of its own, so destroyTextBox can take entries out of the cache
        // while the loop runs.
        for (const QString& s : QDlgTextBox::s_mDlgCache.keys())
            QDlgTextBox::destroyTextBox(s);
        // Handles events that closing the boxes has posted, so that they do not arrive in the
        // middle of the next test.
        QApplication::processEvents();
    }
};

// Gives null when no box has the tag, which the end of ModelessChatFedByLaterRuns relies on; a
// lookup must not create a box.
QDlgTextBox* boxOf(const char* pszTag)
{
    return QDlgTextBox::getTextBox(nullptr, QLatin1String(pszTag), false, false, QString(), QString(), false);
}

// An answer that inspects the dialog, then runs fnAct on it (after the modal loop started).
Answer inspect(std::function<void(QDialog*)> fnCheck, std::function<void(QDialog*)> fnAct)
{
    // Both functions are captured by value because the answer is used after inspect() has
    // returned. p is also the timer's context object: if the dialog is gone before the timer
    // fires, fnAct is not called with a dead pointer.
    return Answer::interact([fnCheck, fnAct](QDialog* p) {
        fnCheck(p);
        QTimer::singleShot(0, p, [p, fnAct]() { fnAct(p); });
    });
}

} // namespace

TEST(TextboxFunction, ModalBoxes)
{
    // Declared first and therefore destroyed last: the boxes are closed after x and the engine it
    // holds are gone.
    _CBoxesGone xGone;
    // Not an object: an empty, read-only box with Close only, titled as the script.
    bool bChecked = false;
    _CScriptRun x = _CScriptFixture::evaluate(
        "var t = plugin.getScriptTitle(); String(textbox('not an object')) + '|' + t", QJSValue(), nullptr,
        {inspect(
            [&bChecked](QDialog* p) {
                auto* pBox = qobject_cast<QDlgTextBox*>(p);
                // ASSERT_TRUE leaves only this lambda, not the test. bChecked is set as the last
                // step, so the check after the run notices both an early exit here and a box that
                // did not open.
                ASSERT_TRUE(pBox);
                EXPECT_TRUE(pBox->getPlainText().isEmpty());
                EXPECT_TRUE(pBox->m_pPlainEdit->isReadOnly());
                EXPECT_FALSE(p->findChild<QPushButton*>(QStringLiteral("OK")));
                EXPECT_TRUE(p->findChild<QPushButton*>(QStringLiteral("Close")));
                EXPECT_TRUE(p->isModal());
                bChecked = true;
            },
            [](QDialog* p) { p->reject(); })});
    EXPECT_TRUE(bChecked);
    ASSERT_EQ(x.vBoxes.size(), 1);
    EXPECT_EQ(x.vBoxes[0].sClass, "QDlgTextBox");
    // The part after '|' is the title as the script itself reads it, compared with the one
    // recorded for the box.
    EXPECT_EQ(x.sResult, "undefined|" + x.vBoxes[0].sTitle);

    // In these cases the text comes back from an accepted box that has bReadonly: false or a given
    // sBtnOK. With neither, or after a cancel, the result is undefined. The unknown modality
    // 'windowx' still gives a box that waits for its answer, and bDestroy gives undefined in spite
    // of the accept that is ready for it.
    const struct
    {
        const char* pszOptions;
        bool bAccept;
        const char* pszResult;
    } vCases[] = {
        {"{bReadonly: false, sDefTxt: 'edit me'}", true, "typed"},
        {"{bReadonly: false, sDefTxt: 'edit me'}", false, "undefined"},
        {"{sDefTxt: 'shown', sBtnOK: 'Take'}", true, "typed"},
        {"{sDefTxt: 'shown'}", true, "undefined"},
        {"{sDefTxt: 'shown', sBtnOK: 'Take', sModality: 'windowx'}", true, "typed"},
        {"{bReadonly: false, bDestroy: true, sTag: ''}", true, "undefined"},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszOptions);
        // The accepting answer writes "typed" into the field named Text, so that result proves
        // that the current text is returned and not sDefTxt.
        x = _CScriptFixture::evaluate(
            QStringLiteral("String(textbox(%1))").arg(QLatin1String(c.pszOptions)), QJSValue(), nullptr,
            {c.bAccept ? Answer::accept({{QStringLiteral("Text"), QStringLiteral("typed")}})
                       : Answer::cancel()});
        EXPECT_EQ(x.sResult.toStdString(), c.pszResult);
    }
}

TEST(TextboxFunction, OptionsOnAModelessBox)
{
    _CBoxesGone xGone;
    // Each options object goes to a new modeless box; fnCheck looks at it.
    auto open = [](const QString& sOptions) {
        // Object.assign lays the options of the case over the two defaults. The box is modeless,
        // so the run ends while it is still open, and it is then fetched by its tag.
        const _CScriptRun x = _CScriptFixture::evaluate(
            QStringLiteral("String(textbox(Object.assign({sTag: 'opt', sModality: 'none'}, %1)))")
                .arg(sOptions));
        EXPECT_EQ(x.sResult, "undefined");
        QDlgTextBox* p = boxOf("opt");
        EXPECT_TRUE(p && p->isVisible());
        return p;
    };
    // Several names act on the same part of the box: bFindReplace and bFindBar, bFontSize and
    // bFont, bWordwrap and bWrap, bNoEsc and bDisableEsc. A null does not mean the same for all of
    // them: it turns on the find bar, word wrap and the Esc lock, but leaves the font size hidden.
    const struct
    {
        const char* pszOptions;
        std::function<void(QDlgTextBox&)> fnCheck;
    } vCases[] = {
        {"{bFindReplace: null, bFontSize: null, bWordwrap: null, bNoEsc: null}",
         [](QDlgTextBox& b) {
             EXPECT_TRUE(b.findChild<QLineEdit*>(QStringLiteral("FindWhat"))->isVisible());
             EXPECT_FALSE(b.findChild<QWidget*>(QStringLiteral("FontSize"))->isVisible());
             EXPECT_TRUE(b.findChild<QCheckBox*>(QStringLiteral("WordWrap"))->isChecked());
             EXPECT_TRUE(b.m_bEscDisabled);
         }},
        {"{bFindBar: false, bFont: true, bWrap: false, bDisableEsc: false}",
         [](QDlgTextBox& b) {
             EXPECT_FALSE(b.findChild<QLineEdit*>(QStringLiteral("FindWhat"))->isVisible());
             EXPECT_TRUE(b.findChild<QWidget*>(QStringLiteral("FontSize"))->isVisible());
             EXPECT_FALSE(b.findChild<QCheckBox*>(QStringLiteral("WordWrap"))->isChecked());
             EXPECT_FALSE(b.m_bEscDisabled);
         }},
        {"{sTitle: null, sDescr: 'About', sDefTxt: 'old', bClear: true, sAppend: 'new'}",
         [](QDlgTextBox& b) {
             // A null title empties the caption, whereas leaving sTitle out gives the script's
             // title, as checked at the end of this test.
             EXPECT_EQ(b.windowTitle(), "");
             // Read as a Qt property, so the test does not depend on the class of the widget.
             EXPECT_EQ(b.findChild<QWidget*>(QStringLiteral("Descr"))->property("text").toString(), "About");
             // bClear does not wipe the texts given in the same call: 'old' is set, and 'new' is
             // appended to it without a line break.
             EXPECT_EQ(b.getPlainText(), "oldnew");
         }},
        {"{sCaption: 'T', sTxt: 'x', bReset: true}",
         [](QDlgTextBox& b) {
             EXPECT_EQ(b.windowTitle(), "T");
             EXPECT_EQ(b.getPlainText(), "x");
         }},
        {"{bClean: true, sAppend: 'only'}", [](QDlgTextBox& b) { EXPECT_EQ(b.getPlainText(), "only"); }},
        {"{vBtns: [{sCaption: 'Go|tip', xAction: function() {}}, {sCaption: 'No action', xAction: 5}, "
         "undefined,"
         " {sText: '', onClick: function() {}}]}",
         [](QDlgTextBox& b) {
             // The filter counts on the box's own buttons having object names, such as "OK" and
             // "Close". Of the four entries only the first becomes a button: the others have a
             // number as action, are undefined or have an empty text. 'Go|tip' is shown as 'Go'.
             QStringList v;
             for (const QPushButton* p : b.findChildren<QPushButton*>())
                 if (p->objectName().isEmpty())
                     v << p->text();
             EXPECT_EQ(v, QStringList({QStringLiteral("Go")}));
         }},
        {"{bChat: true}", [](QDlgTextBox& b) { EXPECT_TRUE(b.m_pChatInput && b.m_pChatInput->isVisible()); }},
        {"{nWidth: 50}",
         [](QDlgTextBox& b) { EXPECT_EQ(b.size(), QDlgTextBox(nullptr, false, true).size()); }},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszOptions);
        QDlgTextBox* p = open(QLatin1String(c.pszOptions));
        // The expectations in open() do not stop the test, so p can be null here.
        if (p)
            c.fnCheck(*p);
        // The cases share the tag 'opt'. Without this the next options would go to the box already
        // shown, and settings of the earlier case would carry over.
        QDlgTextBox::destroyTextBox(QStringLiteral("opt"));
        QApplication::processEvents();
    }
    // The modality words: any case for the whole word; a window-modal box returns at once.
    _CScriptRun x = _CScriptFixture::evaluate("String(textbox({sTag: 'w', sModality: 'WINDOW'}))");
    EXPECT_EQ(x.sResult, "undefined");
    ASSERT_TRUE(boxOf("w"));
    EXPECT_EQ(boxOf("w")->windowModality(), Qt::WindowModal);
    // The title defaults to the script's.
    x = _CScriptFixture::evaluate("textbox({sTag: 'w2', sModality: 'none'}); plugin.getScriptTitle()");
    ASSERT_TRUE(boxOf("w2"));
    EXPECT_EQ(boxOf("w2")->windowTitle(), x.sResult);
}

TEST(TextboxFunction, ModelessChatFedByLaterRuns)
{
    _CBoxesGone xGone;
    // n, the chat trigger and the button's action belong to this run's engine, which is dropped
    // below while the box stays open.
    _CScriptRun x = _CScriptFixture::evaluate(
        "var n = 0; String(textbox({sTag: 'chat', sModality: 'none', sDefTxt: 'hello', bEnableChat: true,"
        " xChatTrigger: function() { ++n; }, vBtns: [{sCaption: 'Send', xAction: function() { ++n; }}]}))");
    EXPECT_EQ(x.sResult, "undefined");
    QDlgTextBox* p = boxOf("chat");
    ASSERT_TRUE(p && p->isVisible() && p->m_pChatInput);
    x.pEngine.reset(); // the first run's engine is gone: its button and trigger do nothing
    // No value is compared here: the click and the signal only have to get through although the
    // functions behind them are gone.
    for (QPushButton* pBtn : p->findChildren<QPushButton*>())
        if (pBtn->text() == QLatin1String("Send"))
            pBtn->click();
    emit p->triggerChatMsg();

    // The tag is the same, so the text goes to the open box, and p from the first run sees the
    // change.
    x = _CScriptFixture::evaluate("String(textbox({sTag: 'chat', sAppend: '\\nsecond'}))");
    EXPECT_EQ(x.sResult, "undefined");
    EXPECT_EQ(p->getPlainText(), "hello\nsecond");
    p->m_pChatInput->setPlainText(QStringLiteral("typed by the user"));
    // Fetching takes the text out of the input field: the first call returns it, the second gives
    // an empty text.
    const char* const pszFetch = "String(textbox({sTag: 'chat', bFetchChatInput: true}))";
    EXPECT_EQ(_CScriptFixture::evaluate(pszFetch).sResult, "typed by the user");
    EXPECT_TRUE(p->m_pChatInput->toPlainText().isEmpty());
    EXPECT_EQ(_CScriptFixture::evaluate(pszFetch).sResult, "");
    // The history is the plain text of the box: sDefTxt of the first run and the line appended
    // later.
    EXPECT_EQ(_CScriptFixture::evaluate("textbox({sTag: 'chat', bFetchChatHistory: true})").sResult,
              "hello\nsecond");
    EXPECT_TRUE(x.vBoxes.isEmpty()); // a shown box is not shown again
    // A shown box that never had a chat input gives undefined.
    _CScriptFixture::evaluate("textbox({sTag: 'plain', sModality: 'none'})");
    // undefined tells a box without a chat input from one whose input is merely empty, which gave
    // "" above.
    EXPECT_EQ(_CScriptFixture::evaluate("String(textbox({sTag: 'plain', bFetchChatInput: true}))").sResult,
              "undefined");
    EXPECT_FALSE(boxOf("plain")->m_pChatInput);
    // bDestroy closes the tagged box.
    _CScriptFixture::evaluate("textbox({sTag: 'chat', bDestroy: true, sDefTxt: 'ignored'})");
    QApplication::processEvents();
    EXPECT_FALSE(boxOf("chat"));
}

TEST(InputFunction, FormOptions)
{
    // The fields have to come in an array: an object or a plain text gives undefined. An empty
    // array is accepted and gives [] after OK and after cancel alike.
    EXPECT_EQ(_CScriptFixture::evaluate("String(input('T', {}))").sResult, "undefined");
    const _CScriptRun x = _CScriptFixture::evaluate("String(input('T', 'lineedit'))");
    EXPECT_EQ(x.sResult, "undefined");
    EXPECT_TRUE(x.vBoxes.isEmpty());
    EXPECT_EQ(
        _CScriptFixture::evaluate("JSON.stringify(input('T', []))", QJSValue(), nullptr, {Answer::accept()})
            .sResult,
        "[]");
    EXPECT_EQ(
        _CScriptFixture::evaluate("JSON.stringify(input('T', []))", QJSValue(), nullptr, {Answer::cancel()})
            .sResult,
        "[]");
    // Options: what the form shows.
    const struct
    {
        const char* pszOpt;
        std::function<void(QDialog*)> fnCheck;
    } vCases[] = {
        {"{nMaxSize: 300, nMinSize: 450}",
         [](QDialog* p) {
             // A single number sets the height for nMaxSize but the width for nMinSize; an array
             // holds width and height, in this order.
             EXPECT_EQ(p->maximumHeight(), 300);
             EXPECT_EQ(p->minimumWidth(), 450);
         }},
        {"{nMaxSize: [500, 600], nMinSize: [420, 100]}",
         [](QDialog* p) {
             EXPECT_EQ(p->maximumWidth(), 500);
             EXPECT_EQ(p->maximumHeight(), 600);
             EXPECT_EQ(p->minimumHeight(), 100);
         }},
        {"{vMargins: [3, 4]}",
         [](QDialog* p) {
             // QMargins takes left, top, right, bottom, so [3, 4] means 3 at the sides and 4 above
             // and below. The margins sit on the first item of the layout around the line edit,
             // and a change in that nesting breaks the lookup.
             EXPECT_EQ(
                 p->findChild<QLineEdit*>()->parentWidget()->layout()->itemAt(0)->layout()->contentsMargins(),
                 QMargins(3, 4, 3, 4));
         }},
        {"{vMargins: [3, 4, 5]}",
         [](QDialog* p) {
             // A list of three gives the margins 0, 0, 0, 30 and uses none of its own numbers.
             EXPECT_EQ(
                 p->findChild<QLineEdit*>()->parentWidget()->layout()->itemAt(0)->layout()->contentsMargins(),
                 QMargins(0, 0, 0, 30));
         }},
        {"{vMargins: [1, 2, 3, 4]}",
         [](QDialog* p) {
             // Four values run clockwise from the top: 1 top, 2 right, 3 bottom, 4 left.
             EXPECT_EQ(
                 p->findChild<QLineEdit*>()->parentWidget()->layout()->itemAt(0)->layout()->contentsMargins(),
                 QMargins(4, 1, 2, 3));
         }},
        {"{}", [](QDialog* p) { EXPECT_EQ(p->findChild<QComboBox*>()->maxVisibleItems(), 10); }},
        {"undefined", [](QDialog* p) { EXPECT_EQ(p->findChild<QComboBox*>()->maxVisibleItems(), 32); }},
        {"{nMaxVisible: 4}", [](QDialog* p) { EXPECT_EQ(p->findChild<QComboBox*>()->maxVisibleItems(), 4); }},
        {"{bVert: true, bVScroll: true}",
         [](QDialog* p) { EXPECT_TRUE(p->findChild<QWidget*>(QStringLiteral("ScrollArea"))); }},
    };
    // For the list length it matters whether options are passed at all: with an empty object it is
    // 10, which is also QComboBox's own default, and with undefined it is 32.
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszOpt);
        bool bSeen = false;
        _CScriptFixture::evaluate(
            QStringLiteral(
                "input('T', [{sField: 'lineedit', sInit: 'x'}, {sField: 'combolist', vItems: 'a\\nb'}], %1)")
                .arg(QLatin1String(c.pszOpt)),
            QJSValue(), nullptr,
            {inspect(
                [&](QDialog* p) {
                    c.fnCheck(p);
                    // Set inside the answer, so the test fails if the form did not open and
                    // fnCheck did not run.
                    bSeen = true;
                },
                [](QDialog* p) { p->reject(); })});
        EXPECT_TRUE(bSeen);
    }
    // Form width and height: both from 0 to 100, else no resizing.
    QSize xPlain;
    QList<QSize> vSizes;
    // The first form is the measure for the others. The second lacks a height and the third has a
    // width of 101, so both keep its size; 0 and 50 are accepted, and the height changes.
    for (const char* psz : {"{}", "{nFormWidth: 60}", "{nFormWidth: 101, nFormHeight: 50}",
                            "{nFormWidth: 0, nFormHeight: 50}"}) {
        _CScriptFixture::evaluate(
            QStringLiteral("input('T', [{sField: 'label', sText: 't'}], %1)").arg(QLatin1String(psz)),
            QJSValue(), nullptr,
            {inspect([&](QDialog* p) { vSizes << p->size(); }, [](QDialog* p) { p->reject(); })});
    }
    // One size per form; checking the count first also keeps the indexes below in range.
    ASSERT_EQ(vSizes.size(), 4);
    EXPECT_EQ(vSizes[1], vSizes[0]);
    EXPECT_EQ(vSizes[2], vSizes[0]);
    EXPECT_NE(vSizes[3].height(), vSizes[0].height());
}

TEST(InputFunction, RequiredFields)
{
    bool bWasDisabled = false;
    _CScriptRun x = _CScriptFixture::evaluate(
        "JSON.stringify(input('T', [{sField: 'LineEdit', sLabel: 'Name'}]))", QJSValue(), nullptr,
        {inspect(
            [&](QDialog* p) {
                // A field is required unless the script says otherwise, so the empty line edit
                // keeps OK disabled. This has to be read before setText fills the field.
                bWasDisabled = !p->findChild<QPushButton*>(QStringLiteral("OK"))->isEnabled();
                p->findChild<QLineEdit*>(QStringLiteral("lineedit"))->setText(QStringLiteral("me"));
            },
            [](QDialog* p) { p->findChild<QPushButton*>(QStringLiteral("OK"))->click(); })});
    EXPECT_TRUE(bWasDisabled);
    // A click on a disabled button does nothing, so getting "me" back also shows that filling the
    // field has enabled OK.
    EXPECT_EQ(x.sResult, "[\"me\"]");
    // bRequired and bReq both lift the requirement, so OK works with empty fields. The label, the
    // unknown kind and the number 5 add no value, and 'openfiles' gives a list, here with one
    // empty text.
    x = _CScriptFixture::evaluate(
        "JSON.stringify(input('T', [{sField: 'label', sText: 'read me'}, {sField: 'lineedit', bRequired: "
        "false},"
        " {sField: 'nosuchfield'}, 5, {sField: 'openfiles', bReq: false}]))",
        QJSValue(), nullptr,
        {inspect([](QDialog*) {},
                 [](QDialog* p) { p->findChild<QPushButton*>(QStringLiteral("OK"))->click(); })});
    EXPECT_EQ(x.sResult, "[\"\",[\"\"]]");
}

TEST(InputFunction, ValuesOfEveryFieldKind)
{
    // The time field puts its hours and minutes on the current day: 13:45 comes back as
    // 2024-6-1-13-45 although tInit lies in the year 2000. The clock has to stay fixed while the
    // script runs.
    const _CClock::_CFixed xNow(QDateTime(QDate(2024, 6, 1), QTime(10, 0)));
    // The 16 fields give 15 values, as 'text' has none. combolist gives an index, comboedit the
    // part before '|', check and radio one flag per item, with 'y|A' and 'true|b' preset. Script
    // months count from 0, so 1 is added. Dates are printed by their local parts, since
    // JSON.stringify would write them in UTC and make the result depend on the time zone.
    const _CScriptRun x = _CScriptFixture::evaluate(
        "var v = input('T', ["
        " {sField: 'text', sText: 'no value'},"
        " {sField: 'lineedit', sInit: 'line'},"
        " {sField: 'combolist', vItems: ['a', 'b']},"
        " {sField: 'combolist', vItems: ['a', 'b'], nInit: 1},"
        " {sField: 'comboedit', vItems: 'v1|Shown\\nv2|Other', sInit: 'v2'},"
        " {sField: 'check', vItems: ['y|A', 'B']},"
        " {sField: 'radio', vItems: ['a', 'true|b']},"
        " {sField: 'date', tInit: new Date(2024, 0, 31)},"
        " {sField: 'time', tInit: new Date(2000, 1, 1, 13, 45)},"
        " {sField: 'datetime', tInit: new Date(2024, 1, 2, 3, 4)},"
        " {sField: 'color', nInit: 0xFF0000},"
        " {sField: 'colorpicker', sInit: 'navy'},"
        " {sField: 'textarea', sInit: 'a\\nb'},"
        " {sField: 'file', sInit: ''},"
        " {sField: 'savefile', sInit: '/x/y'},"
        " {sField: 'folder', sInit: '/f'}"
        "]);"
        "v.map(function(e) { if (e instanceof Date) return [e.getFullYear(), e.getMonth() + 1, e.getDate(),"
        " e.getHours(), e.getMinutes()].join('-'); return JSON.stringify(e); }).join(' ')",
        QJSValue(), nullptr,
        {inspect(
            [](QDialog* p) {
                EXPECT_TRUE(p->findChild<QPushButton*>(QStringLiteral("OK"))->isEnabled() == false);
            },
            [](QDialog* p) {
                // The empty file field is required; fill it, then OK.
                p->findChild<QLineEdit*>(QStringLiteral("openfile"))->setText(QStringLiteral("/chosen"));
                p->findChild<QLineEdit*>(QStringLiteral("savefile"))->setText(QStringLiteral("/x/y"));
                p->findChild<QPushButton*>(QStringLiteral("OK"))->click();
            })});
    // Colours come back as #rrggbb whichever way they were given: 0xFF0000 as "#ff0000", 'navy' as
    // "#000080".
    EXPECT_EQ(
        x.sResult.toStdString(),
        "\"line\" 0 1 \"v2\" [true,false] [false,true] 2024-1-31-0-0 2024-6-1-13-45 2024-2-2-3-4 \"#ff0000\" "
        "\"#000080\" \"a\\nb\" \"/chosen\" \"/x/y\" \"/f\"");
}
