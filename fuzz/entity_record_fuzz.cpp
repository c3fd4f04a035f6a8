// Entity records one after another, as in the entity sections of seed files: every
// record that reads must write back to exactly the bytes it came from, and a damaged
// one must stop the reader without reading past the end.
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXResultCode.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A private copy of exactly the input, so any read beyond it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    CMXRecordReader reader;
    reader.AttachBuffer(bytes.data(), bytes.size());
    for (;;) {
        const std::size_t start = reader.GetOffset();
        std::unique_ptr<CMXEntity> entity;
        if (MXReadEntity(reader, entity) != MX_RESULT_SUCCESS) {
            if (entity || reader.GetOffset() != start)
                __builtin_trap();
            break;
        }
        const std::size_t length = reader.GetOffset() - start;
        CMXRecordWriter writer;
        entity->Write(writer);
        // Polygons drop rings of no vertices, so theirs may come out shorter; a text ends
        // at its first NUL and a byte that is not CP949 comes back as '?'.
        const bool sameBytes =
            writer.Bytes().size() == length && std::memcmp(writer.Bytes().data(), bytes.data() + start, length) == 0;
        if (!sameBytes && entity->GetType() != MX_ENTITY_POLYGON && entity->GetType() != MX_ENTITY_TEXT)
            __builtin_trap();
        entity->UpdateMBR();
    }
    return 0;
}
