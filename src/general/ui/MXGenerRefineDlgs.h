#pragma once
// The parameter dialogs of the refinement commands and the text-style merge dialog, and
// the window side of IMXRefineDialogs.
#include "general/MXGenerRefineDialogs.h"
#include "general/ui/MXGenerParameterDlgs.h"

#include <functional>
#include <memory>
#include <vector>

class QListWidget;
class CMXTextStyle;
class CMXTextStyleList;
class CMXVectorEngine;

class CMXRefinLengthSingleDlg : public CMXGenerParameterDlg
{
public:
    enum
    {
        IDD = 9135
    };
    explicit CMXRefinLengthSingleDlg(QWidget* parent = nullptr);
    double m_dLength = 24.9;

private:
    void ShowValues() override;
    bool ReadValues() override;
    QLineEdit* m_pEdit = nullptr;
};

class CMXRefinLengthMultiDlg : public CMXGenerParameterDlg
{
public:
    enum
    {
        IDD = 9031
    };
    explicit CMXRefinLengthMultiDlg(QWidget* parent = nullptr);
    MXLengthMultiParams m_params;

private:
    void ShowValues() override;
    // Length above 0 and Angle 0 to 360, each refused with its message.
    bool ReadValues() override;
    QLineEdit* m_pAngle = nullptr;
    QLineEdit* m_pLength = nullptr;
};

class CMXRefinAreaDlg : public CMXGenerParameterDlg
{
public:
    enum
    {
        IDD = 9001
    };
    explicit CMXRefinAreaDlg(QWidget* parent = nullptr);
    double m_dArea = 2500.0;

private:
    void ShowValues() override;
    bool ReadValues() override;
    QLineEdit* m_pEdit = nullptr;
};

class CMXMergeZValueDlg : public CMXGenerParameterDlg
{
public:
    enum
    {
        IDD = 9091
    };
    explicit CMXMergeZValueDlg(QWidget* parent = nullptr);
    // A new sub interval makes the main interval five times it.
    void OnChangeSubInterval();
    MXContourParams m_params;

private:
    void ShowValues() override;
    // Whole numbers; an interval of 0 or less is refused (every elevation is divided by
    // both).
    bool ReadValues() override;
    bool m_bShowing = false;
};

// "Merge : Text": the text styles of a seed file lend font, width and height to the
// equally named styles of the data set.
class CMXMergeTextDlg : public QDialog
{
public:
    enum
    {
        IDD = 9051
    };
    explicit CMXMergeTextDlg(QWidget* parent = nullptr);
    ~CMXMergeTextDlg() override;
    int DoModal();

    void OnInitDialog();
    void OnBrowseSeed();
    // Reads the seed file into a new seed data set (none when it cannot be read).
    void LoadSeed(const std::string& path);
    void FillStyleList();
    void OnSelchangeStyle();
    void OnApply();

    // The active data set's styles (not owned), set by the view.
    CMXTextStyleList* m_pTargetStyles = nullptr;
    std::unique_ptr<CMXVectorEngine> m_pSeed;
    std::string m_strSeedPath;
    int m_nScaleFrom = 5000;
    int m_nScaleTo = 25000;
    // Asked after Apply changed styles: the view's full redraw.
    std::function<void()> m_fnRedraw;
    // Asked when Apply changed at least one style: marks the data set modified.
    std::function<void()> m_fnModified;

private:
    void ShowStyle(const CMXTextStyle* style);
    QLineEdit* m_pPath = nullptr;
    QListWidget* m_pList = nullptr;
    std::vector<const CMXTextStyle*> m_listed;
};

class CMXRefineDialogsQt : public IMXRefineDialogs
{
public:
    bool AskLengthSingle(double& dLength) override;
    bool AskLengthMulti(MXLengthMultiParams& params) override;
    bool AskArea(double& dArea) override;
    bool AskContour(MXContourParams& params) override;
};

void MXInstallRefineDialogs();
