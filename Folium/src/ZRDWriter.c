/* Create and write functions of the ZRD records. */
#include "Folium/ZRD.h"
#include "ZRDBytes.h"

#include <errno.h>
#include <stddef.h>
#include <unistd.h>

/* A record's fields are gathered into this much stack memory and written with as
 * few system writes as the record needs; one write per field would cost a system
 * call per coordinate. Nothing is kept between calls: the buffered writer (the
 * caller's ZRDBufferedWriter) keeps its bytes across records instead. */
#define ZRD_OUTPUT_SIZE 16384

/* Collects encoded bytes on their way to a file. The first `used` of `capacity` bytes are waiting
   to be written, and `failed` stays set once a write has failed. The memory belongs to whoever
   started the output: the stack of ZRDWriteRecord or the caller's buffered writer. */
typedef struct ZRDOutput
{
    ZRDHandle file;
    size_t used;
    int failed;
    size_t capacity;
    unsigned char* bytes;
} ZRDOutput;

/* Begins empty and without failure. The buffered writer's functions overwrite `used`, and on
   finishing `failed`, after this call to carry on where they stopped, so they must keep that
   order. */
static void ZRDOutputStart(ZRDOutput* out, ZRDHandle file, unsigned char* bytes, size_t capacity)
{
    out->file = file;
    out->used = 0;
    out->failed = 0;
    out->capacity = capacity;
    out->bytes = bytes;
}

/* Writes all of data; a short write is continued, an error or a write of nothing fails. */
static int ZRDWriteAll(ZRDHandle file, const unsigned char* data, size_t size)
{
    while (size > 0) {
        ssize_t written = write(file, data, size);
        /* errno is meaningful only after a negative result, so that is tested first. Nothing was
           written when a signal interrupts the call, and the same bytes are tried again. */
        if (written < 0 && errno == EINTR)
            continue;
        /* Counting a write of 0 bytes as a failure keeps the loop from running forever. */
        if (written <= 0)
            return 0;
        data += written;
        size -= (size_t)written;
    }
    return 1;
}

/* After the first failure nothing more goes to the file. */
static void ZRDOutputFlush(ZRDOutput* out)
{
    if (!out->failed && out->used > 0 && !ZRDWriteAll(out->file, out->bytes, out->used))
        out->failed = 1;
    /* The buffer is emptied after a failure too. Encoders can then run to their end without
       testing for errors, because there is always room again; the bytes they produce are dropped. */
    out->used = 0;
}

/* Returns room for one field that is not split across two flushes. With a capacity of 16384 and
   16380 bytes used, a double of 8 bytes would end at 16388, so the buffer is flushed and the field
   starts at 0. The size must not exceed the capacity, and the field must be filled before the next
   reservation, which may flush it. */
static unsigned char* ZRDOutputReserve(ZRDOutput* out, size_t size)
{
    if (out->used + size > out->capacity)
        ZRDOutputFlush(out);
    unsigned char* field = out->bytes + out->used;
    out->used += size;
    return field;
}

/* Sends the rest and reports the whole output: an earlier failed flush counts as well, since
   `failed` is never cleared on the way. */
static int ZRDOutputFinish(ZRDOutput* out)
{
    ZRDOutputFlush(out);
    return !out->failed;
}

/* For data that may be larger than the buffer, which ZRDOutputReserve cannot take. It fills
   whatever room is left and flushes in between: 30000 bytes put at position 16000 of 16384 go in
   parts of 384, 16384 and 13232. */
static void ZRDPutBytes(ZRDOutput* out, const void* data, size_t size)
{
    const unsigned char* from = (const unsigned char*)data;
    while (size > 0) {
        size_t room = out->capacity - out->used;
        if (room == 0) {
            ZRDOutputFlush(out);
            room = out->capacity;
        }
        size_t part = size < room ? size : room;
        memcpy(out->bytes + out->used, from, part);
        out->used += part;
        from += part;
        size -= part;
    }
}

