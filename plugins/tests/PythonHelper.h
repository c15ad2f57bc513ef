// Running Python's own libraries from a test to check what the script objects made:
// a program text in, its standard output and exit code back.
#pragma once

#include "testsupport/Python.h"

#include <QJsonDocument>
#include <QVariantList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace plugins_test {

struct _CPythonResult
{
    int nExit = -1;
    QString sOut; // standard output
    QString sErr;
    QStringList lines() const { return sOut.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

inline QString pythonProgram()
{
    return QString::fromLatin1(tarnel_test::python3Program());
}

// Runs the code with the arguments; waits at most nTimeoutMs.
inline _CPythonResult runPython(const QString& sCode, const QStringList& vArgs = QStringList(),
                                int nTimeoutMs = 120000)
{
    QProcess x;
    x.start(pythonProgram(), QStringList{QStringLiteral("-c"), sCode} + vArgs);
    _CPythonResult r;
    if (!x.waitForFinished(nTimeoutMs)) {
        x.kill();
        x.waitForFinished();
        return r;
    }
    r.nExit = x.exitStatus() == QProcess::NormalExit ? x.exitCode() : -1;
    r.sOut = QString::fromUtf8(x.readAllStandardOutput());
    r.sErr = QString::fromUtf8(x.readAllStandardError());
    return r;
}

// A script string literal of the text (for paths put into script code).
inline QString jsString(const QString& s)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{s}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

} // namespace plugins_test
