#pragma once
// The attribute input tool: a click on an entity shows its attribute record in the
// attribute input dialog, Apply writes the edited values back (an update, or an insert
// when the table has no record for the entity yet), and right clicks step through the
// other entities that lay under the same click.
//
// The tool talks to its dialog through CMXAttributeInputForm, which holds what the
// dialog shows; the window itself lives on the window side.
#include "Database/MXDBEngine.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Edit/MXTool.h"
#include "Vector/Engine/MXDataSetObserver.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CMXDBEngineArray;

// What the attribute input dialog shows, and the display calls the tool makes on it.
class CMXAttributeInputForm
{
public:
    virtual ~CMXAttributeInputForm() = default;

    // Empties the value and type arrays and drops the field-name list.
    virtual void ClearFields();
    // Shows the dialog with its grid built from the arrays.
    virtual void ShowFilled() {}
    virtual void HideForm() {}
    // Brings the shown dialog to the front.
    virtual void Activate() {}
    // The values the shown dialog holds now, typed but not applied included (an edit in
    // progress is taken in); false when the dialog is not shown.
    virtual bool TypedValues(MXStringArray& /*values*/) { return false; }
    // Shows the values in the dialog as typed, over the ones loaded (m_arrValue stays).
    virtual void ShowTypedValues(const MXStringArray& /*values*/) {}

    // The field names of the shown table; null when nothing is loaded.
    std::unique_ptr<MXStringArray> m_pFieldNames;
    // One value and one type text per field, index = field index.
    MXStringArray m_arrValue;
    MXStringArray m_arrType;
    // The first field holds the entity id (shown, not edited); false for a table whose
    // record number is the id (a dBase file's own), whose first field is edited as any.
    bool m_bFirstFieldIsKey = true;
    std::string m_strId;
    std::string m_strLayerName;
    std::string m_strDescription;
};

class CMXInputAttribute : public CMXTool, public IMXDataSetObserver
{
public:
    CMXInputAttribute();
    ~CMXInputAttribute() override;

    // The dialog, the document's file set and engines (all borrowed).
    void Init(CMXAttributeInputForm* pDialog, CMXMapFileSet* pMapFileSet, CMXDBEngineArray* pEngines);

    // The view's point pick: the candidates under the click.
    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    // Steps to the next entity under the last click.
    short OnRButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    CMXEntity* GetHeldEntity() const override { return m_pEntity; }

    // Loads the first entity of the list and queues the others. MX_TOOL_DONE.
    short SetEntities(const CMXCursorList& entities);
    short OnRButtonDown();
    // Shows the entity's record in the dialog.
    void LoadEntity(CMXEntity* pEntity);
    // Writes the dialog's values into the store. 1 when a record was written.
    int Apply();
    void ClearQueue();
    // Entities or layers are leaving their data set: the tool and its dialog forget
    // every entity they show.
    void OnObjectsLeaving() override;
    // The shown entity's store moved with the map: its row is shown again as the store the
    // map now names holds it, so that Apply writes there.
    void OnStoreMoved(CMXVectorEngine& dataSet) override;
    // The shown entity's store is about to move: values typed into the dialog and not
    // applied are named to the operator, who applies them now (into the store that moves
    // with the map) or keeps them typed in the dialog, shown again over the moved row.
    void OnStoreMoving(CMXVectorEngine& dataSet) override;

    CMXAttributeInputForm* m_pInputDlg = nullptr;
    CMXDBEngineArray* m_pDBEngines = nullptr;
    CMXDBEngine* m_pCurrentEngine = nullptr;
    CMXEntity* m_pEntity = nullptr;
    // The further entities of the last pick (not owned), walked by right clicks.
    CMXCursorList m_queue;

private:
    // Whether the dialog shows a row of the data set.
    bool ShowsRowOf(const CMXVectorEngine& dataSet) const;
    // Values the operator kept typed while the store moved (field name, value), shown
    // again once it has.
    std::vector<std::pair<std::string, std::string>> m_keptTyped;
};
