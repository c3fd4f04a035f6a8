#pragma once
// What the undo manager needs of the document's map file set: the number of the active
// data set and the data set with a given number. The map file set implements it.
class CMXVectorEngine;

class IMXDataSetDirectory
{
public:
    virtual ~IMXDataSetDirectory() = default;
    virtual short GetActiveId() const = 0;
    // Null when the set holds no data set with that number.
    virtual CMXVectorEngine* FindById(short nId) = 0;
};
