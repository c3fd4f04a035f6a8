#pragma once
// The "Make Hole Polygon" dialog: its Make button lets the running hole-polygon tool make
// the hole polygons of the picked polygons (through the active view); closing it ends the
// tool. Modeless, made hidden with the main frame and shown by the command.
#include "Dialog/MXInputDialogSupport.h"

#include <QDialog>

class CMXMakeHolePolygonDlg : public QDialog
{
public:
    enum
    {
        IDD = 267,
        IDC_MAKE = 1267
    };
    explicit CMXMakeHolePolygonDlg(QWidget* parent = nullptr);
    ~CMXMakeHolePolygonDlg() override;

    void OnMake();
    // Enter keeps the dialog; Esc and the close box end the tool.
    void accept() override {}
    void reject() override;

    MXViewMessageSender m_fnSend;
};
