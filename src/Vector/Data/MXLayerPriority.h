#pragma once
// The order in which system layers are drawn (first number drawn first), with the data
// set's current display window. Only the numbers are stored.
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXMBR.h"

class CMXRecordReader;
class CMXRecordWriter;
class CMXUserLayerList;

class CMXLayerPriorityList : public CMXNumberList
{
public:
    // A 32-bit count, then each number widened to 32 bits with its sign;
    // MX_RESULT_SUCCESS.
    int Write(CMXRecordWriter& writer) const;
    // Appends the stored numbers (the low 16 bits of each value) to what the list holds.
    // MX_RESULT_FAILURE, with the list unchanged and the reader where the record began,
    // when the record is not all there.
    int Read(CMXRecordReader& reader);

    // Removes every occurrence of the number; returns how many there were.
    int RemoveNumber(short nNumber);
    // Reconciles the list with the data set's layers: each number keeps only its last
    // occurrence, numbers of no system layer leave, and the numbers of layers that are
    // missing are appended in layer order (user layers in order, each one's system layers
    // in order). Afterwards every existing layer's number is there exactly once.
    void CheckLayerPriority(const CMXUserLayerList& userLayers);
    // Position of the first occurrence of the number; -1 when it is not listed.
    int IndexOf(short nNumber) const;
    // Puts the number before the one at the index (at the end when the index is not below
    // the count).
    void InsertAt(int nIndex, short nNumber);

    // The data set's current display window; empty when made, never stored.
    CMXMBR m_mxViewWindow;
};
