/* The buffered ZRD reader and the free functions for what it allocates. */
#include "Folium/ZRD.h"
#include "ZRDBytes.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

/* Keeps the first failure: the record boundaries after it are unknown. */
static int ZRDFail(ZRDReader* reader, ZRDStatus status)
{
    if (reader->status == ZRD_STATUS_OK)
        reader->status = status;
    /* The constant 0 lets a caller record the failure and return false in one statement. */
    return 0;
}

/* Gate for the public read functions. The ZRDTake helpers test neither the reader for NULL nor the
   buffer, so a new read function must call this first. Going through ZRDFail keeps an
   out-of-memory status left by ZRDOpen instead of replacing it with the not-open one. */
static int ZRDUsable(ZRDReader* reader)
{
    if (reader == NULL)
        return 0;
    if (reader->buffer == NULL)
        return ZRDFail(reader, ZRD_STATUS_NOT_OPEN);
    return reader->status == ZRD_STATUS_OK;
}

/* Moves the unconsumed tail to the start of the buffer and reads behind it until
 * at least `size` bytes are unconsumed, so a field never straddles two fills. */
static int ZRDFillBuffer(ZRDReader* reader, int32_t size)
{
    /* The unconsumed bytes are the last bytesLeft of the bytesFilled ones: with 100 filled and 6
       left they begin at offset 94. Source and destination can overlap, hence memmove. */
    int32_t kept = reader->bytesLeft;
    memmove(reader->buffer, reader->buffer + (reader->bytesFilled - kept), (size_t)kept);
    reader->bytesFilled = kept;
    /* A read may deliver less than was asked for, so this repeats until the field is complete.
       Each read asks for all the free room, not just the missing bytes, so that later fields need
       no system call. */
    while (reader->bytesLeft < size) {
        ssize_t got = read(reader->file, reader->buffer + reader->bytesFilled,
                           (size_t)(ZRD_READER_BUFFER_SIZE - reader->bytesFilled));
        /* A signal interrupted the read before any data arrived; the file position is unchanged
           and the read is simply repeated. */
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return ZRDFail(reader, ZRD_STATUS_READ_FAILED);
        /* The file may also end in the middle of a field; the bytes that were there stay
           unconsumed. */
        if (got == 0)
            return ZRDFail(reader, ZRD_STATUS_END_OF_FILE);
        reader->bytesFilled += (int32_t)got;
        reader->bytesLeft += (int32_t)got;
        /* Unlike the other two counters this one runs over the whole file and is not reset by a
           fill; ZRDCountFits derives the file position from it. */
        reader->bytesBuffered += got;
    }
    return 1;
}

/* Consumes `size` bytes (at most the buffer size) and returns where they begin, or NULL. */
static const unsigned char* ZRDTake(ZRDReader* reader, int32_t size)
{
    /* After a failure nothing more is taken, even if enough bytes are still buffered. This is what
       lets the read functions chain their fields with && and test only the outcome. */
    if (reader->status != ZRD_STATUS_OK)
        return NULL;
    if (reader->bytesLeft < size && !ZRDFillBuffer(reader, size))
        return NULL;
    /* With 100 bytes filled, 40 left and a size of 8 the field begins at offset 60 and the next
       one at 68. The pointer leads into the buffer, so it must be used before the next take, which
       may move the bytes. */
    const unsigned char* field = reader->buffer + (reader->bytesFilled - reader->bytesLeft);
    reader->bytesLeft -= size;
    return field;
}

/* Like its siblings below, stores the value only on success, so a failed take leaves the caller's
   variable as it was. */
static int ZRDTake16(ZRDReader* reader, uint16_t* value)
{
    const unsigned char* field = ZRDTake(reader, 2);
    if (field == NULL)
        return 0;
    *value = ZRDDecode16(field);
    return 1;
}

static int ZRDTake32(ZRDReader* reader, int32_t* value)
{
    const unsigned char* field = ZRDTake(reader, 4);
    if (field == NULL)
        return 0;
    *value = (int32_t)ZRDDecode32(field);
    return 1;
}

static int ZRDTakeDouble(ZRDReader* reader, double* value)
{
    const unsigned char* field = ZRDTake(reader, 8);
    if (field == NULL)
        return 0;
    *value = ZRDDecodeDouble(field);
    return 1;
}

