// One label chip: a small box showing a label path, editable or clickable, coloured by the
// custom icon of its label; empty, it is a new-label handle of an editable line.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;
class _CDbItem;

class QLineLabelItem : public QWidget
{
    Q_OBJECT

public:
    enum _TLabelItemFlag { Readonly = 0, Editable = 1, Clickable = 2 };

    // pDb may be null (no colours); it must outlive the chip.
    QLineLabelItem(QWidget* pParent, _CDbItem* pDb, const QString& sLabelPath, bool bNewHandle,
                   QLineLabelItem::_TLabelItemFlag nFlag);

    // The editor's text, trimmed.
    QString labelPath() const;
    void setLabelPath(const QString& sLabelPath);
    void focusOnEdit();
    void updatePalette();

    bool isNewHandle() const { return m_bNewHandle; }
    QLineEdit* editor() const { return m_pEditor; }
    QToolButton* removeButton() const { return m_pBtnRemove; }
    QColor frameColor() const { return m_xFrameColor; }
    QColor backColor() const { return m_xBackColor; }
    // The colour the text is written in (black until a label path is shown).
    QColor textColor() const { return m_xTextColor; }

signals:
    void labelPathChanged(const QString& sLabelPath);
    void labelPressed(const QString& sLabelPath);
    void insertNewHandles();
    void removeNewHandles();

public slots:
    void onBtnRemoveClicked();
    void onLabelTextChanged(const QString& sText);

protected:
    bool eventFilter(QObject* pObj, QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    _CDbItem* m_pDb; // not owned; may be null
    QLineEdit* m_pEditor = nullptr;
    QToolButton* m_pBtnRemove = nullptr;
    bool m_bNewHandle;
    _TLabelItemFlag m_nFlag;
    QColor m_xFrameColor;
    QColor m_xBackColor;
    QColor m_xTextColor{Qt::black};
};
