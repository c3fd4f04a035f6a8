#pragma once
// The whole-map coordinate transformation between the national coordinate systems
// (dialog 9170 "좌표변환"): the operator chooses the conversion and the TM projection
// origin; OK writes the open map, transformed, into a new file.
#include "Coordal/ITransformation.h"

#include <QDialog>

#include <string>

class CMXDBEngineArray;
class CMXMapFileSet;
class QButtonGroup;
class QComboBox;

// What the save step of a whole-map transformation came to.
enum class MXMapTransformStep
{
    Stay,   // the operator declined a question that leaves the caller open
    Closed, // done: written, declined or failed (the operator has been told)
};

// The questions, the save dialog, the run under a progress window and its report, shared
// by this dialog and the view's map transformation command. The filter and default
// extension are those of the save dialog; the initial name may be empty.
MXMapTransformStep MXSaveTransformedMap(QWidget* pParent, ITransformation& transformation, CMXMapFileSet& fileSet,
                                        CMXDBEngineArray& engines, const char* pszDefaultExtension,
                                        const std::string& initialName, const std::string& filter);

class CMXMapTransformDlg : public QDialog
{
public:
    enum
    {
        IDD = 9170,
        IDC_BESSEL_TO_GRS80 = 1636,
        IDC_GRS80_TO_BESSEL = 1098,
        IDC_TM_TO_UTMK = 1637,
        IDC_UTMK_TO_TM = 1429,
        IDC_ORIGIN = 1638,
    };

    explicit CMXMapTransformDlg(QWidget* pParent = nullptr);
    // The document whose active data set is transformed (not owned).
    void SetDocument(CMXMapFileSet* fileSet, CMXDBEngineArray* engines);
    // MX_IDOK or MX_IDCANCEL.
    int DoModal();
    // Runs the transformation; stays open when the operator has to choose again.
    void accept() override;

    // The checked conversion (MXMapTransformChoice; none: MX_MAP_TRANSFORM_NONE) and the
    // code of the chosen origin.
    int GetChoice() const;
    int GetOriginCode() const;

private:
    CMXMapFileSet* m_pFileSet = nullptr;
    CMXDBEngineArray* m_pEngines = nullptr;
    QButtonGroup* m_pChoices = nullptr;
    QComboBox* m_wndOrigin = nullptr;
};
