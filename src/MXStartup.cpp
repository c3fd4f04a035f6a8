#include "MXStartup.h"

#include "Database/ui/MXAttributeInputDlg.h"
#include "Dialog/MXChangeToolDialogs.h"
#include "Dialog/MXCircleInputDlg.h"
#include "Dialog/MXDistanceSettingDlg.h"
#include "Dialog/MXReferenceDlg.h"
#include "Dialog/MXResizeDlg.h"
#include "Dialog/MXRotateDlg.h"
#include "Dialog/MXSymbolInputDlg.h"
#include "Dialog/MXSymbolSettingDlg.h"
#include "Dialog/MXTextInputDlg.h"
#include "DialogBar/MXInstallPanes.h"
#include "DialogBar/MXUtilityWindows.h"
#include "FileIO/MXDataCore.h"
#include "FileIO/SHP/MXShapeFormat.h"
#include "FrameworkData/MXFWDAttributeReader.h"
#include "FrameworkData/ui/MXFWDFeatureInfoDlg.h"
#include "FrameworkData/ui/MXFWDProgressWindow.h"
#include "ImageEngine/ui/MXMapBandRenderer.h"
#include "ImageEngine/ui/MXWarpingDlg.h"
#include "QA/ui/QAErrorNavigatorDlg.h"
#include "Utility/ui/MXLineCloseDlg.h"
#include "Utility/ui/MXMakePolygonDlg.h"
#include "Utility/ui/MXNetworkDlgs.h"
#include "Xtreme/MXLayerPane.h"
#include "app/MXFrameStartup.h"
#include "general/ui/MXClassifyResultDlg.h"
#include "general/ui/MXContourAutoDlg.h"
#include "general/ui/MXCutFillDlg.h"
#include "general/ui/MXGenerParameterDlgs.h"
#include "general/ui/MXGenerRefineDlgs.h"
#include "general/ui/MXLayerRuleTableDlg.h"
#include "view/MXFrameViewHost.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

void MXConnectMainFrame(CKartoviaApp& app)
{
    MXInstallDataCore();
    // The join compares framework attributes through the framework client while connected.
    MXInstallFrameworkAttributeReader();
    // Every map window shows its document through a map view.
    MXInstallMapView();
    MXInstallShapefileHandlers();
    // The tif export draws the map with the map renderer.
    MXInstallMapBandRenderer();
    MXInstallInformationPanes();
    // The command window and the measuring tools' result dialogs.
    MXInstallUtilityWindows();
    MXInstallMakePolygonDialog();
    MXInstallNetworkOrderDialog();
    MXInstallSymbolSettingDialog();
    // The option dialogs of the entity input tool.
    MXInstallCircleInputDialog();
    MXInstallFeatureInfoDialog();
    // A wait on the framework database with no progress window of its own shows one.
    MXInstallFrameworkWaitWindow();
    MXInstallSymbolInputDialog();
    MXInstallTextInputDialog();
    // The parameter dialogs of the generalisation commands.
    MXInstallGenerDialogs();
    MXInstallGenerTableDialogs();
    MXInstallClassifyResultDialog();
    MXInstallRefineDialogs();
    // The option dialogs of the entity edit tool.
    MXInstallDistanceSettingDialog();
    MXInstallRotateDialog();
    MXInstallResizeDialog();
    // The dialogs of the change-height, change-entity, change-text and hole-polygon tools.
    MXInstallChangeToolDialogs();
    MXInstallCutFillDialog();
    MXInstallContourAutoDialog();
    // The references dialog lists the document's data sets.
    MXInstallReferenceDialog();
    // The Images and Warping dialogs work on the frame's raster images.
    MXInstallImageDialogs();
    // The attribute input and search dialogs.
    MXInstallAttributeToolDialogs();
    // The line-closing dialog lists the active data set's layers.
    MXInstallLineCloseDialog();
    // The Q/A result navigator follows the errors of a check run in the view.
    MXInstallQAErrorNavigator();
    // The layer pane shows the document's layer groups and layers.
    CMXLayerPane::Install();
    // The frame gets the layer docking bar.
    MXConnectFrameToApp(app, [](CMainFrame& frame) { MXAttachLayerDlgBar(frame); });
}

bool MXInstallQtTranslations()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    auto* translator = new QTranslator(application);
    if (!translator->load(QStringLiteral("qtbase_ko"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
