/*
 * Checks the binary record of a symbol and the ownership rules of the symbol and reference lists.
 * The record tests write a symbol to bytes, attach a reader to them and read into another symbol.
 * A record cut short fails and leaves both the symbol and the reader as they were, whereas an
 * entity of unknown type ends the drawing but still counts as success. The list tests separate
 * unlinking an object from deleting it.
 */
#include "RecordTestUtil.h"

#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXReference.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserStyleLine.h"

#include <gtest/gtest.h>

namespace {

// Writing a symbol that was read and comparing the bytes covers the saved fields of its entities
// without naming them one by one.
std::string SymbolBytes(const CMXSymbol& symbol)
{
    CMXRecordWriter writer;
    symbol.Write(writer);
    return writer.Bytes();
}

// A symbol whose drawing holds a point, a text, a placed symbol and a styled line.
void BuildSymbol(CMXSymbol& symbol)
{
    symbol.m_nSymbolId = 6;
    symbol.m_vtOrigin = CMXVertex(1.0, 2.0, 0.0);
    symbol.SetName("기호");
    symbol.SetDescription("desc");
    auto* point = new CMXPoint;
    point->m_vtPoint = CMXVertex(1.0, 1.0, 0.0);
    symbol.AddEntity(point);
    auto* text = new CMXText;
    text->SetText("T");
    text->m_vtInsertion = CMXVertex(2.0, 2.0, 0.0);
    symbol.AddEntity(text);
    auto* placed = new CMXSymbolEntity;
    placed->m_vtInsertion = CMXVertex(3.0, 3.0, 0.0);
    symbol.AddEntity(placed);
    // The vertices (0, 0) and (0, 2) give the length 2 and the rectangle without width that the
    // read-back test expects.
    auto* line = new CMXUserStyleLine;
    line->m_nLineStyleId = 5;
    line->AddVertex(0.0, 0.0, 0.0);
    line->AddVertex(0.0, 2.0, 0.0);
    symbol.AddEntity(line);
}

} // namespace

// Pins the layout: number, three origin coordinates, name, description and entity count, with the
// low byte first.
TEST(SymbolRecord, WithoutDescriptionWritesTheGoldenBytes)
{
    CMXSymbol symbol;
    symbol.m_nSymbolId = 2;
    symbol.m_vtOrigin = CMXVertex(1.0, 2.0, 0.0);
    symbol.SetName("S");
    const std::string bytes = SymbolBytes(symbol);
    // The name takes a two-byte length, its one character and a closing zero. The empty
    // description is only a length of 0 without a closing zero. The sum is 36 bytes.
    EXPECT_EQ(bytes.size(), 2u + 24 + 2 + (1 + 1) + 2 + 4);
    EXPECT_EQ(Hex(bytes), Packed("0200 000000000000F03F 0000000000000040 0000000000000000"
                                 "0100 5300 0000 00000000"));
}

TEST(SymbolRecord, EntitiesOfEveryKindReadBackByteForByte)
{
    CMXSymbol symbol;
    BuildSymbol(symbol);
    // AddEntity computed the rectangles and the styled line's length.
    const auto* line = static_cast<const CMXUserStyleLine*>(symbol.m_mxEntityList.GetAt(3));
    EXPECT_EQ(line->m_dLength, 2.0);
    EXPECT_EQ(line->m_mxMBR.GetRelation(CMXMBR(0.0, 0.0, 0.0, 2.0)), MX_MBR_EQUAL);

    const std::string bytes = SymbolBytes(symbol);
    CMXRecordReader reader;
    reader.AttachBuffer(bytes.data(), bytes.size());
    CMXSymbol read;
    ASSERT_EQ(read.Read(reader), MX_RESULT_SUCCESS);
    // Nothing may remain, since in a file the next record starts right where this one ends.
    EXPECT_EQ(reader.GetRemains(), 0u);
    EXPECT_EQ(read.m_pszName, "기호");
    ASSERT_EQ(read.m_mxEntityList.GetCount(), 4);
    EXPECT_EQ(read.m_mxEntityList.GetAt(2)->GetType(), MX_ENTITY_SYMBOL);
    EXPECT_EQ(Hex(SymbolBytes(read)), Hex(bytes));
}

