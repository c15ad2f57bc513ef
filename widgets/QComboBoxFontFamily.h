// Font-family box: the recently used families first, then fixed-pitch and scalable ones,
// each section under a header entry.
#pragma once

#include "widgets/QComboBoxEx.h"

#include <QStringList>

class QModelIndex;

class QComboBoxFontFamily : public QComboBoxEx
{
    Q_OBJECT

public:
    // Section keys, emitted in this order (above the writing-system values).
    enum TSection { SectionRecentlyUsed = 35, SectionFixedPitch = 36, SectionScalable = 37 };

    explicit QComboBoxFontFamily(QWidget* pParent = nullptr);

    // Refills the box; the number of family entries (headers not counted).
    int loadFamilies();
    // Moves or adds the family to the front of the recently used list; the change of the
    // list's length (1 for a new family, else 0). The caller refills with loadFamilies.
    int addToMru(const QString& sFamily);
    const QStringList& recentlyUsed() const { return m_vMru; }

    // The header text of a section.
    static QString headerText(const QString& sSection);

signals:
    // The family under the pointer in the open pop-up; empty over a header.
    void fontFamilyHighlighted(const QString& sFamily);

public slots:
    void onEntryEntered(const QModelIndex& xIndex);

private:
    QStringList m_vMru; // newest first; not saved
};
