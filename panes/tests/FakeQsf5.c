/* Test stand-ins for the storage library. Built as "qsf5_fake.so", which links the real
 * qsf5.so and answers every export through it except a few it can be told to override
 * (packed sizes, statistics, protection and compression defaults); and, with
 * FAKE_QSF5_BARE, as "qsf5_bare.so", a library without any of the exports. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdbool.h>
#include <stdint.h>
#include <string.h>

/* Exported even when the build hides symbols by default, because these functions are looked up by
   name at run time. */
#define FAKE_API __attribute__((visibility("default")))

#ifdef FAKE_QSF5_BARE

FAKE_API int fake_qsf5_bare(void)
{
    return 1;
}

#else

typedef struct qsf5_entry qsf5_entry;
typedef struct qsf5_storage qsf5_storage;

enum { kMaxPairs = 64 };

/* Slot i of both arrays makes one pair, and only the slots below s_nPairs count. */
static long long s_vSize[kMaxPairs], s_vPacked[kMaxPairs];
static int s_nPairs;
static char s_vKeys[kMaxPairs][64];
static long long s_vStats[kMaxPairs];
static int s_nStats;
static int s_bProtection;
static uint32_t s_nDigest;
static int s_nAlgorithm, s_nLevel;
static int s_bFailRename;

/* Files of that size report that packed size. */
FAKE_API void fake_set_packed(long long size, long long packed)
{
    /* A pair past the 64th is dropped silently. For a size given twice the first pair wins, as
       get_pack_size searches from the front. */
    if (s_nPairs < kMaxPairs) {
        s_vSize[s_nPairs] = size;
        s_vPacked[s_nPairs++] = packed;
    }
}

FAKE_API void fake_set_stat(const char* key, long long value)
{
    if (s_nStats < kMaxPairs) {
        /* At most 63 characters are copied, so the last byte of the slot stays zero and ends the
           string. A longer key is cut and then no longer matches in get_storage_stat. */
        strncpy(s_vKeys[s_nStats], key, sizeof(s_vKeys[0]) - 1);
        s_vStats[s_nStats++] = value;
    }
}

FAKE_API void fake_set_protection(uint32_t digest, int algorithm, int level)
{
    s_bProtection = 1;
    s_nDigest = digest;
    s_nAlgorithm = algorithm;
    s_nLevel = level;
}

/* set_name refuses every rename. */
FAKE_API void fake_fail_rename(int fail)
{
    s_bFailRename = fail;
}

FAKE_API void fake_reset(void)
{
    /* The digest, algorithm and level keep their old values; nothing reads them while
       s_bProtection is 0. */
    s_bFailRename = 0;
    s_nPairs = 0;
    s_nStats = 0;
    s_bProtection = 0;
}

static void* real(const char* name)
{
    /* RTLD_NEXT starts the search behind this library. A plain lookup could find the override of
       the same name here, which would then call itself without end. */
    return dlsym(RTLD_NEXT, name);
}

FAKE_API long long get_pack_size(qsf5_entry* entry)
{
    long long (*fnSize)(qsf5_entry*) = (long long (*)(qsf5_entry*))real("get_file_size");
    long long (*fnPack)(qsf5_entry*) = (long long (*)(qsf5_entry*))real("get_pack_size");
    /* Pairs are matched by the unpacked size, so two files of equal size report the same packed
       size. */
    const long long size = fnSize ? fnSize(entry) : -1;
    for (int i = 0; i < s_nPairs; ++i) {
        if (s_vSize[i] == size)
            return s_vPacked[i];
    }
    return fnPack ? fnPack(entry) : -1;
}

FAKE_API long long get_storage_stat(qsf5_storage* storage, const char* key, long long def)
{
    for (int i = 0; i < s_nStats; ++i) {
        if (strcmp(s_vKeys[i], key) == 0)
            return s_vStats[i];
    }
    long long (*fn)(qsf5_storage*, const char*, long long) =
        (long long (*)(qsf5_storage*, const char*, long long))real("get_storage_stat");
    return fn ? fn(storage, key, def) : def;
}

FAKE_API uint32_t get_default_auth_digest(qsf5_storage* storage)
{
    uint32_t (*fn)(qsf5_storage*) = (uint32_t(*)(qsf5_storage*))real("get_default_auth_digest");
    /* The flag decides, not the value, so a digest of 0 can be set as well. */
    return s_bProtection ? s_nDigest : (fn ? fn(storage) : 0);
}

FAKE_API int get_default_encrypt_algorithm(qsf5_storage* storage)
{
    int (*fn)(qsf5_storage*) = (int (*)(qsf5_storage*))real("get_default_encrypt_algorithm");
    return s_bProtection ? s_nAlgorithm : (fn ? fn(storage) : -1);
}

FAKE_API int get_default_compress_level(qsf5_storage* storage)
{
    int (*fn)(qsf5_storage*) = (int (*)(qsf5_storage*))real("get_default_compress_level");
    return s_bProtection ? s_nLevel : (fn ? fn(storage) : -1);
}

FAKE_API bool set_name(qsf5_storage* storage, const char* path, const char* new_name, int* status)
{
    bool (*fn)(qsf5_storage*, const char*, const char*, int*) =
        (bool (*)(qsf5_storage*, const char*, const char*, int*))real("set_name");
    /* A missing set_name is reported like a refused rename: false, and -1 in status if the caller
       passed one. */
    if (s_bFailRename || !fn) {
        if (status)
            *status = -1;
        return false;
    }
    return fn(storage, path, new_name, status);
}

#endif
