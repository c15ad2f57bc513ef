// The program's URL scheme as text: app-resource links and the raw-file marker.
#include "core/AppUrlScheme.h"

#include <gtest/gtest.h>

// Compares the links that _CAppUrlScheme builds with fixed texts: one for an app-resource id, and
// a table for switching the raw-file marker on and off.
TEST(AppUrlScheme, AppResLink)
{
    EXPECT_EQ(_CAppUrlScheme::appResLink(QStringLiteral("default-paragraph-css-for-html")).toStdString(),
              "kvx://appres?id=default-paragraph-css-for-html");
}

// An old marker is dropped and the new one goes to the end: "rawfile=0&x=1" becomes
// "x=1&rawfile=1". A key that merely starts alike, "rawfiles", stays, and "./per-infoitem.css"
// shows that no scheme is needed.
TEST(AppUrlScheme, SetRawFileKeepsOtherItemsAndReplacesTheMarker)
{
    struct
    {
        const char* pszUrl;
        bool bRaw;
        const char* pszWant;
    } const vCases[] = {
        {"kvx://localhost/${scripts}/a.css", true, "kvx://localhost/${scripts}/a.css?rawfile=1"},
        {"kvx://localhost/a.css", false, "kvx://localhost/a.css"},
        {"kvx://localhost/a.css?rawfile=1", false, "kvx://localhost/a.css"},
        {"kvx://localhost/a.css?rawfile=0&x=1", true, "kvx://localhost/a.css?x=1&rawfile=1"},
        {"kvx://localhost/a.css?x=1&rawfile=1&y=a=b", false, "kvx://localhost/a.css?x=1&y=a=b"},
        {"kvx://localhost/a.css?", false, "kvx://localhost/a.css"},
        {"./per-infoitem.css", true, "./per-infoitem.css?rawfile=1"},
        {"kvx://h/p?rawfiles=2", true, "kvx://h/p?rawfiles=2&rawfile=1"},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(_CAppUrlScheme::setRawFile(QString::fromUtf8(c.pszUrl), c.bRaw).toStdString(), c.pszWant)
            << c.pszUrl;
}
