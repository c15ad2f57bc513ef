// Which file of an info item is shown as its document when no default note or start page
// decides it: the first file matching the earliest group of a preference list.
#pragma once

#include <QString>
#include <QStringList>

class _CPreferredFile
{
public:
    // The start-page names tried, in order, after the default note.
    static const QStringList& startPages();

    // sPrefList: groups separated by ">", extensions by ";" (as "html;txt>png;jpg"); it is
    // trimmed, lower-cased and stripped of dots, blanks inside it are kept. For each group in
    // order, the first of vFiles (in their order) whose lower-cased extension is in the
    // group; empty when none matches.
    static QString chooseByPreference(const QStringList& vFiles, const QString& sPrefList);
};
