// Shared helpers of the HTML editor tests: settings over the run-time support folders,
// real databases, and waiting for web pages and replies.
#pragma once

#include "model/DbItem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QNetworkReply;

namespace htmledit_test {
// The UTF-8 byte-order mark the program puts before the pages it serves.
inline const QByteArray kBom("\xEF\xBB\xBF");

QString runDir();
// Settings loaded as the program loads them, from an ini file pointing the support
// folders at the run-time folder (plus the given extra "key=value" lines).
void resetSettings(const QStringList& vExtra = QStringList());
// The same over the support folders of another run-time folder.
void resetSettingsFor(const QString& sRunDir, const QStringList& vExtra = QStringList());
bool writeBytes(const QString& sPath, const QByteArray& xData);
bool loadQsf5();
// A new database at the path, open read-write, listed in g_vDbItems (so that its
// in-place URLs resolve) until the holder dies; null on failure.
struct _CDbDeleter
{
    void operator()(_CDbItem* p) const;
};
using _CDbPtr = std::unique_ptr<_CDbItem, _CDbDeleter>;
_CDbPtr createDb(const QString& sPath);
// An item folder under the data root with the title; its storage path.
QString makeItem(_CDbItem& xDb, const QString& sName, const QString& sTitle);
// A file of the item with the bytes; false on failure.
bool putFile(_CDbItem& xDb, const QString& sPath, const QByteArray& xData);
// A PNG (or other Qt format) image of the size.
QByteArray imageBytes(int nW, int nH, const char* pszFormat = "PNG");

// Waits (at most 10 s) for the reply to finish; its whole content read in chunks of nChunk.
QByteArray readAll(QNetworkReply* pReply, int nChunk = 4096);
} // namespace htmledit_test
