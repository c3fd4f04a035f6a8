#pragma once
// What the entity input tool reads from its modeless option dialogs. The dialogs live
// on the window side and implement these; the tool reads them at every click and mouse
// move, so it always sees what the controls show. Symbols and text styles cross by
// number: the tool looks the number up in the active data set when it uses it, so a
// definition removed while the dialog is open is never reached through a stale pointer.
#include <cstdint>
#include <string>

// Kinds of the circle input ("원 : 중심점" and "원 : 3점").
enum MXCircleKind : int
{
    MX_CIRCLE_BY_CENTRE = 0,
    MX_CIRCLE_BY_THREE_POINTS = 1,
};

class IMXCircleInputOptions
{
public:
    virtual ~IMXCircleInputOptions() = default;
    virtual int GetCircleKind() = 0;
    virtual bool IsSetRadius() = 0;
    virtual double GetRadius() = 0;
};

class IMXSymbolInputOptions
{
public:
    virtual ~IMXSymbolInputOptions() = default;
    // The number of the selected symbol; -1 when none is selected.
    virtual int GetSelectedSymbol() = 0;
    virtual double GetAngle() = 0;
    virtual double GetScaleX() = 0;
    virtual double GetScaleY() = 0;
};

class IMXTextInputOptions
{
public:
    virtual ~IMXTextInputOptions() = default;
    // The number of the selected text style; -1 when none is selected.
    virtual int GetTextStyle() = 0;
    virtual std::string GetText() = 0;
    // The vertical alignment value OR the horizontal one (MXTextBox.h).
    virtual std::uint8_t GetAlignment() = 0;
    virtual double GetAngle() = 0;
    // Empties the text and puts the keyboard focus on it.
    virtual void ClearText() = 0;
};
