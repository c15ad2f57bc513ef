// A text cursor that recognises the URL or the thread tag around its position, with the
// patterns of the syntax definitions "url" and "thread".
#pragma once

#include <QPair>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>
#include <QTextCursor>
#include <QVector>

class QTextCursorEx : public QTextCursor
{
public:
    explicit QTextCursorEx(const QTextCursor& xCursor) : QTextCursor(xCursor) {}

    // Fill the class-wide URL (thread) patterns from the keyword classes of the syntax
    // definition "url" ("thread"), in definition order without repeats; false when the
    // definition fails.
    static bool loadUrlPatterns();
    static bool loadThreadPatterns();
    // The lists not loaded yet, the URL patterns first, from one script engine: what the
    // first detection (or _matchUrl) runs, so that each list is loaded once per process
    // (detections in several threads at once load them once too).
    static void loadUrlAndThreadPatterns();
    // The lists as loaded so far (reading them loads nothing).
    static const QVector<QRegularExpression>& urlPatterns();
    static const QVector<QRegularExpression>& threadPatterns();

    // The first non-empty match of the first URL pattern that has one covering column
    // nPos (start <= nPos <= end); any column when nPos is negative. An empty match when
    // none does or the cursor is null.
    QRegularExpressionMatch _matchUrl(const QString& sLine, int nPos) const;
    // The URL around the cursor and a cursor selecting it; empty text and a null cursor
    // when there is none.
    QPair<QString, QTextCursor> detectUrl() const;
    // The thread name around the cursor (group 1 of a thread pattern, trimmed, inner white
    // space as single blanks) and a cursor selecting it as written, from its first to its
    // last visible character. The last pattern that yields a name wins.
    QPair<QString, QTextCursor> detectThread() const;
};
