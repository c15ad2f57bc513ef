// The lists of the settings file that two running copies of the program can both change
// (the recent databases, the named text styles, the scripts' store, the recovery files still
// to tell): merged,
// when the file is written, with what another copy wrote there since this copy read or
// wrote it, so that neither loses what the other added or changed, and what this copy
// removed stays removed. Each takes the list as this copy last read or wrote it (base),
// as it is now (mine) and as the file holds it now (disk).
#pragma once

#include "settings/MruDbEntry.h"
#include "settings/NamedTextStyles.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// The recent databases, most recent first: the records this copy made in the session
// (vRecorded names their files) in its order, then the file's list without those and
// without the files this copy removed from its list. A record this copy left as it was is
// taken from the file (the other copy's may be newer); one only this copy holds stays,
// unless the other copy removed it.
QVector<_CMruDbEntry> mergeRecentDbs(const QVector<_CMruDbEntry>& vBase, const QVector<_CMruDbEntry>& vMine,
                                     const QVector<_CMruDbEntry>& vDisk, const QStringList& vRecorded);
// A list of distinct texts: the file's, without what this copy removed, then what only this
// copy holds, unless the other copy removed it.
QStringList mergeTextSets(const QStringList& vBase, const QStringList& vMine, const QStringList& vDisk);
// Names and values: the file's, without the names this copy removed, with the values this
// copy set.
QMap<QString, QString> mergeMaps(const QMap<QString, QString>& mBase, const QMap<QString, QString>& mMine,
                                 const QMap<QString, QString>& mDisk);
// The named text styles in this copy's menu order: a style this copy left as it was is taken
// from the file (the other copy's may be newer) or dropped when the other copy removed it;
// one this copy added or changed stays; then the styles only the other copy added. A user
// style (from id 300) is known by its name, a predefined one by its id; a style whose id is
// taken already gets the smallest free one from 300.
_CNamedTextStyles mergeTextStyles(const _CNamedTextStyles& xBase, const _CNamedTextStyles& xMine,
                                  const _CNamedTextStyles& xDisk);
