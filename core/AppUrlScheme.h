// The program's own URL scheme as text: its scheme names, app-resource links and the
// raw-file marker. The web-resource handler that serves these URLs builds on it.
#pragma once

#include <QString>

class _CAppUrlScheme
{
public:
    static const QString s_sKvxScheme;  // "kvx"
    static const QString s_sFileScheme; // "file"

    // "kvx://appres?id=<tag>".
    static QString appResLink(const QString& sTag);
    // The URL with its query item "rawfile" removed and, with bRaw, "rawfile=1" appended;
    // other query items keep their text and order, and "?" is written only before a
    // non-empty query.
    static QString setRawFile(const QString& sUrl, bool bRaw);
};
