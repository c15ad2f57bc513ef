// Builds the sample database from its description text (app/sample/sample0.txt): the
// items, their documents and attachments, item links, labels with custom icons, calendar
// links, threads, bookmarks, saved searches, a trashed item and the full-text index.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

class _CDbItem;

class _CSampleDbMaker
{
public:
    // sScratchDir takes the pictures drawn for icons and attachments.
    explicit _CSampleDbMaker(const QString& sScratchDir) : m_sScratchDir(sScratchDir) {}

    // Reads the description and builds it into the new database at sDbPath (an existing
    // file is replaced). False with the reason in error() on the first fault.
    bool make(const QString& sDescription, const QString& sDbPath);
    const QString& error() const { return m_sError; }

    // The drawn picture of an attachment or icon ("picture", "star", "leaf"); fixed pixels.
    static QByteArray drawPng(const QString& sKind, int nWidth, int nHeight);

private:
    bool fail(int nLine, const QString& sWhat);
    bool runLine(_CDbItem& xDb, int nLine, const QString& sLine, const QStringList& vBlock);
    QString itemOf(int nLine, const QString& sKey);
    QString expandLinks(_CDbItem& xDb, const QString& sText);
    bool stampTimes(_CDbItem& xDb);

    QString m_sScratchDir;
    QString m_sError;
    QString m_sDbPath;
    QHash<QString, QString> m_mItems; // key -> storage path
    QStringList m_vItemOrder;
    QHash<QString, qint64> m_mIcons; // icon name -> custom icon id
    QDateTime m_tStamp;
    bool m_bIndex = false;
    QString m_sTrash;
};
