/* Little-endian field encoding shared by the writers and the reader: fields are
 * built byte by byte so the file layout is the same on any host. */
#ifndef FOLIUM_ZRD_BYTES_H
#define FOLIUM_ZRD_BYTES_H

#include <stdint.h>
#include <string.h>

static inline void ZRDEncode16(unsigned char* out, uint16_t value)
{
    out[0] = (unsigned char)value;
    out[1] = (unsigned char)(value >> 8);
}

static inline void ZRDEncode32(unsigned char* out, uint32_t value)
{
    out[0] = (unsigned char)value;
    out[1] = (unsigned char)(value >> 8);
    out[2] = (unsigned char)(value >> 16);
    out[3] = (unsigned char)(value >> 24);
}

static inline void ZRDEncode64(unsigned char* out, uint64_t value)
{
    ZRDEncode32(out, (uint32_t)value);
    ZRDEncode32(out + 4, (uint32_t)(value >> 32));
}

static inline void ZRDEncodeDouble(unsigned char* out, double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    ZRDEncode64(out, bits);
}

static inline uint16_t ZRDDecode16(const unsigned char* in)
{
    return (uint16_t)(in[0] | (in[1] << 8));
}

static inline uint32_t ZRDDecode32(const unsigned char* in)
{
    return (uint32_t)in[0] | ((uint32_t)in[1] << 8) | ((uint32_t)in[2] << 16) | ((uint32_t)in[3] << 24);
}

static inline uint64_t ZRDDecode64(const unsigned char* in)
{
    return (uint64_t)ZRDDecode32(in) | ((uint64_t)ZRDDecode32(in + 4) << 32);
}

static inline double ZRDDecodeDouble(const unsigned char* in)
{
    uint64_t bits = ZRDDecode64(in);
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

/* Bytes of a point in the file: three doubles. */
#define ZRD_POINT_SIZE 24

#endif /* FOLIUM_ZRD_BYTES_H */
