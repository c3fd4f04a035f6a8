#pragma once
// The list of user line types that new lines can be drawn with, as the line type dialog
// changes it: the active-layer toolbar implements it.

class CMXUserLineStyle;

class IMXUserLineStyleList
{
public:
    virtual ~IMXUserLineStyleList() = default;
    // Makes the line type the current one; false when the list does not hold it.
    virtual bool SelectUserLineStyle(const CMXUserLineStyle* pStyle) = 0;
    // Puts the line type on the list; false when it is there already.
    virtual bool AddUserLineStyle(const CMXUserLineStyle* pStyle) = 0;
    // Takes the line type off the list and makes the first one current; false when the
    // list does not hold it or it is one of the built-in types.
    virtual bool RemoveUserLineStyle(const CMXUserLineStyle* pStyle) = 0;
};
