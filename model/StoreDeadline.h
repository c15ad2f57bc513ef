// How long a store of file contents into a database may still run once the program is
// ending. While no deadline is set, every store runs to its end. Once one is set (an ending
// signal sets it), a store that cannot be done by then at the pace it has kept is abandoned
// between two chunks of its source: it fails as a store whose source cannot be read does,
// so its entry stays as it was and what else was changed can still be committed in time.
#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

class _CStoreDeadline
{
public:
    // From now on stores must end within nMs. Only atomics are touched: safe from any
    // thread. A deadline already set stays as it is.
    static void endWithin(int nMs);
    // Stores run to their end again (the program's own closing saves).
    static void lift();
    static bool isSet();

    // While one lives, the stores of its thread run to their end whatever the deadline: the
    // tables a commit writes beside the entries it commits (a commit that left them out
    // would hold the entries' new state with the tables' old one).
    class _CExempt
    {
    public:
        _CExempt();
        ~_CExempt();
        _CExempt(const _CExempt&) = delete;
        _CExempt& operator=(const _CExempt&) = delete;
    };

    // One store's pace, asked by its source before each chunk.
    class _CPace
    {
    public:
        // nTotal: the bytes the store is to read, -1 when not known.
        explicit _CPace(qint64 nTotal);
        // Whether the store may read on, nDone bytes read so far. Without a deadline, or
        // within an exemption: yes.
        // With one: while it has not passed and the rest, at the pace so far, ends by it
        // (the first chunk is read to learn the pace; with no known size, until it passes).
        bool mayGoOn(qint64 nDone) const;

    private:
        qint64 m_nTotal;
        QElapsedTimer m_xTimer;
    };
};