static int ZRDTakePoint(ZRDReader* reader, ZRDPoint* point)
{
    /* The three coordinates are taken as one field, so a point is either read whole or not
       touched. */
    const unsigned char* field = ZRDTake(reader, ZRD_POINT_SIZE);
    if (field == NULL)
        return 0;
    point->x = ZRDDecodeDouble(field);
    point->y = ZRDDecodeDouble(field + 8);
    point->z = ZRDDecodeDouble(field + 16);
    return 1;
}

/* A count read from the file is trusted only when its elements fit in what is left of the file. */
static int ZRDCountFits(ZRDReader* reader, int64_t count, int64_t elementSize)
{
    /* Bytes read so far minus those still unconsumed give the position in the file. With a file of
       1000 bytes, all buffered and 900 unconsumed, the position is 100 and 900 remain; 40 points
       of 24 bytes need 960 and are refused. */
    int64_t remaining = reader->fileSize - (reader->bytesBuffered - reader->bytesLeft);
    if (count * elementSize > remaining)
        return ZRDFail(reader, ZRD_STATUS_BAD_COUNT);
    return 1;
}

/* Never NULL on success, also for no elements, so every read array is a block to free. */
static void* ZRDAllocate(ZRDReader* reader, size_t count, size_t elementSize)
{
    /* Dividing instead of multiplying keeps the test itself from wrapping; elementSize must not be
       0. */
    if (count > SIZE_MAX / elementSize) {
        ZRDFail(reader, ZRD_STATUS_OUT_OF_MEMORY);
        return NULL;
    }
    size_t size = count * elementSize;
    /* malloc(0) may return NULL, which would be taken for a lack of memory. */
    void* block = malloc(size > 0 ? size : 1);
    if (block == NULL)
        ZRDFail(reader, ZRD_STATUS_OUT_OF_MEMORY);
    return block;
}

/* Turns a signed stored count into a loop and allocation size; without it a negative count would
   convert to a huge size_t. */
static size_t ZRDElementCount(int32_t count)
{
    return count > 0 ? (size_t)count : 0;
}

/* The stored length (with the NUL) and a block one byte longer, so the text ends
 * with a NUL even when the file's does not. */
static int ZRDTakeString(ZRDReader* reader, uint16_t* length, char** text)
{
    uint16_t stored;
    /* The length is checked before the allocation, so a damaged one costs no memory. */
    if (!ZRDTake16(reader, &stored) || !ZRDCountFits(reader, stored, 1))
        return 0;
    /* The sum is made in size_t: a stored 65535 gives 65536 bytes, not 0. */
    char* block = (char*)ZRDAllocate(reader, (size_t)stored + 1, 1);
    if (block == NULL)
        return 0;
    const unsigned char* bytes = ZRDTake(reader, stored);
    if (bytes == NULL) {
        /* The outputs are set only at the end, so the caller never sees this block and must not
           free it. */
        free(block);
        return 0;
    }
    memcpy(block, bytes, stored);
    block[stored] = '\0';
    *length = stored;
    *text = block;
    return 1;
}

/* A count of 0 or less has no points; the count itself comes back as stored. */
static int ZRDTakePoints(ZRDReader* reader, int32_t* count, ZRDPoint** points)
{
    int32_t stored;
    if (!ZRDTake32(reader, &stored))
        return 0;
    size_t elements = ZRDElementCount(stored);
    if (!ZRDCountFits(reader, (int64_t)elements, ZRD_POINT_SIZE))
        return 0;
    /* The check above uses the size of a point in the file, the allocation its size in memory; the
       two need not be equal on every platform. */
    ZRDPoint* block = (ZRDPoint*)ZRDAllocate(reader, elements, sizeof(ZRDPoint));
    if (block == NULL)
        return 0;
    for (size_t i = 0; i < elements; ++i) {
        if (!ZRDTakePoint(reader, &block[i])) {
            free(block);
            return 0;
        }
    }
    *count = stored;
    *points = block;
    return 1;
}

