#pragma once
// The two Q/A run dialogs. Each gathers what its engine's set-up takes and, when
// confirmed, holds it for the run: the Q/A 2.0 dialog the scale, the source file set (in
// its multi option dialog), the graphic and attribute tables; the Q/A 1.0 dialog the
// facility kind, the source file set, the layer miss table and the skip layers. Both check
// a source file set before they close, so a batch never starts on rows it cannot run.
#include "QA/QARecords.h"

#include <QDialog>

#include <memory>
#include <string>

class CQASourceFileSetEditor;
class QComboBox;
class QLineEdit;

// The multi option dialog (318) of the Q/A 2.0 run: its source file set editor.
class CQAMultiOptionDlg : public QDialog
{
public:
    enum
    {
        IDD = 318
    };
    explicit CQAMultiOptionDlg(QWidget* parent = nullptr);
    int DoModal();
    void OnInitDialog();

    CQASourceFileSetEditor& Editor() { return *m_pEditor; }

private:
    CQASourceFileSetEditor* m_pEditor = nullptr;
};

// The Q/A 2.0 run dialog (317).
class CQA20Dlg : public QDialog
{
public:
    enum
    {
        IDD = 317
    };
    explicit CQA20Dlg(QWidget* parent = nullptr);
    ~CQA20Dlg() override;
    int DoModal();
    void OnInitDialog();
    // "인접 파일": the multi option dialog; its rows are the run's whether confirmed or not.
    void OnNeighbours();
    void OnGraphicTable();
    void OnAttributeTable();
    // "옵션": the tolerance settings of the chosen scale.
    void OnOption();
    // "Q/A 실행": both tables named and readable, and a source file set that can be run.
    void OnOK();
    // The rows can be run: every file there, every sheet in the index table (unless the
    // sheet frames come from the maps), and a graphic table with rows.
    bool CheckSourceFileSet();

    short m_nScaleCode = 2;
    CQAGraphicList m_graphic;
    CQAAttributeList m_attributes;
    int m_nFrameOption = 0;
    bool m_bGraphicEdited = false;
    bool m_bAttributeEdited = false;
    std::string m_strGraphicPath;
    std::string m_strAttributePath;

    CQAMultiOptionDlg& MultiOption() { return *m_pMultiOption; }
    CQACommandList& Commands();
    CQAIndexList& Index();

private:
    void UpdateData();

    // Kept apart from the dialog's own controls (its buttons share their ids); it is
    // shown over this dialog.
    std::unique_ptr<CQAMultiOptionDlg> m_pMultiOption;
    QComboBox* m_pScale = nullptr;
    QLineEdit* m_pGraphicPath = nullptr;
    QLineEdit* m_pAttributePath = nullptr;
};

// The Q/A 1.0 run dialog (214) of the facilities engine.
class CQA10Dlg : public QDialog
{
public:
    enum
    {
        IDD = 214
    };
    explicit CQA10Dlg(QWidget* parent = nullptr);
    int DoModal();
    void OnInitDialog();
    // "Setting": the layer miss table editor on the run's class table.
    void OnLayerMissTable();
    // "Option": the tolerance settings of the chosen kind.
    void OnOption();
    // "Q/A Execute": closes only when the source file set can be run.
    void OnOK();

    short m_nKind = 4;
    CQAGraphicList m_layerMiss;
    std::string m_strLayerMissPath;
    CQAGraphicList m_skipLayers;
    std::string m_strSkipLayerPath;

    CQASourceFileSetEditor& Editor() { return *m_pEditor; }

private:
    void UpdateData();

    CQASourceFileSetEditor* m_pEditor = nullptr;
    QComboBox* m_pKind = nullptr;
    QLineEdit* m_pLayerMissPath = nullptr;
};
