// The hyperlink editor: sets the target of a document's hyperlink to an info item of any
// open database, an attachment or a bookmark of the editor's database, a local file or a
// typed URL, and lists the relative-path variables file links may use.
#pragma once

#include "widgets/QDialogEx.h"

#include <QMap>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButtonEx;
class _CDbItem;

class QDlgEditHyperlink : public QDialogEx
{
    Q_OBJECT

public:
    // What the link points at; the kind decides how OK builds the resulting URL.
    enum _TLinkKind : int {
        KindOther = 0,      // a database link naming no item, attachment or bookmark: unchanged
        KindInfoItem = 1,   // rebuilt from the target database and item
        KindAttachment = 2, // rebuilt from the chosen attachment
        KindBookmark = 3,   // as built when chosen, or unchanged
        KindFile = 4,       // a "file" URL, as chosen or typed
        KindUrl = 5,        // any other URL, as typed or made
    };

    // sHyperlink: the link to edit; pDb: the editor's database (not owned, must outlive
    // the dialog); sCurItemPath: the storage path of the item whose document is edited.
    QDlgEditHyperlink(QWidget* pParent, const QString& sHyperlink, _CDbItem* pDb,
                      const QString& sCurItemPath);

    // Classifies the link and shows it.
    void initWithHyperlink(const QString& sHyperlink);
    // Refills the variables list: the system's variables, then the database's own.
    void reloadVariables();
    // Writes the display line of the link (the picker button's caption leads it for kinds
    // 1 to 3) and the decoded URL as the field's tooltip.
    void showUrlDispInfo(const QString& sUrl, const QString& sDispInfo, int nKind);

    // The resulting hyperlink, read after OK.
    const QString& url() const { return m_sUrl; }
    int linkKind() const { return m_nKind; }
    const QString& initialHyperlink() const { return m_sInitHyperlink; }
    const QString& targetDbPath() const { return m_sTargetDbPath; }
    const QString& targetItemPath() const { return m_sTargetItemPath; }
    const QString& targetAttachmentPath() const { return m_sTargetAttachmentPath; }
    // Whether OK rebuilds a kind-1 link: its database and item were found, or picked.
    bool isTargetResolved() const { return m_bTargetResolved; }
    const QMap<QString, QString>& lastItemPerDb() const { return m_mLastItemPerDb; }

    QLineEdit* urlField() const { return m_pUrl; }
    QPlainTextEdit* variablesList() const { return m_pVariables; }

public slots:
    void onInfoItem();
    void onAttachment();
    void onBookmark();
    void onLocalFile();
    void onEditUri();
    void onNewVariable();
    void onUpdateBtns();
    void onTextEdited(const QString& sTxt);
    void accept() override;

private:
    // After a chooser that may have hidden the dialog.
    void bringBack(bool bWasVisible);

    QLineEdit* m_pUrl = nullptr;                // "Url"
    QPushButtonEx* m_pBtnInfoItem = nullptr;    // "InfoItem"
    QPushButtonEx* m_pBtnAttachment = nullptr;  // "Attachment"
    QPushButtonEx* m_pBtnBookmark = nullptr;    // "Bookmark"
    QPushButtonEx* m_pBtnLocalFile = nullptr;   // "LocalFile"
    QPushButtonEx* m_pBtnEdit = nullptr;        // "Edit"
    QPushButtonEx* m_pBtnOk = nullptr;          // "OK"
    QLabel* m_pVarCaption = nullptr;            // "VarCaption"
    QPlainTextEdit* m_pVariables = nullptr;     // "Variables"
    QPushButtonEx* m_pBtnNewVariable = nullptr; // "NewVariable"
    _CDbItem* m_pDb;                            // not owned
    QString m_sInitHyperlink;
    QString m_sTargetDbPath;
    QString m_sTargetItemPath;
    QString m_sTargetAttachmentPath;
    QMap<QString, QString> m_mLastItemPerDb;
    int m_nKind = KindOther;
    QString m_sUrl;
    bool m_bTargetResolved = false;
};
