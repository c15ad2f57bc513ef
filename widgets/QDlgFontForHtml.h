// The font dialog for HTML content: a family (narrowed by writing system), the four styles,
// the seven HTML font sizes offered as their point sizes, underline and strikeout, and a
// sample. It returns a QFont and changes nothing itself.
#pragma once

#include "widgets/QDialogEx.h"

#include <QFont>

class QCheckBox;
class QComboBoxEx;
class QFontComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTextSampleWidget;

class QDlgFontForHtml : public QDialogEx
{
    Q_OBJECT

public:
    QDlgFontForHtml(QWidget* pParent, const QFont& xInitial);

    // The font the controls describe now.
    QFont curFont() const;
    // The result font; meaningful after exec() returned Accepted (default-constructed
    // before).
    QFont selectedFont() const { return m_xSelectedFont; }

    // One row of the writing-system box: its text and the QFontDatabase::WritingSystem
    // value it stands for. 33 rows; the value 30 has none.
    struct _CWritingSystemRow
    {
        const char* pszText;
        unsigned int nValue;
    };
    static const _CWritingSystemRow* writingSystemRows(int* pnCount);

public slots:
    void accept() override;

private slots:
    void onCurFontFamilyChanged();
    void onCurEffectChanged();
    void onWritingSystemChanged(int iIndex);
    void onCurStyleChanged(QListWidgetItem* pItem);
    void onCurSizeChanged(QListWidgetItem* pItem);

private:
    void updateSample();

    QFont m_xSelectedFont;
    QFontComboBox* m_pFamily = nullptr;      // "FontFamily"
    QComboBoxEx* m_pWritingSystem = nullptr; // "WritingSystem"
    QLineEdit* m_pSizeLine = nullptr;        // "SizeLine"
    QListWidget* m_pSizeList = nullptr;      // "SizeList"
    QLineEdit* m_pStyleLine = nullptr;       // "StyleLine"
    QListWidget* m_pStyleList = nullptr;     // "StyleList"
    QCheckBox* m_pUnderline = nullptr;       // "Underline"
    QCheckBox* m_pStrikeout = nullptr;       // "Strikeout"
    QTextSampleWidget* m_pSample = nullptr;  // "Sample"
};
