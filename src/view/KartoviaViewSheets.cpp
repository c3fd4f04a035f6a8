// The map view's commands for map-sheet, label and export files.
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBEngine.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Utility/MXMapSheetFiles.h"
#include "Utility/ui/MXExportExcelDlg.h"
#include "Vector/Data/MXTextCompare.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"

namespace {

constexpr int MX_ID_EXPORT_EXCEL = 33154;
constexpr int MX_ID_HERITAGE_LABELS = 33158;
constexpr int MX_ID_HEIGHT_CSV = 33159;
constexpr int MX_ID_SHEET_IMPORT = 33163;
constexpr int MX_ID_SHEET_EXPORT = 33166;

// The "Code" of the frame in table "H001" of the attribute store.
MXSheetCodeLookup SheetCodes(CMXDBEngine& engine)
{
    // The returned function keeps a reference to the engine, not a copy, so it must not be called
    // after the engine is gone. It gives false when there is no record, no "Code" column or a null
    // code, and leaves the caller's string untouched then.
    return [&engine](int nId, std::string& code) {
        std::vector<CMXOdbcStore::RecordColumn> columns;
        std::vector<CMXOdbcStore::RowValue> values;
        if (engine.ReadRecordColumns("H001", nId, columns, values) != 1)
            return false;
        // Columns and values are paired by index, so the loop stops at the shorter of the two
        // lists.
        for (std::size_t i = 0; i < columns.size() && i < values.size(); ++i) {
            if (!MXSameTextIgnoringCase(columns[i].m_strName, "Code"))
                continue;
            const CMXOdbcStore::RowValue& value = values[i];
            if (value.m_kind == CMXOdbcStore::RowValue::Null)
                return false;
            // Text is taken as it stands; any other kind that is not null is formatted from the
            // integer member, so a stored 42 becomes "42".
            code = value.m_kind == CMXOdbcStore::RowValue::Text ? value.m_strText : std::to_string(value.m_nInteger);
            return true;
        }
        return false;
    };
}

} // namespace

// Returns true when the id is one of the commands here, even if the operator cancels or the work
// fails, and false for any other id. OnAddOnCommand passes this answer on to its own caller.
bool CKartoviaView::OnSheetCommand(int id)
{
    // May be null. Each case tests it for itself, since some show their dialog first and some give
    // a message where others just return.
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    std::string error;
    switch (id) {
    case MX_ID_EXPORT_EXCEL: {
        CMXExportExcelDlg dialog(nullptr);
        // The dialog is shown before the data set is tested, so without an active one OK ends the
        // command with no message.
        if (dialog.DoModal() != MX_IDOK || !active)
            return true;
        if (!MXExportPolygonLabels(*active, dialog.m_arrPolygonLayers, dialog.m_arrTextLayers, dialog.m_strFileName,
                                   MXAppSettings().Setting_DecimalPlace)) {
            MXMessageBox("Create fail!!!");
            return true;
        }
        MXMessageBox("Export complete!!!");
        return true;
    }
    case MX_ID_HERITAGE_LABELS:
        EndCurrentTool();
        if (!active)
            return true;
        // A negative result means failure, with the reason in error. The redraw below follows in
        // either case.
        if (MXMakeHeritageLabels(*active, error) < 0)
            MXMessageBox(error);
        MarkStale();
        Invalidate();
        return true;
    case MX_ID_HEIGHT_CSV: {
        CMXFileDialog dialog(true, nullptr, nullptr, 0, "좌표 파일(*.csv)|*.csv|", this);
        if (dialog.DoModal() != MX_IDOK)
            return true;
        if (!active) {
            MXMessageBox("활성화 된 파일이 없습니다.");
            return true;
        }
        std::vector<std::string> refused;
        // A negative count is a failure of the whole import. Refused records do not stop it: with
        // 3 added and 2 refused the message gives the count 3, then the file path and a heading,
        // then one line for each refused record.
        const int nRecords = MXImportHeightCsv(*active, dialog.GetPathName(), error, &refused);
        if (nRecords < 0) {
            MXMessageBox(error);
            return true;
        }
        MarkStale();
        Invalidate();
        std::string text = std::to_string(nRecords) + "개의 좌표를 추가하였습니다.";
        if (!refused.empty())
            text += "\n" + dialog.GetPathName() + "\n좌표가 잘못된 레코드를 읽지 않았습니다.";
        for (const std::string& each : refused)
            text += "\n" + each;
        MXMessageBox(text);
        return true;
    }
    case MX_ID_SHEET_IMPORT: {
        CMXFileDialog dialog(true, nullptr, nullptr, 0, "웹기반 도곽 파일(*.txt)|*.txt|", this);
        if (dialog.DoModal() != MX_IDOK)
            return true;
        if (!active) {
            MXMessageBox("활성화 된 파일이 없습니다.");
            return true;
        }
        std::vector<std::string> refused;
        // Refused frames are listed after the completion text, as in the height import; only a
        // negative result stops the command before the zoom.
        if (MXImportSheetFrames(*active, dialog.GetPathName(), error, &refused) < 0) {
            MXMessageBox(error);
            return true;
        }
        ZoomAll();
        std::string text = "웹기반 도곽 파일 로딩 완료";
        if (!refused.empty())
            text += "\n" + dialog.GetPathName() + "\n좌표가 잘못된 도곽을 읽지 않았습니다.";
        for (const std::string& each : refused)
            text += "\n" + each;
        MXMessageBox(text);
        return true;
    }
    case MX_ID_SHEET_EXPORT: {
        // Without an active data set the engine stays null, so the test below stops at its first
        // half and does not reach through the null pointer.
        CMXDBEngine* engine = active ? m_pDoc->GetDBEngines().FindByDataSetId(active->m_nDataSetId) : nullptr;
        if (!engine || !active->FindSystemLayerByName("H001")) {
            MXMessageBox("기능을 수행 할 수 없습니다.");
            return true;
        }
        // Asked, where the file once always went to one fixed place on the first drive.
        CMXFileDialog dialog(false, "csv", "5만도곽.csv", MX_OFN_OVERWRITEPROMPT, "CSV 파일(*.csv)|*.csv||", this);
        if (dialog.DoModal() != MX_IDOK)
            return true;
        // The code lookup refers to the engine found above and is built just for this call.
        if (MXExportSheetFrames(*active, SheetCodes(*engine), dialog.GetPathName(), error) < 0) {
            MXMessageBox(error);
            return true;
        }
        MXMessageBox("완료");
        return true;
    }
    default:
        return false;
    }
}
