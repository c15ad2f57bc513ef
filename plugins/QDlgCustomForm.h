// A modal form that a script assembles field by field; OK stays disabled while a required
// field is empty, and retrieveData gives one value per field in the order of adding.
#pragma once

#include "widgets/QDialogEx.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

class QFormLayout;
class QLayout;
class QLineEdit;
class QPushButtonEx;
class QToolButton;
class QVBoxLayout;

// Each field widget's object name tells its kind: "statictext", "lineedit", "checkbox",
// "radiobtns", "combolist", "comboedit", "date", "time", "datetime", "colorpicker",
// "textarea", "openfile", "openfiles", "savefile", "folder".
class QDlgCustomForm : public QDialogEx
{
    Q_OBJECT

public:
    // bVertical: each label above its field; else a two-column form. bScrollable: the
    // fields sit in a scroll area.
    QDlgCustomForm(QWidget* pParent, const QString& sTitle, bool bVertical, bool bScrollable);
    ~QDlgCustomForm() override;

    // Negative values change nothing.
    void setSpacing(int nSpacing);
    void setMargins(int nLeft, int nTop, int nRight, int nBottom);
    void addToLayout(const QString& sLabel, QWidget* pWidget);
    void addToLayout(const QString& sLabel, QLayout* pLayout);
    // The first field added gets the focus.
    void appendToWidgetList(QWidget* pWidget);

    void addStaticText(const QString& sText, bool bWordWrap, bool bSelectable);
    void addLineEdit(const QString& sLabel, const QString& sText, bool bReadonly, bool bRequired);
    // Items: "state|caption" (state TRUE, YES, T, Y or 1 in any case: checked) or a bare
    // caption; an empty item starts a new row.
    void addChkBoxes(const QString& sLabel, const QStringList& vItems);
    void addRadioBtns(const QString& sLabel, const QStringList& vItems);
    void addComboList(const QString& sLabel, const QStringList& vItems, int iCurIndex, int nVisibleRows,
                      bool bRequired);
    // Items: "value|shown text" ("||x" has the value "|", "|x" an empty one) or one text
    // for both; sText selects the item of that value, else becomes the typed text.
    void addComboEdit(const QString& sLabel, const QStringList& vItems, const QString& sText,
                      int nVisibleRows, bool bRequired);
    // Invalid values leave the editor's own defaults.
    void addDateEdit(const QString& sLabel, const QDate& dInit, bool bCalendarPopup, const QDate& dMin,
                     const QDate& dMax, bool bRequired);
    void addTimeEdit(const QString& sLabel, const QTime& tInit, const QTime& tMin, const QTime& tMax,
                     bool bRequired);
    void addDateTimeEdit(const QString& sLabel, const QDateTime& tInit, const QDateTime& tMin,
                         const QDateTime& tMax, bool bRequired);
    void addColorPicker(const QString& sLabel, const QColor& clrInit, int nVisibleRows, bool bRequired);
    void addTextArea(const QString& sLabel, const QString& sText, bool bReadonly, bool bWordWrap,
                     bool bRequired);
    // sFilter in the script form ("desc (*.x)|*.x|...") or the toolkit's; several files are
    // separated by ";".
    void addGetOpenFile(const QString& sLabel, const QString& sInitFiles, const QString& sFilter,
                        const QString& sCaption, bool bMultiple, bool bEditable, bool bRequired);
    void addGetSaveFile(const QString& sLabel, const QString& sInitFile, const QString& sFilter,
                        const QString& sCaption, bool bEditable, bool bRequired);
    void addBrowseForFolder(const QString& sLabel, const QString& sInitDir, const QString& sCaption,
                            bool bEditable, bool bRequired);

    // Appends one value per field that gives one (static text gives none): QString, int,
    // QList<bool>, QStringList, QDate, QTime or QDateTime.
    void retrieveData(QList<QVariant>& vData) const;
    // "" is "All files (*.*)"; "desc|pattern|desc|pattern" keeps the descriptions joined
    // by ";;"; any other filter is the toolkit's already.
    static QString qualifyFilter(const QString& sFilter);

public slots:
    void accept() override;

protected slots:
    void onGetOpenFile();
    void onGetOpenFiles();
    void onGetSaveFile();
    void onBrowseForFolder();
    void onUpdateButton();

protected:
    // A double click on a check box or radio button accepts the form.
    bool eventFilter(QObject* pObj, QEvent* pEvent) override;

private:
    struct _CPicker
    {
        QLineEdit* pEdit = nullptr;
        QToolButton* pButton = nullptr;
        QString sStartPath;
        QString sFilter;  // qualified; empty for folders
        QString sCaption; // of the file dialog
    };
    void addButtonGroup(const QString& sLabel, const QStringList& vItems, bool bRadio);
    void addPathField(const QString& sKind, const QString& sLabel, const QString& sInit,
                      const QString& sFilter, const QString& sCaption, bool bEditable, bool bRequired);
    _CPicker* pickerOf(QObject* pSender);
    void afterBrowse();
    static bool holdsValue(const QWidget* pField);
    // A field in its row: required if asked, then focus order and the OK state.
    void placeField(const QString& sLabel, QWidget* p, bool bRequired);

    bool m_bVertical = false;
    QFormLayout* m_pFormLayout = nullptr;
    QVBoxLayout* m_pVLayout = nullptr;
    QPushButtonEx* m_pBtnOK = nullptr;
    QList<QWidget*> m_vFields;
    QList<QWidget*> m_vRequired;
    QList<_CPicker> m_vPickers;
};
