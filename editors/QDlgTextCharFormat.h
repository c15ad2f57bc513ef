// The dialog in which the user sets up one text style: font family, size, the four style
// flags, text and background colour, each with a check box saying whether the style sets
// it; in the define mode it also asks for the style's name.
#pragma once

#include "settings/TextStyle.h"
#include "widgets/QDialogEx.h"

class QCheckBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QComboBoxColor;
class QComboBoxFontSize;
class QPushButtonEx;

class QDlgTextCharFormat : public QDialogEx
{
    Q_OBJECT

public:
    enum _TMode : int {
        DefineStylesheet = 0, // a named style from the selection: asks for the name
        EditStylesheet = 1,   // a named style of the style-sheet manager
        CustomItemStyles = 2, // the custom style of info items
    };

    // bHtmlSizes: the HTML editor's seven sizes instead of the point sizes.
    QDlgTextCharFormat(QWidget* pParent, _TMode nMode, bool bHtmlSizes, const QString& sCaption);

    void initWith(const QString& sName, const _CTextStyle& xStyle);
    // Rebuilds the name and the style from the widgets, then closes as accepted.
    void accept() override;

    QString m_sName;
    _CTextStyle m_xStyle;
    _TMode m_nMode;

public slots:
    void onTextChanged(const QString& sText);
    void onChkFontFamilyStateChanged();
    void onChkFontSizeStateChanged();
    void onChkFontStyleStateChanged();
    void onChkForegroundStateChanged();
    void onChkBackgroundStateChanged();

private:
    QLabel* m_pLabelName = nullptr;
    QLineEdit* m_pEditName = nullptr;
    QCheckBox* m_pChkFontFamily = nullptr;
    QFontComboBox* m_pCmbFontFamily = nullptr;
    QCheckBox* m_pChkFontSize = nullptr;
    QComboBoxFontSize* m_pCmbFontSize = nullptr;
    QCheckBox* m_pChkFontStyle = nullptr;
    QToolButton* m_pBtnBold = nullptr;
    QToolButton* m_pBtnItalic = nullptr;
    QToolButton* m_pBtnUnderline = nullptr;
    QToolButton* m_pBtnStrikeout = nullptr;
    QCheckBox* m_pChkForeground = nullptr;
    QComboBoxColor* m_pCmbForeground = nullptr;
    QCheckBox* m_pChkBackground = nullptr;
    QComboBoxColor* m_pCmbBackground = nullptr;
    QPushButtonEx* m_pBtnOK = nullptr;
};