static void ZRDPut8(ZRDOutput* out, uint8_t value)
{
    *ZRDOutputReserve(out, 1) = value;
}

static void ZRDPut16(ZRDOutput* out, uint16_t value)
{
    ZRDEncode16(ZRDOutputReserve(out, 2), value);
}

static void ZRDPut32(ZRDOutput* out, int32_t value)
{
    ZRDEncode32(ZRDOutputReserve(out, 4), (uint32_t)value);
}

static void ZRDPutDouble(ZRDOutput* out, double value)
{
    ZRDEncodeDouble(ZRDOutputReserve(out, 8), value);
}

static void ZRDPutPoint(ZRDOutput* out, ZRDPoint point)
{
    /* Room for the three coordinates is reserved at once, so one capacity test serves the whole
       point. */
    unsigned char* field = ZRDOutputReserve(out, ZRD_POINT_SIZE);
    ZRDEncodeDouble(field, point.x);
    ZRDEncodeDouble(field + 8, point.y);
    ZRDEncodeDouble(field + 16, point.z);
}

/* The stored length counts the NUL, so it must fit 16 bits with it; a longer name
 * is refused rather than wrapped to a short one. */
static int ZRDStringWritable(uint16_t length, const char* text)
{
    /* The longest accepted length is 65534, stored as 65535; 65535 itself would be stored as 0. An
       empty string still needs a pointer that is not NULL. */
    return text != NULL && length < UINT16_MAX;
}

static int ZRDPointsWritable(int32_t count, const ZRDPoint* points)
{
    /* A count of 0 or less writes no points, so the pointer does not matter then. */
    return count <= 0 || points != NULL;
}

/* The stored length and the characters, then a NUL of our own: the caller's
 * buffer is never read beyond the length it gave. */
static void ZRDPutString(ZRDOutput* out, uint16_t length, const char* text)
{
    /* For a length of 4 this stores 5, then 4 characters and the NUL, 7 bytes in all. Callers
       check with ZRDStringWritable beforehand, as the sum wraps for 65535. */
    ZRDPut16(out, (uint16_t)(length + 1));
    ZRDPutBytes(out, text, length);
    ZRDPut8(out, 0);
}

static void ZRDPutPoints(ZRDOutput* out, int32_t count, const ZRDPoint* points)
{
    /* The count is written as given, also when negative; in that case no points follow, which is
       how ZRDTakePoints reads it back. */
    ZRDPut32(out, count);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    /* Three little-endian doubles without padding are the file's bytes already. */
    if (count > 0 && sizeof(ZRDPoint) == ZRD_POINT_SIZE) {
        /* Copies the array in blocks instead of encoding each coordinate. The size test is needed
           because padding in the struct would otherwise end up in the file. */
        ZRDPutBytes(out, points, (size_t)count * ZRD_POINT_SIZE);
        return;
    }
#endif
    /* The portable way, taken on other byte orders or with a padded struct; it also handles counts
       of 0 or less by doing nothing. */
    for (int32_t i = 0; i < count; ++i)
        ZRDPutPoint(out, points[i]);
}

int32_t ZRDCreateHeader(int32_t value)
{
    return value;
}

/* Like the other create functions this allocates and checks nothing; the record keeps the caller's
   pointer, which must stay valid until the record is written. The length excludes the NUL here,
   while the reader's includes it: "ROAD" is 4 in this record and 5 when read back. */
ZRDLayerListEntry ZRDCreateLayerList(uint16_t layerNumber, uint16_t nameLength, char* name, int32_t value)
{
    ZRDLayerListEntry entry = {layerNumber, nameLength, name, value};
    return entry;
}

ZRDSystemLayerListEntry ZRDCreateSystemLayerList(uint16_t systemLayerNumber, uint16_t layerListNumber, int32_t value1,
                                                 int32_t value2, int32_t value3, int32_t value4, int32_t value5,
                                                 int32_t value6, uint16_t nameLength, char* name, int32_t value)
{
    ZRDSystemLayerListEntry entry = {
        systemLayerNumber, layerListNumber, {value1, value2, value3, value4, value5, value6}, nameLength, name, value};
    return entry;
}

