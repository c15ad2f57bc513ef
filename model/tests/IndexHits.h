// Test helpers of the model and script tests: the item folders whose entries a database's
// index finds for a word, looked up as a search looks it up (the index opened read-only,
// which in the first use of an open brings it up to date, and makes a missing one); the name of a catch-up;
// the commit seam for a scope. Header only.
#pragma once

#include "model/DbItem.h"
#include "model/IndexDb.h"

#include <QString>

#include <set>

namespace tarnel_test {

// bWithName: each hit as its entry, the item folder followed by the file's name.
inline std::set<QString> indexedHitsOf(_CDbItem& xDb, const QString& sWord, bool bWithName)
{
    std::set<QString> v;
    if (xDb.openIndexForSearch() != _CDbItem::_TIndexUse::Ready)
        return {QStringLiteral("(no index)")};
    _CIndexDb::_COccurs m;
    xDb.m_xIndexDb.query(sWord, m);
    for (const auto& x : m) {
        QString sItem, sName;
        if (xDb._restoreQsfEntryFromIndex(xDb.m_xIndexDb.pathOf(x.first).toUtf8().constData(), sItem, sName))
            v.insert(bWithName ? sItem + sName : sItem);
    }
    return v;
}

inline std::set<QString> indexedItemsOf(_CDbItem& xDb, const QString& sWord)
{
    return indexedHitsOf(xDb, sWord, false);
}

inline const char* catchUpName(_TIndexCatchUp e)
{
    switch (e) {
    case _TIndexCatchUp::Current:
        return "Current";
    case _TIndexCatchUp::Listed:
        return "Listed";
    case _TIndexCatchUp::Walk:
        return "Walk";
    case _TIndexCatchUp::Rebuild:
        return "Rebuild";
    }
    return "?";
}

// The commits of every database object go as e says while the scope lasts.
struct _CCommitSeamScope
{
    explicit _CCommitSeamScope(_CDbItem::_TCommitSeam e) { _CDbItem::setCommitSeamForTests(e); }
    ~_CCommitSeamScope() { _CDbItem::setCommitSeamForTests(_CDbItem::_TCommitSeam::None); }
    _CCommitSeamScope(const _CCommitSeamScope&) = delete;
    _CCommitSeamScope& operator=(const _CCommitSeamScope&) = delete;
};

} // namespace tarnel_test
