/* Loaded into the program by a test (LD_PRELOAD) as a slow medium: reads of the one file
 * that TARNEL_SLOW_READ_FILE names deliver at most TARNEL_SLOW_READ_BPS bytes a second, in
 * reads of at most 64 KiB, as a slow disk or a network share does. Every other read goes
 * on unchanged; without both variables nothing changes. */
#define _GNU_SOURCE
#include <pthread.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

static dev_t s_nDev;
static ino_t s_nIno;
static long long s_nBps;
static int s_bOn;
static pthread_once_t s_xOnce = PTHREAD_ONCE_INIT;

static void init(void)
{
    const char* pszFile = getenv("TARNEL_SLOW_READ_FILE");
    const char* pszBps = getenv("TARNEL_SLOW_READ_BPS");
    struct stat st;
    if (pszFile && pszBps && stat(pszFile, &st) == 0 && atoll(pszBps) > 0) {
        s_nDev = st.st_dev;
        s_nIno = st.st_ino;
        s_nBps = atoll(pszBps);
        s_bOn = 1;
    }
}

ssize_t read(int fd, void* pBuf, size_t nLen)
{
    pthread_once(&s_xOnce, init);
    struct stat st;
    if (s_bOn && nLen > 0 && fstat(fd, &st) == 0 && st.st_dev == s_nDev && st.st_ino == s_nIno) {
        if (nLen > 65536)
            nLen = 65536;
        /* The time the medium takes for these bytes. */
        const long long nNs = (long long)nLen * 1000000000LL / s_nBps;
        struct timespec t = {(time_t)(nNs / 1000000000LL), (long)(nNs % 1000000000LL)};
        while (nanosleep(&t, &t) != 0) {
        }
    }
    return (ssize_t)syscall(SYS_read, fd, pBuf, nLen);
}

ssize_t __read_chk(int fd, void* pBuf, size_t nLen, size_t nBufLen)
{
    (void)nBufLen;
    return read(fd, pBuf, nLen);
}
