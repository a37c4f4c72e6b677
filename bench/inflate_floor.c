/* The floor of the .xlsx benchmark: reads the archive's central directory
 * and inflates every entry with zlib into a scratch buffer, doing nothing
 * with the bytes. Any reader of the package must do at least this much.
 *   inflate_floor FILE.xlsx   (prints the total of inflated bytes) */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <zlib.h>

static uint32_t u16(const unsigned char* p) { return p[0] | p[1] << 8; }
static uint32_t u32(const unsigned char* p) { return u16(p) | u16(p + 2) << 16; }

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    FILE* f = fopen(argv[1], "rb");
    if (!f) return 1;
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    unsigned char* data = malloc((size_t)size);
    if (!data || fread(data, 1, (size_t)size, f) != (size_t)size) return 1;
    fclose(f);
    long end = size - 22;
    while (end >= 0 && u32(data + end) != 0x06054B50) --end;
    if (end < 0) return 1;
    uint32_t count = u16(data + end + 10), pos = u32(data + end + 16);
    static unsigned char out[1 << 16];
    unsigned long long total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* c = data + pos;
        uint32_t method = u16(c + 10), csize = u32(c + 20), local = u32(c + 42);
        pos += 46 + u16(c + 28) + u16(c + 30) + u16(c + 32);
        const unsigned char* l = data + local;
        const unsigned char* in = l + 30 + u16(l + 26) + u16(l + 28);
        if (method != 8) { total += csize; continue; }
        z_stream z = {0};
        inflateInit2(&z, -15);
        z.next_in = (unsigned char*)in;
        z.avail_in = csize;
        int rc;
        do {
            z.next_out = out;
            z.avail_out = sizeof out;
            rc = inflate(&z, Z_NO_FLUSH);
        } while (rc == Z_OK);
        total += z.total_out;
        inflateEnd(&z);
    }
    printf("inflated=%llu\n", total);
    free(data);
    return 0;
}
