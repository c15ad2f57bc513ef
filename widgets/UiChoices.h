// The program's one road to file and folder choosers, input prompts, pop-up menus, drags
// and the beep. In normal use each runs Qt's own; while the UI responder is active the
// choosers, prompts and menus take the next scripted answer instead and are recorded, a
// drag goes to the handler a test installed, and beeps are only counted.
#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QDrag;
class QMenu;
class QWidget;

class _CUiChoices
{
public:
    // File choosers, as QFileDialog's static functions (an empty result means Cancel).
    // Recorded with the class "QFileDialog", the caption as title, the folder and the
    // filter as lines.
    static QString getOpenFileName(QWidget* pParent, const QString& sCaption, const QString& sDir = QString(),
                                   const QString& sFilter = QString(), QString* pSelectedFilter = nullptr,
                                   QFileDialog::Options xOptions = QFileDialog::Options());
    static QStringList getOpenFileNames(QWidget* pParent, const QString& sCaption,
                                        const QString& sDir = QString(), const QString& sFilter = QString(),
                                        QString* pSelectedFilter = nullptr,
                                        QFileDialog::Options xOptions = QFileDialog::Options());
    static QString getSaveFileName(QWidget* pParent, const QString& sCaption, const QString& sDir = QString(),
                                   const QString& sFilter = QString(), QString* pSelectedFilter = nullptr,
                                   QFileDialog::Options xOptions = QFileDialog::Options());
    static QString getExistingDirectory(QWidget* pParent, const QString& sCaption,
                                        const QString& sDir = QString(),
                                        QFileDialog::Options xOptions = QFileDialog::ShowDirsOnly);

    // Input prompts, as QInputDialog's static functions; *pOk tells whether confirmed.
    // Recorded with the class "QInputDialog", the title, the label and the initial text.
    static QString getText(QWidget* pParent, const QString& sTitle, const QString& sLabel,
                           QLineEdit::EchoMode nEcho = QLineEdit::Normal, const QString& sText = QString(),
                           bool* pOk = nullptr);
    // An answered text that is not one of the items is refused (not confirmed).
    static QString getItem(QWidget* pParent, const QString& sTitle, const QString& sLabel,
                           const QStringList& vItems, int nCurrent = 0, bool bEditable = true,
                           bool* pOk = nullptr);
    // An answered text that is no number in the range is refused (not confirmed).
    static int getInt(QWidget* pParent, const QString& sTitle, const QString& sLabel, int nValue = 0,
                      int nMin = -2147483647, int nMax = 2147483647, int nStep = 1, bool* pOk = nullptr);

    // Runs a pop-up menu at a global position and returns the action triggered, or null.
    // Recorded with the class "QMenu", the menu's title, every entry's text (sub-menu
    // entries as "Sub/Entry", separators left out) and its enabled state. A scripted pick
    // triggers the action (its triggered signal fires) like a click.
    static QAction* execMenu(QMenu* pMenu, const QPoint& ptGlobal, QAction* pAt = nullptr);

    // Runs a drag: the installed handler when there is one (tests capture the drag's data,
    // pixmap and actions there and answer a drop action), else QDrag::exec.
    using DragHandler = std::function<Qt::DropAction(QDrag*, Qt::DropActions, Qt::DropAction)>;
    static Qt::DropAction execDrag(QDrag* pDrag, Qt::DropActions xSupported,
                                   Qt::DropAction nDefault = Qt::IgnoreAction);
    static void setDragHandler(DragHandler fn);

    // QApplication::beep, counted; no sound while the UI responder is active.
    static void beep();
    static int beepCount();
    static void resetBeepCount();
};
