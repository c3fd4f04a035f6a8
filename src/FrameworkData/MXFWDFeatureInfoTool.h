#pragma once
// The feature information tool: the operator clicks framework features in the map and
// reads, in the Feature Information dialog, the feature's class, UGID, UFID and the
// values of its row in the framework database; edited values are written back to that
// row only (the map and its attribute database are not touched). When one click hits
// several features, right clicks step through the others.
#include "FrameworkData/MXSpatialDB.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Edit/MXHeldEntities.h"
#include "Vector/Edit/MXTool.h"

#include <string>
#include <vector>

// What the dialog shows of one feature. The three lists run in step, one grid row each.
struct MXFWDFeatureInfo
{
    std::string frameworkClass; // the user layer's name: the category
    std::string className;      // the system layer's name: the class whose table is read
    std::string ugid;
    std::string ufid;
    std::vector<std::string> names;
    // The texts shown, which the operator edits.
    std::vector<std::string> values;
    // "null", "integer", "float", "double" or "string".
    std::vector<std::string> types;
    // The row's own texts: a value the operator left as shown is written back as the
    // row had it (a real number is shown with two decimals only).
    std::vector<std::string> stored;
    // The version of the attribute row shown (the server's xmin); empty without a row.
    std::string version;
};

// The Feature Information dialog as the tool sees it.
class IMXFWDFeatureInfoView
{
public:
    virtual ~IMXFWDFeatureInfoView() = default;
    // Empties the grid and the lists.
    virtual void Clear() = 0;
    // Fills the edits and the grid and shows the dialog.
    virtual void ShowFeature(const MXFWDFeatureInfo& info) = 0;
    virtual void HideDialog() = 0;
    virtual void ActivateDialog() = 0;
    // The feature shown, with the grid's values as the operator left them.
    virtual MXFWDFeatureInfo ShownFeature() = 0;
    // The feature shown as its row now is, after the dialog's own update: its values and
    // version (the dialog is neither shown nor hidden by this).
    virtual void TakeWrittenRow(const MXFWDFeatureInfo& info) = 0;
};

class CMXFWDFeatureInfoTool : public CMXTool, public IMXHeldEntities
{
public:
    CMXFWDFeatureInfoTool();
    ~CMXFWDFeatureInfoTool() override;

    // A finished point pick: the view hands over every entity the click hit.
    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    short OnRButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    CMXEntity* GetHeldEntity() const override { return m_pCurrent; }
    // A shown or queued entity that left the map ends the showing.
    bool DropUnlinked(const CMXLinkedEntities& linked) override;

    // Shows the first entity of the list and queues the others.
    void OnPick(CMXCursorList& picked);
    // The next queued entity; after the last one the dialog is hidden.
    void ShowNext();
    // Writes the dialog's values back to the framework row of the feature shown.
    void UpdateAttributes();
    void ShowFeature(CMXEntity* pEntity);
    void Reset();

    // The text of a value by its type code: 1 integer, 2 float and 3 double (two
    // decimals), 4 text; anything else gives an empty text.
    static std::string ValueText(int nTypeCode, const std::string& serverText);
    // "null" 0, "integer" 1, "float" 2, "double" 3, "string" 4; "null" for others.
    static std::string AttributeTypeName(int nTypeCode);

    IMXFWDFeatureInfoView* m_pDialog = nullptr;
    CMXSpatialDB m_db;
    CMXEntity* m_pCurrent = nullptr;
    CMXCursorList m_queue;

private:
    int m_nNext = 0;
};
