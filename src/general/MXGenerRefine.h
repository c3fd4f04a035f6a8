#pragma once
// What the refinement commands (length, area, contour, symbol) share: the parameter
// questions, the attribute engine of the active data set and the checks every run makes
// first. An entity a refinement removes loses its attribute record (table named after
// its user layer, key = its id) when the command has an engine; without one the records
// are left alone.
#include "general/MXGenerCommand.h"

#include <string>

class IMXRefineDialogs;

class CMXGenerRefineCommand : public CMXGenerCommand
{
public:
    // The copy of the attribute engine's path, kept as the view hands it over.
    std::string m_strDBPath;
    // The questions to ask; null: the installed ones.
    IMXRefineDialogs* m_pRefineDialogs = nullptr;

protected:
    IMXRefineDialogs& RefineDialogs() const;
    // Not in selection state 3: MX_TOOL_CHANGED; nothing selected: MX_TOOL_NONE; 0 when
    // the run may go on.
    static short CheckSelection(const CMXSelect* pSelect);
    // Deletes the entity's record when there is an engine.
    void DeleteRecord(const CMXEntity& entity) const;
    // The name of the entity's user layer (its attribute table); empty when unknown.
    static std::string TableOf(const CMXEntity& entity);
};
