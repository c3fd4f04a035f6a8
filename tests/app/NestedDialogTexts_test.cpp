// The dialogs that open from other dialogs or in the middle of a tool's work, which the walk
// through the commands does not reach: each as it first shows at the program's font, with
// its title, captions and list columns whole.
#include "Control/MXDialogFit.h"
#include "Control/MXTableNameDlg.h"
#include "Database/ui/MXAddTableDlg.h"
#include "Database/ui/MXAddTableFieldDlg.h"
#include "Database/ui/MXSchemaFileDlg.h"
#include "Database/ui/MXUFIDCreateDlg.h"
#include "Dialog/MXAddRangeDlg.h"
#include "Dialog/MXColorSelectDlg.h"
#include "Dialog/MXExportFileDlg.h"
#include "Dialog/MXImportFileDlg.h"
#include "Dialog/MXIndexLayerViewDlg.h"
#include "Dialog/MXLayerNameDlg.h"
#include "Dialog/MXLayerPriorityDlg.h"
#include "Dialog/MXLegendEditorDlg.h"
#include "Dialog/MXLineStyleElementDlg.h"
#include "Dialog/MXRelinkDlg.h"
#include "Dialog/MXSymbolSettingDlg.h"
#include "Dialog/MXSystemLayerDlg.h"
#include "Dialog/MXTableTransformDlg.h"
#include "Dialog/MXTextStyleDlg.h"
#include "Dialog/MXUserLayerDlg.h"
#include "Dialog/MXUserLineStyleDlg.h"
#include "DialogTextFit.h"
#include "ImageEngine/ui/MXTableWarpingDlg.h"
#include "QA/ui/QARunDlgs.h"
#include "QA/ui/QASettingDlgs.h"
#include "QA/ui/QASourceFileSetEditor.h"
#include "QA/ui/QATableDlgs.h"
#include "UiTestSupport.h"
#include "Utility/ui/MXCleanupDlgs.h"
#include "Utility/ui/MXNetworkDlgs.h"
#include "app/MXSchemaGridDlg.h"
#include "general/ui/MXAutoRefineDlg.h"
#include "general/ui/MXGenerParameterDlgs.h"
#include "general/ui/MXGenerRefineDlgs.h"
#include "general/ui/MXLayerRuleTableDlg.h"
#include "general/ui/MXPolygonToLineDlg.h"
#include "general/ui/MXRefineAcreDlg.h"
#include "general/ui/MXRefineRoadRiverDlg.h"

#include <QCoreApplication>
#include <QDialog>

#include <functional>
#include <memory>

namespace {

// One row of the test's table: a label and a way to make the dialog. The row holds a factory
// instead of a finished dialog, so no constructor runs while the table is filled; each dialog is
// built only when its turn in the loop comes.
struct NestedDialog
{
    // Not owned and not copied: the text must outlive the row, as the string literals in the table
    // do. It labels failures only and is not compared with the dialog's title.
    const char* name;
    // Hides the concrete class, so that dialogs of different classes fit one array. Each call
    // builds a new dialog, which the caller owns.
    std::function<std::unique_ptr<QDialog>()> make;
};

// Dialog cannot be deduced from the arguments, so each row names it. The class must derive from
// QDialog and have a constructor that needs no arguments, or the row does not compile.
template <class Dialog> NestedDialog Nested(const char* name)
{
    // The lambda captures nothing; the class is fixed by the template argument.
    // Nested<CMXRelinkDlg>("relink") gives the label "relink" and a factory whose
    // unique_ptr<CMXRelinkDlg> is converted to unique_ptr<QDialog> on return.
    return {name, [] { return std::make_unique<Dialog>(); }};
}

} // namespace

