// The custom icon dialog: manages the custom icons kept in one open database (import,
// export, delete, replace, caption editing, filter and sort) and picks the one to apply.
// Every change goes to the database at once; Close undoes nothing.
#pragma once

#include "model/DbItem.h"
#include "widgets/QDialogEx.h"

#include <QMetaType>

#include <vector>

// The id of a custom icon of a database: 0 or more for a stored icon, -1 for the default.
using _TIconID = qint64;

class QAction;
class QLabel;
class QLineEditQueryInput;
class QListWidget;
class QPushButtonEx;

class QDlgCustomIcon : public QDialogEx
{
    Q_OBJECT

public:
    // The database must outlive the dialog.
    QDlgCustomIcon(QWidget* pParent, _CDbItem* pDb);

    // The accepted icon id; -1 unless accepted with a current row.
    _TIconID selectedIconID() const { return m_nSelectedIconID; }

    void reloadIconList();
    void appendIcon(_TIconID nId);

    // The file name an icon is exported under: the caption (or sDefault when it is
    // empty) made a plain name inside the target folder — "/", "\", NUL and control
    // characters become "_", leading dots and blanks go, an empty, "." or ".." name gives
    // sDefault — with its extension replaced by sExt, at most 200 UTF-8 bytes.
    static QString exportFileNameOf(const QString& sCaption, const QString& sDefault, const QString& sExt);

signals:
    void customIconDeleted(const std::vector<_TIconID>& vIds);
    void customIconReplaced(_TIconID nId, const QString& sImageFile);

public slots:
    void accept() override;
    void onImport();
    void onExport();
    void onDelete();
    void onReplace();
    void onSortAlphabetAscending();
    void onSortAlphabetDescending();
    void onSortByDateAdded();
    void onFindIcon(const QString& sText);
    void onIconLabelTextEdited();
    void onUpdateButtons();

private:
    void reactivate();

    _CDbItem* m_pDb;
    _TIconID m_nSelectedIconID = -1;
    QListWidget* m_pIcons = nullptr;     // "Icons"
    QPushButtonEx* m_pImport = nullptr;  // "Import"
    QPushButtonEx* m_pExport = nullptr;  // "Export"
    QPushButtonEx* m_pDelete = nullptr;  // "Delete"
    QPushButtonEx* m_pReplace = nullptr; // "Replace"
    QPushButtonEx* m_pApply = nullptr;   // "Apply"
    QPushButtonEx* m_pSort = nullptr;    // "Sort"
    QAction* m_pSortAscending = nullptr;
    QAction* m_pSortDescending = nullptr;
    QAction* m_pSortByDate = nullptr;
    QLineEditQueryInput* m_pFilter = nullptr; // "Filter"
    QLabel* m_pNoMatch = nullptr;             // "NoMatch"
};

Q_DECLARE_METATYPE(std::vector<_TIconID>)
