#pragma once
// The layer dialog "레이어": a new layer's attributes and group, one layer's changes, or
// (multiple mode) the common changes of several layers.
#include "Dialog/MXLayerDlgBase.h"

class CMXUserLayer;
class QCheckBox;

class CMXSystemLayerDlg : public CMXLayerDlgBase
{
    Q_OBJECT
public:
    explicit CMXSystemLayerDlg(QWidget* parent = nullptr);

    // The group selected at the start (the first one when null or not found).
    CMXUserLayer* m_pPreselectGroup = nullptr;
    // Index of the chosen group in the data set's group order.
    int m_nGroupIndex = 0;
    // 1 ticked, 0 cleared, 2 undetermined (multiple mode only).
    int m_nByLayer = 1;
    int m_nFill = 1;

protected:
    void OnInitDialog() override;
    void UpdateData(bool bSaveAndValidate) override;
    bool NameExists(const std::string& name) const override;
    const char* DuplicatePrefix() const override { return "레이어 : "; }

private:
    QComboBox* m_pGroup = nullptr;
    QCheckBox* m_pByLayer = nullptr;
    QCheckBox* m_pFill = nullptr;
};
