// The start page shown while no database is open: getting-started, contact and start-now
// commands and up to eight recently used databases, as large buttons in two columns.
#pragma once

#include <QWidget>

class QAction;
class QCommandLinkButton;
class QLabel;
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
    QVBoxLayout* rightColumn() const { return m_pRight; }

signals:
    void openMruDb(QString sPath);

private slots:
    void onMruDbBtnClicked();

private:
    int maxButtonHeight() const;

    QVBoxLayout* m_pLeft = nullptr;
    QVBoxLayout* m_pRight = nullptr;
    QAction* m_pManual = nullptr;
    QAction* m_pSample = nullptr;
    QAction* m_pFaq = nullptr;
    QAction* m_pContact = nullptr;
    QAction* m_pWebsite = nullptr;
    QAction* m_pNewDb = nullptr;
    QAction* m_pOpenDb = nullptr;
};
