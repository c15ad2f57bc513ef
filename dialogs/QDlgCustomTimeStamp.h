// The custom time-stamp dialog: a date and a time, each written with one of a fixed list
// of patterns, joined into the text the caller inserts. The two chosen patterns are
// remembered in the settings.
#pragma once

#include "widgets/QDialogEx.h"

#include <QDate>
#include <QStringList>
#include <QTime>

class QComboBoxEx;
class QDateEdit;
class QLineEdit;
class QPushButtonEx;
class QTimeEdit;

class QDlgCustomTimeStamp : public QDialogEx
{
    Q_OBJECT

public:
    explicit QDlgCustomTimeStamp(QWidget* pParent);

    // The accepted stamp; empty until accepted.
    QString m_sResult;
    // The patterns; the last of each list is empty (a stamp without date or time).
    const QStringList m_vDatePictures;
    const QStringList m_vTimePictures;

public slots:
    void accept() override;
    void onUpdateDatePictures(const QDate& xDate);
    void onUpdateTimePictures(const QTime& xTime);
    void onUpdateResult();

private:
    QDateEdit* m_pDate = nullptr;           // "Date"
    QTimeEdit* m_pTime = nullptr;           // "Time"
    QComboBoxEx* m_pDatePictures = nullptr; // "DatePicture"
    QComboBoxEx* m_pTimePictures = nullptr; // "TimePicture"
    QLineEdit* m_pPreview = nullptr;        // "Preview"
    QPushButtonEx* m_pOk = nullptr;
};
