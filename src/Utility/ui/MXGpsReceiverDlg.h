#pragma once
// The modeless "GPS Receiver" dialog (376): reads a GPS receiver on a serial port, shows
// the current position as GRS80 TM coordinates on the central origin and stores
// positions as points, numbered ("저장") or, with auto-save on, every position received.
#include "GPS/MXNmea.h"
#include "Utility/MXGpsConversion.h"

#include <QDialog>

#include <functional>
#include <memory>

class CGpsCatch;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CMXGpsReceiverDlg : public QDialog
{
    Q_OBJECT
public:
    enum
    {
        IDD = 376,
        IDC_PORT = 1555,
        IDC_BAUD = 1554,
        IDC_POSITION_ID = 1567,
        IDC_X = 1565,
        IDC_Y = 1563,
        IDC_AUTO_SAVE = 1568,
        IDC_RECEIVE = 1552,
        IDC_SAVE = 1564,
        IDC_DEVICE = 1556,
    };
    // What the owner does with a stored position: the id (MX_GPS_NO_ID for an unnumbered
    // one) and the plane coordinates.
    using StoreHandler = std::function<void(int nId, double x, double y)>;

    // Makes the two transformation objects; a warning says so when they cannot be had.
    explicit CMXGpsReceiverDlg(QWidget* pParent = nullptr);
    // Stops the reader.
    ~CMXGpsReceiverDlg() override;

    void SetStoreHandler(StoreHandler handler) { m_store = std::move(handler); }

    // "수신" starts reading the port, "멈춤" stops it.
    void OnReceive();
    void OnSave();
    // A position of the reader (on the dialog's thread).
    void OnGpsPosition(const MXGpsFix& fix);
    // Stops reading and hides the dialog ("닫기", Escape).
    void accept() override;
    void reject() override;

    bool IsReceiving() const;
    double GetX() const { return m_dX; }
    double GetY() const { return m_dY; }
    int GetPositionId() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void StopReceiving();
    void ShowValues();
    void ShowDevice();

    StoreHandler m_store;
    CMXGpsConversion m_conversion;
    std::unique_ptr<CGpsCatch> m_pReader;
    double m_dX = 0.0;
    double m_dY = 0.0;
    // A position has come since "수신": "저장" has something to store.
    bool m_bHavePosition = false;
    // The operator has been told that positions cannot be converted.
    bool m_bToldUnconverted = false;

    QSpinBox* m_wndPort = nullptr;
    QLabel* m_wndDevice = nullptr;
    QComboBox* m_wndBaud = nullptr;
    QSpinBox* m_wndPositionId = nullptr;
    QLineEdit* m_wndX = nullptr;
    QLineEdit* m_wndY = nullptr;
    QCheckBox* m_wndAutoSave = nullptr;
    QPushButton* m_wndReceive = nullptr;
    QPushButton* m_wndSave = nullptr;
};
