#pragma once
// Copies a whole data set into a new, empty data set and converts every position on the
// way through a coordinate transformation object. Symbol definitions, user line styles
// and text styles go along (text sizes scaled to the new system), user and system layers
// are made again by name, every entity keeps its id and, when both sides have attribute
// engines, each user layer's attribute table is made again and each copied entity's
// record goes with it. The source data set is only read.
//
// Calling order: SetContext; the caller prepares the destination (an empty data set with
// its path, its attribute engine when wanted, EnsureDefaultLayer); CopySymbolsAndTextStyles;
// TransformEntities; the caller writes the destination unless the run was cancelled or
// a position was refused.
#include "Coordal/ITransformation.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CMXDBEngine;
class CMXDBEngineArray;
class CMXEntity;
class CMXMapFileSet;
class CMXSymbol;
class CMXSystemLayer;
class CMXTextStyle;
class CMXUserLayer;
class CMXUserLineStyle;
class CMXVectorEngine;
class IMXOperationProgress;

class CMXMapTransformer
{
public:
    CMXMapTransformer() = default;
    virtual ~CMXMapTransformer();
    CMXMapTransformer(const CMXMapTransformer&) = delete;
    CMXMapTransformer& operator=(const CMXMapTransformer&) = delete;

    // None of the three is owned; the transformation object is not released here.
    void SetContext(ITransformation* transformation, CMXMapFileSet* mapFileSet, CMXDBEngineArray* engines);
    // The progress window of TransformEntities; null (the default) shows none.
    void SetProgress(IMXOperationProgress* progress) { m_pProgress = progress; }

    // Every symbol definition, then every user line style, then every text style of the
    // source, into the destination, which numbers them; the numbers are remembered so
    // that the entities find the copies of their own definitions.
    void CopySymbolsAndTextStyles(CMXVectorEngine* destination, CMXVectorEngine* source);
    // Transfers every entity of the source, layer by layer. Either engine may be null
    // (no attributes then). False when the operator cancelled in the progress window.
    bool TransformEntities(CMXVectorEngine* source, CMXVectorEngine* destination, CMXDBEngine* sourceEngine,
                           CMXDBEngine* destinationEngine);

    // ---- What the run came to ----
    // Positions the transformation object did not convert (refused, or no object).
    int GetRefusedPositionCount() const { return m_nRefused; }
    int GetCopiedEntityCount() const { return m_nCopied; }
    // Entities that could not be copied (their symbol or text style is missing).
    int GetLeftOutEntityCount() const { return m_nLeftOut; }
    // Attribute records copied.
    int GetCopiedRecordCount() const { return m_nRecords; }
    // Records the destination could not hold whole (not copied), and the message that
    // names the first refused value.
    int GetRefusedRecordCount() const { return m_nRefusedRecords; }
    const std::string& GetFirstRefusal() const { return m_strFirstRefusal; }

    // ---- The steps, usable one by one ----
    // The point through the object; z never passes through it. False, with the point
    // as it was, when the object refused it or there is none.
    bool Transform2D(double x, double y, double& outX, double& outY);
    // An untransformed copy (types 1 to 9); null for any other type.
    static std::unique_ptr<CMXEntity> CloneEntity(const CMXEntity& entity);
    // A new definition with the source's origin, name, description and drawing (the
    // drawing keeps its own coordinates: only placements are transformed).
    static std::unique_ptr<CMXSymbol> CloneSymbol(const CMXSymbol& symbol);
    // A new style with the font and style names and the height and width scaled by the
    // transformation's scale at the origin.
    std::unique_ptr<CMXTextStyle> TransformTextStyle(const CMXTextStyle& style);
    // A transformed copy of the entity (types 1 to 9, x and y of every position; z,
    // radii, angles and styles stay); null for any other type.
    std::unique_ptr<CMXEntity> TransformGeometry(const CMXEntity& entity);
    // Colours, line type, width, description and name (and for system layers the flags,
    // the index-view and on flags), user line style numbers translated.
    void CopyUserLayerAttributes(CMXUserLayer& to, const CMXUserLayer& from) const;
    void CopySystemLayerAttributes(CMXSystemLayer& to, const CMXSystemLayer& from) const;
    // One entity of the source: its layers made in the destination when missing, the
    // transformed copy inserted under the entity's id and its record copied.
    void TransferEntity(const CMXEntity& entity, CMXVectorEngine& source, CMXVectorEngine& destination,
                        CMXDBEngine* sourceEngine, CMXDBEngine* destinationEngine);

private:
    // Where the records of one destination table come from and whether they can go in.
    enum class TableState
    {
        Ready,   // the table exists in the destination
        Skipped, // a field had no type: the table is not made and its records stay behind
        None,    // the source has no such table
    };
    TableState EnsureTable(const std::string& sourceTable, const std::string& destinationTable,
                           CMXDBEngine& sourceEngine, CMXDBEngine& destinationEngine);
    void CopyRecord(const CMXEntity& entity, const std::string& sourceTable, const std::string& destinationTable,
                    CMXDBEngine& sourceEngine, CMXDBEngine& destinationEngine);
    CMXSystemLayer* DestinationLayer(const CMXEntity& entity, CMXVectorEngine& destination);
    // The user line style number of the destination for a line type of the source.
    int TranslateLineType(int nLineType) const;
    void TranslateNumbers(CMXEntity& entity) const;
    bool TransformVertex(double& x, double& y);
    int OutputCoordinateCode();

    ITransformation* m_pTransformation = nullptr;
    CMXMapFileSet* m_pMapFileSet = nullptr;
    CMXDBEngineArray* m_pEngines = nullptr;
    IMXOperationProgress* m_pProgress = nullptr;

    // Numbers of the source's definitions and those of their copies.
    std::map<int, int> m_symbols;
    std::map<int, int> m_textStyles;
    std::map<int, int> m_lineStyles;
    std::map<std::string, TableState> m_tables;
    // The output coordinate code, asked once per run (0 until asked).
    int m_nOutputCoord = 0;
    int m_nRefused = 0;
    int m_nCopied = 0;
    int m_nLeftOut = 0;
    int m_nRecords = 0;
    int m_nRefusedRecords = 0;
    std::string m_strFirstRefusal;
};
