// The least of the main window that the common widgets call: the one instance, the
// status-bar progress text, and the busy and Esc-pressed flags. The program's main
// window derives from it.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QVariant>

class QKeyEvent;

class QMainWndBase : public QMainWindow
{
    Q_OBJECT

public:
    // Sets s_pMainWnd to this window; the destructor resets it to null.
    explicit QMainWndBase(QWidget* pParent = nullptr);
    ~QMainWndBase() override;

    // The one main window; null before it is built and after it is gone. Message boxes
    // use it as their default parent, progress indicators as their display.
    static QMainWndBase* s_pMainWnd;

    // Empty caption: clears the status-bar message. Otherwise shows the caption, then
    // " [ P%, Ss ]" (each part only when above 0, the bracket only with a part), then
    // ": " and the text when there is one.
    void showProgressStatus(const QString& sCaption, const QString& sText, int nPercent, int nSeconds);
    // The status text showProgressStatus builds (for the status bar and for tests).
    static QString progressStatusText(const QString& sCaption, const QString& sText, int nPercent,
                                      int nSeconds);

    // Runs the plug-in script with the identifier on vArg and gives its answer: an invalid
    // QVariant when there is no such plug-in or it failed (this base has no plug-ins), a
    // valid null one when the script left no answer. bQuiet: failures are only logged.
    virtual QVariant runPluginScriptByID(const QString& sID, const QVariant& vArg = QVariant(), bool bQuiet = false)
    {
        return QVariant();
    }

    void setBusy(bool bBusy) { m_bBusy = bBusy; }
    bool isBusy() const { return m_bBusy; }
    void clearEscPressed() { m_bEscPressed = false; }
    bool isEscPressed() const { return m_bEscPressed; }

protected:
    // Esc with no modifier but the keypad one, while busy, sets the Esc-pressed flag.
    void keyPressEvent(QKeyEvent* pEvent) override;

    bool m_bBusy = false;
    bool m_bEscPressed = false;
};
