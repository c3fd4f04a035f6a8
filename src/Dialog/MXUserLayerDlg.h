#pragma once
// The layer-group dialog "유저 레이어": a new group's attributes, one group's changes,
// or (multiple mode) the common changes of several groups.
#include "Dialog/MXLayerDlgBase.h"

class CMXUserLayerDlg : public CMXLayerDlgBase
{
    Q_OBJECT
public:
    explicit CMXUserLayerDlg(QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    bool NameExists(const std::string& name) const override;
    const char* DuplicatePrefix() const override { return "레이어 그룹 : "; }
};
