#pragma once
// A report list whose rows show texts and a colour swatch: column 0 left-aligned,
// columns 1, 2, 4 and 5 centred, column 3 a swatch filled with the row's fill colour
// and outlined in its outline colour. The host dialog owns the row records.
#include <QTreeWidget>
#include <cstdint>
#include <string>

// Colours are Windows RGB values (0x00BBGGRR), as the tables store them.
struct MXColorListRecord
{
    std::uint16_t wId = 0;
    std::string strColumn0;
    std::string strColumn1;
    std::string strColumn2;
    std::uint32_t crFill = 0;
    std::string strColumn4;
    std::string strColumn5;
    std::uint32_t crOutline = 0;
};

QColor MXColorFromRgbValue(std::uint32_t rgb);

class CMXColorListCtrl : public QTreeWidget
{
public:
    enum
    {
        SWATCH_COLUMN = 3,
        COLUMN_COUNT = 6
    };

    explicit CMXColorListCtrl(QWidget* parent = nullptr);

    // Inserts a row showing the record (borrowed: the host keeps it alive while the row
    // exists); returns the row.
    int InsertRecord(int nRow, const MXColorListRecord* record);
    const MXColorListRecord* GetRecord(int nRow) const;
};