int ZRDOpen(ZRDReader* reader, const char* path)
{
    if (reader == NULL)
        return 0;
    /* Everything is set before the first step that can fail, so the reader can be passed to the
       other functions after a failed open. The old values are not looked at: a reader that is
       still open must be closed first, or its buffer and descriptor are lost. */
    reader->file = ZRD_INVALID_HANDLE;
    reader->buffer = NULL;
    reader->bytesLeft = 0;
    reader->bytesFilled = 0;
    reader->fileSize = 0;
    reader->bytesBuffered = 0;
    reader->status = ZRD_STATUS_NOT_OPEN;
    if (path == NULL)
        return 0;
    /* O_CLOEXEC keeps the descriptor from being inherited by a program started with exec. */
    int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return 0;
    /* Only a regular file has a size to check the counts against. */
    struct stat info;
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(file);
        return 0;
    }
    unsigned char* buffer = (unsigned char*)malloc(ZRD_READER_BUFFER_SIZE);
    if (buffer == NULL) {
        close(file);
        reader->status = ZRD_STATUS_OUT_OF_MEMORY;
        return 0;
    }
    /* The reader takes over the descriptor and the buffer only now that nothing can fail any more;
       until here each error path closes the local descriptor itself. */
    reader->file = file;
    reader->buffer = buffer;
    /* The size is taken once, so counts are checked against the file as it was when opened. */
    reader->fileSize = (int64_t)info.st_size;
    reader->status = ZRD_STATUS_OK;
    return 1;
}

int ZRDClose(ZRDReader* reader)
{
    /* A NULL buffer marks a reader that is not open, which makes a second close, or one after a
       failed open, harmless. The reader must have been through ZRDOpen at least once, since the
       buffer field is read here. */
    if (reader == NULL || reader->buffer == NULL)
        return 1;
    free(reader->buffer);
    close(reader->file);
    reader->buffer = NULL;
    reader->file = ZRD_INVALID_HANDLE;
    reader->bytesLeft = 0;
    reader->bytesFilled = 0;
    reader->status = ZRD_STATUS_NOT_OPEN;
    return 1;
}

/* The read functions return zeros or NULL on failure, which a file can partly contain as well; the
   status tells the two apart. */
int32_t ZRDGetStatus(const ZRDReader* reader)
{
    return reader == NULL ? ZRD_STATUS_NOT_OPEN : reader->status;
}

char* ZRDReadFileIdentifier(ZRDReader* reader)
{
    if (!ZRDUsable(reader))
        return NULL;
    const unsigned char* bytes = ZRDTake(reader, ZRD_FILE_IDENTIFIER_SIZE);
    if (bytes == NULL)
        return NULL;
    /* The allocation does not touch the reader's buffer, so bytes is still valid for the copy. No
       NUL is added: the block holds exactly the stored bytes. */
    char* identifier = (char*)ZRDAllocate(reader, ZRD_FILE_IDENTIFIER_SIZE, 1);
    if (identifier != NULL)
        memcpy(identifier, bytes, ZRD_FILE_IDENTIFIER_SIZE);
    return identifier;
}

int32_t ZRDReadHead(ZRDReader* reader)
{
    int32_t header;
    if (ZRDUsable(reader) && ZRDTake32(reader, &header))
        return header;
    /* A stored 0 looks the same; ZRDGetStatus tells whether the read failed. */
    return 0;
}

ZRDLayerListEntry ZRDReadLayerList(ZRDReader* reader)
{
    /* entry stays zero and is returned on any failure, while read collects the fields. A half-read
       record therefore never reaches the caller, and the result can be passed to the free function
       either way. */
    ZRDLayerListEntry entry = {0, 0, NULL, 0};
    ZRDLayerListEntry read = entry;
    if (ZRDUsable(reader) && ZRDTake16(reader, &read.layerNumber) &&
        ZRDTakeString(reader, &read.nameLength, &read.name)) {
        if (ZRDTake32(reader, &read.value))
            return read;
        /* The name was already allocated when the value after it could not be read. */
        free(read.name);
    }
    return entry;
}

ZRDSystemLayerListEntry ZRDReadSystemLayerList(ZRDReader* reader)
{
    ZRDSystemLayerListEntry entry = {0, 0, {0, 0, 0, 0, 0, 0}, 0, NULL, 0};
    ZRDSystemLayerListEntry read = entry;
    /* The numbers come before the name in the file, so these early returns have nothing to free. */
    if (!ZRDUsable(reader) || !ZRDTake16(reader, &read.systemLayerNumber) || !ZRDTake16(reader, &read.layerListNumber))
        return entry;
    for (int i = 0; i < 6; ++i)
        if (!ZRDTake32(reader, &read.values[i]))
            return entry;
    if (!ZRDTakeString(reader, &read.nameLength, &read.name))
        return entry;
    if (!ZRDTake32(reader, &read.value)) {
        free(read.name);
        return entry;
    }
    return read;
}

