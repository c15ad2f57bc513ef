// The drag data "application/kvx-queryitem" of saved searches: "id;path;id;path...", UTF-8,
// with "%" and ";" inside a database path written "%25" and "%3B" (other paths as they
// are), so that a path holding ";" keeps its pairs.
#pragma once

#include "search/QueryResult.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

inline const QString c_sMimeQueryItem = QStringLiteral("application/kvx-queryitem");

QByteArray queryItemDragData(const QList<QPair<_TQueryID, QString>>& vSearches);
// The (id, database path) pairs; false, with none, for a zero or odd number of parts. A
// part that is no number gives the id 0.
bool parseQueryItemDragData(const QByteArray& xData, QList<QPair<_TQueryID, QString>>& vSearches);
