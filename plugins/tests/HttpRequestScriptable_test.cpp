// The script HTTP request against a local Python server: the event order, listeners inside
// a synchronous send, errors, redirects, bodies by type, response types, headers, TLS and
// what reaches the log.
#include "HttpTestServer.h"
#include "ScriptFixture.h"

#include "plugins/HttpRequestScriptable.h"
#include "settings/AppSettings.h"
#include "widgets/OsVersionInfo.h"

#include <QJsonArray>
#include <QTest>

#include <gtest/gtest.h>

using plugins_test::_CHttpTestServer;
using plugins_test::_CScriptFixture;
using plugins_test::_CScriptRun;

namespace {

// Listeners that write "type:readyState:loaded:total[:errMsg]" into the global array ev.
const char* const c_pszRecorder =
    "var ev=[]; function "
    "rec(x){['readystatechange','loadstart','progress','error','load','loadend'].forEach(function(t){"
    " x.addEventListener(t, function(e){ "
    "ev.push(t+':'+x.readyState+':'+e.loaded+':'+e.total+(e.errMsg?':E':'')); }); });}\n";

// Nothing is escaped, so s must contain no quote or backslash. The URLs passed here meet that.
QString singleQuoted(const QString& s)
{
    return QStringLiteral("'%1'").arg(s);
}

// Collapses runs of "progress" entries (the number of chunks is the network's).
QString squeezed(QString s)
{
    // An entry holds no comma, so [^,]+ stops at its end, and the optional comma in front is
    // swallowed with it. ",progress:3:2:6,progress:3:6:6" thus becomes a single ",progress*". Only
    // entries with readyState 3 match.
    static const QRegularExpression re(QStringLiteral("(,?progress:3:[^,]+)+"));
    return s.replace(re, QStringLiteral(",progress*"));
}

} // namespace

// The synchronous cases empty ev after open, so open's own readystatechange is not in the expected
// lists. A 302 is reported and not followed. PUT is not sent: the state stays 1 and no event
// fires. A send without open leaves state and status at 0. A refused connection still ends with
// load and loadend after its error.
TEST(HttpRequest, EventOrderAsyncAndSync)
{
    _CHttpTestServer xServer;
    // Without a port the URLs below would be useless, so the test stops here.
    ASSERT_GT(xServer.port(), 0);
    // asynchronous: events arrive from the event loop after the script returned
    const _CScriptRun a = _CScriptFixture::evaluate(
        QString::fromUtf8(c_pszRecorder) +
            QStringLiteral(
                "var x=new XMLHttpRequest(); rec(x); var r=[x.readyState, x.status]; x.open('GET', %1, true);"
                "x.open('GET', %1, true); r.push(ev.length); x.send(); r.join()")
                .arg(singleQuoted(xServer.url("/text"))),
        QJSValue(), nullptr, {}, QString(), [](QJSEngine& e) {
            (void)QTest::qWaitFor(
                [&e] { return e.globalObject().property("ev").toString().contains("loadend"); }, 20000);
        });
    // The values were collected before the event loop ran. State and status are 0 before open, and
    // ev.length is 1 because the second open in a row fires no further readystatechange.
    EXPECT_EQ(a.sResult, QStringLiteral("0,0,1"));
    EXPECT_EQ(squeezed(a.pEngine->globalObject().property("ev").toString()),
              QStringLiteral(
                  "readystatechange:1:-1:-1,readystatechange:2:-1:-1,loadstart:2:6:6,readystatechange:3:-1:-1"
                  ",progress*,readystatechange:4:-1:-1,load:4:0:6,loadend:4:0:6"));

    // synchronous: every listener runs inside send
    _CScriptFixture::expectResults(
        QString::fromUtf8(c_pszRecorder) + QStringLiteral("var u=%1; var x=new CHttpRequest(); rec(x);\n")
                                               .arg(singleQuoted(xServer.url(""))),
        {
            {"x.open('GET', u+'/empty', false); ev=[]; x.send(); ev.join()",
             "readystatechange:4:-1:-1,load:4:0:0,loadend:4:0:0"},
            {"x.open('GET', u+'/404', false); ev=[]; x.send(); [x.status, x.statusText, x.responseText, "
             "ev.join()].join('|')",
             // the network layer reports the error before the body; the body still arrives
             "404|Not Here|missing|readystatechange:4:-1:-1,error:4:-1:0:E,load:4:0:7,loadend:4:0:7"},
            {"x.open('GET', u+'/302', false); x.send(); [x.status, x.getResponseHeader('Location'), "
             "x.responseText.length].join('|')",
             "302||0"},
            {"x.open('PUT', u+'/text', false); ev=[]; x.send('body'); [x.readyState, ev.length].join()",
             "1,0"},
            {"var y=new CHttpRequest(); y.send(); [y.readyState, y.status].join()", "0,0"},
            {"x.open('GET', 'http://127.0.0.1:1/closed', false); ev=[]; x.send(); [x.status, "
             "ev.join()].join('|')",
             "0|readystatechange:4:-1:-1,error:4:-1:0:E,load:4:0:0,loadend:4:0:0"},
        });
}

