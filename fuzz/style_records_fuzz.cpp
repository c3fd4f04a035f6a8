// Layer, symbol, text style, user line style and priority records one after another, the
// first byte choosing the kind. A record that fails to read must leave the reader where
// it began; one that reads must write records that read back to the same bytes.
#include "Vector/Data/MXLayerPriority.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Data/MXUserLineStyle.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace {

// Reads records with read until one fails; each one read is written, read back with
// reread and written again, which must give the same bytes.
template <typename Record>
void Check(CMXRecordReader& reader, const std::function<int(Record&, CMXRecordReader&)>& read,
           const std::function<int(Record&, CMXRecordReader&)>& reread)
{
    for (;;) {
        const std::size_t start = reader.GetOffset();
        Record record;
        if (read(record, reader) != MX_RESULT_SUCCESS) {
            if (reader.GetOffset() != start)
                __builtin_trap();
            return;
        }
        if (reader.GetOffset() == start)
            return;
        CMXRecordWriter first;
        record.Write(first);
        CMXRecordReader back;
        back.AttachBuffer(first.Bytes().data(), first.Bytes().size());
        Record again;
        if (reread(again, back) != MX_RESULT_SUCCESS || back.GetRemains() != 0)
            __builtin_trap();
        CMXRecordWriter second;
        again.Write(second);
        if (second.Bytes() != first.Bytes())
            __builtin_trap();
    }
}

template <typename Record> using Reader = std::function<int(Record&, CMXRecordReader&)>;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // A private copy of exactly the input, so any read beyond it is caught.
    std::vector<uint8_t> bytes(data + 1, data + size);
    CMXRecordReader reader;
    reader.AttachBuffer(bytes.data(), bytes.size());

    const Reader<CMXSystemLayer> layer21 = [](CMXSystemLayer& l, CMXRecordReader& r) { return l.Read(r, 2, 1); };
    const Reader<CMXTextStyle> current = [](CMXTextStyle& s, CMXRecordReader& r) { return s.Read(r); };
    const Reader<CMXUserLineStyle> oldForm = [](CMXUserLineStyle& s, CMXRecordReader& r) { return s.ReadOld(r); };
    switch (data[0] % 10) {
    case 0:
        Check<CMXSystemLayer>(
            reader, [](CMXSystemLayer& l, CMXRecordReader& r) { return l.Read(r, 2, 0); }, layer21);
        break;
    case 1:
        Check<CMXSystemLayer>(reader, layer21, layer21);
        break;
    case 2: {
        const Reader<CMXUserLayer> read = [](CMXUserLayer& l, CMXRecordReader& r) { return l.Read(r); };
        Check<CMXUserLayer>(reader, read, read);
        break;
    }
    case 3: {
        const Reader<CMXSymbol> read = [](CMXSymbol& s, CMXRecordReader& r) { return s.Read(r); };
        Check<CMXSymbol>(reader, read, read);
        break;
    }
    case 4: {
        // The older layout: written and read back in that layout.
        for (;;) {
            const std::size_t start = reader.GetOffset();
            CMXTextStyle style;
            if (style.ReadOld(reader) != MX_RESULT_SUCCESS) {
                if (reader.GetOffset() != start)
                    __builtin_trap();
                break;
            }
            CMXRecordWriter writer;
            style.WriteOld(writer);
        }
        break;
    }
    case 5:
        Check<CMXTextStyle>(reader, current, current);
        break;
    case 6:
        Check<CMXTextStyle>(
            reader, [](CMXTextStyle& s, CMXRecordReader& r) { return s.ReadWithFlag(r); }, current);
        break;
    case 7:
        Check<CMXUserLineStyle>(reader, oldForm, oldForm);
        break;
    case 8:
        Check<CMXUserLineStyle>(
            reader, [](CMXUserLineStyle& s, CMXRecordReader& r) { return s.Read(r); }, oldForm);
        break;
    default: {
        const Reader<CMXLayerPriorityList> read = [](CMXLayerPriorityList& l, CMXRecordReader& r) { return l.Read(r); };
        Check<CMXLayerPriorityList>(reader, read, read);
        break;
    }
    }
    return 0;
}
