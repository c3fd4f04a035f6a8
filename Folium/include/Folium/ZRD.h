/*
 * Folium: writing and reading ZRD binary map files record by record.
 *
 * A ZRD file is the plain concatenation of the records a program wrote, in the
 * order it wrote them; nothing marks where a record begins or which kind it is.
 * A reader therefore calls the read functions in the order the records were
 * written. Every integer and double is little-endian; fields carry no padding.
 *
 * Writing: the program opens the file itself (a POSIX file descriptor, passed as
 * a ZRDHandle), fills each record with its ZRDCreate... function and writes it
 * with the matching ZRDWrite... function. The writers keep no state between
 * calls and neither open, position, flush nor close the file.
 *
 * Reading: ZRDOpen fills a caller-provided ZRDReader; each ZRDRead... function
 * returns one record whose strings and arrays the library allocated; give them
 * back with the matching ZRDFree... function, never with the caller's allocator.
 * A read that runs past the end of the file, meets a count that cannot fit in
 * the rest of the file or cannot allocate sets the reader's status (see
 * ZRDGetStatus) and returns an empty record; once set, the status stays and
 * every later read fails the same way.
 */
#ifndef FOLIUM_ZRD_H
#define FOLIUM_ZRD_H

#include <stddef.h>
#include <stdint.h>

#if defined(FOLIUM_BUILDING_LIBRARY)
#define FOLIUM_API __attribute__((visibility("default")))
#else
#define FOLIUM_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The file a writer writes to or a reader reads from: a POSIX file descriptor.
 * Callers only pass it through; ZRD_INVALID_HANDLE marks no file. */
typedef int ZRDHandle;
#define ZRD_INVALID_HANDLE (-1)

/* Size of the file identifier block at the start of a file. */
#define ZRD_FILE_IDENTIFIER_SIZE 20

/* Size of the reader's buffer; the longest single field (a 65,535-byte string) fits. */
#define ZRD_READER_BUFFER_SIZE 65536

/*
 * Records. String and array fields point at the caller's memory when the record
 * was made with a create function, and at library memory when a read function
 * returned it. A string is a 16-bit length and a pointer: for writing, the length
 * counts the characters without the NUL; a read record holds the stored length,
 * which counts the NUL, and its block always ends with a NUL.
 */
typedef struct ZRDPoint
{
    double x;
    double y;
    double z;
} ZRDPoint;

typedef struct ZRDLayerListEntry
{
    uint16_t layerNumber;
    uint16_t nameLength;
    char* name;
    int32_t value;
} ZRDLayerListEntry;

typedef struct ZRDSystemLayerListEntry
{
    uint16_t systemLayerNumber;
    uint16_t layerListNumber; /* number of its entry in the layer list */
    int32_t values[6];
    uint16_t nameLength;
    char* name;
    int32_t value;
} ZRDSystemLayerListEntry;

typedef struct ZRDEntityHead
{
    int32_t typeCode;
    int32_t id;
    uint16_t systemLayerNumber;
    uint8_t flag;
    int32_t extra[2]; /* stored and meaningful only when flag is not 0 */
} ZRDEntityHead;

typedef struct ZRDLine
{
    int32_t pointCount; /* 0 or less: no points */
    ZRDPoint* points;
} ZRDLine;

typedef struct ZRDPolygon
{
    int32_t ringCount; /* 0 or less: no rings */
    ZRDLine* rings;
} ZRDPolygon;

typedef struct ZRDCircle
{
    double radius;
    ZRDPoint centre;
} ZRDCircle;

typedef struct ZRDEllipse
{
    double semiAxisX;
    double semiAxisY;
    int32_t rotation;
    ZRDPoint centre;
} ZRDEllipse;

typedef struct ZRDArc
{
    double semiAxisX;
    double semiAxisY;
    int32_t rotation;
    int32_t startAngle;
    int32_t endAngle;
    ZRDPoint centre;
} ZRDArc;

typedef struct ZRDSymbol
{
    uint16_t nameLength;
    char* name;
    double scaleX;
    double scaleY;
    int32_t rotation;
    ZRDPoint insertionPoint;
} ZRDSymbol;