// When no type is set, the response type follows the content: an object for JSON, a byte array for
// PNG, otherwise text. Bytes 1 to 3 of the PNG body are its "PNG" signature.
TEST(HttpRequest, ResponsesHeadersAndBodies)
{
    _CHttpTestServer xServer;
    ASSERT_GT(xServer.port(), 0);
    // After send has returned, the header getters give empty strings, so headers must be read
    // inside a listener, as the last case does. Event names are case-sensitive, hence 'LOAD' never
    // fires, and a listener that is not a function is ignored. 'ARRAYBUFFER' reads back in lower
    // case and yields 6 bytes for the five characters. A function assigned to onreadystatechange
    // is not kept; listeners have to go through addEventListener.
    _CScriptFixture::expectResults(
        QStringLiteral("var u=%1; var x=new XMLHttpRequest();\n").arg(singleQuoted(xServer.url(""))),
        {
            {"x.open('GET', u+'/json', false); x.send(); var o=x.response; [x.responseType, o.a, o.b.length, "
             "o.s,"
             " x.getResponseHeader('content-type'), x.getAllResponseHeaders()].join('|')",
             "json|1|2|x||"},
            {"x.open('GET', u+'/png', false); x.send(); var b=x.response; [x.responseType, b.size(), "
             "b.mid(1,3).toStr()].join('|')",
             "ArrayBuffer|68|PNG"},
            {"x.open('GET', u+'/text', false); x.send(); [x.responseType, x.responseText, "
             "x.response].join('|')",
             "text|h\u00e9llo|h\u00e9llo"},
            // a type set after open survives send; the automatic one is chosen anew
            {"x.open('GET', u+'/text', false); x.responseType='ARRAYBUFFER'; x.send(); var "
             "r=[x.responseType, x.response.size()];"
             " x.open('GET', u+'/json', false); x.send(); r.push(x.responseType); r.join()",
             "arraybuffer,6,json"},
            {"x.open('GET', u+'/badjson', false); x.send(); String(x.response)", "undefined"},
            {"x.onreadystatechange=function(){}; String(x.onreadystatechange)", "undefined"},
            // headers seen while the request runs
            {"var h=[]; x.open('GET', u+'/text', true); x.addEventListener('LOAD', function(){ h.push('no'); "
             "});"
             " x.addEventListener('load', function(){ h.push(x.getResponseHeader('X-Test'), "
             "x.getAllResponseHeaders().indexOf('X-Test: yes') >= 0); });"
             " x.addEventListener('error', 5); x.open('GET', u+'/text', false); x.send(); h.join()",
             "yes,true"},
        });
    // Malformed JSON does not throw in the script. The response is undefined, and the single read
    // of it leaves one log entry.
    const _CScriptRun x = _CScriptFixture::evaluate(
        QStringLiteral(
            "var u=%1; var x=new XMLHttpRequest(); x.open('GET', u+'/badjson', false); x.send(); x.response")
            .arg(singleQuoted(xServer.url(""))));
    EXPECT_EQ(x.logLines("XMLHttpRequest::getResponse(); Failed to parse json;").size(), 1);
}

