// Test seam for modal boxes and dialogs: while a test has started it, QMsgBox and every
// QDialogEx::exec() take their answer from a queue of scripted answers instead of waiting
// for a user, and every box or dialog shown is recorded. The program never starts it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class QDialog;

class _CUiResponder
{
public:
    // One scripted answer.
    struct _CAnswer
    {
        enum Kind {
            Button,   // click the button tagged with nBtnId ("nBtnID", as QMsgBox tags them)
            Accept,   // put mFields into the named child widgets, then accept()
            Cancel,   // reject(), as Esc does
            Interact, // run the real modal loop; fnInteract gets the dialog once it is shown
            Files,    // a file or folder chooser of _CUiChoices returns vValues (empty: cancelled)
            Text,     // an input prompt of _CUiChoices returns sText (accepted)
            Pick,     // a pop-up menu of _CUiChoices triggers the entry named sText (see pick())
        };
        Kind nKind = Cancel;
        int nBtnId = 0;
        QVariantMap mFields; // object name -> value (text, bool, int, date...)
        std::function<void(QDialog*)> fnInteract;
        QStringList vValues; // Files: the chosen paths
        QString sText;       // Text: the typed text; Pick: the entry to trigger

        static _CAnswer button(int nId);
        static _CAnswer accept(const QVariantMap& mFields = QVariantMap());
        static _CAnswer cancel();
        static _CAnswer interact(std::function<void(QDialog*)> fn);
        // A file chooser answers the paths (an empty list stands for Cancel); a folder
        // chooser takes the first.
        static _CAnswer files(const QStringList& vPaths);
        // An input prompt answers the text as if typed and confirmed.
        static _CAnswer text(const QString& sText);
        // A pop-up menu triggers the first enabled entry (sub-menus searched too) whose
        // object name, text without "&", or data string equals sEntry; an empty entry
        // closes the menu without a choice.
        static _CAnswer pick(const QString& sEntry);
    };

    // What a box or dialog showed.
    struct _CShown
    {
        QString sClass;         // class name of the dialog ("QMsgBox", "QDlgGetPasswd", ...)
        QString sTitle;         // window title
        QStringList vLines;     // message box: every message line, the added ones included
        QString sKind;          // message box: "Info", "Warning", "Critical", "Question" or ""
        QList<int> vBtnIds;     // message box: ids of its buttons, in order
        QList<bool> vEnabled;   // pop-up menu: whether each entry of vLines was enabled
        QString sPicked;        // pop-up menu: the text of the entry triggered; chooser or
                                // prompt: the first value answered
        int nResult = 0;        // what exec() returned
        bool bAnswered = false; // false when the queue was empty (the dialog was rejected)
        bool bNotShown = false; // cancelled unseen because the program was ending
        // The message lines joined with "\n" (empty lines included).
        QString text() const { return vLines.join(QStringLiteral("\n")); }
    };

    // Starts answering with an empty queue and an empty record; stop() returns to normal.
    static void start();
    static void stop();
    static bool isActive();

    static void push(const _CAnswer& xAnswer);
    static int pendingAnswers();
    // Every box and dialog shown since start(), in order.
    static const QList<_CShown>& shown();
    // Shown without an answer left in the queue (each was rejected at once).
    static int unanswered();

    // Starts the responder for the life of the guard. A guard made while another one is
    // alive (a test helper's inside a test's) starts afresh and, when it ends, gives the
    // outer one back its queue and its record, still answering.
    class _CScope
    {
    public:
        _CScope();
        ~_CScope();
        _CScope(const _CScope&) = delete;
        _CScope& operator=(const _CScope&) = delete;

    private:
        bool m_bNested = false;
    };

    // Runs a dialog that is not a QDialogEx (Qt's colour and font dialogs): answered by the
    // responder when active, else QDialog::exec().
    static int execDialog(QDialog* pDlg);

    // For QDialogEx::exec(): answers the dialog when the responder is active. True with
    // nResult set when answered without a modal loop; false when the real exec() must run
    // (not active, or an Interact answer, whose function is then queued on the dialog).
    static bool respond(QDialog* pDlg, _CShown xShown, int& nResult);
    // For QDialogEx::exec() after a real modal loop that an Interact answer drove.
    static void recordResult(int nResult);

    // For the choosers, prompts and menus of _CUiChoices: takes the next answer when
    // active (false otherwise), records xShown with it; an empty queue gives a cancel
    // answer and counts as unanswered.
    static bool takeAnswer(_CShown xShown, _CAnswer& xAnswer);
    // Replaces the record of the last shown item (a menu names what it triggered).
    static void updateLastShown(const _CShown& xShown);
    // Records a box, dialog, chooser or menu that was cancelled without being shown (the
    // program was ending); it takes no answer and does not count as unanswered.
    static void recordNotShown(_CShown xShown);
};