typedef struct ZRDText
{
    int32_t angle;
    uint8_t alignment;
    uint16_t firstLength;
    char* first;
    uint16_t secondLength;
    char* second;
    ZRDPoint insertionPoint;
} ZRDText;

typedef struct ZRDUserDefinedLine
{
    uint16_t nameLength;
    char* name; /* line style name */
    int32_t pointCount;
    ZRDPoint* points;
} ZRDUserDefinedLine;

typedef struct ZRDSystemLayerPriority
{
    int16_t count;    /* 0 or less: no values */
    uint16_t* values; /* system-layer numbers */
} ZRDSystemLayerPriority;

/* Reader status, see ZRDGetStatus. */
typedef enum ZRDStatus
{
    ZRD_STATUS_OK = 0,
    ZRD_STATUS_NOT_OPEN = 1,     /* the open failed, or the reader was closed or never opened */
    ZRD_STATUS_READ_FAILED = 2,  /* the system read failed */
    ZRD_STATUS_END_OF_FILE = 3,  /* a field runs past the end of the file */
    ZRD_STATUS_BAD_COUNT = 4,    /* a count or length asks for more than the rest of the file holds */
    ZRD_STATUS_OUT_OF_MEMORY = 5 /* a block for a record could not be allocated */
} ZRDStatus;

/*
 * The reader. The caller provides the structure; ZRDOpen fills it and ZRDClose
 * empties it. A reader whose buffer is NULL is not open: ZRDClose on it does
 * nothing, so closing is safe after a failed open, after a close, and on a
 * zero-initialised reader.
 */
typedef struct ZRDReader
{
    ZRDHandle file;
    unsigned char* buffer; /* ZRD_READER_BUFFER_SIZE bytes while open */
    int32_t bytesLeft;     /* buffered bytes not yet consumed */
    int32_t bytesFilled;   /* bytes of the buffer holding file data; the next byte is at bytesFilled - bytesLeft */
    int64_t fileSize;      /* size of the file when it was opened */
    int64_t bytesBuffered; /* file bytes read into the buffer so far */
    int32_t status;        /* a ZRDStatus */
} ZRDReader;

/* ---- create functions: fill a record from their arguments; no copy, no allocation ---- */

FOLIUM_API int32_t ZRDCreateHeader(int32_t value);
FOLIUM_API ZRDLayerListEntry ZRDCreateLayerList(uint16_t layerNumber, uint16_t nameLength, char* name, int32_t value);
FOLIUM_API ZRDSystemLayerListEntry ZRDCreateSystemLayerList(uint16_t systemLayerNumber, uint16_t layerListNumber,
                                                            int32_t value1, int32_t value2, int32_t value3,
                                                            int32_t value4, int32_t value5, int32_t value6,
                                                            uint16_t nameLength, char* name, int32_t value);
/* extra1 and extra2 are taken only when flag is not 0; otherwise they are set to 0. */
FOLIUM_API ZRDEntityHead ZRDCreateEntityHead(int32_t typeCode, int32_t id, uint16_t systemLayerNumber, uint8_t flag,
                                             int32_t extra1, int32_t extra2);
FOLIUM_API ZRDPoint ZRDCreatePoint(double x, double y, double z);
FOLIUM_API ZRDLine ZRDCreateLine(int32_t pointCount, ZRDPoint* points);
FOLIUM_API ZRDPolygon ZRDCreatePolygon(int32_t ringCount, ZRDLine* rings);
FOLIUM_API ZRDCircle ZRDCreateCircle(double radius, ZRDPoint centre);
FOLIUM_API ZRDEllipse ZRDCreateEllipse(double semiAxisX, double semiAxisY, int32_t rotation, ZRDPoint centre);
FOLIUM_API ZRDArc ZRDCreateArc(double semiAxisX, double semiAxisY, int32_t rotation, int32_t startAngle,
                               int32_t endAngle, ZRDPoint centre);
FOLIUM_API ZRDSymbol ZRDCreateSymbol(uint16_t nameLength, char* name, double scaleX, double scaleY, int32_t rotation,
                                     ZRDPoint insertionPoint);
FOLIUM_API ZRDText ZRDCreateText(int32_t angle, uint8_t alignment, uint16_t firstLength, char* first,
                                 uint16_t secondLength, char* second, ZRDPoint insertionPoint);
