/*
 * Holds the state that passes between the callers and five dialogs over one data set. A caller
 * sets the public data set and undo manager pointers, or calls Fill or SetVectorEngine, before
 * showing a dialog; all of these objects are borrowed. The check dialogs keep their options in a
 * check object of their own, and results are read from public members afterwards. Control ids are
 * unique only within one dialog: 1235, for instance, is used in two of them.
 */
#pragma once
// The modal check dialogs of the map view that clean up or report on the active data set:
// the duplicate check ("중첩 검사"), the polygon filter, the short-line check ("Shortest"),
// the layer composition ("구성") and the crossing entities ("교차지점 객체 생성").
#include "Utility/MXDuplicateCheck.h"
#include "Utility/MXShortLineCheck.h"

#include <QDialog>

#include <string>
#include <vector>

class CMXSystemLayer;
class CMXUndoManager;
class CMXVectorEngine;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTreeWidget;

// Front end of CMXDuplicateCheck. It can run the check any number of times while open, each time
// with the options then shown.
class CMXDuplicateCheckDlg : public QDialog
{
public:
    enum
    {
        IDD = 248,
        IDC_ERROR_LAYER = 1239,
        IDC_MARK_CIRCLE = 1075,
        IDC_VERTICES_ONLY = 1076,
        IDC_CHECK = 1235,
        IDC_CLOSE = 2,
    };
    explicit CMXDuplicateCheckDlg(QWidget* parent = nullptr);
    void OnCheck();
    void done(int nResult) override;

    // While this is null, OnCheck stores the options and runs nothing.
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXUndoManager* m_pUndoManager = nullptr;
    CMXDuplicateCheck m_check;

private:
    QLineEdit* m_wndErrorLayer = nullptr;
    QCheckBox* m_wndMarkCircle = nullptr;
    QCheckBox* m_wndVerticesOnly = nullptr;
};

// Runs the polygon filter once and closes on success; a failed run leaves it open.
class CMXPolygonFilterDlg : public QDialog
{
public:
    enum
    {
        IDD = 307,
        IDC_SYMBOL_LAYERS = 1385,
        IDC_POLYGON_LAYER = 1003,
        IDC_RUN = 1,
        IDC_CANCEL = 2,
    };
    explicit CMXPolygonFilterDlg(QWidget* parent = nullptr);
    // "실행": closes the dialog when the names name layers.
    void OnOK();

    CMXVectorEngine* m_pDataSet = nullptr;
    CMXUndoManager* m_pUndoManager = nullptr;
    // Result of the successful run, to be read after acceptance; it stays 0 when the dialog is
    // cancelled.
    int m_nRemoved = 0;

private:
    QLineEdit* m_wndSymbolLayers = nullptr;
    QLineEdit* m_wndPolygonLayer = nullptr;
};

// Front end of CMXShortLineCheck, which reports or, with the box checked, deletes. It stays open
// between runs.
class CMXShortestDlg : public QDialog
{
public:
    enum
    {
        IDD = 249,
        IDC_LENGTH = 1238,
        IDC_DELETE = 1152,
        IDC_VERIFY = 1235,
        IDC_CLOSE = 2,
    };
    explicit CMXShortestDlg(QWidget* parent = nullptr);
    void OnVerify();
    void done(int nResult) override;

    CMXVectorEngine* m_pDataSet = nullptr;
    CMXUndoManager* m_pUndoManager = nullptr;
    // Holds the default length shown at the start and the result counts that decide on a redraw.
    CMXShortLineCheck m_check;

private:
    QLineEdit* m_wndLength = nullptr;
    QCheckBox* m_wndDelete = nullptr;
};

// Read-only report; Fill may be called again and replaces everything shown.
class CMXLayerCompositionDlg : public QDialog
{
public:
    enum
    {
        IDD = 251,
        IDC_LIST = 1011,
        IDC_ARCS = 1100,
        IDC_CIRCLES = 1098,
        IDC_ELLIPSES = 1099,
        IDC_LINES = 1003,
        IDC_POINTS = 1257,
        IDC_POLYGONS = 1258,
        IDC_TEXTS = 1106,
        IDC_SYMBOLS = 1097,
        IDC_TOTAL = 1259,
        IDC_USER_LINES = 1006,
    };
    explicit CMXLayerCompositionDlg(QWidget* parent = nullptr);
    // Lists every layer with its group and count; counts the entities by type.
    void Fill(const CMXVectorEngine* pDataSet);

private:
    void SortBy(int nColumn);

    QTreeWidget* m_wndList = nullptr;
    // Column of the last sort, -1 before the first one; together with m_bAscending it decides
    // whether a click reverses the order.
    int m_nSortColumn = -1;
    bool m_bAscending = true;
};

// Collects the choices for making entities at crossings and checks that the layers exist and
// differ; the making itself is left to the caller.
class CMXMakeCrossEntityDlg : public QDialog
{
public:
    enum
    {
        IDD = 9163,
        IDC_POINTS = 1540,
        IDC_FACES = 1541,
        IDC_SOURCE = 1549,
        IDC_REFERENCE = 1548,
        IDC_TARGET = 1227,
        IDC_OK = 1,
    };
    explicit CMXMakeCrossEntityDlg(QWidget* parent = nullptr);
    void SetVectorEngine(CMXVectorEngine* pDataSet);
    void OnCrossPoints();
    void OnCrossFaces();
    void accept() override;

    // The choices after OK.
    int m_nEntityType = 1;
    // Borrowed layers in the order typed; empty when points were chosen.
    std::vector<CMXSystemLayer*> m_arrSources;
    std::vector<CMXSystemLayer*> m_arrReferences;
    CMXSystemLayer* m_pTarget = nullptr;

private:
    CMXVectorEngine* m_pDataSet = nullptr;
    QRadioButton* m_wndPoints = nullptr;
    QRadioButton* m_wndFaces = nullptr;
    QLineEdit* m_wndSource = nullptr;
    QLineEdit* m_wndReference = nullptr;
    QComboBox* m_wndTarget = nullptr;
    QWidget* m_wndOK = nullptr;
};