ZRDEntityHead ZRDCreateEntityHead(int32_t typeCode, int32_t id, uint16_t systemLayerNumber, uint8_t flag,
                                  int32_t extra1, int32_t extra2)
{
    ZRDEntityHead head = {typeCode, id, systemLayerNumber, flag, {0, 0}};
    /* The extra values are not written when the flag is 0, so they are dropped here as well and
       the record equals what the reader would return. */
    if (flag != 0) {
        head.extra[0] = extra1;
        head.extra[1] = extra2;
    }
    return head;
}

ZRDPoint ZRDCreatePoint(double x, double y, double z)
{
    ZRDPoint point = {x, y, z};
    return point;
}

ZRDLine ZRDCreateLine(int32_t pointCount, ZRDPoint* points)
{
    ZRDLine line = {pointCount, points};
    return line;
}

/* Takes over only the pointer to the rings; the array and the points of each ring remain the
   caller's. */
ZRDPolygon ZRDCreatePolygon(int32_t ringCount, ZRDLine* rings)
{
    ZRDPolygon polygon = {ringCount, rings};
    return polygon;
}

ZRDCircle ZRDCreateCircle(double radius, ZRDPoint centre)
{
    ZRDCircle circle = {radius, centre};
    return circle;
}

ZRDEllipse ZRDCreateEllipse(double semiAxisX, double semiAxisY, int32_t rotation, ZRDPoint centre)
{
    ZRDEllipse ellipse = {semiAxisX, semiAxisY, rotation, centre};
    return ellipse;
}

ZRDArc ZRDCreateArc(double semiAxisX, double semiAxisY, int32_t rotation, int32_t startAngle, int32_t endAngle,
                    ZRDPoint centre)
{
    ZRDArc arc = {semiAxisX, semiAxisY, rotation, startAngle, endAngle, centre};
    return arc;
}

ZRDSymbol ZRDCreateSymbol(uint16_t nameLength, char* name, double scaleX, double scaleY, int32_t rotation,
                          ZRDPoint insertionPoint)
{
    ZRDSymbol symbol = {nameLength, name, scaleX, scaleY, rotation, insertionPoint};
    return symbol;
}

ZRDText ZRDCreateText(int32_t angle, uint8_t alignment, uint16_t firstLength, char* first, uint16_t secondLength,
                      char* second, ZRDPoint insertionPoint)
{
    ZRDText text = {angle, alignment, firstLength, first, secondLength, second, insertionPoint};
    return text;
}

ZRDUserDefinedLine ZRDCreateUserDefinedLine(uint16_t nameLength, char* name, int32_t pointCount, ZRDPoint* points)
{
    ZRDUserDefinedLine line = {nameLength, name, pointCount, points};
    return line;
}

ZRDSystemLayerPriority ZRDCreateSystemLayerPriority(int16_t count, uint16_t* values)
{
    ZRDSystemLayerPriority priority = {count, values};
    return priority;
}

/* Each record kind has an encoder that lays out its fields; ZRDWriteRecord sends
 * them to the file, so buffering and failure handling live in one place. */
typedef void (*ZRDEncoder)(ZRDOutput* out, const void* record);

/* Nothing stays behind in memory after this call: the finish sends everything, and its result
   covers the whole record. On failure part of the record may already be in the file. */
static int ZRDWriteRecord(ZRDHandle file, ZRDEncoder encode, const void* record)
{
    unsigned char bytes[ZRD_OUTPUT_SIZE];
    ZRDOutput out;
    ZRDOutputStart(&out, file, bytes, sizeof bytes);
    encode(&out, record);
    return ZRDOutputFinish(&out);
}

