// The frame the two tree pickers (label tree, outline) share: the description above the
// tree, the title search below it, and a right column of four editing buttons over OK
// (the default button, off until an item may be confirmed) and Cancel.
#pragma once

#include "editors/QPanelFindReplace.h"
#include "widgets/QPushButtonEx.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

struct _CBrowseFrame
{
    QLabel* pDescr = nullptr;           // object name "Descr"
    QPanelFindReplace* pFind = nullptr; // find only, its options shown
    QPushButtonEx* pBtnNewChild = nullptr;
    QPushButtonEx* pBtnNewBefore = nullptr;
    QPushButtonEx* pBtnNewAfter = nullptr;
    QPushButtonEx* pBtnDelete = nullptr;
    QPushButtonEx* pBtnOk = nullptr;
    QPushButtonEx* pBtnCancel = nullptr;

    // The description, a child of pDlg. The dialog makes its tree next, then calls
    // addSearchAndButtons, so that Tab goes from the tree to the search and the buttons.
    _CBrowseFrame(QDialog* pDlg, const QString& sDescr)
    {
        pDescr = new QLabel(sDescr, pDlg);
        pDescr->setObjectName(QStringLiteral("Descr"));
        pDescr->setWordWrap(true);
    }

    // The search and the buttons, children of pDlg. The editing buttons take their texts
    // from the keys pszKeyPrefix + ".NewChild", ".NewBefore", ".NewAfter" and ".Delete",
    // with the defaults vDefaults ("caption|hint") in that order.
    void addSearchAndButtons(QDialog* pDlg, const QString& sFindName, const QString& sLastPattern,
                             const char* pszKeyPrefix, const char* const (&vDefaults)[4])
    {
        pFind = new QPanelFindReplace(pDlg);
        pFind->setObjectName(sFindName);
        pFind->setVisible(true);
        pFind->showOptions(true);
        pFind->enableReplace(false);
        pFind->showCloseButton(false);
        pFind->setPattern(sLastPattern);

        const char* const vNames[] = {"NewChild", "NewBefore", "NewAfter", "Delete"};
        QPushButtonEx** vButtons[] = {&pBtnNewChild, &pBtnNewBefore, &pBtnNewAfter, &pBtnDelete};
        for (int i = 0; i < 4; ++i) {
            const QString sName = QString::fromLatin1(vNames[i]);
            *vButtons[i] = new QPushButtonEx(QString::fromLatin1(pszKeyPrefix) + QLatin1Char('.') + sName,
                                             QString::fromUtf8(vDefaults[i]), pDlg);
            (*vButtons[i])->setObjectName(sName);
        }
        pBtnOk = QPushButtonEx::okBtn(pDlg);
        pBtnOk->setObjectName(QStringLiteral("OK"));
        pBtnOk->setDefault(true);
        pBtnOk->setEnabled(false);
        pBtnCancel = QPushButtonEx::cancelBtn(pDlg);
        pBtnCancel->setObjectName(QStringLiteral("Cancel"));
    }

    // Ctrl+G and Ctrl+Shift+G find the next and the previous match, Ctrl+F goes to the
    // search's input; whether the key was one of them.
    static bool takeFindKey(QPanelFindReplace* pFind, int nKey, Qt::KeyboardModifiers nMods)
    {
        if (nKey == Qt::Key_G && nMods == Qt::ControlModifier) {
            pFind->onFindNext();
            return true;
        }
        if (nKey == Qt::Key_G && nMods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            pFind->onFindPrevious();
            return true;
        }
        if (nKey == Qt::Key_F && nMods == Qt::ControlModifier) {
            pFind->setFocusOnFindInput();
            pFind->selectAll();
            return true;
        }
        return false;
    }

    // The right column: the editing buttons when bWithEditing (else they stay out of it,
    // hidden), a stretch, OK and Cancel, then nBottomSpacing pixels.
    QVBoxLayout* rightColumn(bool bWithEditing, int nBottomSpacing) const
    {
        auto* pRight = new QVBoxLayout;
        pRight->addSpacing(26);
        for (QPushButtonEx* p : {pBtnNewChild, pBtnNewBefore, pBtnNewAfter, pBtnDelete}) {
            if (bWithEditing)
                pRight->addWidget(p);
            else
                p->setVisible(false);
        }
        pRight->addStretch();
        pRight->addWidget(pBtnOk);
        pRight->addWidget(pBtnCancel);
        pRight->addSpacing(nBottomSpacing);
        return pRight;
    }
};
