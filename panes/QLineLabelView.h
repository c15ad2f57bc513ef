// A line of label chips in one horizontally scrolling row, with arrow buttons that appear
// when the chips do not fit. Editable lines keep a new-label handle before, between and
// after the labels.
#pragma once

#include "panes/QLineLabelItem.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QList>
#include <QStringList>

class QScrollArea;
class QToolButton;
class _CDbItem;

// Reports its minimum size as its maximum, so that with SetMinAndMaxSize the container is
// exactly as wide as the chips need, and that width is what the scroll area scrolls.
class QHBoxLayoutForLineLabelView : public QHBoxLayout
{
public:
    using QHBoxLayout::QHBoxLayout;
    QSize maximumSize() const override { return minimumSize(); }
};

class QLineLabelView : public QFrame
{
    Q_OBJECT

public:
    // pDb may be null; it must outlive the line.
    QLineLabelView(QWidget* pParent, _CDbItem* pDb, QLineLabelItem::_TLabelItemFlag nFlag);

    void setLabels(const QStringList& vLabels);
    // The label paths of the chips that are not handles, in line order.
    QStringList labels() const;
    QLineLabelItem* insertLabel(int nPos, const QString& sLabelPath, bool bNewHandle);
    void addLabel(const QString& sLabelPath);

    // The chips in line order, and the parts tests and styles look at.
    const QList<QLineLabelItem*>& chips() const { return m_vItems; }
    QScrollArea* scrollArea() const { return m_pScrollArea; }
    QWidget* container() const { return m_pContainer; }
    QHBoxLayoutForLineLabelView* chipLayout() const { return m_pChipLayout; }
    QToolButton* leftButton() const { return m_pBtnLeft; }
    QToolButton* rightButton() const { return m_pBtnRight; }

signals:
    void labelPressed(const QString& sLabelPath);

public slots:
    void onLabelPathChanged();
    void onLabelPressed(const QString& sLabelPath);
    void onInsertNewHandles();
    void onRemoveNewHandles();
    void onScrollLeft();
    void onScrollRight();
    void onUpdateScrollBtns();

protected:
    bool eventFilter(QObject* pObj, QEvent* pEvent) override;

private:
    // Removes the chip at nIndex from the layout and the list and deletes it at once, when
    // it is a handle.
    void dropHandleAt(int nIndex);

    _CDbItem* m_pDb; // not owned; may be null
    QLineLabelItem::_TLabelItemFlag m_nFlag;
    int m_nItemHeight = 0;
    QList<QLineLabelItem*> m_vItems;
    QScrollArea* m_pScrollArea = nullptr;
    QWidget* m_pContainer = nullptr;
    QHBoxLayoutForLineLabelView* m_pChipLayout = nullptr;
    QToolButton* m_pBtnLeft = nullptr;
    QToolButton* m_pBtnRight = nullptr;
};
