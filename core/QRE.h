// The compiled patterns that search code keeps: a QRegularExpression under a short name.
#pragma once

#include <QRegularExpression>

class QRE : public QRegularExpression
{
public:
    using QRegularExpression::QRegularExpression;
    QRE() = default;
    QRE(const QRegularExpression& x) : QRegularExpression(x) {}
};
