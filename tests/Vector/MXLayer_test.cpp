/*
 * Pins the byte layout of layer records by comparing them with fixed hex, reading them back and
 * cutting them short at each length. A separate table follows an entity's style through its system
 * layer to the user layer. The remaining tests build small trees of user layers, system layers and
 * points to show which calls find, move, unlink or free, and how the priority list is brought in
 * line with the layers that exist. Objects made with new pass between lists here, so the order of
 * unlinking and deleting matters.
 */
#include "RecordTestUtil.h"

#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLayerPriority.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"

#include <gtest/gtest.h>

namespace {

// The point is allocated with new, so whoever takes it out of its layer has to free it. UpdateMBR
// comes after the coordinates because the rectangle is derived from them.
CMXPoint* NewPoint(int nId, double dX)
{
    auto* point = new CMXPoint;
    point->m_nId = nId;
    point->m_vtPoint = CMXVertex(dX, 0.0, 0.0);
    point->UpdateMBR();
    return point;
}

// Layer 0x0102 of user layer 3, flags by-layer and fill, rectangle (1, 2)-(3, 4),
// switched off, name "A1", no description.
void SetGoldenLayer(CMXSystemLayer& layer)
{
    layer.m_nLayerId = 0x0102;
    layer.m_nUserLayerId = 3;
    // Written low byte first: 0x00FF8040 becomes 40 80 FF 00 in the golden bytes.
    layer.m_crLineColor = 0x00FF8040;
    layer.m_crFillColor = 0x0000FF00;
    layer.m_nLineType = 2;
    layer.m_nLineWidth = 3;
    // Both flags share one byte of the record, 0x88 when the two are set.
    layer.SetByLayer(true).SetFillPolygon(true);
    layer.m_mxMBR = CMXMBR(1.0, 2.0, 3.0, 4.0);
    layer.m_bOn = 0;
    layer.SetName("A1");
}

// In order: two 16-bit numbers, four 32-bit values, the flag byte, the rectangle as six doubles,
// the 32-bit visibility, then name and description. A string is a 16-bit length and its characters
// with a closing zero that the length leaves out: "A1" gives 0200 413100. An empty string is the
// length 0000 alone.
const char* const kGoldenLayerHex = "0201 0300 4080FF00 00FF0000 02000000 03000000 88"
                                    "000000000000F03F 0000000000000040 0000000000000000"
                                    "0000000000000840 0000000000001040 0000000000000000"
                                    "00000000 0200 413100 0000";
// Offset of the visibility field in the system layer record.
constexpr std::size_t kVisibilityOffset = 2 + 2 + 4 + 4 + 4 + 4 + 1 + 48;

// Write takes no file version and puts the visibility field in, so these bytes suit readers told
// 2.1 or later.
std::string LayerBytes(const CMXSystemLayer& layer)
{
    CMXRecordWriter writer;
    layer.Write(writer);
    return writer.Bytes();
}

} // namespace