FOLIUM_API ZRDUserDefinedLine ZRDCreateUserDefinedLine(uint16_t nameLength, char* name, int32_t pointCount,
                                                       ZRDPoint* points);
FOLIUM_API ZRDSystemLayerPriority ZRDCreateSystemLayerPriority(int16_t count, uint16_t* values);

/*
 * ---- write functions: 1 when every field was written in full, otherwise 0 ----
 * A string goes out as its length + 1 and the characters followed by a NUL. A name
 * of 65,535 characters (whose stored length would not fit 16 bits), a NULL string
 * or a NULL array with a positive count is refused before anything is written.
 * After a failed write the bytes already written stay in the file.
 */
FOLIUM_API int ZRDWriteFileIdentifier(ZRDHandle file, const char* identifier); /* exactly 20 bytes */
FOLIUM_API int ZRDWriteHeader(ZRDHandle file, int32_t header);
FOLIUM_API int ZRDWriteLayerList(ZRDHandle file, ZRDLayerListEntry entry);
FOLIUM_API int ZRDWriteSystemLayerList(ZRDHandle file, ZRDSystemLayerListEntry entry);
FOLIUM_API int ZRDWriteEntityHead(ZRDHandle file, ZRDEntityHead head);
FOLIUM_API int ZRDWritePoint(ZRDHandle file, ZRDPoint point);
FOLIUM_API int ZRDWriteLine(ZRDHandle file, ZRDLine line);
FOLIUM_API int ZRDWritePolygon(ZRDHandle file, ZRDPolygon polygon);
FOLIUM_API int ZRDWriteCircle(ZRDHandle file, ZRDCircle circle);
FOLIUM_API int ZRDWriteEllipse(ZRDHandle file, ZRDEllipse ellipse);
FOLIUM_API int ZRDWriteArc(ZRDHandle file, ZRDArc arc);
FOLIUM_API int ZRDWriteSymbol(ZRDHandle file, ZRDSymbol symbol);
FOLIUM_API int ZRDWriteText(ZRDHandle file, ZRDText text);
FOLIUM_API int ZRDWriteUserDefinedLine(ZRDHandle file, ZRDUserDefinedLine line);
FOLIUM_API int ZRDWriteSystemLayerPriority(ZRDHandle file, ZRDSystemLayerPriority priority);

/*
 * ---- buffered writing: the same records and the same bytes, in fewer system writes ----
 * The write functions above send each record with its own write(), which for small
 * records costs more than the bytes. A ZRDBufferedWriter (the caller's memory, bound to
 * a file with ZRDBufferStart) gathers the records and writes them ZRD_WRITER_BUFFER_SIZE
 * bytes at a time. Each ZRDBuffer... function checks its record exactly as the matching
 * ZRDWrite... function does (a refused record adds nothing) and returns 0 also once a
 * write to the file has failed; from then on nothing more reaches the file. The last
 * records reach the file only with ZRDBufferFinish, which returns 1 when every byte
 * gathered was written. Like the write functions it never opens, positions, syncs nor
 * closes the file; calls on one writer must not overlap.
 */
#define ZRD_WRITER_BUFFER_SIZE 65536
typedef struct ZRDBufferedWriter
{
    ZRDHandle file;
    size_t used;
    int failed;
    unsigned char bytes[ZRD_WRITER_BUFFER_SIZE];
} ZRDBufferedWriter;

