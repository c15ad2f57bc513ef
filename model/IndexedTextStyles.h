// A database's distinct item text styles "__itemtextstyles.txt": style id (300 to 65535)
// to style, written as key=value text under "Style" with LF line ends.
#pragma once

#include "model/LinkEntryTable.h"
#include "settings/TextStyle.h"

#include <QMap>

class _CIndexedTextStyles : public _CLinkEntryTable
{
public:
    // The id of a stored style equal to xStyle (the largest such id); with bAdd a new id,
    // the smallest free one in 300..65535, for a style not yet stored (the table is marked
    // modified). -1 for an empty style, for no match without bAdd, or when no id is left.
    qint64 idOf(const _CTextStyle& xStyle, bool bAdd);
    // The style of an id; false (xStyle untouched) when the table lacks it.
    bool styleOf(qint64 nID, _CTextStyle& xStyle) const;

    void unserialize(const QString& sText);
    [[nodiscard]] QString serialize() const;
    void readLinkEntryText(const QString& sText) override { unserialize(sText); }
    QString linkEntryText() const override { return serialize(); }

    static constexpr qint64 s_nFirstId = 300;
    static constexpr qint64 s_nLastId = 65535;

    QMap<qint64, _CTextStyle> m_mStyles;
};
