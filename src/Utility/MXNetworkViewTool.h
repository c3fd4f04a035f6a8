#pragma once
// The network order tool: shows the direction of every line of the network ("s" at its
// start, "e" at its end) on a layer "NETWORK" of the network's user layer, marks a picked
// line's ends with "S" and "E", and on the next click reverses the marked lines. The
// layer and its texts are the tool's own: they leave the map when the tool ends.
//
// A reversed line keeps its id and UFID; the line it replaces goes to the history as one
// undo step, so nothing the history may point to is freed.
#include <cstdint>
#include <string>

class CMXCursorList;
class CMXNetworkInfo;
class CMXSystemLayer;
class CMXUndoManager;
class CMXVectorEngine;
class CMXVertex;

class CMXNetworkViewTool
{
public:
    static constexpr const char* kLayerName = "NETWORK";
    // COLORREF (0x00BBGGRR) of the texts.
    static constexpr std::uint32_t kStartColor = 0xE184FF; // RGB(255, 132, 225)
    static constexpr std::uint32_t kEndColor = 0xACE9FF;   // RGB(255, 233, 172)
    static constexpr std::uint32_t kMarkColor = 0xFFFFB1;  // RGB(177, 255, 255)
    static constexpr std::uint8_t kStartAlignment = 0x80;
    static constexpr std::uint8_t kEndAlignment = 0x20;
    // The undo step's operation code (the tool's view mode).
    static constexpr short kOperation = 0x1041;

    virtual ~CMXNetworkViewTool();

    // Makes the network layer in the network's user layer and writes the direction texts
    // of every record. 0 when the data set has no user layer of the network's name.
    int Init(CMXVectorEngine* pDataSet, CMXNetworkInfo* pNetworkInfo, CMXUndoManager* pUndoManager);
    // A click with the picked entities: marks the ends of the picked lines of the network
    // (state 0), or reverses the picked lines (state 1). True when the map changed.
    bool OnClick(const CMXCursorList& picked);
    // Takes the marks away (only while a line is marked); true when the map changed.
    bool OnRightClick();
    // Replaces the "S" and "E" marks.
    void MarkEnds(double dStartX, double dStartY, double dEndX, double dEndY);
    // The network layer leaves the map with its texts; true when there was one.
    bool RemoveLayer();

    CMXSystemLayer* GetLayer() const;
    int GetMarkState() const { return m_nMarkState; }
    int GetStartMarkId() const { return m_nStartMark; }
    int GetEndMarkId() const { return m_nEndMark; }

private:
    // Adds a direction text to the network layer; its id, 0 when refused.
    int AddText(const char* pszText, double dX, double dY, std::uint32_t crColor, std::uint8_t byAlignment);
    void RemoveMarks();

    CMXVectorEngine* m_pDataSet = nullptr;
    CMXNetworkInfo* m_pNetworkInfo = nullptr;
    CMXUndoManager* m_pUndoManager = nullptr;
    short m_nLayerId = -1;
    std::int16_t m_nTextStyleId = 1;
    int m_nMarkState = 0;
    // Whole ids of the "S" and "E" texts, 0 when none.
    int m_nStartMark = 0;
    int m_nEndMark = 0;
};
