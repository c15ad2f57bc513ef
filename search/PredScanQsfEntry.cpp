// The direct scan's text predicate.
#include "search/PredScanQsfEntry.h"

#include "core/LocalFile.h"
#include "core/QRE.h"
#include "core/QueryItem.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "search/SearchStep_p.h"

// Parses the phrase once here, so that testing many entries does not repeat it. With a pattern
// given, textMatches does not consult the parsed phrase.
_CPredScanQsfEntry::_CPredScanQsfEntry(const _CDbItem* pDb, const _CQueryItem* pQuery,
                                       _CQueryResults* pResults, const QRE* pRegExp,
                                       const _CMatchDateModified* pDateFilter, _CProgressIndicator* pProgress)
    : m_pDb(pDb), m_pQuery(pQuery), m_pResults(pResults), m_pRegExp(pRegExp), m_pDateFilter(pDateFilter),
      m_pProgress(pProgress)
{
    m_xBoolEntries.init(pQuery->findPhrase(true));
}

// A pattern takes precedence over the phrase and may match anywhere in the text.
bool _CPredScanQsfEntry::textMatches(const QString& sText) const
{
    if (m_pRegExp)
        return m_pRegExp->match(sText).hasMatch();
    return m_xBoolEntries(sText);
}

// Tests run from cheap to costly: the date and the wildcard are settled before any text is read.
bool _CPredScanQsfEntry::operator()(const QString& sItemPath, const QString& sEntryName) const
{
    const bool bTitleOrNote = sEntryName.isEmpty() || isDefNoteFn(sEntryName, true);
    searchStep(m_pProgress, bTitleOrNote ? m_pDb->getHint(sItemPath, QStringLiteral("....")) : sEntryName);
    if (m_pDateFilter && !m_pDateFilter->matchEntry(m_pDb, sItemPath, sEntryName))
        return false;
    if (m_pQuery->isWildcard())
        return true;
    const QString sText =
        sEntryName.isEmpty() ? m_pDb->getHint(sItemPath) : m_pDb->parseQsfEntry(sItemPath, sEntryName, false);
    // Without the check for empty text an entry with nothing to read could pass, for example
    // against a pattern that matches an empty string.
    return !sText.isEmpty() && textMatches(sText);
}

// Gathers the file names in scope, tests them one after another and falls back to the title at the
// end.
void _CPredScanQsfEntry::scanInfoItem(const QString& sItemPath) const
{
    searchStep(m_pProgress, sItemPath);
    QStringList vNames;
    if (m_pQuery->m_bScopeNotes) {
        const QString sNote = m_pDb->getDefNoteFn(sItemPath, true);
        // An empty note file is left out, so not even a wildcard gives it a row.
        if (!sNote.isEmpty() && m_pDb->getFileSize(_CLocalFile::concatenate(sItemPath, sNote)) > 0)
            vNames << sNote;
    }
    if (m_pQuery->m_bScopeAttachments) {
        std::vector<_CQsfEntryEx> vFiles;
        m_pDb->listFiles(sItemPath, vFiles, false);
        for (const _CQsfEntryEx& f : vFiles) {
            if (!f.isTrashed() && !isDefNoteFn(f.sName, true))
                vNames << f.sName;
        }
    }
    const bool bWildcard = m_pQuery->isWildcard();
    bool bAdded = false;
    for (const QString& sName : qAsConst(vNames)) {
        searchStep(m_pProgress, sName);
        if (m_pDateFilter && !m_pDateFilter->matchEntry(m_pDb, sItemPath, sName))
            continue;
        // The wildcard is tested first so that no file is parsed for it.
        if (!bWildcard && !textMatches(m_pDb->parseQsfEntry(sItemPath, sName, true)))
            continue;
        (*m_pResults)(_CQueryResult(sItemPath, sName));
        bAdded = true;
    }
    // One matching file is enough to stand for the item; its title is then not tested.
    if (bAdded || !m_pQuery->m_bScopeTitles)
        return;
    if (m_pDateFilter && !m_pDateFilter->matchEntry(m_pDb, sItemPath, QString()))
        return;
    const QString sTitle = m_pDb->getHint(sItemPath);
    // An item without a title text gets no title row, even for a wildcard.
    if (!sTitle.isEmpty() && (bWildcard && !m_pRegExp ? true : textMatches(sTitle)))
        (*m_pResults)(_CQueryResult(sItemPath, QString()));
}
