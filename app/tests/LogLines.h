// The app tests' log recorder: the log lines written while it lives (the previous handler
// still gets them).
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>

// Swaps in a static Qt message handler that keeps each text and passes it on; the lines and the
// previous handler are static too, so a second recorder living at the same time would make the
// handler call itself without end.
class LogLines
{
public:
    LogLines()
    {
        s_pPrev = qInstallMessageHandler(&LogLines::handler);
        // The static list outlives its recorder, so lines of an earlier one are dropped here.
        s_vLines.clear();
    }
    ~LogLines() { qInstallMessageHandler(s_pPrev); }
    int count(const QString& sStart) const
    {
        return int(std::count_if(s_vLines.begin(), s_vLines.end(),
                                 [&](const QString& s) { return s.startsWith(sStart); }));
    }
    int countContaining(const QString& sPart) const
    {
        // Counts lines, not occurrences: a line holding the part twice adds 1.
        return int(std::count_if(s_vLines.begin(), s_vLines.end(),
                                 [&](const QString& s) { return s.contains(sPart); }));
    }

private:
    static void handler(QtMsgType n, const QMessageLogContext& c, const QString& s)
    {
        s_vLines << s;
        if (s_pPrev)
            s_pPrev(n, c, s);
    }
    static inline QtMessageHandler s_pPrev = nullptr;
    static inline QStringList s_vLines;
};
