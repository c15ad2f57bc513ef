// One catalogued plug-in: the header fields of its script file.
#pragma once

#include <QString>
#include <QStringList>

class QAction;

// A plain value: copies share nothing but the action pointer, which none of them owns.
class _CPluginItem
{
public:
    // True when the entry is in the category (trimmed, any case); the markers around its
    // category word ("/", "|" or "\") set the separator flags. The flags are only ever set.
    bool matchCategory(const QString& sCategory, bool& bSepBefore, bool& bSepAfter) const;
    // Whether the entry may be placed on this platform (no platform word, or "MAC").
    bool isForThisPlatform() const;

    QString m_sFilePath;
    QString m_sAuthor;
    QString m_sCaption;
    QString m_sHint;
    QStringList m_vCategories;
    QStringList m_vPlatforms;
    QStringList m_vConditions;
    QString m_sID;
    QString m_sPosition;
    QString m_sRevision;
    QString m_sAppVerMin;
    QString m_sAppVerMax;
    QString m_sShortcutKey;
    QAction* m_pAction = nullptr; // owned by the main window; null until it is made
};

// Less by the position key: the position when set, else the caption.
bool _compareByPosition(const _CPluginItem& a, const _CPluginItem& b);
