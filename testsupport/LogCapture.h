// Collects the log lines the program writes while it lives, for tests that look at what was
// logged. Captures may nest: every one alive collects each line. The handler installed
// before the first one is put back when the last one goes, and gets the lines a capture
// asks to pass on.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace tarnel_test {

class LogCapture
{
public:
    // Which lines still reach the handler installed before (the event log of the program,
    // the test's output).
    enum class _TPassOn {
        Nothing,
        Warnings, // warnings, critical and fatal lines
        Everything,
    };

    explicit LogCapture(_TPassOn ePassOn = _TPassOn::Nothing) : m_ePassOn(ePassOn)
    {
        const std::lock_guard<std::mutex> xLock(mutex());
        if (live().empty())
            outer() = qInstallMessageHandler(&LogCapture::handle);
        live().push_back(this);
    }
    ~LogCapture()
    {
        const std::lock_guard<std::mutex> xLock(mutex());
        live().erase(std::remove(live().begin(), live().end(), this), live().end());
        if (live().empty())
            qInstallMessageHandler(outer());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every line so far, in order, as "<level letter> <text>": D debug, I info, W warning,
    // C critical, F fatal.
    QStringList lines() const
    {
        QStringList v;
        for (const auto& x : snapshot())
            v << QString(QLatin1Char(letterOf(x.first))) + QLatin1Char(' ') + x.second;
        return v;
    }
    // The texts of every line, or of the lines of one level, or of warnings and worse.
    QStringList texts() const
    {
        return textsIf([](QtMsgType) { return true; });
    }
    QStringList texts(QtMsgType nLevel) const
    {
        return textsIf([nLevel](QtMsgType n) { return n == nLevel; });
    }
    QStringList warnings() const { return textsIf(&isWarning); }
    // The lines ("<level letter> <text>") that start with sStart, and those that contain
    // sText (the letter may be part of either).
    QStringList starting(const QString& sStart) const
    {
        QStringList v;
        for (const QString& s : lines())
            if (s.startsWith(sStart))
                v << s;
        return v;
    }
    QStringList containing(const QString& sText) const { return lines().filter(sText); }
    // How many lines contain sText (the letter may be part of it), or how many texts of one
    // level do; whether a line does.
    int count(const QString& sText) const { return containing(sText).size(); }
    int count(QtMsgType nLevel, const QString& sText) const { return texts(nLevel).filter(sText).size(); }
    // How many texts start with sStart.
    int countStarting(const QString& sStart) const
    {
        const QStringList v = texts();
        return int(std::count_if(v.cbegin(), v.cend(),
                                 [&sStart](const QString& s) { return s.startsWith(sStart); }));
    }
    bool contains(const QString& sText) const { return count(sText) > 0; }
    // Forgets the lines so far.
    void clear()
    {
        const std::lock_guard<std::mutex> xLock(mutex());
        m_vLines.clear();
    }

private:
    using Line = std::pair<QtMsgType, QString>;

    static bool isWarning(QtMsgType n) { return n == QtWarningMsg || n == QtCriticalMsg || n == QtFatalMsg; }
    static char letterOf(QtMsgType n)
    {
        switch (n) {
        case QtDebugMsg:
            return 'D';
        case QtInfoMsg:
            return 'I';
        case QtWarningMsg:
            return 'W';
        case QtCriticalMsg:
            return 'C';
        case QtFatalMsg:
            break;
        }
        return 'F';
    }
    static void handle(QtMsgType nType, const QMessageLogContext& xContext, const QString& sMsg)
    {
        QtMessageHandler pOuter = nullptr;
        {
            const std::lock_guard<std::mutex> xLock(mutex());
            bool bPassOn = false;
            for (LogCapture* p : live()) {
                p->m_vLines.emplace_back(nType, sMsg);
                bPassOn = bPassOn || p->m_ePassOn == _TPassOn::Everything ||
                          (p->m_ePassOn == _TPassOn::Warnings && isWarning(nType));
            }
            if (bPassOn)
                pOuter = outer();
        }
        if (pOuter)
            pOuter(nType, xContext, sMsg);
    }
    template <typename Fn> QStringList textsIf(Fn fnTake) const
    {
        QStringList v;
        for (const auto& x : snapshot())
            if (fnTake(x.first))
                v << x.second;
        return v;
    }
    std::vector<Line> snapshot() const
    {
        const std::lock_guard<std::mutex> xLock(mutex());
        return m_vLines;
    }
    static std::mutex& mutex()
    {
        static std::mutex s_x;
        return s_x;
    }
    static std::vector<LogCapture*>& live()
    {
        static std::vector<LogCapture*> s_v;
        return s_v;
    }
    static QtMessageHandler& outer()
    {
        static QtMessageHandler s_p = nullptr;
        return s_p;
    }

    const _TPassOn m_ePassOn;
    std::vector<Line> m_vLines;
};

} // namespace tarnel_test