TEST(NestedDialogTexts, EveryDialogOpenedFromAnotherShowsItsTitleCaptionsAndColumnsWhole)
{
    // Declared first, so it is there before the first dialog is built and goes only after the last
    // one is destroyed.
    CTestProfile profile;
    // As the program does when it starts.
    MXInstallDialogFit();
    // A dialog takes part only through a row here, so a new nested dialog needs its own row and
    // its header above.
    const NestedDialog dialogs[] = {
        Nested<CMXAddFieldDlg>("add field"),
        Nested<CMXAddRangeDlg>("add range"),
        Nested<CMXAddTableDlg>("add table"),
        Nested<CMXColorSelectDlg>("colour select"),
        Nested<CMXCreateNetworkDlg>("create network"),
        Nested<CMXExportFileDlg>("export file"),
        Nested<CMXImportFileDlg>("import file"),
        Nested<CMXIndexLayerViewDlg>("index layer view"),
        Nested<CMXLayerNameDlg>("layer name"),
        Nested<CMXLayerPriorityDlg>("layer priority"),
        Nested<CMXLayerRuleTableDlg>("layer rule table"),
        Nested<CMXLegendEditorDlg>("legend editor"),
        Nested<CMXLineStyleElementTypeDlg>("line style element type"),
        Nested<CMXLineStyleStrokeDlg>("line style stroke"),
        Nested<CMXLineStyleSymbolDlg>("line style symbol"),
        Nested<CMXLineStyleTextDlg>("line style text"),
        Nested<CMXModifySchemaDlg>("modify schema"),
        Nested<CMXRelinkDlg>("relink"),
        Nested<CMXSchemaGridDlg>("schema grid"),
        Nested<CMXSymbolNameDlg>("symbol name"),
        Nested<CMXSystemLayerDlg>("layer"),
        Nested<CMXTableNameDlg>("table name"),
        Nested<CMXTableTransformDlg>("table transformation"),
        Nested<CMXTableWarpingDlg>("table warping"),
        Nested<CMXTextStyleEditDlg>("text style edit"),
        Nested<CMXUFIDCreateDlg>("UFID create"),
        Nested<CMXUserLayerDlg>("layer group"),
        Nested<CMXUserLineStyleEditDlg>("user line style edit"),
        Nested<CQA1000SettingDlg>("Q/A 1:1000 settings"),
        Nested<CQA5000SettingDlg>("Q/A 1:5000 settings"),
        Nested<CQAAttributeRowDlg>("Q/A attribute row"),
        Nested<CQAAttributeTableDlg>("Q/A attribute table"),
        Nested<CQACommandRowDlg>("Q/A source file row"),
        Nested<CQAGraphicTableDlg>("Q/A graphic table"),
        Nested<CQALayerInputDlg>("Q/A layer miss row"),
        Nested<CQALayerMissTableDlg>("Q/A layer miss table"),
        Nested<CQAMultiOptionDlg>("Q/A source file set"),
        Nested<CQANewAddressSettingDlg>("Q/A new address settings"),
        Nested<CQAUnderSettingDlg>("Q/A underground settings"),
        Nested<CMXAggregationDlg>("aggregation"),
        Nested<CMXSimplificationDlg>("simplification"),
        Nested<CMXSmoothingDlg>("smoothing"),
        Nested<CMXGenerReduceDlg>("reduce"),
        Nested<CMXGenerSeparateDlg>("separate"),
        Nested<CMXMergeZValueDlg>("contour merge"),
        Nested<CMXRefinAreaDlg>("area refinement"),
        Nested<CMXRefinLengthMultiDlg>("multi length refinement"),
        Nested<CMXRefinLengthSingleDlg>("single length refinement"),
        Nested<CMXPolygonToLineDlg>("polygon to line"),
        Nested<CMXRefineAcreDlg>("refine acre"),
        Nested<CMXRefineRoadRiverDlg>("refine road and river"),
        Nested<CMXAutoRefineDlg>("auto refine"),
        Nested<CMXDuplicateCheckDlg>("duplicate check"),
    };
    for (const NestedDialog& entry : dialogs) {
        // Holds to the end of this pass, so a failure below is reported with the row's label.
        SCOPED_TRACE(entry.name);
        // Destroyed at the end of the pass, so one dialog is gone before the next is built.
        std::unique_ptr<QDialog> dialog = entry.make();
        // show() returns at once, whereas exec() would wait here for someone to close the dialog.
        dialog->show();
        // Showing leaves events queued, layout requests among them; they are handled first so that
        // the texts are measured at the sizes the dialog settles on.
        QCoreApplication::processEvents();
        // Comparing with an empty vector, instead of asking empty(), makes a failure print the
        // texts themselves. EXPECT lets the loop go on, so one run reports on the remaining
        // dialogs too.
        EXPECT_EQ(dialog_text_fit::CutTexts(dialog.get()), std::vector<std::string>());
    }
}