/* The record joins the bytes the writer holds; they go out when the buffer is full. */
static int ZRDBufferRecord(ZRDBufferedWriter* writer, ZRDEncoder encode, const void* record)
{
    if (writer == NULL || writer->failed)
        return 0;
    ZRDOutput out;
    ZRDOutputStart(&out, writer->file, writer->bytes, sizeof writer->bytes);
    /* Appends behind the bytes of earlier records; this has to follow ZRDOutputStart, which sets
       `used` to 0. */
    out.used = writer->used;
    encode(&out, record);
    /* A flush during encoding changes both values, so they are copied back to the writer even when
       it failed. */
    writer->used = out.used;
    writer->failed = out.failed;
    /* Success can mean that the record is only in memory; whether it reached the file is known
       after ZRDBufferFinish. */
    return !out.failed;
}

/* Must come before any other use of the writer, which is not checked for NULL here. Starting again
   discards bytes that have not been written. */
void ZRDBufferStart(ZRDBufferedWriter* writer, ZRDHandle file)
{
    writer->file = file;
    writer->used = 0;
    writer->failed = 0;
}

/* Has to be called before the file is closed, or the last buffered bytes are missing from it. The
   descriptor itself stays open. */
int ZRDBufferFinish(ZRDBufferedWriter* writer)
{
    if (writer == NULL)
        return 0;
    ZRDOutput out;
    ZRDOutputStart(&out, writer->file, writer->bytes, sizeof writer->bytes);
    out.used = writer->used;
    /* Passing on an earlier failure makes the flush write nothing and the result 0, so a caller
       may ignore the single results and test only this one. */
    out.failed = writer->failed;
    writer->failed = !ZRDOutputFinish(&out);
    /* The buffer is empty now, so after a success more records can be added and finished again. */
    writer->used = 0;
    return !writer->failed;
}

/* Both layer lists end with the name and the value. */
static void ZRDPutNameAndValue(ZRDOutput* out, uint16_t nameLength, const char* name, int32_t value)
{
    ZRDPutString(out, nameLength, name);
    ZRDPut32(out, value);
}

/* Ellipses and arcs both start with the two semi-axes and the rotation. */
static void ZRDPutAxes(ZRDOutput* out, double semiAxisX, double semiAxisY, int32_t rotation)
{
    ZRDPutDouble(out, semiAxisX);
    ZRDPutDouble(out, semiAxisY);
    ZRDPut32(out, rotation);
}

/* The encoders from here on get the record as an untyped pointer and cast it back; the compiler
   cannot notice a wrong pairing. Their field order is the file format and must match the reader's
   functions. They return nothing, as failures are kept in the output. */
static void ZRDEncodeFileIdentifier(ZRDOutput* out, const void* record)
{
    ZRDPutBytes(out, record, ZRD_FILE_IDENTIFIER_SIZE);
}

static void ZRDEncodeHeader(ZRDOutput* out, const void* record)
{
    ZRDPut32(out, *(const int32_t*)record);
}

static void ZRDEncodeLayerList(ZRDOutput* out, const void* record)
{
    const ZRDLayerListEntry* entry = (const ZRDLayerListEntry*)record;
    ZRDPut16(out, entry->layerNumber);
    ZRDPutNameAndValue(out, entry->nameLength, entry->name, entry->value);
}

static void ZRDEncodeSystemLayerList(ZRDOutput* out, const void* record)
{
    const ZRDSystemLayerListEntry* entry = (const ZRDSystemLayerListEntry*)record;
    ZRDPut16(out, entry->systemLayerNumber);
    ZRDPut16(out, entry->layerListNumber);
    for (int i = 0; i < 6; ++i)
        ZRDPut32(out, entry->values[i]);
    ZRDPutNameAndValue(out, entry->nameLength, entry->name, entry->value);
}

static void ZRDEncodeEntityHead(ZRDOutput* out, const void* record)
{
    const ZRDEntityHead* head = (const ZRDEntityHead*)record;
    ZRDPut32(out, head->typeCode);
    ZRDPut32(out, head->id);
    ZRDPut16(out, head->systemLayerNumber);
    ZRDPut8(out, head->flag);
    /* The reader decides by the same flag whether the two values follow, so both sides must keep
       this test alike. */
    if (head->flag != 0) {
        ZRDPut32(out, head->extra[0]);
        ZRDPut32(out, head->extra[1]);
    }
}

