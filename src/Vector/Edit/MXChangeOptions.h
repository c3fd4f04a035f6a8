#pragma once
// What the change tools read from their modeless dialogs: the height of the change-height
// tool, the change flags and values of the entity-information tool and of the change-text
// tool. The dialogs live on the window side and implement these; they hold numbers (layer
// and style numbers), never pointers into a data set, so a value read after the data set
// changed can at worst name a layer or style that is gone, which the tool then refuses.
#include <cstdint>
#include <string>

// Bits of IMXChangeEntityInfoOptions::GetChangeFlags.
enum MXEntityInfoChange : int
{
    MX_CHANGE_LAYER = 1,
    MX_CHANGE_BYLAYER = 2,
    MX_CHANGE_COLOR = 4,
    MX_CHANGE_LINE_TYPE = 8,
    MX_CHANGE_WIDTH = 16,
};

// The two choices of the by-layer radios.
enum MXByLayerChoice : int
{
    MX_BYLAYER_SET = 0,   // "레이어별 설정": draw by layer (and optionally move to a layer)
    MX_BYLAYER_CLEAR = 1, // "객체별 설정": the entity's own style
};

// Bits of IMXChangeTextOptions::GetChangeFlags.
enum MXTextChange : int
{
    MX_CHANGE_TEXT_STYLE = 1,
    MX_CHANGE_ALIGNMENT = 2,
    MX_CHANGE_ANGLE = 4,
    MX_CHANGE_STRING = 8,
};

class IMXChangeHeightOptions
{
public:
    virtual ~IMXChangeHeightOptions() = default;
    // Reads the height field; false (with the standard message shown) when it holds no number.
    virtual bool GetHeight(double& dHeight) = 0;
};

class IMXChangeEntityInfoOptions
{
public:
    virtual ~IMXChangeEntityInfoOptions() = default;
    // Reads the controls; MXEntityInfoChange bits.
    virtual int GetChangeFlags() = 0;
    virtual int GetByLayerChoice() = 0;
    virtual short GetLayerNumber() = 0;
    virtual std::uint32_t GetColor() = 0;
    virtual int GetLineType() = 0;
    virtual int GetWidth() = 0;
    // The dialog's apply button ("변경").
    virtual void EnableApply(bool bEnable) = 0;
};

class IMXChangeTextOptions
{
public:
    virtual ~IMXChangeTextOptions() = default;
    // Reads the controls; false (with the standard message shown) when the angle field
    // holds no number from 0 to 360. nFlags: MXTextChange bits.
    virtual bool GetChangeFlags(int& nFlags) = 0;
    // The number of the chosen text style; -1 when the list is empty.
    virtual short GetTextStyleNumber() = 0;
    // The alignment byte: the vertical choice's bit OR the horizontal one's.
    virtual std::uint8_t GetAlignment() = 0;
    virtual double GetAngle() = 0;
    virtual std::string GetText() = 0;
    virtual void EnableApply(bool bEnable) = 0;
};
