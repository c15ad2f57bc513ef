// Test helper of the model and script tests: the item folders whose entries a database's
// index finds for a word, looked up as a search looks it up (the index opened read-only,
// which in the first use of an open brings it up to date). Header only.
#pragma once

#include "model/DbItem.h"
#include "model/IndexDb.h"

#include <QString>

#include <set>

namespace tarnel_test {

inline std::set<QString> indexedItemsOf(_CDbItem& xDb, const QString& sWord)
{
    std::set<QString> v;
    if (!xDb.openIndex(true))
        return {QStringLiteral("(no index)")};
    _CIndexDb::_COccurs m;
    xDb.m_xIndexDb.query(sWord, m);
    for (const auto& x : m) {
        QString sItem, sName;
        if (xDb._restoreQsfEntryFromIndex(xDb.m_xIndexDb.pathOf(x.first).toUtf8().constData(), sItem, sName))
            v.insert(sItem);
    }
    return v;
}

} // namespace tarnel_test