ZRDEntityHead ZRDReadEntityHead(ZRDReader* reader)
{
    ZRDEntityHead head = {0, 0, 0, 0, {0, 0}};
    ZRDEntityHead read = head;
    const unsigned char* flag;
    if (!ZRDUsable(reader) || !ZRDTake32(reader, &read.typeCode) || !ZRDTake32(reader, &read.id) ||
        !ZRDTake16(reader, &read.systemLayerNumber) || (flag = ZRDTake(reader, 1)) == NULL)
        return head;
    read.flag = *flag;
    /* The two extra values are in the file only when the flag is not 0; reading them regardless
       would shift each later field by 8 bytes. With flag 0 they stay 0. */
    if (read.flag != 0 && (!ZRDTake32(reader, &read.extra[0]) || !ZRDTake32(reader, &read.extra[1])))
        return head;
    return read;
}

ZRDPoint ZRDReadPoint(ZRDReader* reader)
{
    ZRDPoint point = {0, 0, 0};
    /* Left unset on purpose, as it is returned only after each of its fields has been read. */
    ZRDPoint read;
    if (ZRDUsable(reader) && ZRDTakePoint(reader, &read))
        return read;
    return point;
}

ZRDLine ZRDReadLine(ZRDReader* reader)
{
    ZRDLine line = {0, NULL};
    ZRDLine read;
    if (ZRDUsable(reader) && ZRDTakePoints(reader, &read.pointCount, &read.points))
        return read;
    return line;
}

ZRDPolygon ZRDReadPolygon(ZRDReader* reader)
{
    ZRDPolygon polygon = {0, NULL};
    int32_t stored;
    if (!ZRDUsable(reader) || !ZRDTake32(reader, &stored))
        return polygon;
    size_t elements = ZRDElementCount(stored);
    /* every ring takes at least its 4-byte count */
    if (!ZRDCountFits(reader, (int64_t)elements, 4))
        return polygon;
    ZRDLine* rings = (ZRDLine*)ZRDAllocate(reader, elements, sizeof(ZRDLine));
    if (rings == NULL)
        return polygon;
    for (size_t i = 0; i < elements; ++i) {
        /* ZRDTakePoints has cleaned up after the ring that failed, so only the earlier ones are
           freed: a failure at i = 2 frees the points of rings 1 and 0, then the array. */
        if (!ZRDTakePoints(reader, &rings[i].pointCount, &rings[i].points)) {
            while (i > 0)
                free(rings[--i].points);
            free(rings);
            return polygon;
        }
    }
    /* A negative count is kept as stored; loops up to ringCount then do nothing. */
    polygon.ringCount = stored;
    polygon.rings = rings;
    return polygon;
}

ZRDCircle ZRDReadCircle(ZRDReader* reader)
{
    ZRDCircle circle = {0, {0, 0, 0}};
    ZRDCircle read;
    if (ZRDUsable(reader) && ZRDTakeDouble(reader, &read.radius) && ZRDTakePoint(reader, &read.centre))
        return read;
    return circle;
}

ZRDEllipse ZRDReadEllipse(ZRDReader* reader)
{
    ZRDEllipse ellipse = {0, 0, 0, {0, 0, 0}};
    ZRDEllipse read;
    if (ZRDUsable(reader) && ZRDTakeDouble(reader, &read.semiAxisX) && ZRDTakeDouble(reader, &read.semiAxisY) &&
        ZRDTake32(reader, &read.rotation) && ZRDTakePoint(reader, &read.centre))
        return read;
    return ellipse;
}

ZRDArc ZRDReadArc(ZRDReader* reader)
{
    ZRDArc arc = {0, 0, 0, 0, 0, {0, 0, 0}};
    ZRDArc read;
    if (ZRDUsable(reader) && ZRDTakeDouble(reader, &read.semiAxisX) && ZRDTakeDouble(reader, &read.semiAxisY) &&
        ZRDTake32(reader, &read.rotation) && ZRDTake32(reader, &read.startAngle) && ZRDTake32(reader, &read.endAngle) &&
        ZRDTakePoint(reader, &read.centre))
        return read;
    return arc;
}