FOLIUM_API void ZRDBufferStart(ZRDBufferedWriter* writer, ZRDHandle file);
FOLIUM_API int ZRDBufferFinish(ZRDBufferedWriter* writer);
FOLIUM_API int ZRDBufferFileIdentifier(ZRDBufferedWriter* writer, const char* identifier);
FOLIUM_API int ZRDBufferHeader(ZRDBufferedWriter* writer, int32_t header);
FOLIUM_API int ZRDBufferLayerList(ZRDBufferedWriter* writer, ZRDLayerListEntry entry);
FOLIUM_API int ZRDBufferSystemLayerList(ZRDBufferedWriter* writer, ZRDSystemLayerListEntry entry);
FOLIUM_API int ZRDBufferEntityHead(ZRDBufferedWriter* writer, ZRDEntityHead head);
FOLIUM_API int ZRDBufferPoint(ZRDBufferedWriter* writer, ZRDPoint point);
FOLIUM_API int ZRDBufferLine(ZRDBufferedWriter* writer, ZRDLine line);
FOLIUM_API int ZRDBufferPolygon(ZRDBufferedWriter* writer, ZRDPolygon polygon);
FOLIUM_API int ZRDBufferCircle(ZRDBufferedWriter* writer, ZRDCircle circle);
FOLIUM_API int ZRDBufferEllipse(ZRDBufferedWriter* writer, ZRDEllipse ellipse);
FOLIUM_API int ZRDBufferArc(ZRDBufferedWriter* writer, ZRDArc arc);
FOLIUM_API int ZRDBufferSymbol(ZRDBufferedWriter* writer, ZRDSymbol symbol);
FOLIUM_API int ZRDBufferText(ZRDBufferedWriter* writer, ZRDText text);
FOLIUM_API int ZRDBufferUserDefinedLine(ZRDBufferedWriter* writer, ZRDUserDefinedLine line);
FOLIUM_API int ZRDBufferSystemLayerPriority(ZRDBufferedWriter* writer, ZRDSystemLayerPriority priority);

/* ---- reading ---- */

/* Opens an existing regular file for reading: 1 when opened, else 0 (nothing allocated).
 * It overwrites every field of the reader, so close a reader before opening it again. */
FOLIUM_API int ZRDOpen(ZRDReader* reader, const char* path);
/* Releases the buffer and closes the file; does nothing on a reader that is not open. Returns 1. */
FOLIUM_API int ZRDClose(ZRDReader* reader);
/* ZRD_STATUS_OK while every read so far succeeded. */
FOLIUM_API int32_t ZRDGetStatus(const ZRDReader* reader);

/* Each returns the record, or on failure an empty one (NULL pointers, zero counts) with the status set. */
FOLIUM_API char* ZRDReadFileIdentifier(ZRDReader* reader); /* a new 20-byte block, no terminator added */
FOLIUM_API int32_t ZRDReadHead(ZRDReader* reader);
FOLIUM_API ZRDLayerListEntry ZRDReadLayerList(ZRDReader* reader);
FOLIUM_API ZRDSystemLayerListEntry ZRDReadSystemLayerList(ZRDReader* reader);
FOLIUM_API ZRDEntityHead ZRDReadEntityHead(ZRDReader* reader);
FOLIUM_API ZRDPoint ZRDReadPoint(ZRDReader* reader);
FOLIUM_API ZRDLine ZRDReadLine(ZRDReader* reader);
FOLIUM_API ZRDPolygon ZRDReadPolygon(ZRDReader* reader);
FOLIUM_API ZRDCircle ZRDReadCircle(ZRDReader* reader);
FOLIUM_API ZRDEllipse ZRDReadEllipse(ZRDReader* reader);
FOLIUM_API ZRDArc ZRDReadArc(ZRDReader* reader);
FOLIUM_API ZRDSymbol ZRDReadSymbol(ZRDReader* reader);
FOLIUM_API ZRDText ZRDReadText(ZRDReader* reader);
FOLIUM_API ZRDUserDefinedLine ZRDReadUserDefinedLine(ZRDReader* reader);
FOLIUM_API ZRDSystemLayerPriority ZRDReadSystemLayerPriority(ZRDReader* reader);

/* ---- free functions: release what a read function returned; each returns 1 ---- */

FOLIUM_API int ZRDFreeFileIdentifier(char* identifier);
FOLIUM_API int ZRDFreeLayerList(ZRDLayerListEntry entry);
FOLIUM_API int ZRDFreeSystemLayerList(ZRDSystemLayerListEntry entry);
FOLIUM_API int ZRDFreeLine(ZRDLine line);
FOLIUM_API int ZRDFreePolygon(ZRDPolygon polygon);
FOLIUM_API int ZRDFreeSymbol(ZRDSymbol symbol);
FOLIUM_API int ZRDFreeText(ZRDText text);
FOLIUM_API int ZRDFreeUserDefinedLine(ZRDUserDefinedLine line);
FOLIUM_API int ZRDFreeSystemLayerPriority(ZRDSystemLayerPriority priority);

#ifdef __cplusplus
}
#endif

#endif /* FOLIUM_ZRD_H */
