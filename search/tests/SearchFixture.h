// The fixture of the search tests: a database built in code with notes of every format,
// attachments, a shortcut, labels, calendar entries and trashed entries, and helpers to
// read result sets.
#pragma once

#include "core/LocalFile.h"
#include "core/PredCollectors.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "search/QueryResult.h"
#include "testsupport/TempDir.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace search_test {
// Loads qsf5.so of the run-time folder (once); false when it is missing.
bool loadQsf5();
// Every setting at its default, no language texts.
void resetSettings();
// The storage path of an item folder below the data root ("1/3" -> ".../data/1/3/").
QString itemPath(const QString& sNames);
// "<item names>/<entry>" for a row, or "<item names>" for a title row, relative to the
// data root; rows of a set in order, joined by " ".
QString rowText(const _CQueryResult& r);
QString rowsText(const _CQueryResults& v);
// A set of rows from that form.
_CQueryResults rowsOf(const QString& sRows);

// The file-type lists of the source tree and index.so of the run-time folder in
// g_xIndexEngine (once per process); false when the library is missing.
bool initIndexing();

// The items (titles in parentheses), below the data root:
//   1 (Alpha project)   _~_~_notes.html "alpha beta report", plan.txt "gamma delta",
//                       link.url (shortcut to the local file target.txt "kappa target"),
//                       old.txt "alpha old" trashed
//   2 (Beta notes)      _~_~_notes.txt "beta gamma", list.txt "epsilon alpha"
//   2/3 (Gamma child)   _~_~_notes.md "gamma zeta"
//   4 (Delta rich)      _~_~_notes.rtf "delta epsilon"
//   5 (Empty leaf)      no files
//   6 (Trash heap)      _~_~_notes.txt "alpha trash"; the item is trashed
//   7 (Script one)      _~_~_notes.txt with the CJK term U+65E5 U+672C U+8A9E whole
//   8 (Script two)      _~_~_notes.txt with U+65E5 U+672C and U+8A9E apart
// Labels: Work (1, 2), Work/Plans (2/3), Home (4). Calendar: 1 on 2024-03-05, 2/3 on
// 2024-03-10, 4 on 2023-12-25.
class SearchDbTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Indexes the whole database (the index stays open).
    void buildIndex();
    QString makeItem(const QString& sNames, const QString& sTitle);
    QString makeFile(const QString& sItem, const QString& sName, const QByteArray& xBytes);

    tarnel_test::TempDir m_xDir;
    QString m_sDbPath;
    QString m_sTarget; // the local file the shortcut points to
    std::unique_ptr<_CDbItem> m_pDb;
};
} // namespace search_test