TEST(HttpRequest, PostBodiesAndRequestHeadersAsTheServerSawThem)
{
    _CHttpTestServer xServer;
    ASSERT_GT(xServer.port(), 0);
    // These global options make up the default User-Agent, so they are set to known values before
    // the script runs.
    g_xOpt.m_sProductName = QStringLiteral("Tarnel");
    g_xOpt.m_sEditionName = QStringLiteral("Desk");
    g_xOpt.m_nVerMajor = 8;
    g_xOpt.m_nVerMinor = 3;
    g_xOpt.m_nVerRevision = 0;
    const _CScriptRun x = _CScriptFixture::evaluate(
        QStringLiteral(
            "var u=%1, o=%2; var x=new XMLHttpRequest(); x.setRequestHeader('X-Early', 'e1');"
            "function post(b){ x.open('POST', u+'/echo', false); x.send(b); return x.response.body; }"
            "var r=[post(12), post('t\u00e9'), post(new CByteArray('00ff','hex')), post({a:1}), post(), "
            "post(true)];"
            "x.open('GET', u+'/headers', false); x.setRequestHeader('X-Late', 'l1'); x.send(); var "
            "h=x.response;"
            "r.push(h['X-Early'], h['X-Late'], h['User-Agent']);"
            "x.open('GET', o+'/headers', false); x.send(); r.push(String(x.status));"
            "x.open('GET', u+'/headers', false); x.setRequestHeader('User-Agent', 'mine'); x.send(); "
            "r.push(x.response['User-Agent'], String(x.response['X-Early']));"
            "r.join('|')")
            .arg(singleQuoted(xServer.url("")),
                 singleQuoted(QStringLiteral("http://localhost:%1").arg(xServer.port()))));
    // The options outlive this test, so they are reset before the checks and later tests do not
    // send this product name.
    g_xOpt.m_sProductName.clear();
    g_xOpt.m_sEditionName.clear();
    g_xOpt.m_nVerMajor = g_xOpt.m_nVerMinor = g_xOpt.m_nVerRevision = -1;
    // The two empty fields are the object and the missing argument. A revision of 0 is left out of
    // the version, giving 8.3 and not 8.3.0. A User-Agent set by the script replaces the default
    // one entirely.
    EXPECT_EQ(x.sResult,
              QStringLiteral("3132|74c3a9|00ff|||74727565|e1|l1|Tarnel Desk 8.3 (%1)|200|mine|undefined")
                  .arg(_COsVersionInfo::osVerInfo()));
    // Only the object is reported as unsupported; a post without an argument is a normal empty
    // body and stays silent.
    EXPECT_EQ(x.logLines("XMLHttpRequest::send(); Unsupported argument data type.").size(), 1);
    // what the server recorded for the POST bodies
    QStringList vBodies;
    // The server also recorded the GET requests, so only POST entries are compared. Six entries
    // show that the unsupported object did not stop its request, which went out with an empty
    // body.
    for (const QJsonObject& o : xServer.requests())
        if (o.value("method").toString() == "POST")
            vBodies << o.value("body").toString();
    EXPECT_EQ(vBodies, (QStringList{"3132", "74c3a9", "00ff", "", "", "74727565"}));
}

TEST(HttpRequest, SynchronousSendRefusesReentryAndAbortEndsIt)
{
    _CHttpTestServer xServer;
    ASSERT_GT(xServer.port(), 0);
    // The body is large so that progress fires while data is still arriving. The listener then
    // calls open and send on the busy object, notes the state and aborts.
    const _CScriptRun x = _CScriptFixture::evaluate(
        QStringLiteral(
            "var u=%1; var x=new XMLHttpRequest(), ev=[]; x.open('GET', u+'/big?n=8000000', false);"
            "x.addEventListener('progress', function(){ x.open('GET', u+'/text', false); x.send(); "
            "ev.push(x.readyState); x.abort(); });"
            "x.addEventListener('loadend', function(){ ev.push('end'); });"
            "x.send(); [x.readyState, ev.slice(0,1).join(), ev.indexOf('end') >= 0, x.responseText.length < "
            "8000000].join()")
            .arg(singleQuoted(xServer.url(""))));
    // The 3 is the state noted after the refused calls, so they left the running request
    // untouched. Abort then moves it to 4, still fires loadend and lets the outer send return with
    // a body shorter than 8000000.
    EXPECT_EQ(x.sResult, QStringLiteral("4,3,true,true"));
    // The number of progress events depends on how the data arrives, so the refusals are only
    // required to occur at least once.
    EXPECT_GE(x.logLines("XMLHttpRequest::open(); refused while a synchronous send waits;").size(), 1);
    EXPECT_GE(x.logLines("XMLHttpRequest::send(); refused while a synchronous send waits;").size(), 1);
}

TEST(HttpRequest, TlsErrorsAreNotIgnoredAndTheLogKeepsNoSecrets)
{
    _CHttpTestServer xTls(true);
    ASSERT_GT(xTls.port(), 0);
    // The URL carries one secret as the password and one in the query, because both places must be
    // kept out of the log.
    const _CScriptRun x = _CScriptFixture::evaluate(
        QStringLiteral("var x=new XMLHttpRequest(), ev=[]; x.addEventListener('error', function(e){ "
                       "ev.push(e.errMsg); });"
                       "x.open('GET', %1, false); x.send(); [x.status, x.responseText.length, ev.length, "
                       "ev[0].length > 0].join()")
            .arg(singleQuoted(
                xTls.url("/text?token=TOKEN-SECRET", true).replace("https://", "https://user:PW-SECRET@"))));
    // The failed TLS handshake leaves status 0 and no body, and raises exactly one error event
    // with a message.
    EXPECT_EQ(x.sResult, QStringLiteral("0,0,1,true"));
    // This must hold first: with no open entry in the log, the search for SECRET below would pass
    // without proving anything.
    EXPECT_FALSE(x.logLines("XMLHttpRequest::open()").isEmpty());
    EXPECT_TRUE(x.logLines("SECRET").isEmpty()) << x.logLines("SECRET").join('\n').toStdString();
    EXPECT_FALSE(x.logLines("sUrl=https://127.0.0.1:").filter("?***").isEmpty());
    EXPECT_TRUE(x.logLines("bAnsyc").isEmpty());
}
