// What a process last committed to a file it keeps open, so that it can tell before it
// writes again whether the path still names that file and the file still holds it: a sync
// tool or an editor that saves by renaming may have put another file at the path, and a
// program that ignores the lock may have written over it in place.
#pragma once

#include <string>

class _CFileIdentity
{
public:
    enum _TState {
        Same,     // the path names the open file, which is as stamped
        Replaced, // the path names another file or none; the open file is as stamped
        Changed,  // the open file's size or first bytes are not as stamped
    };
    // How many bytes from the container's start are compared: its header.
    static constexpr int kHeadBytes = 512;

    // Records the open file's device and inode, its size and its first kHeadBytes from
    // nBase. False (and nothing stamped) when the descriptor cannot be asked.
    bool stamp(int fd, long long nBase);
    bool isStamped() const { return m_bStamped; }
    // This process's own changes since the stamp: nCount bytes written at nAt (the stamp
    // follows them, its header bytes too: a commit the storage makes by itself, as while
    // compacting, stays this process's own), a resize.
    void wrote(long long nAt, const char* pData, long long nCount);
    void resized(long long nSize);
    // Compares the descriptor and the path with the stamp (an unstamped identity is Same).
    _TState check(int fd, const char* pszPath) const;

private:
    bool m_bStamped = false;
    unsigned long long m_nDevice = 0;
    unsigned long long m_nInode = 0;
    long long m_nSize = 0;
    long long m_nBase = 0;
    std::string m_sHead;
};