TEST(SymbolRecord, NamelessSymbolIsWrittenReadably)
{
    CMXSymbol symbol;
    const std::string bytes = SymbolBytes(symbol);
    CMXRecordReader reader;
    reader.AttachBuffer(bytes.data(), bytes.size());
    CMXSymbol read;
    // The old name must be replaced by the empty one, so reading an empty field clears what was
    // there before.
    read.SetName("old");
    ASSERT_EQ(read.Read(reader), MX_RESULT_SUCCESS);
    EXPECT_TRUE(read.m_pszName.empty());
    EXPECT_EQ(reader.GetRemains(), 0u);
}

// An entity record of a type no reader knows (12 here) ends the drawing: the entities
// before it are kept and the read stands at that record. A second symbol whose number is
// 12 so follows a symbol that claims one entity more than it holds.
TEST(SymbolRecord, UnknownEntityTypeKeepsTheEntitiesBeforeIt)
{
    CMXSymbol twoPoints;
    twoPoints.SetName("P");
    twoPoints.AddEntity(new CMXPoint);
    twoPoints.AddEntity(new CMXPoint);
    std::string withUnknown = SymbolBytes(twoPoints);
    // A point record is the entity header plus 24 bytes of coordinates, so stepping back by that
    // size from the end finds the start of the second point.
    const std::size_t secondRecord = withUnknown.size() - (MX_ENTITY_HEADER_SIZE + 24);
    // The type stands first in the entity header, so changing this byte turns the second point
    // into an entity of type 12.
    withUnknown[secondRecord] = 12;
    CMXRecordReader reader;
    reader.AttachBuffer(withUnknown.data(), withUnknown.size());
    CMXSymbol read;
    ASSERT_EQ(read.Read(reader), MX_RESULT_SUCCESS);
    EXPECT_EQ(read.m_pszName, "P");
    EXPECT_EQ(read.m_mxEntityList.GetCount(), 1);
    // The reader goes back to the start of the unknown record and doesn't stop behind its type, so
    // the next read begins on a record boundary.
    EXPECT_EQ(reader.GetOffset(), secondRecord);

    CMXSymbol twelve;
    twelve.m_nSymbolId = 12;
    twelve.SetName("T");
    twelve.AddEntity(new CMXPoint);
    std::string bytes = SymbolBytes(twoPoints);
    // Cutting here drops the second point but leaves the stored count at 2. The reader then takes
    // the next symbol's leading number, 12, for an entity type and stops there, which lets the
    // second read start at the right place.
    bytes.erase(secondRecord);
    bytes += SymbolBytes(twelve);
    reader.AttachBuffer(bytes.data(), bytes.size());
    CMXSymbol first;
    CMXSymbol second;
    ASSERT_EQ(first.Read(reader), MX_RESULT_SUCCESS);
    ASSERT_EQ(second.Read(reader), MX_RESULT_SUCCESS);
    EXPECT_EQ(first.m_mxEntityList.GetCount(), 1);
    EXPECT_EQ(second.m_nSymbolId, 12);
    EXPECT_EQ(second.m_pszName, "T");
    EXPECT_EQ(reader.GetRemains(), 0u);
}

