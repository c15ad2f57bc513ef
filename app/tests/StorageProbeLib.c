/* A storage library for the start-up test that can build an encrypting stream and counts
 * the streams alive, so the test sees whether the start-up probe destroys what it made. */
#include <stdbool.h>
#include <stdlib.h>

#define PROBE_API __attribute__((visibility("default")))

typedef struct probe_stream
{
    int kind;
} probe_stream;

static int g_nAlive = 0;
static int g_nLastKeyLength = -1;

PROBE_API probe_stream* create_stream_custom(void* read, void* write, void* flush, void* seek, void* get_size,
                                             void* set_size, void* get_position, void* user)
{
    (void)user;
    if (!read || !write || !flush || !seek || !get_size || !set_size || !get_position)
        return NULL;
    probe_stream* p = calloc(1, sizeof(probe_stream));
    if (p)
        ++g_nAlive;
    return p;
}

PROBE_API probe_stream* create_ostream_aes_encrypt(probe_stream* target, const void* key, int key_length)
{
    g_nLastKeyLength = key_length;
    if (!target || !key)
        return NULL;
    probe_stream* p = calloc(1, sizeof(probe_stream));
    if (p) {
        p->kind = 1;
        ++g_nAlive;
    }
    return p;
}

PROBE_API bool destroy_stream(probe_stream* stream)
{
    if (!stream)
        return false;
    free(stream);
    --g_nAlive;
    return true;
}

PROBE_API int probe_streams_alive(void)
{
    return g_nAlive;
}

PROBE_API int probe_last_key_length(void)
{
    return g_nLastKeyLength;
}
