// Seed files (.kvs, and the autosave copy .kvk): the data-set part that CMXVectorEngine
// reads and writes, and the template loader.
#include "Vector/Engine/MXVectorEngine.h"

#include "Platform/HeapSettings.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXReadReport.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Engine/MXSeedEntityBlocks.h"
#include "Vector/Engine/MXSeedReadFault.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <system_error>
#include <thread>

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr std::size_t kIdentifierSize = 20;

struct SeedIdentifier
{
    const char* pszText;
    int nMinor;
};

// Every format version is 2.x.
constexpr SeedIdentifier kIdentifiers[] = {
    {"Mirox v2.0 KVS File", 0}, {"Mirox v2.1 KVS File", 1}, {"Mirox v2.2 KVS File", 2},
    {"Mirox v2.3 KVS File", 3}, {"Pelinor v2.5 ZRD___", 5},
};

// Smallest records, to refuse a count that the bytes left cannot hold.
constexpr std::size_t kUserLayerRecordMin = 70;
constexpr std::size_t kSystemLayerRecordMin = 73;
constexpr std::size_t kCountedStringMin = 2;

enum class TextStyleLayout
{
    Old,
    Current,
    Flagged
};

// What the read of a seed file on this thread found wrong first, and where; the
// operator's message is made of it when the file is refused.
struct SeedFault
{
    bool bSet = false;
    std::string what;
};
thread_local SeedFault t_fault;

// Notes the first fault of the read: the record it lies in, the cause and the byte
// offset of the record in the file. Always MX_RESULT_FAILURE.
int Refuse(std::size_t nOffset, const std::string& record, const std::string& cause)
{
    if (!t_fault.bSet)
        t_fault = {true, record + ": " + cause + " (오프셋 " + std::to_string(nOffset) + "바이트)"};
    return MX_RESULT_FAILURE;
}

