// The clipboard monitor dialog: which content type of captured clipboard data to keep,
// where to paste it (at the caret or as a new info item), into which open database, with
// a suggested title; it also offers to switch the monitor off. Nothing opens it yet.
#pragma once

#include "widgets/QDialogEx.h"

#include <QStringList>

class QComboBoxEx;
class QMimeData;
class QPushButtonEx;
class QRadioButton;
class QRadioButtonEx;

class QDlgClipboardMonitor : public QDialogEx
{
    Q_OBJECT

public:
    // The data is read here and not kept (it may be null); iCurDb selects the entry of
    // vDbFiles to start with.
    QDlgClipboardMonitor(QWidget* pParent, const QStringList& vDbFiles, int iCurDb, const QMimeData* pData);

    // Results, read after the dialog closed.
    QString m_sTargetDb;    // the chosen database's path; empty unless accepted with one
    QString m_sContentType; // "html", "txt", "url" or "img"; empty unless accepted with one
    bool m_bPasteNewItem = false;
    bool m_bDeactivate = false; // the user asked to switch the monitor off
    QString m_sItemTitle;       // suggested title of a new info item

signals:
    void targetDbSelChange(const QString& sDbFile);

public slots:
    void accept() override;
    void onUpdateWindowTitle();
    void onDbSelChange(int iIndex);
    void onDeactivate();

private:
    QComboBoxEx* m_pTargetDb = nullptr;   // "TargetDb"
    QRadioButtonEx* m_pAtCaret = nullptr; // "PasteAtCaret"
    QRadioButtonEx* m_pNewItem = nullptr; // "PasteNewItem"
    QRadioButton* m_pHtml = nullptr;      // "TypeHtml"
    QRadioButton* m_pText = nullptr;      // "TypeText"
    QRadioButton* m_pUrl = nullptr;       // "TypeUrl"
    QRadioButton* m_pImage = nullptr;     // "TypeImage"
};
