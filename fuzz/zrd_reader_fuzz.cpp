// Reads ZRD records from arbitrary bytes. The file carries no record marks, so the
// input also chooses the order of the reads: byte 0 is the length of a script of
// record kinds that follows it (0: every kind in turn), and the rest is the file.
// Reading goes on until the reader reports an error or the file ends.
#include "Folium/ZRD.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr int kRecordKinds = 15;

// Touches every byte a record owns, so a short block or a missing NUL shows up.
size_t Touch(const char* text)
{
    return text ? std::strlen(text) : 0;
}

void ReadOne(ZRDReader* reader, int kind)
{
    switch (kind) {
    case 0:
        ZRDFreeFileIdentifier(ZRDReadFileIdentifier(reader));
        break;
    case 1:
        ZRDReadHead(reader);
        break;
    case 2: {
        ZRDLayerListEntry entry = ZRDReadLayerList(reader);
        Touch(entry.name);
        ZRDFreeLayerList(entry);
        break;
    }
    case 3: {
        ZRDSystemLayerListEntry entry = ZRDReadSystemLayerList(reader);
        Touch(entry.name);
        ZRDFreeSystemLayerList(entry);
        break;
    }
    case 4:
        ZRDReadEntityHead(reader);
        break;
    case 5:
        ZRDReadPoint(reader);
        break;
    case 6: {
        ZRDLine line = ZRDReadLine(reader);
        double sum = 0;
        for (int32_t i = 0; i < line.pointCount; ++i)
            sum += line.points[i].x;
        (void)sum;
        ZRDFreeLine(line);
        break;
    }
    case 7: {
        ZRDPolygon polygon = ZRDReadPolygon(reader);
        for (int32_t r = 0; r < polygon.ringCount; ++r)
            for (int32_t i = 0; i < polygon.rings[r].pointCount; ++i)
                (void)polygon.rings[r].points[i].z;
        ZRDFreePolygon(polygon);
        break;
    }
    case 8:
        ZRDReadCircle(reader);
        break;
    case 9:
        ZRDReadEllipse(reader);
        break;
    case 10:
        ZRDReadArc(reader);
        break;
    case 11: {
        ZRDSymbol symbol = ZRDReadSymbol(reader);
        Touch(symbol.name);
        ZRDFreeSymbol(symbol);
        break;
    }
    case 12: {
        ZRDText text = ZRDReadText(reader);
        Touch(text.first);
        Touch(text.second);
        ZRDFreeText(text);
        break;
    }
    case 13: {
        ZRDUserDefinedLine line = ZRDReadUserDefinedLine(reader);
        Touch(line.name);
        for (int32_t i = 0; i < line.pointCount; ++i)
            (void)line.points[i].y;
        ZRDFreeUserDefinedLine(line);
        break;
    }
    default: {
        ZRDSystemLayerPriority priority = ZRDReadSystemLayerPriority(reader);
        for (int16_t i = 0; i < priority.count; ++i)
            (void)priority.values[i];
        ZRDFreeSystemLayerPriority(priority);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t steps = data[0] % 32;
    if (1 + steps > size)
        return 0;
    const uint8_t* script = data + 1;
    const uint8_t* file = script + steps;
    const size_t fileSize = size - 1 - steps;

    // The reader opens a path; an in-memory file keeps the fuzzer off the disk.
    int fd = memfd_create("zrd_reader_fuzz", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (fileSize > 0 && write(fd, file, fileSize) != static_cast<ssize_t>(fileSize)) {
        close(fd);
        return 0;
    }
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);

    ZRDReader reader;
    if (ZRDOpen(&reader, path)) {
        // every record consumes at least two bytes, so this ends with the file
        for (size_t i = 0; ZRDGetStatus(&reader) == ZRD_STATUS_OK; ++i)
            ReadOne(&reader, steps > 0 ? script[i % steps] % kRecordKinds : static_cast<int>(i % kRecordKinds));
    }
    ZRDClose(&reader);
    close(fd);
    return 0;
}