// What a file holds where the identifier belongs: a text the operator can read (an
// identifier of a version not known here) in quotes, anything else as its bytes in hex,
// since bytes that are no text would show as unreadable marks.
std::string DescribeIdentifier(const char (&bytes)[kIdentifierSize + 1])
{
    std::size_t nText = 0;
    while (nText < kIdentifierSize && bytes[nText] != '\0')
        ++nText;
    const auto printable = [](char c) { return c >= 0x20 && c < 0x7F; };
    const bool bText = nText > 0 && std::all_of(bytes, bytes + nText, printable) &&
                       std::all_of(bytes + nText, bytes + kIdentifierSize, [](char c) { return c == '\0'; });
    if (bText)
        return "\"" + std::string(bytes, nText) + "\"";
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex = "처음 " + std::to_string(kIdentifierSize) + "바이트:";
    for (std::size_t i = 0; i < kIdentifierSize; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        hex += ' ';
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

// Why a record beginning at nStart could not be read: the file ends where the read
// stopped, a coordinate no map can hold, or a value the record does not take (or a
// length that runs past the end: the two look alike).
int RefuseRecord(const CMXRecordReader& reader, std::size_t nStart, const std::string& record)
{
    const std::string size = std::to_string(reader.GetSize());
    if (const std::optional<double>& bad = reader.RefusedCoordinate())
        return Refuse(nStart, record, MXDescribeCoordinateFault(MXCheckCoordinate(*bad), *bad));
    // No field of a record is longer than 8 bytes but its strings and vertex arrays,
    // whose lengths are checked against the bytes left.
    if (reader.GetRemains() < 8)
        return Refuse(nStart, record, "파일이 " + size + "바이트에서 끝나 레코드가 잘렸습니다");
    return Refuse(nStart, record,
                  "오프셋 " + std::to_string(reader.GetOffset()) + "바이트의 값이 맞지 않거나, 그 길이만큼 파일(" +
                      size + "바이트)이 남아 있지 않습니다");
}

// Reads a count of records of at least recordMin bytes each; a count the bytes left
// cannot hold is refused with its cause.
bool ReadCount(CMXRecordReader& reader, std::size_t recordMin, std::int32_t& nCount, const std::string& what)
{
    const std::size_t nAt = reader.GetOffset();
    if (!reader.ReadInt32(nCount)) {
        Refuse(nAt, what, "파일이 " + std::to_string(reader.GetSize()) + "바이트에서 끝나 개수가 잘렸습니다");
        return false;
    }
    if (nCount < 0) {
        Refuse(nAt, what, "개수 " + std::to_string(nCount) + "은(는) 음수입니다");
        return false;
    }
    if (!reader.HasRoomFor(nCount, recordMin)) {
        Refuse(nAt, what,
               "개수 " + std::to_string(nCount) + "만큼의 레코드가 남은 " + std::to_string(reader.GetRemains()) +
                   "바이트에 들어가지 않습니다");
        return false;
    }
    return true;
}

std::string Ordinal(std::int64_t nIndex)
{
    return std::to_string(nIndex + 1) + "번째";
}

template <typename Counter> void RaiseSigned(Counter& counter, Counter value)
{
    if (counter < value)
        counter = value;
}

template <typename Counter, typename Value> void RaiseUnsigned(Counter& counter, Value value)
{
    using Unsigned = std::make_unsigned_t<Counter>;
    const auto raised = static_cast<Unsigned>(value);
    if (static_cast<Unsigned>(counter) < raised)
        counter = static_cast<Counter>(raised);
}

// Keeps the first nKeep items of a cursor list of pointers; the others are unlinked
// and returned.
template <typename List, typename Item> std::vector<Item*> CutAfter(List& list, int nKeep)
{
    std::vector<Item*> kept;
    std::vector<Item*> cut;
    int i = 0;
    for (Item* item : list)
        (i++ < nKeep ? kept : cut).push_back(item);
    list.RemoveAll();
    for (Item* item : kept)
        list.AddTail(item);
    return cut;
}

} // namespace

// ---- Undoing a failed read ----

struct CMXVectorEngine::SeedSnapshot
{
    CMXMBR mbr;
    std::uint32_t crLineColor;
    short nActiveLayerId;
    int nLineType;
    int nLineWidth;
    short nReserved;
    std::string description;
    int nVersionMajor;
    int nVersionMinor;
    std::uint32_t nNextEntityId;
    short nNextSystemLayerId;
    short nNextUserLayerId;
    std::uint16_t nNextSymbolId;
    short nNextTextStyleId;
    std::uint16_t nNextLineStyleId;
    int nUserLayers;
    int nSymbols;
    int nTextStyles;
    int nLineStyles;
    std::vector<short> priority;
};

CMXVectorEngine::SeedSnapshot CMXVectorEngine::TakeSnapshot() const
{
    return {m_mxMBR,
            m_crLineColor,
            m_nActiveLayerId,
            m_nLineType,
            m_nLineWidth,
            m_nReserved,
            m_pszDescription,
            m_nVersionMajor,
            m_nVersionMinor,
            m_nNextEntityId,
            m_nNextSystemLayerId,
            m_nNextUserLayerId,
            m_nNextSymbolId,
            m_nNextTextStyleId,
            m_nNextLineStyleId,
            m_mxUserLayerList.GetCount(),
            m_mxSymbolList.GetCount(),
            m_mxTextStyleList.GetCount(),
            m_mxUserLineStyleList.GetCount(),
            std::vector<short>(m_mxPriorityList.begin(), m_mxPriorityList.end())};
}

void CMXVectorEngine::Restore(const SeedSnapshot& snapshot)
{
    for (CMXUserLayer* userLayer : CutAfter<CMXUserLayerList, CMXUserLayer>(m_mxUserLayerList, snapshot.nUserLayers)) {
        if (!userLayer)
            continue;
        userLayer->m_mxSystemLayerList.DeleteAll();
        delete userLayer;
    }
    for (CMXSymbol* symbol : CutAfter<CMXSymbolList, CMXSymbol>(m_mxSymbolList, snapshot.nSymbols))
        delete symbol;
    while (m_mxTextStyleList.GetCount() > snapshot.nTextStyles)
        m_mxTextStyleList.Release(m_mxTextStyleList.GetAt(m_mxTextStyleList.GetCount() - 1));
    for (CMXUserLineStyle* style :
         CutAfter<CMXUserLineStyleList, CMXUserLineStyle>(m_mxUserLineStyleList, snapshot.nLineStyles))
        delete style;
    m_mxPriorityList.RemoveAll();
    for (short nNumber : snapshot.priority)
        m_mxPriorityList.AddTail(nNumber);

    m_mxMBR = snapshot.mbr;
    m_crLineColor = snapshot.crLineColor;
    m_nActiveLayerId = snapshot.nActiveLayerId;
    m_nLineType = snapshot.nLineType;
    m_nLineWidth = snapshot.nLineWidth;
    m_nReserved = snapshot.nReserved;
    m_pszDescription = snapshot.description;
    m_nVersionMajor = snapshot.nVersionMajor;
    m_nVersionMinor = snapshot.nVersionMinor;
    m_nNextEntityId = snapshot.nNextEntityId;
    m_nNextSystemLayerId = snapshot.nNextSystemLayerId;
    m_nNextUserLayerId = snapshot.nNextUserLayerId;
    m_nNextSymbolId = snapshot.nNextSymbolId;
    m_nNextTextStyleId = snapshot.nNextTextStyleId;
    m_nNextLineStyleId = snapshot.nNextLineStyleId;
}

// ---- Reading ----

std::string MXSeedReadFault()
{
    return t_fault.what;
}

std::string MXWhySeedNotRead(const std::string& path)
{
    CMXRecordReader reader;
    if (reader.Open(path) != MX_RESULT_SUCCESS)
        return MX_SEED_NOT_OPENED;
    return MXSeedReadFault();
}

std::string MXSeedRefusal(const std::string& path, const std::string& why)
{
    return path + " 파일을 읽는데 실패하였습니다." + (why.empty() ? std::string() : "\n" + why);
}

int CMXVectorEngine::ReadSeed(CMXRecordReader& reader)
{
    // A seed of a whole sheet makes hundreds of megabytes of entities.
    const CMXHeapPrefault prefault;
    const std::size_t start = reader.GetOffset();
    const SeedSnapshot snapshot = TakeSnapshot();
    t_fault = SeedFault();
    reader.ForgetRefusedCoordinate();
    if (ReadIdentifier(reader) != MX_RESULT_SUCCESS || ReadSections(reader) != MX_RESULT_SUCCESS) {
        Restore(snapshot);
        reader.Seek(start);
        return MX_RESULT_FAILURE;
    }
    return MX_RESULT_SUCCESS;
}

int CMXVectorEngine::LoadSeedFile(const std::string& path)
{
    t_fault = SeedFault();
    const SeedSnapshot snapshot = TakeSnapshot();
    const auto fail = [&](int nResult) {
        Restore(snapshot);
        return nResult;
    };
    CMXRecordReader reader;
    if (reader.Open(path) != MX_RESULT_SUCCESS) {
        Refuse(0, "파일", "없거나 비어 있거나 읽을 수 없습니다");
        return fail(MX_RESULT_FAILURE);
    }
    const int nIdentifier = ReadIdentifier(reader);
    if (nIdentifier != MX_RESULT_SUCCESS)
        return fail(nIdentifier);
    // The reference section and the trailer's data-set count and active path are read
    // and dropped; the trailer's priority record becomes the data set's.
    bool ok = ReadSections(reader) == MX_RESULT_SUCCESS;
    std::int32_t nReferences = 0;
    ok = ok && ReadCount(reader, kCountedStringMin + 2, nReferences, "참조 파일 개수");
    std::string ignored;
    std::uint8_t byFlag = 0;
    for (std::int32_t i = 0; ok && i < nReferences; ++i) {
        const std::size_t nAt = reader.GetOffset();
        ok = reader.ReadCountedString(ignored) && reader.ReadByte(byFlag);
        if (!ok)
            RefuseRecord(reader, nAt, "참조 파일 레코드 " + Ordinal(i));
    }
    std::int32_t nDataSets = 0;
    const std::size_t nTrailer = reader.GetOffset();
    if (ok && !(reader.ReadInt32(nDataSets) && reader.ReadCountedString(ignored) &&
                m_mxPriorityList.Read(reader) == MX_RESULT_SUCCESS)) {
        RefuseRecord(reader, nTrailer, "끝 레코드 (데이터 수, 활성 파일, 레이어 우선순위)");
        ok = false;
    }
    reader.Close();
    if (!ok)
        return fail(MX_RESULT_FAILURE);
    CheckLayerPriority();
    MakeTemplate();
    return MX_RESULT_SUCCESS;
}

int CMXVectorEngine::ReadIdentifier(CMXRecordReader& reader)
{
    char bytes[kIdentifierSize + 1] = {};
    const std::size_t nAt = reader.GetOffset();
    if (!reader.Read(bytes, kIdentifierSize)) {
        Refuse(nAt, "식별자",
               "파일이 " + std::to_string(reader.GetSize()) + "바이트뿐이라 " + std::to_string(kIdentifierSize) +
                   "바이트의 식별자가 없습니다");
        return MX_RESULT_NOT_SEED_FILE;
    }
    for (const SeedIdentifier& identifier : kIdentifiers) {
        if (std::strcmp(bytes, identifier.pszText) == 0) {
            m_nVersionMajor = 2;
            m_nVersionMinor = identifier.nMinor;
            return MX_RESULT_SUCCESS;
        }
    }
    Refuse(nAt, "식별자", "Seed 파일이 아닙니다 (" + DescribeIdentifier(bytes) + ", 알려진 판이 아닙니다)");
    return MX_RESULT_NOT_SEED_FILE;
}

int CMXVectorEngine::ReadSections(CMXRecordReader& reader)
{
    const int nFirstUserLayer = m_mxUserLayerList.GetCount();
    if (ReadHeader(reader) != MX_RESULT_SUCCESS || ReadLayers(reader) != MX_RESULT_SUCCESS ||
        ReadSymbols(reader) != MX_RESULT_SUCCESS)
        return MX_RESULT_FAILURE;

    // Version 2.5 carries the flagged text styles and the double-form strokes; the
    // older versions the forms they were written in.
    int nResult = MX_RESULT_SUCCESS;
    if (m_nVersionMinor >= 5)
        nResult = ReadTextStylesWithFlag(reader);
    else if (m_nVersionMinor == 3)
        nResult = ReadTextStyles(reader);
    else
        nResult = ReadTextStylesOld(reader);
    if (nResult != MX_RESULT_SUCCESS)
        return MX_RESULT_FAILURE;

    if (m_nVersionMinor >= 5)
        nResult = ReadUserLineStyles(reader);
    else if (m_nVersionMinor >= 2)
        nResult = ReadUserLineStylesOld(reader);
    if (nResult != MX_RESULT_SUCCESS)
        return MX_RESULT_FAILURE;

    return ReadEntities(reader, nFirstUserLayer);
}

int CMXVectorEngine::ReadHeader(CMXRecordReader& reader)
{
    CMXMBR mbr;
    std::uint32_t crLineColor = 0;
    std::int16_t nActiveLayerId = 0;
    std::int32_t nLineType = 0;
    std::int32_t nLineWidth = 0;
    std::int16_t nReserved = 0;
    std::string description;
    const std::size_t nAt = reader.GetOffset();
    if (!reader.ReadMBR(mbr) || !reader.ReadUInt32(crLineColor) || !reader.ReadInt16(nActiveLayerId) ||
        !reader.ReadInt32(nLineType) || !reader.ReadInt32(nLineWidth) || !reader.ReadInt16(nReserved) ||
        !reader.ReadOptionalCountedString(description))
        return RefuseRecord(reader, nAt, "머리 레코드");
    m_mxMBR = mbr;
    m_crLineColor = crLineColor;
    m_nActiveLayerId = nActiveLayerId;
    m_nLineType = nLineType;
    m_nLineWidth = nLineWidth;
    m_nReserved = nReserved;
    // A file without a description leaves the one the data set has.
    if (!description.empty())
        m_pszDescription = std::move(description);
    return MX_RESULT_SUCCESS;
}

int CMXVectorEngine::ReadLayers(CMXRecordReader& reader)
{
    std::int32_t nUserLayers = 0;
    if (!ReadCount(reader, kUserLayerRecordMin + 4, nUserLayers, "사용자 레이어 개수"))
        return MX_RESULT_FAILURE;
    bool bAnySystemLayer = false;
    for (std::int32_t i = 0; i < nUserLayers; ++i) {
        auto userLayer = std::make_unique<CMXUserLayer>();
        userLayer->m_pVectorEngine = this;
        const std::size_t nAt = reader.GetOffset();
        if (userLayer->Read(reader) != MX_RESULT_SUCCESS)
            return RefuseRecord(reader, nAt, "사용자 레이어 레코드 " + Ordinal(i));
        CMXUserLayer* pUserLayer = userLayer.get();
        m_mxUserLayerList.AddTail(userLayer.release());
        RaiseSigned(m_nNextUserLayerId, pUserLayer->m_nLayerId);

        std::int32_t nSystemLayers = 0;
        const std::string group = "사용자 레이어 \"" + pUserLayer->m_pszName + "\"";
        if (!ReadCount(reader, kSystemLayerRecordMin, nSystemLayers, group + "의 레이어 개수"))
            return MX_RESULT_FAILURE;
        for (std::int32_t j = 0; j < nSystemLayers; ++j) {
            auto layer = std::make_unique<CMXSystemLayer>();
            layer->m_pUserLayer = pUserLayer;
            const std::size_t nLayerAt = reader.GetOffset();
            if (layer->Read(reader, m_nVersionMajor, m_nVersionMinor) != MX_RESULT_SUCCESS)
                return RefuseRecord(reader, nLayerAt, group + "의 레이어 레코드 " + Ordinal(j));
            RaiseSigned(m_nNextSystemLayerId, layer->m_nLayerId);
            pUserLayer->AddSystemLayer(layer.release());
            bAnySystemLayer = true;
        }
    }
    if (nUserLayers > 0)
        ++m_nNextUserLayerId;
    if (bAnySystemLayer)
        ++m_nNextSystemLayerId;
    return MX_RESULT_SUCCESS;
}

int CMXVectorEngine::ReadSymbols(CMXRecordReader& reader)
{
    std::int32_t nCount = 0;
    if (!ReadCount(reader, 1, nCount, "심볼 개수"))
        return MX_RESULT_FAILURE;
    for (std::int32_t i = 0; i < nCount; ++i) {
        auto symbol = std::make_unique<CMXSymbol>();
        const std::size_t nAt = reader.GetOffset();
        if (symbol->Read(reader) != MX_RESULT_SUCCESS)
            return RefuseRecord(reader, nAt, "심볼 레코드 " + Ordinal(i));
        RaiseUnsigned(m_nNextSymbolId, symbol->m_nSymbolId);
        m_mxSymbolList.Add(symbol.release(), false);
    }
    if (nCount > 0)
        ++m_nNextSymbolId;
    return MX_RESULT_SUCCESS;
}

int CMXVectorEngine::ReadTextStylesInLayout(CMXRecordReader& reader, int nLayout)
{
    std::int32_t nCount = 0;
    if (!ReadCount(reader, 1, nCount, "글자 스타일 개수"))
        return MX_RESULT_FAILURE;
    for (std::int32_t i = 0; i < nCount; ++i) {
        auto style = std::make_unique<CMXTextStyle>();
        int nResult = MX_RESULT_FAILURE;
        const std::size_t nAt = reader.GetOffset();
        switch (static_cast<TextStyleLayout>(nLayout)) {
        case TextStyleLayout::Old:
            nResult = style->ReadOld(reader);
            break;
        case TextStyleLayout::Current:
            nResult = style->Read(reader);
            break;
        case TextStyleLayout::Flagged:
            nResult = style->ReadWithFlag(reader);
            break;
        }
        if (nResult != MX_RESULT_SUCCESS)
            return RefuseRecord(reader, nAt, "글자 스타일 레코드 " + Ordinal(i));
        RaiseSigned(m_nNextTextStyleId, style->m_nTextStyleId);
        m_mxTextStyleList.AddTail(std::move(style));
    }
    if (nCount > 0)
        ++m_nNextTextStyleId;
    return MX_RESULT_SUCCESS;
}

int CMXVectorEngine::ReadTextStylesOld(CMXRecordReader& reader)
{
    return ReadTextStylesInLayout(reader, static_cast<int>(TextStyleLayout::Old));
}

int CMXVectorEngine::ReadTextStyles(CMXRecordReader& reader)
{
    return ReadTextStylesInLayout(reader, static_cast<int>(TextStyleLayout::Current));
}

int CMXVectorEngine::ReadTextStylesWithFlag(CMXRecordReader& reader)
{
    return ReadTextStylesInLayout(reader, static_cast<int>(TextStyleLayout::Flagged));
}

namespace {

int ReadLineStyles(CMXRecordReader& reader, bool bDoubleForm, CMXUserLineStyleList& list,
                   std::uint16_t& nNextLineStyleId)
{
    std::int32_t nCount = 0;
    if (!ReadCount(reader, 1, nCount, "사용자 선 스타일 개수"))
        return MX_RESULT_FAILURE;
    for (std::int32_t i = 0; i < nCount; ++i) {
        auto style = std::make_unique<CMXUserLineStyle>();
        const std::size_t nAt = reader.GetOffset();
        if ((bDoubleForm ? style->Read(reader) : style->ReadOld(reader)) != MX_RESULT_SUCCESS)
            return RefuseRecord(reader, nAt, "사용자 선 스타일 레코드 " + Ordinal(i));
        RaiseUnsigned(nNextLineStyleId, style->m_nLineStyleId);
        list.AddTail(style.release());
    }
    if (nCount > 0)
        ++nNextLineStyleId;
    return MX_RESULT_SUCCESS;
}

} // namespace

int CMXVectorEngine::ReadUserLineStylesOld(CMXRecordReader& reader)
{
    return ReadLineStyles(reader, false, m_mxUserLineStyleList, m_nNextLineStyleId);
}

int CMXVectorEngine::ReadUserLineStyles(CMXRecordReader& reader)
{
    return ReadLineStyles(reader, true, m_mxUserLineStyleList, m_nNextLineStyleId);
}

namespace {

// Records of one layer that lie one after another in a block, read by one thread into
// a list of their own.
struct EntityRun
{
    CMXSystemLayer* pLayer = nullptr;
    std::size_t nBegin = 0;
    std::size_t nSize = 0;
    std::int32_t nCount = 0;
    CMXCursorList entities;
    // What the run's entities add to their layer's rectangle and to the next entity id.
    CMXMBR mbr;
    std::uint32_t nLargestId = 0;
    bool bRead = false;

    EntityRun() = default;
    EntityRun(const EntityRun&) = delete;
    EntityRun& operator=(const EntityRun&) = delete;
    // Entities that never joined their layer (a later run failed) are freed here.
    ~EntityRun() { entities.DeleteAllEntities(); }
};

// Bytes of the entity section from nStart (relative to the section) on, and the runs
// of the whole records among them.
struct EntityBlock
{
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t nCapacity = 0;
    std::size_t nStart = 0;
    std::size_t nFilled = 0;
    // Bytes the scan has passed: whole records and layer counts.
    std::size_t nScanned = 0;
    std::deque<EntityRun> runs;

    void Reserve(std::size_t nBytes)
    {
        if (nBytes <= nCapacity)
            return;
        auto grown = std::make_unique_for_overwrite<unsigned char[]>(nBytes);
        if (nFilled > 0)
            std::memcpy(grown.get(), bytes.get(), nFilled);
        bytes = std::move(grown);
        nCapacity = nBytes;
    }
};

enum class ScanResult
{
    // Every layer's records are in the runs.
    Done,
    // A record (or a count) goes on past the bytes at hand.
    NeedMore,
    // Not what the record readers would take: left to them to refuse.
    Invalid,
};

// Reads the entity section in blocks and their runs in parallel: while the threads read
// the runs of one block, they also read the next block from the file in pieces, and
// this thread finds its records once it is in. Gives up (false) at anything it does
// not expect, leaving the section to the reader that takes one record after another,
// which then tells the outcome as it always has.
template <typename Settle> class CEntityBlockReader
{
public:
    CEntityBlockReader(CMXRecordReader& reader, const std::vector<CMXSystemLayer*>& layers, const Settle& settle,
                       const MXSeedBlockReading& settings)
        : m_reader(reader), m_layers(layers), m_settle(settle), m_nSectionStart(reader.GetOffset()),
          m_nSection(reader.GetRemains()),
          m_nBlockBytes(std::max<std::size_t>(settings.nBlockBytes, MX_ENTITY_HEADER_SIZE)),
          m_nThreads(std::max(settings.nThreads, 1))
    {}

    // Appends every entity to its layer, raises the next id and tells whether any
    // layer counted an entity; the reader then stands behind the section.
    bool Read(std::uint32_t& nNextEntityId, bool& bAnyEntity)
    {
        EntityBlock blocks[2];
        EntityBlock* current = &blocks[0];
        EntityBlock* next = &blocks[1];
        // The first step has no runs yet and reads the first block.
        ScanResult result = ScanResult::NeedMore;
        for (;;) {
            const ScanResult nextResult =
                result == ScanResult::NeedMore ? Step(*current, next) : Step(*current, nullptr);
            for (EntityRun& run : current->runs) {
                if (!run.bRead)
                    return false;
                run.pLayer->m_mxMBR.Union(run.mbr);
                RaiseUnsigned(nNextEntityId, run.nLargestId);
                run.pLayer->m_mxEntityList.SpliceTail(run.entities);
            }
            if (result == ScanResult::Done) {
                bAnyEntity = m_bAnyEntity;
                return m_reader.Seek(m_nSectionStart + current->nStart + current->nScanned);
            }
            if (nextResult == ScanResult::Invalid)
                return false;
            current->runs.clear();
            std::swap(current, next);
            result = nextResult;
        }
    }

private:
    // Reads the runs of the current block and, unless next is null, the next block,
    // which this thread then scans; the next block's scan result (Done without one).
    ScanResult Step(EntityBlock& current, EntityBlock* next)
    {
        std::vector<std::pair<std::size_t, std::size_t>> pieces;
        if (next)
            pieces = StartBlock(*next, current);
        const std::size_t nPieces = pieces.size();
        const std::size_t nRuns = current.runs.size();
        std::atomic<std::size_t> nNextPiece{0};
        std::atomic<std::size_t> nPiecesRead{0};
        std::atomic<std::size_t> nNextRun{0};
        std::atomic<bool> bReadFailed{false};
        // The pieces of the next block come first: this thread scans it once they are in.
        const auto readPieces = [&] {
            for (std::size_t i = nNextPiece++; i < nPieces; i = nNextPiece++) {
                const auto [nAt, nSize] = pieces[i];
                if (!m_reader.ReadAt(m_nSectionStart + next->nStart + nAt, next->bytes.get() + nAt, nSize))
                    bReadFailed = true;
                ++nPiecesRead;
            }
        };
        const auto readRuns = [&] {
            for (std::size_t i = nNextRun++; i < nRuns; i = nNextRun++)
                ReadRun(current.runs[i], current.bytes.get());
        };
        std::vector<std::thread> threads;
        const std::size_t nTasks = nPieces + nRuns;
        const std::size_t nHelpers = std::min(nTasks, static_cast<std::size_t>(m_nThreads)) - (nTasks > 0 ? 1 : 0);
        try {
            for (std::size_t t = 0; t < nHelpers; ++t)
                threads.emplace_back([&] {
                    // Room for the entities of a thread's share of the block, taken at once.
                    MXReserveThreadHeap(std::min<std::size_t>(2 * m_nBlockBytes, std::size_t{24} << 20));
                    readPieces();
                    readRuns();
                });
        } catch (const std::system_error&) {
            // No more threads to be had: those there are (this one at least) do the work.
        }
        ScanResult result = ScanResult::Done;
        if (next) {
            readPieces();
            while (nPiecesRead.load() < nPieces)
                std::this_thread::yield();
            result = bReadFailed ? ScanResult::Invalid : ScanBlock(*next);
        }
        readRuns();
        for (std::thread& thread : threads)
            thread.join();
        return result;
    }

    // Takes over the bytes the previous block left unscanned and sets out the pieces to
    // read behind them (offsets in the block, sizes).
    std::vector<std::pair<std::size_t, std::size_t>> StartBlock(EntityBlock& block, const EntityBlock& previous)
    {
        const std::size_t nCarried = previous.nFilled - previous.nScanned;
        block.runs.clear();
        block.nFilled = 0;
        block.nScanned = 0;
        block.nStart = previous.nStart + previous.nScanned;
        block.Reserve(std::max(m_nBlockBytes, nCarried));
        if (nCarried > 0)
            std::memcpy(block.bytes.get(), previous.bytes.get() + previous.nScanned, nCarried);
        block.nFilled = nCarried;
        const std::size_t nWanted = std::min(block.nCapacity - block.nFilled, m_nSection - m_nRead);
        // Pieces of a megabyte or more, one per thread at most.
        constexpr std::size_t kPieceBytes = std::size_t(1) << 20;
        const std::size_t nPieces =
            std::clamp<std::size_t>(nWanted / kPieceBytes, nWanted > 0 ? 1 : 0, static_cast<std::size_t>(m_nThreads));
        std::vector<std::pair<std::size_t, std::size_t>> pieces;
        for (std::size_t i = 0; i < nPieces; ++i) {
            const std::size_t nFrom = nWanted * i / nPieces;
            const std::size_t nTo = nWanted * (i + 1) / nPieces;
            pieces.emplace_back(block.nFilled + nFrom, nTo - nFrom);
        }
        block.nFilled += nWanted;
        m_nRead += nWanted;
        return pieces;
    }

    // Scans the block; a block without a whole record grows until it holds one.
    ScanResult ScanBlock(EntityBlock& block)
    {
        for (;;) {
            const ScanResult result = Scan(block);
            if (result != ScanResult::NeedMore)
                return result;
            if (m_nRead == m_nSection)
                return ScanResult::Invalid;
            if (!block.runs.empty())
                return result;
            block.Reserve(std::max(2 * block.nCapacity, block.nScanned + m_nNeeded));
            const std::size_t nWanted = std::min(block.nCapacity - block.nFilled, m_nSection - m_nRead);
            if (!m_reader.ReadAt(m_nSectionStart + m_nRead, block.bytes.get() + block.nFilled, nWanted))
                return ScanResult::Invalid;
            block.nFilled += nWanted;
            m_nRead += nWanted;
        }
    }

    // Finds the records from where the last scan stopped, and groups them in runs of
    // about half a thread's share of the block.
    ScanResult Scan(EntityBlock& block)
    {
        const std::size_t nShare =
            std::max<std::size_t>(block.nCapacity / (2 * static_cast<std::size_t>(m_nThreads)), 1);
        const unsigned char* bytes = block.bytes.get();
        std::size_t at = block.nScanned;
        EntityRun* run = nullptr;
        for (;;) {
            block.nScanned = at;
            const std::size_t nFileRemaining = m_nSection - (block.nStart + at);
            if (m_nLeftInLayer == 0) {
                if (m_nNextLayer == m_layers.size())
                    return ScanResult::Done;
                if (block.nFilled - at < 4) {
                    m_nNeeded = 4;
                    return ScanResult::NeedMore;
                }
                std::int32_t nCount = 0;
                std::memcpy(&nCount, bytes + at, 4);
                // As the record reader's count check: room for that many headers.
                if (nCount < 0 || std::uint64_t(nCount) > (nFileRemaining - 4) / MX_ENTITY_HEADER_SIZE)
                    return ScanResult::Invalid;
                at += 4;
                m_pLayer = m_layers[m_nNextLayer++];
                m_nLeftInLayer = nCount;
                m_bAnyEntity = m_bAnyEntity || nCount > 0;
                run = nullptr;
                continue;
            }
            std::size_t nSize = 0;
            const MXRecordExtent extent = MXMeasureEntityRecord(bytes + at, block.nFilled - at, nFileRemaining, nSize);
            if (extent == MXRecordExtent::Invalid)
                return ScanResult::Invalid;
            if (extent == MXRecordExtent::Short) {
                m_nNeeded = nSize;
                return ScanResult::NeedMore;
            }
            if (!run || run->nSize >= nShare) {
                run = &block.runs.emplace_back();
                run->pLayer = m_pLayer;
                run->nBegin = at;
            }
            run->nSize += nSize;
            ++run->nCount;
            --m_nLeftInLayer;
            at += nSize;
        }
    }

    void ReadRun(EntityRun& run, const unsigned char* bytes)
    {
        // Gathered here and handed to the run at the end: runs lie side by side in
        // memory, and threads writing them entity by entity would hold up each other.
        CMXCursorList entities;
        CMXMBR mbr;
        std::uint32_t nLargestId = 0;
        CMXRecordReader reader;
        reader.AttachBuffer(bytes + run.nBegin, run.nSize);
        bool bRead = true;
        for (std::int32_t i = 0; bRead && i < run.nCount; ++i) {
            std::unique_ptr<CMXEntity> entity;
            bRead = MXReadEntity(reader, entity) == MX_RESULT_SUCCESS;
            if (!bRead || !m_settle(*entity))
                continue;
            entity->m_pSystemLayer = run.pLayer;
            mbr.Union(entity->m_mxMBR);
            RaiseUnsigned(nLargestId, entity->m_nId);
            entities.AddTail(entity.release());
        }
        run.entities.SpliceTail(entities);
        run.mbr = mbr;
        run.nLargestId = nLargestId;
        // Every record ended where the scan found the next to begin.
        run.bRead = bRead && reader.GetRemains() == 0;
    }

    CMXRecordReader& m_reader;
    const std::vector<CMXSystemLayer*>& m_layers;
    const Settle& m_settle;
    // Where the section starts in the file, the bytes from there to the end of the
    // file, and those read so far.
    const std::size_t m_nSectionStart;
    const std::size_t m_nSection;
    std::size_t m_nRead = 0;
    const std::size_t m_nBlockBytes;
    const int m_nThreads;
    // Where the scan stands: the layer whose records it is in, how many of them are
    // still to come, and the next layer.
    CMXSystemLayer* m_pLayer = nullptr;
    std::int32_t m_nLeftInLayer = 0;
    std::size_t m_nNextLayer = 0;
    bool m_bAnyEntity = false;
    // Bytes the record that did not fit needs at least.
    std::size_t m_nNeeded = 0;
};

// Passes over the entity record at the reader's position, which is whole but holds a
// coordinate the reader refused. False when its size cannot be told.
bool SkipEntityRecord(CMXRecordReader& reader)
{
    const std::size_t at = reader.GetOffset();
    const std::size_t remaining = reader.GetRemains();
    std::vector<unsigned char> bytes(std::min<std::size_t>(remaining, 4096));
    for (;;) {
        if (!reader.ReadAt(at, bytes.data(), bytes.size()))
            return false;
        std::size_t size = 0;
        const MXRecordExtent extent = MXMeasureEntityRecord(bytes.data(), bytes.size(), remaining, size);
        if (extent == MXRecordExtent::Whole)
            return reader.Seek(at + size);
        if (extent == MXRecordExtent::Invalid || bytes.size() == remaining)
            return false;
        bytes.resize(std::min(remaining, std::max(size, 2 * bytes.size())));
    }
}

// Notes an entity record dropped for a coordinate, by its place among the file's
// entity records.
void NoteRefusedEntity(const CMXRecordReader& reader, std::int64_t nRecord, std::int32_t nId)
{
    MXReadReport& report = MXCurrentReadReport();
    report.SetUnit(MXReadReport::Unit::Record);
    const double bad = reader.RefusedCoordinate().value_or(0.0);
    report.NoteDropped(nRecord, "개체 ID " + std::to_string(nId) + ": " +
                                    MXDescribeCoordinateFault(MXCheckCoordinate(bad), bad));
}

} // namespace

int CMXVectorEngine::ReadEntities(CMXRecordReader& reader, int nFirstUserLayer)
{
    std::vector<CMXSystemLayer*> layers;
    int nUserLayer = 0;
    for (CMXUserLayer* userLayer : m_mxUserLayerList) {
        if (nUserLayer++ < nFirstUserLayer || !userLayer)
            continue;
        for (CMXSystemLayer* layer : userLayer->m_mxSystemLayerList)
            layers.push_back(layer);
    }
    // What the data set makes of an entity just read: its rectangle (and what derives
    // from the geometry); false when the entity is dropped. Only reads the data set, so
    // that several threads may call it at once.
    auto settle = [this](CMXEntity& entity) {
        if (entity.GetType() == MX_ENTITY_SYMBOL) {
            auto& placed = static_cast<CMXSymbolEntity&>(entity);
            const CMXSymbol* symbol = FindSymbolById(static_cast<std::uint16_t>(placed.m_nSymbolId));
            if (!symbol)
                return false; // a symbol that is not there: the entity is dropped
            placed.UpdateMBR(*symbol);
        } else if (entity.GetType() == MX_ENTITY_TEXT) {
            auto& text = static_cast<CMXText&>(entity);
            text.m_pTextStyle = FindTextStyleById(text.m_nTextStyleId);
            if (text.m_pTextStyle)
                text.UpdateMBR(text.m_pTextStyle);
        } else {
            entity.UpdateMBR();
        }
        // A polygon without rings is dropped.
        return entity.GetType() != MX_ENTITY_POLYGON || static_cast<const CMXPolygon&>(entity).GetRingCount() > 0;
    };
    for (CMXSystemLayer* layer : layers)
        layer->m_mxMBR.SetEmpty();

    bool bAnyEntity = false;
    const MXSeedBlockReading settings = MXGetSeedBlockReading();
    if (settings.nThreads > 0 && reader.GetRemains() >= settings.nSmallestSection) {
        const std::size_t start = reader.GetOffset();
        const std::uint32_t nNextEntityId = m_nNextEntityId;
        if (CEntityBlockReader(reader, layers, settle, settings).Read(m_nNextEntityId, bAnyEntity)) {
            if (bAnyEntity)
                ++m_nNextEntityId;
            MXCountSeedSectionReadInBlocks();
            return MX_RESULT_SUCCESS;
        }
        for (CMXSystemLayer* layer : layers) {
            layer->m_mxEntityList.DeleteAllEntities();
            layer->m_mxMBR.SetEmpty();
        }
        m_nNextEntityId = nNextEntityId;
        reader.Seek(start);
    }

    // Entity records counted from 1 across the section, to name a dropped one.
    std::int64_t nRecord = 0;
    for (CMXSystemLayer* layer : layers) {
        std::int32_t nCount = 0;
        const std::string name = "레이어 \"" + layer->m_pszName + "\"";
        if (!ReadCount(reader, MX_ENTITY_HEADER_SIZE, nCount, name + "의 개체 개수"))
            return MX_RESULT_FAILURE;
        bAnyEntity = bAnyEntity || nCount > 0;
        for (std::int32_t i = 0; i < nCount; ++i) {
            std::unique_ptr<CMXEntity> entity;
            ++nRecord;
            reader.ForgetRefusedCoordinate();
            const std::size_t nAt = reader.GetOffset();
            if (MXReadEntity(reader, entity) != MX_RESULT_SUCCESS) {
                // A record refused for a coordinate alone is dropped; the others read on.
                std::int32_t nId = 0;
                if (!reader.RefusedCoordinate() || reader.GetRemains() < 8 ||
                    !reader.ReadAt(reader.GetOffset() + 4, &nId, sizeof nId) || !SkipEntityRecord(reader))
                    return RefuseRecord(reader, nAt,
                                        name + "의 개체 레코드 " + Ordinal(i) + " (개체 레코드 전체의 " +
                                            Ordinal(nRecord - 1) + ")");
                NoteRefusedEntity(reader, nRecord, nId);
                continue;
            }
            if (!settle(*entity))
                continue;
            entity->m_pSystemLayer = layer;
            layer->m_mxMBR.Union(entity->m_mxMBR);
            RaiseUnsigned(m_nNextEntityId, entity->m_nId);
            layer->m_mxEntityList.AddTail(entity.release());
        }
    }
    if (bAnyEntity)
        ++m_nNextEntityId;
    return MX_RESULT_SUCCESS;
}

// ---- Writing ----

int CMXVectorEngine::WriteSeed(CMXRecordWriter& writer, short nVersionSelector)
{
    if (!writer.IsGood() || (nVersionSelector != MX_SEED_VERSION_CURRENT && nVersionSelector != MX_SEED_VERSION_OLD))
        return MX_RESULT_FAILURE;
    WriteIdentifier(writer, nVersionSelector);
    WriteHeader(writer);
    WriteLayers(writer);
    WriteSymbols(writer);
    if (nVersionSelector == MX_SEED_VERSION_CURRENT) {
        WriteTextStyles(writer);
        WriteUserLineStyles(writer);
    } else {
        WriteTextStylesOld(writer);
        // The old version has no user line styles to refer to.
        DropUserLineTypes();
    }
    WriteEntities(writer);
    if (!writer.Flush())
        return MX_RESULT_FAILURE;
    m_bModified = 0;
    return MX_RESULT_SUCCESS;
}

void CMXVectorEngine::WriteIdentifier(CMXRecordWriter& writer, short nVersionSelector) const
{
    const char* pszText = nVersionSelector == MX_SEED_VERSION_CURRENT ? "Mirox v2.3 KVS File" : "Mirox v2.1 KVS File";
    char bytes[kIdentifierSize] = {};
    std::memcpy(bytes, pszText, kIdentifierSize - 1);
    writer.WriteBytes(bytes, kIdentifierSize);
}

void CMXVectorEngine::WriteHeader(CMXRecordWriter& writer) const
{
    writer.WriteMBR(m_mxMBR);
    writer.WriteUInt32(m_crLineColor);
    writer.WriteInt16(m_nActiveLayerId);
    writer.WriteInt32(m_nLineType);
    writer.WriteInt32(m_nLineWidth);
    writer.WriteInt16(m_nReserved);
    writer.WriteOptionalCountedString(m_pszDescription);
}

void CMXVectorEngine::WriteLayers(CMXRecordWriter& writer) const
{
    writer.WriteInt32(m_mxUserLayerList.GetCount());
    for (const CMXUserLayer* userLayer : m_mxUserLayerList) {
        userLayer->Write(writer);
        writer.WriteInt32(userLayer->m_mxSystemLayerList.GetCount());
        for (const CMXSystemLayer* layer : userLayer->m_mxSystemLayerList)
            layer->Write(writer);
    }
}

void CMXVectorEngine::WriteSymbols(CMXRecordWriter& writer) const
{
    writer.WriteInt32(m_mxSymbolList.GetCount());
    for (const CMXSymbol* symbol : m_mxSymbolList)
        symbol->Write(writer);
}

void CMXVectorEngine::WriteTextStylesOld(CMXRecordWriter& writer) const
{
    writer.WriteInt32(m_mxTextStyleList.GetCount());
    for (int i = 0; i < m_mxTextStyleList.GetCount(); ++i)
        m_mxTextStyleList.GetAt(i)->WriteOld(writer);
}

void CMXVectorEngine::WriteTextStyles(CMXRecordWriter& writer) const
{
    writer.WriteInt32(m_mxTextStyleList.GetCount());
    for (int i = 0; i < m_mxTextStyleList.GetCount(); ++i)
        m_mxTextStyleList.GetAt(i)->Write(writer);
}

void CMXVectorEngine::WriteUserLineStyles(CMXRecordWriter& writer) const
{
    writer.WriteInt32(m_mxUserLineStyleList.GetCount());
    for (const CMXUserLineStyle* style : m_mxUserLineStyleList)
        style->Write(writer);
}

namespace {

// Only entities of the nine types are stored: a record of any other code could not be
// read back, and nothing after it either.
bool IsStoredEntity(const CMXEntity* entity)
{
    return entity && entity->GetType() >= MX_ENTITY_POINT && entity->GetType() <= MX_ENTITY_USER_STYLE_LINE;
}

} // namespace

void CMXVectorEngine::WriteEntities(CMXRecordWriter& writer) const
{
    for (const CMXUserLayer* userLayer : m_mxUserLayerList) {
        for (const CMXSystemLayer* layer : userLayer->m_mxSystemLayerList) {
            std::int32_t nCount = 0;
            for (const CMXEntity* entity : layer->m_mxEntityList)
                nCount += IsStoredEntity(entity) ? 1 : 0;
            writer.WriteInt32(nCount);
            for (const CMXEntity* entity : layer->m_mxEntityList)
                if (IsStoredEntity(entity))
                    entity->Write(writer);
        }
    }
}

void CMXVectorEngine::DropUserLineTypes()
{
    for (CMXUserLayer* userLayer : m_mxUserLayerList)
        for (CMXSystemLayer* layer : userLayer->m_mxSystemLayerList)
            for (CMXEntity* entity : layer->m_mxEntityList)
                if (entity && entity->m_nLineType > 4)
                    entity->m_nLineType = 0;
}

void CMXVectorEngine::MakeTemplate()
{
    m_mxMBR.SetEmpty();
    for (CMXUserLayer* userLayer : m_mxUserLayerList) {
        userLayer->m_mxMBR.SetEmpty();
        for (CMXSystemLayer* layer : userLayer->m_mxSystemLayerList) {
            layer->m_mxMBR.SetEmpty();
            layer->m_mxEntityList.DeleteAllEntities();
        }
    }
    m_nNextEntityId = 0;
}
