// The overview tab of a database view: which files make up the open database, how its
// container is opened and protected, how large its storage is, how many entries of each
// kind it holds, which libraries serve it and, on demand, the raw storage statistics.
#pragma once

#include "widgets/QTreeWidgetEx.h"

#include <QString>
#include <QStringList>

class _CDbItem;

class QDbOverviewList : public QTreeWidgetEx
{
    Q_OBJECT

public:
    // pDb must outlive the list (not owned). Builds the rows; loads nothing.
    QDbOverviewList(QWidget* pParent, _CDbItem* pDb);
    ~QDbOverviewList() override;

    // Fills every value; the statistics rows are made anew on each call.
    void loadOverview();
    void showDetail(bool bShow);
    bool isDetailShown() const;
    // Appends one line per selected row, its cells joined by tabs; the number appended.
    int getSelectedOverviewItems(QStringList& vLines) const;
    void updateStatusMsg();
    void refreshInterface() {}

    // The statistic names, in the order of their rows.
    static const QStringList& statisticKeys();

signals:
    void statusMsgChanged(const QString& sMsg);

protected:
    void focusInEvent(QFocusEvent* pEvent) override;

private:
    QTreeWidgetItem* addGroup(const char* pszKey, const char* pszDefault, const char* pszIconKey);
    QTreeWidgetItem* addValue(QTreeWidgetItem* pGroup, const char* pszKey, const char* pszDefault);
    // Column 1 and 2 with the same text as tooltip.
    static void setCell(QTreeWidgetItem* pItem, int nCol, const QString& sText);
    // File name, and "N/A" or its time, size and path; nothing for an empty path.
    static void setFileRow(QTreeWidgetItem* pItem, const QString& sPath);
    // Column 1 the number, column 2 its size text (nothing below 1).
    static void setSizeRow(QTreeWidgetItem* pItem, qint64 nSize);
    void loadStatistics();

    _CDbItem* m_pDb; // not owned
    QTreeWidgetItem* m_pGrpDatabase = nullptr;
    QTreeWidgetItem* m_pDbFile = nullptr;
    QTreeWidgetItem* m_pIndexFile = nullptr;
    QTreeWidgetItem* m_pGrpAttributes = nullptr;
    QTreeWidgetItem* m_pOpenMode = nullptr;
    QTreeWidgetItem* m_pSecurity = nullptr;
    QTreeWidgetItem* m_pCompression = nullptr;
    QTreeWidgetItem* m_pEncoding = nullptr;
    QTreeWidgetItem* m_pGrpStorage = nullptr;
    QTreeWidgetItem* m_pBlocks = nullptr;
    QTreeWidgetItem* m_pDataSize = nullptr;
    QTreeWidgetItem* m_pStorageSize = nullptr;
    QTreeWidgetItem* m_pFragmentSize = nullptr;
    QTreeWidgetItem* m_pGrpEntries = nullptr;
    QTreeWidgetItem* m_pInfoItems = nullptr;
    QTreeWidgetItem* m_pLabelItems = nullptr;
    QTreeWidgetItem* m_pItemLinks = nullptr;
    QTreeWidgetItem* m_pSymLinks = nullptr;
    QTreeWidgetItem* m_pCalendarItems = nullptr;
    QTreeWidgetItem* m_pBookmarkItems = nullptr;
    QTreeWidgetItem* m_pGrpModules = nullptr;
    QTreeWidgetItem* m_pQsfDll = nullptr;
    QTreeWidgetItem* m_pIndexer = nullptr;
    QTreeWidgetItem* m_pGrpStatistics = nullptr;
};
