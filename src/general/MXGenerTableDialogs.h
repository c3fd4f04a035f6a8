#pragma once
// The questions of the table-driven generalisation commands (classification and
// filtering), as the data core asks them: the window side answers with the layer-rule
// table dialog, the classification type dialog and the program's file dialog; tests
// answer from a script. Without installed dialogs every question is cancelled.
#include <string>
#include <vector>

// Answers of the classification type question.
enum MXClassifySelectType : short
{
    MX_CLASSIFY_CANCEL = 0,
    MX_CLASSIFY_BY_ENTITY = 1,
    MX_CLASSIFY_BY_LAYER = 2,
    MX_CLASSIFY_BY_FRAME = 3,
};

class IMXGenerTableDialogs
{
public:
    virtual ~IMXGenerTableDialogs() = default;
    // The layer-rule table dialog in the mode; on OK the rows in table order.
    virtual bool AskRuleTable(short nMode, std::vector<std::string>& rows) = 0;
    // The save form of the file dialog with the default extension and the filter
    // ("Description|*.ext|..."); on OK the chosen path.
    virtual bool AskSavePath(const std::string& defaultExtension, const std::string& filter, std::string& path) = 0;
    // Select Entity, Select Layer, "도곽으로 나눔" or Cancel.
    virtual short AskClassifySelectType() = 0;
};

// Installs the dialogs (nullptr: none, every question cancelled). The caller keeps
// ownership.
void MXSetGenerTableDialogs(IMXGenerTableDialogs* pDialogs);
IMXGenerTableDialogs& MXGenerTableDialogs();
