// The least font dialog for HTML text that the text sample widget opens: a family and one
// of the HTML point sizes; after an accepted exec() the chosen font is held by the dialog.
#pragma once

#include "widgets/QDialogEx.h"

#include <QFont>

class QFontComboBox;
class QComboBoxFontSize;

class QDlgFontForHtml : public QDialogEx {
    Q_OBJECT

public:
    QDlgFontForHtml(QWidget* pParent, const QFont& xInitial);

    // The chosen font (the initial one until the dialog is accepted).
    QFont font() const { return m_xFont; }

    void accept() override;

private:
    QFont m_xFont;
    QFontComboBox* m_pFamily = nullptr;   // object name "FontFamily"
    QComboBoxFontSize* m_pSize = nullptr; // object name "FontSize"
};
