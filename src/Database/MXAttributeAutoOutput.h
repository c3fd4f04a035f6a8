#pragma once
// The attribute auto output: attribute values of the entities of one system layer are
// written into the map as texts, or as symbols chosen through the value-to-symbol
// table, on a second system layer (the output layer). In a batch every entity gets its
// outputs at a point of its own geometry; by clicks the operator picks one entity and
// then places its outputs. The window side (the dialog) keeps the settings here.
#include "Database/MXAttributeSymbolMap.h"

#include <functional>
#include <string>
#include <vector>

class CMXDBEngine;
class CMXEntity;
class CMXSymbol;
class CMXSystemLayer;
class CMXTextStyle;
class CMXUndoManager;
class CMXVectorEngine;
class CMXVertex;

// One field of the source layer's table: written or not, and as text or as symbol.
struct MXAutoOutputField
{
    std::string m_strName;
    bool m_bChecked = false;
    bool m_bSymbol = false;
};

class CMXAttributeAutoOutput
{
public:
    // The source layer, its user layer's name as the table name, the output layer name
    // (the source's name followed by "_T" unless bKeepOutputName) and the fields of the
    // table, all unchecked and written as text.
    void SetSourceLayer(CMXSystemLayer* layer, bool bKeepOutputName = false);
    void LoadFields();

    // Where a batch output of the entity stands: a point's position, a line's middle
    // vertex (count / 2), a polygon's outer ring centroid, a symbol's insertion point.
    // False for every other type.
    static bool OutputPointOf(const CMXEntity& source, CMXVertex& point);
    // Sets the output's insertion point (z 0) from the source: 1 placed, 0 when the
    // source has no output point or the output is neither a symbol nor a text.
    static int PlaceOutputEntity(const CMXEntity& source, CMXEntity& output);
    // The click output's value of a text field: with the one-decimal option, a value
    // holding "." is cut after the first digit that follows it.
    static std::string TrimToOneDecimal(const std::string& value);

    // The batch output. progress(done, total) is called once per entity and returns
    // false to stop after that entity. 1 done, 0 refused (a message was shown).
    int Output(const std::function<bool(int, int)>& progress = {});
    // A map click: with the click step 0 the entity is picked, with step 1 its outputs
    // are placed at (x, y) and recorded as one undo step. -1 refused (a message was
    // shown, the step is 0 again), 0 otherwise.
    short OnMapClick(CMXEntity* entity, double dX, double dY);

    CMXVectorEngine* m_pVectorEngine = nullptr;
    CMXDBEngine* m_pDBEngine = nullptr;
    CMXUndoManager* m_pUndoManager = nullptr;
    CMXSystemLayer* m_pSourceLayer = nullptr;
    // The source layer's user layer name: the attribute table.
    std::string m_strLayerGroupName;
    std::string m_strOutputLayerName;
    std::vector<MXAutoOutputField> m_fields;
    CMXTextStyle* m_pTextStyle = nullptr;
    // Fixed-symbol mode: every entity gets this symbol and no value is read.
    bool m_bFixedSymbol = false;
    CMXSymbol* m_pFixedSymbol = nullptr;
    bool m_bOneDecimal = true;
    CMXAttributeSymbolMap m_map;
    int m_nClickStep = 0;
    CMXEntity* m_pPickedEntity = nullptr;

private:
    // The output layer by name (ignoring case), made in the source's user layer when
    // missing; null after a refusal (the message was shown). Empty names and the source
    // layer itself are refused with the given message.
    CMXSystemLayer* OutputLayer(const char* pszSameLayerMessage);
    bool AnyFieldChecked() const;
    // A placed symbol of the definition, finished as an output of the layer.
    CMXEntity* MakeSymbolOutput(const CMXSymbol& symbol, const CMXSystemLayer& outputLayer) const;
};
