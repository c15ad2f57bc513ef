// The script zip archive object "CZip": so far the release of archive handles that a
// plug-in run left open (the script interface comes with the script data objects).
#pragma once

#include <QObject>

class _CZipScriptable : public QObject
{
    Q_OBJECT

public:
    // Closes an archive being written ("zipClose" of the zip library); true when the
    // library reports success. False for a null handle or a missing library function.
    static bool _closeZip(void* hZip);
    // The same for an archive being read ("unzClose").
    static bool _closeUnzip(void* hUnzip);
};