static void ZRDEncodePoint(ZRDOutput* out, const void* record)
{
    ZRDPutPoint(out, *(const ZRDPoint*)record);
}

static void ZRDEncodeLine(ZRDOutput* out, const void* record)
{
    const ZRDLine* line = (const ZRDLine*)record;
    ZRDPutPoints(out, line->pointCount, line->points);
}

static void ZRDEncodePolygon(ZRDOutput* out, const void* record)
{
    const ZRDPolygon* polygon = (const ZRDPolygon*)record;
    ZRDPut32(out, polygon->ringCount);
    /* Each ring is encoded as a complete line with its own count, which is why the reader can use
       ZRDTakePoints for it. */
    for (int32_t i = 0; i < polygon->ringCount; ++i)
        ZRDEncodeLine(out, &polygon->rings[i]);
}

static void ZRDEncodeCircle(ZRDOutput* out, const void* record)
{
    const ZRDCircle* circle = (const ZRDCircle*)record;
    ZRDPutDouble(out, circle->radius);
    ZRDPutPoint(out, circle->centre);
}

static void ZRDEncodeEllipse(ZRDOutput* out, const void* record)
{
    const ZRDEllipse* ellipse = (const ZRDEllipse*)record;
    ZRDPutAxes(out, ellipse->semiAxisX, ellipse->semiAxisY, ellipse->rotation);
    ZRDPutPoint(out, ellipse->centre);
}

static void ZRDEncodeArc(ZRDOutput* out, const void* record)
{
    const ZRDArc* arc = (const ZRDArc*)record;
    ZRDPutAxes(out, arc->semiAxisX, arc->semiAxisY, arc->rotation);
    ZRDPut32(out, arc->startAngle);
    ZRDPut32(out, arc->endAngle);
    ZRDPutPoint(out, arc->centre);
}

static void ZRDEncodeSymbol(ZRDOutput* out, const void* record)
{
    const ZRDSymbol* symbol = (const ZRDSymbol*)record;
    ZRDPutString(out, symbol->nameLength, symbol->name);
    ZRDPutDouble(out, symbol->scaleX);
    ZRDPutDouble(out, symbol->scaleY);
    ZRDPut32(out, symbol->rotation);
    ZRDPutPoint(out, symbol->insertionPoint);
}

static void ZRDEncodeText(ZRDOutput* out, const void* record)
{
    const ZRDText* text = (const ZRDText*)record;
    ZRDPut32(out, text->angle);
    ZRDPut8(out, text->alignment);
    /* The two strings follow each other, each with its own length, so an empty one still takes 3
       bytes: a length of 1 and the NUL. */
    ZRDPutString(out, text->firstLength, text->first);
    ZRDPutString(out, text->secondLength, text->second);
    ZRDPutPoint(out, text->insertionPoint);
}

static void ZRDEncodeUserDefinedLine(ZRDOutput* out, const void* record)
{
    const ZRDUserDefinedLine* line = (const ZRDUserDefinedLine*)record;
    ZRDPutString(out, line->nameLength, line->name);
    ZRDPutPoints(out, line->pointCount, line->points);
}

static void ZRDEncodeSystemLayerPriority(ZRDOutput* out, const void* record)
{
    const ZRDSystemLayerPriority* priority = (const ZRDSystemLayerPriority*)record;
    /* A negative count keeps its bits, -1 being stored as 0xFFFF, and the loop then writes no
       values. */
    ZRDPut16(out, (uint16_t)priority->count);
    for (int16_t i = 0; i < priority->count; ++i)
        ZRDPut16(out, priority->values[i]);
}

/* Looks through all rings before anything is encoded. A NULL found later would come too late,
   because the ring count and earlier rings would already be in the output. */