TEST(SymbolRecord, TruncationFailsAndChangesNothing)
{
    CMXSymbol symbol;
    BuildSymbol(symbol);
    const std::string bytes = SymbolBytes(symbol);
    // Tries every shorter length from zero up, so the cut falls once inside or before each field.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const std::string record = bytes.substr(0, size);
        CMXRecordReader reader;
        reader.AttachBuffer(record.data(), record.size());
        CMXSymbol read;
        // The name and the point stand for earlier contents. A read must gather the whole record
        // before it replaces them.
        read.SetName("kept");
        read.AddEntity(new CMXPoint);
        ASSERT_EQ(read.Read(reader), MX_RESULT_FAILURE) << record.size();
        EXPECT_EQ(read.m_pszName, "kept");
        EXPECT_EQ(read.m_mxEntityList.GetCount(), 1);
        // The offset returns to the start, so a failed read consumes nothing.
        EXPECT_EQ(reader.GetOffset(), 0u);
    }
}

TEST(Symbol, AddEntityIgnoresNullAndLeavesTheSymbolRectangle)
{
    CMXSymbol symbol;
    symbol.AddEntity(nullptr);
    EXPECT_EQ(symbol.m_mxEntityList.GetCount(), 0);
    auto* line = new CMXLine;
    // The vertices go straight into the vertex list, so the length and the rectangle are left for
    // the symbol's AddEntity to compute: sides 3 and 4 give length 5.
    line->m_mxVertices.AddXYZ(0.0, 0.0, 0.0);
    line->m_mxVertices.AddXYZ(3.0, 4.0, 0.0);
    symbol.AddEntity(line);
    EXPECT_EQ(line->m_dLength, 5.0);
    EXPECT_EQ(line->m_mxMBR.GetRelation(CMXMBR(0.0, 0.0, 3.0, 4.0)), MX_MBR_EQUAL);
    // Adding an entity updates the entity's own rectangle only; the symbol's stays as constructed.
    EXPECT_EQ(symbol.m_mxMBR.GetRelation(CMXMBR()), MX_MBR_EQUAL);
}

TEST(SymbolList, NumbersFindsAndDeletes)
{
    CMXSymbolList list;
    auto* first = new CMXSymbol;
    first->SetName("Tree");
    auto* second = new CMXSymbol;
    second->SetName("Well");
    second->AddEntity(new CMXPoint);
    auto* third = new CMXSymbol;
    third->m_nSymbolId = -3;
    // With true the list assigns the next number and advances its counter: 0, then 1, leaving 2.
    // With false the symbol keeps its own number, here -3, and the counter doesn't move.
    list.Add(first, true);
    list.Add(second, true);
    list.Add(third, false);
    EXPECT_EQ(first->m_nSymbolId, 0);
    EXPECT_EQ(second->m_nSymbolId, 1);
    EXPECT_EQ(list.m_nNextSymbolId, 2);

    EXPECT_EQ(list.FindByName("Well"), second);
    // The name search distinguishes upper and lower case.
    EXPECT_EQ(list.FindByName("well"), nullptr);
    EXPECT_EQ(list.FindById(-3), third);
    EXPECT_EQ(list.FindById(7), nullptr);

    // RemoveById only unlinks the symbol, so the caller must delete it. DeleteById also frees it.
    EXPECT_EQ(list.RemoveById(-3), MX_RESULT_SUCCESS);
    delete third;
    EXPECT_EQ(list.DeleteById(1), MX_RESULT_SUCCESS);
    // Deleting a number that is no longer in the list succeeds too and changes nothing.
    EXPECT_EQ(list.DeleteById(1), MX_RESULT_SUCCESS);
    EXPECT_EQ(list.GetCount(), 1);
    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(ReferenceList, DeleteAllDeletesTheEntries)
{
    CMXReferenceList list;
    auto* entry = new CMXReferenceEntry;
    entry->SetFileName("참조.kvs");
    entry->m_byFlag = 1;
    EXPECT_EQ(list.AddTail(entry), MX_RESULT_SUCCESS);
    EXPECT_EQ(list.AddTail(new CMXReferenceEntry), MX_RESULT_SUCCESS);
    // The cursor must be set to the start before GetNext, which then returns the first entry.
    list.MoveFirst();
    EXPECT_EQ(list.GetNext()->m_pszFileName, "참조.kvs");
    // The list owns its entries, so the entry pointer must not be used after this.
    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
}
