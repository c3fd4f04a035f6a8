#pragma once
// Finds lines and polygon rings of the chosen layers whose ends do not meet and marks each
// such place with a circle on an error layer of the group "CloseError".
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXVertexList.h"

#include <QDialog>

#include <string>

class CMXProgressDlg;
class CMXSelect;
class CMXUserLayerList;
class CMXVectorEngine;
class QLineEdit;
class QTreeWidget;

class CMXCloseCheckDlg : public QDialog
{
public:
    enum
    {
        IDD = 9169,
        IDC_LAYERS = 1034,
        IDC_ERROR_LAYER = 1234,
        IDC_CHECK = 1235,
        IDC_CLOSE = 2
    };

    explicit CMXCloseCheckDlg(QWidget* pParent = nullptr);
    ~CMXCloseCheckDlg() override;

    // Set by the caller before the dialog runs.
    CMXSelect* m_pSelect = nullptr;
    CMXVectorEngine* m_pVectorEngine = nullptr;

    // Fills the layer list from the data set.
    void OnInitDialog();
    // "검사".
    void OnCheck();
    void OnColumnClick(int nColumn);

    CMXCursorList m_listCandidate;
    CMXVertexList m_listError;
    int m_nErrorCount = 0;
    std::string m_strErrorLayer = "CloseErr";

    // The ends of a line or of a ring meet when they differ by less than this in x and y.
    static constexpr double kTolerance = 1e-6;

private:
    // False when there was nothing to check or the operator cancelled.
    bool CheckClosure(CMXProgressDlg& progress);
    void CheckEnds(const CMXVertexList* vertices);
    // Adds the circles of the error places; false when the error layer cannot be had.
    bool AddErrorCircles();

    CMXUserLayerList* m_pUserLayerList = nullptr;
    QTreeWidget* m_wndLayers = nullptr;
    QLineEdit* m_wndErrorLayer = nullptr;
};