static int ZRDPolygonWritable(const ZRDPolygon* polygon)
{
    if (polygon->ringCount > 0 && polygon->rings == NULL)
        return 0;
    for (int32_t i = 0; i < polygon->ringCount; ++i)
        if (!ZRDPointsWritable(polygon->rings[i].pointCount, polygon->rings[i].points))
            return 0;
    return 1;
}

/* Each record kind is written the same way by the unbuffered and the buffered
 * writer: the same check (a refused record writes nothing), then the same encoder. */
#define ZRD_WRITERS(Name, Type, writable, encoder)                                                                     \
    int ZRDWrite##Name(ZRDHandle file, Type record)                                                                    \
    {                                                                                                                  \
        if (!(writable))                                                                                               \
            return 0;                                                                                                  \
        return ZRDWriteRecord(file, encoder, &record);                                                                 \
    }                                                                                                                  \
    int ZRDBuffer##Name(ZRDBufferedWriter* writer, Type record)                                                        \
    {                                                                                                                  \
        if (!(writable))                                                                                               \
            return 0;                                                                                                  \
        return ZRDBufferRecord(writer, encoder, &record);                                                              \
    }

/* Written out rather than made by the macro, because the argument is already a pointer to the
   bytes and not a record passed by value. It must point to ZRD_FILE_IDENTIFIER_SIZE readable
   bytes, even if the text in it is shorter. */
int ZRDWriteFileIdentifier(ZRDHandle file, const char* identifier)
{
    if (identifier == NULL)
        return 0;
    return ZRDWriteRecord(file, ZRDEncodeFileIdentifier, identifier);
}

int ZRDBufferFileIdentifier(ZRDBufferedWriter* writer, const char* identifier)
{
    if (identifier == NULL)
        return 0;
    return ZRDBufferRecord(writer, ZRDEncodeFileIdentifier, identifier);
}

/* Each use defines an unbuffered and a buffered function. The third argument is evaluated inside
   them and so must call the parameter `record`; it is 1 for kinds without pointers. A record
   refused by it does not mark the buffered writer as failed: later records are still accepted and
   ZRDBufferFinish can return 1, so the refusal shows only in the result of that one call. */
ZRD_WRITERS(Header, int32_t, 1, ZRDEncodeHeader)
ZRD_WRITERS(LayerList, ZRDLayerListEntry, ZRDStringWritable(record.nameLength, record.name), ZRDEncodeLayerList)
ZRD_WRITERS(SystemLayerList, ZRDSystemLayerListEntry, ZRDStringWritable(record.nameLength, record.name),
            ZRDEncodeSystemLayerList)
ZRD_WRITERS(EntityHead, ZRDEntityHead, 1, ZRDEncodeEntityHead)
ZRD_WRITERS(Point, ZRDPoint, 1, ZRDEncodePoint)
ZRD_WRITERS(Line, ZRDLine, ZRDPointsWritable(record.pointCount, record.points), ZRDEncodeLine)
ZRD_WRITERS(Polygon, ZRDPolygon, ZRDPolygonWritable(&record), ZRDEncodePolygon)
ZRD_WRITERS(Circle, ZRDCircle, 1, ZRDEncodeCircle)
ZRD_WRITERS(Ellipse, ZRDEllipse, 1, ZRDEncodeEllipse)
ZRD_WRITERS(Arc, ZRDArc, 1, ZRDEncodeArc)
ZRD_WRITERS(Symbol, ZRDSymbol, ZRDStringWritable(record.nameLength, record.name), ZRDEncodeSymbol)
ZRD_WRITERS(Text, ZRDText,
            ZRDStringWritable(record.firstLength, record.first) &&
                ZRDStringWritable(record.secondLength, record.second),
            ZRDEncodeText)
ZRD_WRITERS(UserDefinedLine, ZRDUserDefinedLine,
            ZRDStringWritable(record.nameLength, record.name) && ZRDPointsWritable(record.pointCount, record.points),
            ZRDEncodeUserDefinedLine)
ZRD_WRITERS(SystemLayerPriority, ZRDSystemLayerPriority, record.count <= 0 || record.values != NULL,
            ZRDEncodeSystemLayerPriority)
