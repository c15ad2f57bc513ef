// The one-line find/replace bar of every find feature: it builds find options from the
// user's choices and signals them to its owner, which runs the real search.
#pragma once

#include "editors/FindOptions.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLineEditQueryInput;
class QTimer;
class QToolButtonTransparent;

class QPanelFindReplace : public QWidget
{
    Q_OBJECT

public:
    explicit QPanelFindReplace(QWidget* pParent = nullptr);

    // Re-applies the icons after a theme change.
    void refreshInterface();
    void setFocusOnFindInput();
    void selectAll();
    // Only while the replace row is enabled.
    void setFocusOnReplaceInput();
    // Colours the find text as an error when the last search found nothing.
    void setFound(bool bFound);
    void enableReplace(bool bEnable);
    bool isReplaceEnabled() const { return m_bReplaceEnabled; }
    void showOptions(bool bShow);
    void showCloseButton(bool bShow);
    QString pattern() const;
    QString getFindPhrase() const { return pattern(); }
    void setPattern(const QString& sPattern);
    // The first 512 characters of the text.
    void setFindPrhase(const QString& sPhrase);
    // Case from "FindText.CaseSensitive", all occurrences from "FindText.HighlightAll".
    _CFindOptions getFindOpts() const;
    bool isFindEnabled() const;
    // Asks for the match highlighting to be shown (the find text) or removed.
    void highlight(bool bOn);
    void setVisible(bool bVisible) override;

    // Children, for the owner's and the tests' use.
    QLineEditQueryInput* findInput() const { return m_pFindInput; }
    QLineEditQueryInput* replaceInput() const { return m_pReplaceInput; }
    QTimer* highlightTimer() const { return m_pTimerHighlight; }

signals:
    void highlightMatchOccurrences(QString sPhrase, const _CFindOptions& xOpts);
    void findNext(QString sPhrase, const _CFindOptions& xOpts);
    void replace(QString sPhrase, QString sReplaceWith, const _CFindOptions& xOpts);
    void replaceAll(QString sPhrase, QString sReplaceWith, const _CFindOptions& xOpts);
    void advancedSearch();
    void visibilityChanged(bool bVisible);

public slots:
    void onFindTextChanged();
    void onReplaceTextChanged();
    void onFindNext();
    void onFindPrevious();
    void onReplace();
    void onReplaceAll();
    void onPrepareOptionsMenu();
    void onToggleCaseSentitive();
    void onToggleHiliteMatches();
    void onHide();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    bool event(QEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    _CFindOptions searchOpts(bool bBackward) const;
    void searchOnce(bool bBackward);
    QString errorStyle() const;

    bool m_bReplaceEnabled = false;
    QToolButtonTransparent* m_pBtnOptions = nullptr;
    QLineEditQueryInput* m_pFindInput = nullptr;
    QLineEditQueryInput* m_pReplaceInput = nullptr;
    QToolButtonTransparent* m_pBtnFindNext = nullptr;
    QToolButtonTransparent* m_pBtnFindPrevious = nullptr;
    QToolButtonTransparent* m_pBtnReplace = nullptr;
    QToolButtonTransparent* m_pBtnReplaceAll = nullptr;
    QList<QWidget*> m_vReplaceWidgets;
    QToolButtonTransparent* m_pBtnClose = nullptr;
    QTimer* m_pTimerHighlight = nullptr;  // only with a highlight delay above 0
    QMetaObject::Connection m_xMenuClick; // the caption button opening the options menu
};