TEST(LayerStyle, ByLayerResolutionTable)
{
    // Entity own style 0x11 / type 2 / width 3; system layer 0x22, fill 0x23, type 4,
    // width 5; user layer 0x33, fill 0x34, type 6, width 7.
    struct Case
    {
        const char* name;
        bool entityByLayer;
        bool hasLayer;
        bool layerByLayer;
        bool layerFill;
        bool hasUserLayer;
        std::uint32_t line;
        std::uint32_t fill;
        int type;
        int width;
    };
    // The colour expected where the chain breaks off, that is, where a by-layer step finds a null
    // pointer. Line type 0 and width 1 go with it.
    const std::uint32_t white = 0xFFFFFF;
    const Case cases[] = {
        {"own style", false, true, true, false, true, 0x11, 0x34, 2, 3},
        {"own style without layer", false, false, false, false, false, 0x11, white, 2, 3},
        {"by-layer without layer", true, false, false, false, false, white, white, 0, 1},
        {"layer's own style", true, true, false, false, true, 0x22, 0x23, 4, 5},
        {"fill-polygon layer keeps its own colours", true, true, false, true, true, 0x22, 0x23, 4, 5},
        {"layer by user layer", true, true, true, false, true, 0x33, 0x34, 6, 7},
        {"by user layer with fill bit", true, true, true, true, true, 0x33, 0x34, 6, 7},
        {"by user layer without user layer", true, true, true, false, false, white, white, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMXUserLayer userLayer;
        userLayer.m_crLineColor = 0x33;
        userLayer.m_crFillColor = 0x34;
        userLayer.m_nLineType = 6;
        userLayer.m_nLineWidth = 7;
        CMXSystemLayer layer;
        layer.m_crLineColor = 0x22;
        layer.m_crFillColor = 0x23;
        layer.m_nLineType = 4;
        layer.m_nLineWidth = 5;
        // The fill flag varies between rows that are otherwise alike, and the expected values stay
        // the same: it takes no part in choosing the level.
        layer.SetByLayer(c.layerByLayer).SetFillPolygon(c.layerFill);
        layer.m_pUserLayer = c.hasUserLayer ? &userLayer : nullptr;
        CMXPoint entity;
        entity.m_crLineColor = 0x11;
        entity.m_nLineType = 2;
        entity.m_nLineWidth = 3;
        entity.SetByLayer(c.entityByLayer);
        entity.m_pSystemLayer = c.hasLayer ? &layer : nullptr;
        EXPECT_EQ(entity.GetEffectiveLineColor(), c.line);
        EXPECT_EQ(entity.GetEffectiveFillColor(), c.fill);
        EXPECT_EQ(entity.GetEffectiveLineType(), c.type);
        EXPECT_EQ(entity.GetEffectiveLineWidth(), c.width);
    }
}

TEST(SystemLayer, NewLayerDefaults)
{
    CMXSystemLayer layer;
    EXPECT_EQ(layer.m_byFlags, 0);
    EXPECT_FALSE(layer.IsByLayer());
    EXPECT_FALSE(layer.IsFillPolygon());
    // Visible by default. A record from a version without the visibility field leaves this value
    // in place.
    EXPECT_EQ(layer.m_bOn, 1);
    EXPECT_EQ(layer.m_bIndexView, 1);
    EXPECT_EQ(layer.m_crLineColor, 255u);
    EXPECT_EQ(layer.m_crFillColor, 0xFF00u);
    EXPECT_EQ(layer.m_nLineType, 0);
    EXPECT_EQ(layer.m_nLineWidth, 1);
    EXPECT_TRUE(layer.m_pszName.empty());
    EXPECT_EQ(layer.m_pUserLayer, nullptr);
}

TEST(SystemLayerRecord, WritesGoldenBytesAndReadsBack)
{
    CMXSystemLayer layer;
    SetGoldenLayer(layer);
    const std::string bytes = LayerBytes(layer);
    // Stops the test on a mismatch, since everything below reads these same bytes.
    ASSERT_EQ(Hex(bytes), Packed(kGoldenLayerHex));

    CMXRecordReader reader;
    reader.AttachBuffer(bytes.data(), bytes.size());
    CMXSystemLayer read;
    // Version 2.3 has the visibility field, matching what Write produced.
    ASSERT_EQ(read.Read(reader, 2, 3), MX_RESULT_SUCCESS);
    // Nothing left over means the reader took exactly one record, so another could follow
    // directly.
    EXPECT_EQ(reader.GetRemains(), 0u);
    // Writing the layer again compares all recorded fields at once, without naming them one by
    // one.
    EXPECT_EQ(Hex(LayerBytes(read)), Hex(bytes));
    EXPECT_EQ(read.m_bOn, 0);
}

TEST(SystemLayerRecord, VisibilityFieldDependsOnTheFileVersion)
{
    CMXSystemLayer layer;
    SetGoldenLayer(layer);
    const std::string withField = LayerBytes(layer);
    std::string withoutField = withField;
    // Cuts the four visibility bytes at offset 69, after 21 bytes of numbers and flags and 48 of
    // rectangle. The name length then follows the rectangle directly.
    withoutField.erase(kVisibilityOffset, 4);

    struct Case
    {
        int major;
        int minor;
        bool hasField;
    };
    // The field begins with 2.1; 2.0 is the version on the other side of that border.
    const Case cases[] = {{2, 0, false}, {2, 1, true}, {2, 2, true}, {2, 3, true}, {2, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        EXPECT_EQ(CMXSystemLayer::HasVisibilityField(c.major, c.minor), c.hasField);
        // Bytes and version have to agree. Read with the field expected, the shorter record would
        // give 02 00 41 31, the name's length and letters, as the visibility.
        const std::string& bytes = c.hasField ? withField : withoutField;
        CMXRecordReader reader;
        reader.AttachBuffer(bytes.data(), bytes.size());
        CMXSystemLayer read;
        ASSERT_EQ(read.Read(reader, c.major, c.minor), MX_RESULT_SUCCESS);
        EXPECT_EQ(reader.GetRemains(), 0u);
        // Without the field the layer stays visible, and the name is still found.
        EXPECT_EQ(read.m_bOn, c.hasField ? 0 : 1);
        EXPECT_EQ(read.m_pszName, "A1");
    }
}

TEST(SystemLayerRecord, EmptyNamesTakeNoCharactersAndTheNextRecordFollows)
{
    CMXSystemLayer first;
    first.m_nLayerId = 1;
    first.SetName("");
    CMXSystemLayer second;
    second.m_nLayerId = 2;
    second.SetName("다음");
    second.SetDescription("설명");
    CMXRecordWriter writer;
    first.Write(writer);
    // 69 + 4 + 2 + 2 = 77 bytes: two zero lengths and no closing zeros.
    EXPECT_EQ(writer.Bytes().size(), kVisibilityOffset + 4 + 2 + 2);
    second.Write(writer);
    const std::string bytes = writer.Bytes();

    CMXRecordReader reader;
    reader.AttachBuffer(bytes.data(), bytes.size());
    CMXSystemLayer a;
    CMXSystemLayer b;
    ASSERT_EQ(a.Read(reader, 2, 1), MX_RESULT_SUCCESS);
    // Goes on from where the first read stopped. A single byte too many or too few taken for the
    // empty strings would shift the number and both names of this layer.
    ASSERT_EQ(b.Read(reader, 2, 1), MX_RESULT_SUCCESS);
    EXPECT_TRUE(a.m_pszName.empty());
    EXPECT_EQ(b.m_nLayerId, 2);
    EXPECT_EQ(b.m_pszName, "다음");
    EXPECT_EQ(b.m_pszDescription, "설명");
}

TEST(LayerRecords, TruncatedRecordsFailAndChangeNothing)
{
    CMXSystemLayer layer;
    SetGoldenLayer(layer);
    // Gives the last string characters too, so that some cuts fall inside it and one takes only
    // its closing zero.
    layer.SetDescription("d");
    CMXUserLayer userLayer;
    userLayer.m_nLayerId = 4;
    userLayer.SetName("G");
    userLayer.SetDescription("group");
    CMXRecordWriter userWriter;
    userLayer.Write(userWriter);

    const std::string systemBytes = LayerBytes(layer);
    // Size 0 is an empty buffer and the last size lacks one byte; the complete record is left out
    // because it would succeed.
    for (std::size_t size = 0; size < systemBytes.size(); ++size) {
        const std::string cut = systemBytes.substr(0, size);
        CMXRecordReader reader;
        reader.AttachBuffer(cut.data(), cut.size());
        CMXSystemLayer read;
        // A name other than the record's shows whether a failed read stored anything. Visibility
        // serves the same way: the record says 0, the new layer 1.
        read.SetName("kept");
        ASSERT_EQ(read.Read(reader, 2, 1), MX_RESULT_FAILURE) << size;
        EXPECT_EQ(read.m_pszName, "kept");
        EXPECT_EQ(read.m_bOn, 1);
        // A failed read puts the reader back at the start of the record, even when most of its
        // fields had already been passed.
        EXPECT_EQ(reader.GetOffset(), 0u);
    }
    const std::string userBytes = userWriter.Bytes();
    for (std::size_t size = 0; size < userBytes.size(); ++size) {
        const std::string cut = userBytes.substr(0, size);
        CMXRecordReader reader;
        reader.AttachBuffer(cut.data(), cut.size());
        CMXUserLayer read;
        read.SetName("kept");
        ASSERT_EQ(read.Read(reader), MX_RESULT_FAILURE) << size;
        EXPECT_EQ(read.m_pszName, "kept");
        EXPECT_EQ(reader.GetOffset(), 0u);
    }
}

// The user layer record has no parent number, flag byte or visibility, so Read needs no file
// version. Negative numbers keep their sign: -2 is FEFF in 16 bits and -1 is FFFFFFFF in 32.
TEST(UserLayerRecord, WritesGoldenBytesAndReadsBack)
{
    CMXUserLayer layer;
    layer.m_nLayerId = -2;
    layer.m_crLineColor = 0x010203;
    layer.m_crFillColor = 0xFFFFFF;
    layer.m_nLineType = 5;
    layer.m_nLineWidth = -1;
    layer.SetDescription("가");
    CMXRecordWriter writer;
    layer.Write(writer);
    const std::string bytes = writer.Bytes();
    // The rectangle was never set, and is written as it stands when empty: the largest double for
    // the minimum x and y, its negative for the maximum, and 0 for z. The description is stored as
    // B0 A1, the EUC-KR code of the syllable, not as UTF-8.
    ASSERT_EQ(Hex(bytes), Packed("FEFF 03020100 FFFFFF00 05000000 FFFFFFFF"
                                 "FFFFFFFFFFFFEF7F FFFFFFFFFFFFEF7F 0000000000000000"
                                 "FFFFFFFFFFFFEFFF FFFFFFFFFFFFEFFF 0000000000000000"
                                 "0000 0200 B0A100"));

    CMXRecordReader reader;
    reader.AttachBuffer(bytes.data(), bytes.size());
    CMXUserLayer read;
    ASSERT_EQ(read.Read(reader), MX_RESULT_SUCCESS);
    CMXRecordWriter again;
    read.Write(again);
    EXPECT_EQ(Hex(again.Bytes()), Hex(bytes));
    EXPECT_EQ(read.m_pszDescription, "가");
}

TEST(UserLayer, FindsCountsMovesAndDeletesItsSystemLayers)
{
    CMXUserLayer group;
    auto* roads = new CMXSystemLayer;
    roads->m_nLayerId = 1;
    roads->SetName("Roads");
    roads->m_mxEntityList.AddTail(NewPoint(10, 1.0));
    roads->m_mxEntityList.AddTail(NewPoint(11, 2.0));
    auto* rivers = new CMXSystemLayer;
    rivers->m_nLayerId = 2;
    rivers->SetName("하천");
    rivers->m_mxEntityList.AddTail(NewPoint(12, 3.0));
    group.AddSystemLayer(roads);
    group.AddSystemLayer(rivers);
    // Adding a layer does not set its pointer to the user layer. By-layer styles need that
    // pointer, so it has to be set separately.
    EXPECT_EQ(roads->m_pUserLayer, nullptr);

    // Names match without regard to case but only as a whole: "Road" does not find "Roads", and a
    // null name finds nothing.
    EXPECT_EQ(group.FindSystemLayerByName("rOADS"), roads);
    EXPECT_EQ(group.FindSystemLayerByName("하천"), rivers);
    EXPECT_EQ(group.FindSystemLayerByName("Road"), nullptr);
    EXPECT_EQ(group.FindSystemLayerByName(nullptr), nullptr);
    EXPECT_EQ(group.FindSystemLayerByNumber(2), rivers);
    EXPECT_EQ(group.FindSystemLayerByNumber(3), nullptr);
    EXPECT_EQ(group.GetEntityCount(), 3);

    // Moves the entities of all system layers in the group; the river point goes from x 3 to 4.
    group.MoveEntities(CMXVertex(1.0, 0.0, 0.0));
    EXPECT_EQ(static_cast<CMXPoint*>(rivers->m_mxEntityList.GetAt(0))->m_vtPoint.x, 4.0);

    // Success is reported although no entity has the number 99, so the result cannot tell whether
    // something was removed.
    EXPECT_EQ(roads->RemoveEntityById(99), MX_RESULT_SUCCESS);
    EXPECT_EQ(roads->DeleteEntityById(10), MX_RESULT_SUCCESS);
    EXPECT_EQ(roads->m_mxEntityList.GetCount(), 1);

    // Deleting a system layer by number leaves its entities to the caller.
    CMXEntity* kept = rivers->m_mxEntityList.GetAt(0);
    // The layer is gone after this call, so its entity had to be fetched beforehand; no list leads
    // to it any more.
    EXPECT_EQ(group.DeleteSystemLayerByNumber(2), MX_RESULT_SUCCESS);
    EXPECT_EQ(group.m_mxSystemLayerList.GetCount(), 1);
    EXPECT_TRUE(MXDestroyEntity(kept));

    // Removing by number only unlinks; DeleteAll takes the entities with the layers.
    EXPECT_EQ(group.m_mxSystemLayerList.RemoveByNumber(1), MX_RESULT_SUCCESS);
    EXPECT_EQ(group.m_mxSystemLayerList.GetCount(), 0);
    // The layer was only unlinked, so the same pointer can be added again.
    group.AddSystemLayer(roads);
    group.m_mxSystemLayerList.DeleteAll();
    EXPECT_EQ(group.m_mxSystemLayerList.GetCount(), 0);
}

// Deleting user layers stops at that level. The system layer is kept in a local pointer because
// after DeleteAll nothing else reaches it.
TEST(UserLayerList, FindsByNumberAndNameAndDeleteAllLeavesSystemLayers)
{
    CMXUserLayerList list;
    auto* first = new CMXUserLayer;
    first->m_nLayerId = 4;
    first->SetName("Base");
    auto* second = new CMXUserLayer;
    second->m_nLayerId = 9;
    second->SetName("Extra");
    auto* layer = new CMXSystemLayer;
    layer->m_mxEntityList.AddTail(NewPoint(1, 0.0));
    second->AddSystemLayer(layer);
    list.AddTail(first);
    list.AddTail(second);

    EXPECT_EQ(list.FindById(9), second);
    EXPECT_EQ(list.FindById(5), nullptr);
    EXPECT_EQ(list.FindByName("BASE"), first);
    EXPECT_EQ(list.GetAt(1), second);
    // An index equal to the count gives null.
    EXPECT_EQ(list.GetAt(2), nullptr);

    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
    // The system layer and its entity outlived their user layer.
    EXPECT_EQ(layer->m_mxEntityList.GetCount(), 1);
    // Entities go first: deleting the layer would leave them behind with no list to find them by.
    layer->m_mxEntityList.DeleteAllEntities();
    delete layer;
}

TEST(LayerPriority, RecordWidensNumbersAndKeepsTheLow16BitsOnRead)
{
    CMXLayerPriorityList list;
    list.AddTail(3);
    list.AddTail(-2);
    CMXRecordWriter writer;
    list.Write(writer);
    // A 32-bit count, then each 16-bit number widened with its sign, so -2 becomes FEFFFFFF.
    EXPECT_EQ(Hex(writer.Bytes()), Packed("02000000 03000000 FEFFFFFF"));

    // 70000 does not fit 16 bits: 70000 - 65536 = 4464. Reading appends.
    const std::string bytes = Packed("02000000 70110100 FEFFFFFF");
    std::string raw;
    // Turns two hex digits into one byte. The steps of two line up because Packed has taken the
    // spaces out.
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        raw += static_cast<char>(std::stoi(bytes.substr(i, 2), nullptr, 16));
    CMXRecordReader reader;
    reader.AttachBuffer(raw.data(), raw.size());
    CMXLayerPriorityList read;
    // Already present before the read, to show that the numbers of the record go behind it.
    read.AddTail(8);
    ASSERT_EQ(read.Read(reader), MX_RESULT_SUCCESS);
    read.MoveFirst();
    EXPECT_EQ(read.GetNext(), 8);
    EXPECT_EQ(read.GetNext(), 4464);
    EXPECT_EQ(read.GetNext(), -2);
    // Past the end GetNext gives -1. A list may hold negative numbers, so a walk is better bounded
    // by GetCount than by this value.
    EXPECT_EQ(read.GetNext(), -1);

    // From size 4 on the count of 2 is readable, and at size 8 the first number is complete, yet
    // nothing is appended until the whole record is there.
    for (std::size_t size = 0; size < raw.size(); ++size) {
        CMXRecordReader cut;
        cut.AttachBuffer(raw.data(), size);
        CMXLayerPriorityList untouched;
        ASSERT_EQ(untouched.Read(cut), MX_RESULT_FAILURE) << size;
        EXPECT_EQ(untouched.GetCount(), 0);
        EXPECT_EQ(cut.GetOffset(), 0u);
    }
}

// The layers are local objects that the lists merely point to, so no call that deletes list
// members may be used on them here.
TEST(LayerPriority, AddRemoveAndReconcileWithTheLayers)
{
    CMXUserLayerList userLayers;
    CMXUserLayer first;
    CMXUserLayer second;
    CMXSystemLayer layers[4];
    const short numbers[4] = {0, 1, 2, 5};
    for (int i = 0; i < 4; ++i) {
        layers[i].m_nLayerId = numbers[i];
        (i < 3 ? first : second).AddSystemLayer(&layers[i]);
    }
    userLayers.AddTail(&first);
    userLayers.AddTail(&second);

    // New layers go to the front; a detached layer leaves every occurrence.
    CMXLayerPriorityList list;
    for (short n : {0, 1, 2})
        list.AddHead(n);
    // The list is now 2, 1, 0, 1, so removing 1 takes out two items and a second try none.
    list.AddTail(1);
    EXPECT_EQ(list.RemoveNumber(1), 2);
    EXPECT_EQ(list.RemoveNumber(1), 0);

    // Duplicates keep their last occurrence, unknown numbers leave, missing layers follow
    // in layer order.
    CMXLayerPriorityList reconciled;
    for (short n : {7, 2, 0, 2, 1, 0})
        reconciled.AddTail(n);
    // From 7, 2, 0, 2, 1, 0: 7 names no layer and leaves, the earlier 2 and 0 give way to their
    // later copies, which leaves 2, 1, 0. Layer 5 was not listed and is added at the end.
    reconciled.CheckLayerPriority(userLayers);
    std::vector<short> got;
    reconciled.MoveFirst();
    for (int i = 0; i < reconciled.GetCount(); ++i)
        got.push_back(reconciled.GetNext());
    EXPECT_EQ(got, (std::vector<short>{2, 1, 0, 5}));
}
