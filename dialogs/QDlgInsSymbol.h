// The insert-symbol dialog: a grid of 122 named symbols (the HTML character entities of
// Greek letters, punctuation, letterlike symbols, arrows, mathematical operators,
// technical symbols, a shape and the card suits), narrowed by group; the result is the
// chosen symbol's entity reference ("&Alpha;").
#pragma once

#include "widgets/QDialogEx.h"

#include <QMap>
#include <QMetaType>
#include <QPixmap>
#include <QString>
#include <QVector>

class QComboBoxEx;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

class QDlgInsSymbol : public QDialogEx
{
    Q_OBJECT

public:
    // Symbol groups; 0 stands for all symbols and no symbol carries it.
    enum SymbolFilter : unsigned int {
        Any = 0,
        LatinExtended = 1,
        Greek = 2,
        GeneralPunctuation = 3,
        LetterlikeSymbols = 4,
        Arrows = 5,
        GeometricShapes = 6,
        MathematicalOperators = 7,
        MiscellaneousTechnical = 8,
        MiscellaneousSymbols = 9,
    };

    // One symbol with its two pixmaps, painted when the record is made.
    class _CSymbol
    {
    public:
        _CSymbol() = default;
        // The description is looked up as "Dlg.InsSymbol.StatusTip." + name, with sDescr
        // as the default.
        _CSymbol(unsigned short nCode, const QString& sEntity, const QString& sName, const QString& sDescr,
                 SymbolFilter nGroup);

        unsigned short m_nCode = 0;
        QString m_sEntity;
        QString m_sStatusTip;
        SymbolFilter m_nGroup = Any;
        QPixmap m_xIcon;    // 32 x 32: the grid's icon
        QPixmap m_xPreview; // 96 x 96: the enlarged character
    };

    // One row of the built-in table, in table order.
    struct _CSymbolDef
    {
        const char* pszName;
        unsigned short nCode;
        const char* pszDescr;
        unsigned int nGroup;
    };
    static const _CSymbolDef* symbolTable(int* pnCount);

    explicit QDlgInsSymbol(QWidget* pParent);
    ~QDlgInsSymbol() override;

    // The accepted symbol's entity; empty until accepted with a symbol current.
    QString selectedEntity() const { return m_sResult; }

public slots:
    void accept() override;
    void onSymbolsFilterChanged(int iIndex);
    void onCurSymbolChanged(QListWidgetItem* pItem);

private:
    QListWidget* m_pSymbols = nullptr;   // "Symbols"
    QComboBoxEx* m_pFilter = nullptr;    // "Filter"
    QLabel* m_pPreview = nullptr;        // "Preview"
    QLineEdit* m_pDescription = nullptr; // "Description"
    // The list widget owns the items; these only point at them.
    QMap<unsigned int, QVector<QListWidgetItem*>> m_mItemsByGroup;
    QVector<QListWidgetItem*> m_vAllItems;
    QString m_sResult;
};

Q_DECLARE_METATYPE(QDlgInsSymbol::_CSymbol)
