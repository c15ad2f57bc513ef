// The start page shown while no database is open: getting-started, contact and start-now
// commands and the recently used databases (eight, and the rest at a click on "More"), as
// large buttons in two columns that scroll where the window is short.
#pragma once

#include <QWidget>

class QAction;
class QCommandLinkButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

class QDashboard : public QWidget
{
    Q_OBJECT

public:
    explicit QDashboard(QWidget* pParent);

    void setActions(QAction* pManual, QAction* pSample, QAction* pFaq, QAction* pContact, QAction* pWebsite,
                    QAction* pNewDb, QAction* pOpenDb);
    void refreshInterface();

    QLabel* createCategory(const QString& sKeySuffix, const QString& sDefault);
    QCommandLinkButton* createStdButton(QAction* pAction);
    QCommandLinkButton* createMruDbButton(const QString& sPath);

    // Read by tests.
    QVBoxLayout* leftColumn() const { return m_pLeft; }
    QScrollArea* scrollArea() const { return m_pScroll; }
    QVBoxLayout* rightColumn() const { return m_pRight; }

signals:
    void openMruDb(QString sPath);

private slots:
    void onMruDbBtnClicked();

private:
    // A button shows its title and its whole description, however short the window: the
    // page scrolls instead.
    static void fitHeight(QCommandLinkButton* p);

    QVBoxLayout* m_pLeft = nullptr;
    QVBoxLayout* m_pRight = nullptr;
    QScrollArea* m_pScroll = nullptr;
    bool m_bAllRecentDbs = false; // "More" was clicked: every recent database is listed
    QAction* m_pManual = nullptr;
    QAction* m_pSample = nullptr;
    QAction* m_pFaq = nullptr;
    QAction* m_pContact = nullptr;
    QAction* m_pWebsite = nullptr;
    QAction* m_pNewDb = nullptr;
    QAction* m_pOpenDb = nullptr;
};
