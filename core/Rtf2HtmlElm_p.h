// One element of the converter's XHTML tree, and the writer that turns a tree into text.
#pragma once

#include "core/Rtf2Html.h"

#include <QByteArray>
#include <QPair>
#include <QVector>

#include <memory>
#include <vector>

class _CRtf2Html::_CHtmlElm
{
public:
    using _CPairs = QVector<QPair<QByteArray, QByteArray>>;

    // Does not add itself to pParent: the maker appends it (see addChild).
    _CHtmlElm(_CHtmlElm* pParent, const QByteArray& sTag, const QByteArray& sText);
    // Destroys the whole subtree without recursion, so a deep tree cannot exhaust the stack.
    virtual ~_CHtmlElm();
    _CHtmlElm(const _CHtmlElm&) = delete;
    _CHtmlElm& operator=(const _CHtmlElm&) = delete;

    // A new child with the tag and empty text, appended at the end; owned by this element.
    _CHtmlElm* addChild(const QByteArray& sTag);
    // Removes and destroys the last child, when there is one.
    void removeLastChild();

    // Adds to an existing attribute ("; " between a non-empty old value and the new one),
    // else appends it.
    void setAttribute(const QByteArray& sName, const QByteArray& sValue);
    // Replaces an existing style's value in place, else appends the style. The value is
    // stored through cssValue, so it cannot end its declaration.
    void setStyle(const QByteArray& sName, const QByteArray& sValue);

    _CHtmlElm* parent() const { return m_pParent; }
    const QByteArray& tag() const { return m_sTag; }
    QByteArray& text() { return m_sText; }
    const QByteArray& text() const { return m_sText; }
    const _CPairs& attributes() const { return m_vAttrs; }
    const _CPairs& styles() const { return m_vStyles; }
    int childCount() const { return int(m_vChildren.size()); }
    _CHtmlElm* child(int i) const { return m_vChildren[size_t(i)].get(); }
    _CHtmlElm* lastChild() const { return m_vChildren.empty() ? nullptr : m_vChildren.back().get(); }

    // The element as text, children included; written without recursion.
    [[nodiscard]] virtual QByteArray write() const;
    // Appends this element and all below it to sOut.
    void writeTo(QByteArray& sOut) const;

    // Element text escaping: TAB becomes four blank/no-break-space pairs, other control
    // bytes numeric references (or nothing with bDropControls), every second blank of a
    // run "&nbsp;", and & < > " ' their entities. Bytes 0x80-0xFF stay.
    [[nodiscard]] static QByteArray escape(const QByteArray& sText, bool bDropControls);
    // Attribute value escaping: & < > " ' become entities, control bytes are dropped.
    [[nodiscard]] static QByteArray escapeAttribute(const QByteArray& sValue);
    // A CSS value with " ; { } < > \ and control bytes removed, so it cannot leave its
    // declaration (single quotes stay for quoted names).
    [[nodiscard]] static QByteArray cssValue(const QByteArray& sValue);

private:
    void writeStart(QByteArray& sOut) const;
    void writeEnd(QByteArray& sOut) const;

    _CHtmlElm* m_pParent; // not owned; null for the root
    QByteArray m_sTag;
    _CPairs m_vAttrs;
    _CPairs m_vStyles;
    QByteArray m_sText;
    std::vector<std::unique_ptr<_CHtmlElm>> m_vChildren;
};
