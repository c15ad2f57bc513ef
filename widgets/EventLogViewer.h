// The event log viewer: a pane that follows the in-memory event log, filtered by message
// type, with commands to clear the log and to save what it shows.
#pragma once

#include <QFrame>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTextDocument;
class QTimer;
class QToolButton;

class QEventLogViewer : public QFrame
{
    Q_OBJECT
public:
    // Reads the filter from "View.EventLog.Filter" and starts following the log.
    explicit QEventLogViewer(QWidget* pParent);

    // Puts the current close icon on the Close button and re-applies the highlighting.
    void refreshInterface();
    // Shows or hides the pane (shown: the text takes the focus), then emits visibilityChanged.
    void setVisible(bool bVisible) override;

    // Appends what was logged since the last refresh (the timer calls it every 1500 ms).
    void refreshLogs();
    void onClear();
    void onSave();

    // The log syntax highlighter lives with the text editors, above this folder: the program
    // installs at start-up the function that puts one on the document (or selects the
    // syntax again on the one there) and re-highlights it. Unset, the text stays plain.
    using HighlighterHook = std::function<void(QTextDocument* pDoc, const QString& sSyntaxTag)>;
    static void setHighlighterHook(HighlighterHook fn);

    static constexpr int kRefreshInterval = 1500;   // ms
    static const char* const s_lpszFilterSeperator; // ","
    static const char* const s_lpszSyntaxTag;       // "kvxlog"

signals:
    void visibilityChanged(bool bVisible);

private:
    void onFilterChanged();

    QLabel* m_pCaption = nullptr;
    QLabel* m_pCount = nullptr;
    QCheckBox* m_pGeneral = nullptr;
    QCheckBox* m_pWarnings = nullptr;
    QCheckBox* m_pCritical = nullptr;
    QCheckBox* m_pDebug = nullptr;
    QToolButton* m_pClear = nullptr;
    QToolButton* m_pSave = nullptr;
    QToolButton* m_pClose = nullptr;
    QPlainTextEdit* m_pText = nullptr;
    QTimer* m_pTimer = nullptr;
    // Messages of the log examined so far, numbered from start-up or the last clear (the
    // oldest ones the log's bound dropped count too).
    qint64 m_nShown = 0;
};
