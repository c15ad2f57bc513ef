// Font-family box with recently used families.
#include "widgets/QComboBoxFontFamily.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QMap>

// Fills the box with font families in sections, each under a header entry, and reports the family
// under the pointer. The recently used list feeds the first section at the next refill. Family
// entries carry their name as user data and headers carry none, which is how hovering tells them
// apart.
QComboBoxFontFamily::QComboBoxFontFamily(QWidget* pParent) : QComboBoxEx(pParent)
{
    loadFamilies();
    connect(view(), &QAbstractItemView::entered, this, &QComboBoxFontFamily::onEntryEntered);
}

QString QComboBoxFontFamily::headerText(const QString& sSection)
{
    return QStringLiteral("----- %1 -----").arg(sSection);
}

int QComboBoxFontFamily::loadFamilies()
{
    clear();
    QFontDatabase xDb;
    QMap<int, QStringList> mSections;
    mSections[SectionRecentlyUsed] = m_vMru;
    const QString sStyle;
    for (const QString& sFamily : xDb.families()) {
        if (xDb.isPrivateFamily(sFamily) || xDb.isBitmapScalable(sFamily, sStyle))
            continue;
        // A family that is neither fixed-pitch nor scalable gets no entry. Recently used names
        // skip these tests and may appear again in their own section.
        if (xDb.isFixedPitch(sFamily, sStyle))
            mSections[SectionFixedPitch].append(sFamily);
        else if (xDb.isScalable(sFamily, sStyle))
            mSections[SectionScalable].append(sFamily);
    }
    const QMap<int, QString> mNames{{SectionRecentlyUsed, QStringLiteral("Recently Used")},
                                    {SectionFixedPitch, QStringLiteral("Fixed Pitch")},
                                    {SectionScalable, QStringLiteral("Scalable")}};
    int nEntries = 0;
    // QMap iterates by ascending key, so the enum values 35, 36, 37 set the section order.
    for (auto it = mSections.constBegin(); it != mSections.constEnd(); ++it) {
        if (it.value().isEmpty())
            continue;
        addItem(headerText(mNames.value(it.key())));
        for (const QString& sFamily : it.value()) {
            addItem(QStringLiteral("%1").arg(sFamily), sFamily);
            ++nEntries;
        }
    }
    return nEntries;
}

int QComboBoxFontFamily::addToMru(const QString& sFamily)
{
    if (sFamily.isEmpty())
        return 0;
    const int nBefore = m_vMru.size();
    // Removing first keeps names unique: adding B to A, B gives B, A and returns 0.
    m_vMru.removeAll(sFamily);
    m_vMru.prepend(sFamily);
    return m_vMru.size() - nBefore;
}

void QComboBoxFontFamily::onEntryEntered(const QModelIndex& xIndex)
{
    const QString sText = xIndex.data(Qt::DisplayRole).toString();
    const int i = findData(sText, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    emit fontFamilyHighlighted(i >= 0 ? sText : QString());
}