ZRDSymbol ZRDReadSymbol(ZRDReader* reader)
{
    ZRDSymbol symbol = {0, NULL, 0, 0, 0, {0, 0, 0}};
    ZRDSymbol read;
    if (!ZRDUsable(reader) || !ZRDTakeString(reader, &read.nameLength, &read.name))
        return symbol;
    if (ZRDTakeDouble(reader, &read.scaleX) && ZRDTakeDouble(reader, &read.scaleY) &&
        ZRDTake32(reader, &read.rotation) && ZRDTakePoint(reader, &read.insertionPoint))
        return read;
    /* Reached only with a name that was read, because the return above covers its failure. */
    free(read.name);
    return symbol;
}

ZRDText ZRDReadText(ZRDReader* reader)
{
    ZRDText text = {0, 0, 0, NULL, 0, NULL, {0, 0, 0}};
    /* Starting from zeros matters here: if a string cannot be read, its pointer is still NULL and
       both calls to free below are valid. */
    ZRDText read = text;
    const unsigned char* alignment;
    if (!ZRDUsable(reader) || !ZRDTake32(reader, &read.angle) || (alignment = ZRDTake(reader, 1)) == NULL)
        return text;
    read.alignment = *alignment;
    if (ZRDTakeString(reader, &read.firstLength, &read.first) &&
        ZRDTakeString(reader, &read.secondLength, &read.second) && ZRDTakePoint(reader, &read.insertionPoint))
        return read;
    free(read.first);
    free(read.second);
    return text;
}

ZRDUserDefinedLine ZRDReadUserDefinedLine(ZRDReader* reader)
{
    ZRDUserDefinedLine line = {0, NULL, 0, NULL};
    ZRDUserDefinedLine read;
    if (!ZRDUsable(reader) || !ZRDTakeString(reader, &read.nameLength, &read.name))
        return line;
    if (ZRDTakePoints(reader, &read.pointCount, &read.points))
        return read;
    /* Only the name is left to free, since a failed ZRDTakePoints keeps no block. */
    free(read.name);
    return line;
}

ZRDSystemLayerPriority ZRDReadSystemLayerPriority(ZRDReader* reader)
{
    ZRDSystemLayerPriority priority = {0, NULL};
    uint16_t stored;
    if (!ZRDUsable(reader) || !ZRDTake16(reader, &stored))
        return priority;
    /* The 16 bits are taken as a signed count: 0xFFFF becomes -1, which has no elements but is
       returned as -1. */
    int16_t count = (int16_t)stored;
    size_t elements = ZRDElementCount(count);
    if (!ZRDCountFits(reader, (int64_t)elements, 2))
        return priority;
    uint16_t* values = (uint16_t*)ZRDAllocate(reader, elements, sizeof(uint16_t));
    if (values == NULL)
        return priority;
    for (size_t i = 0; i < elements; ++i) {
        if (!ZRDTake16(reader, &values[i])) {
            free(values);
            return priority;
        }
    }
    priority.count = count;
    priority.values = values;
    return priority;
}

/* The free functions accept the zeroed result of a failed read, as free(NULL) does nothing. They
   get the pointer by value and cannot clear the caller's copy, so each result may be freed once
   only. */
int ZRDFreeFileIdentifier(char* identifier)
{
    free(identifier);
    return 1;
}

int ZRDFreeLayerList(ZRDLayerListEntry entry)
{
    free(entry.name);
    return 1;
}

int ZRDFreeSystemLayerList(ZRDSystemLayerListEntry entry)
{
    free(entry.name);
    return 1;
}

int ZRDFreeLine(ZRDLine line)
{
    free(line.points);
    return 1;
}

/* The points of each ring are separate blocks and must go before the array that holds their
   pointers. */
int ZRDFreePolygon(ZRDPolygon polygon)
{
    if (polygon.rings != NULL)
        for (int32_t i = 0; i < polygon.ringCount; ++i)
            free(polygon.rings[i].points);
    free(polygon.rings);
    return 1;
}

int ZRDFreeSymbol(ZRDSymbol symbol)
{
    free(symbol.name);
    return 1;
}

int ZRDFreeText(ZRDText text)
{
    free(text.first);
    free(text.second);
    return 1;
}

int ZRDFreeUserDefinedLine(ZRDUserDefinedLine line)
{
    free(line.name);
    free(line.points);
    return 1;
}

int ZRDFreeSystemLayerPriority(ZRDSystemLayerPriority priority)
{
    free(priority.values);
    return 1;
}
