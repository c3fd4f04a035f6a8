#pragma once
// The line network of one user layer: for every line, the lines that touch its start and
// those that touch its end (ends within 0.01 of each other in x and in y). The document
// holds one network, built on request and kept until the next build or until the document
// closes; it is not saved. Line ends are found through a hash of their cells, so a large
// layer is not compared line by line.
//
// The network display shows, for a clicked line, the lines at its start and at its end in
// two colours of their own. It keeps only the ids of what it shows, and the map view draws
// them over the map: no entity's colour or style is touched.
#include "Vector/Data/MXVertex.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CMXCursorList;
class CMXEntity;
class CMXSelect;
class CMXUserLayerList;
class CMXVectorEngine;

class CMXNetworkRecord
{
public:
    virtual ~CMXNetworkRecord() = default;

    // Append the id text; return 1.
    short AddStartLink(const std::string& id);
    short AddEndLink(const std::string& id);
    void ClearLinks();

    // Ids (decimal text) of the lines touching this line's start and end.
    std::vector<std::string> m_arrStartLinks;
    std::vector<std::string> m_arrEndLinks;
    // This line's entity id as decimal text, the whole id.
    std::string m_strId;
    double m_dStartX = 0.0;
    double m_dStartY = 0.0;
    double m_dEndX = 0.0;
    double m_dEndY = 0.0;
};

// A record with the ends and the id text and no links.
std::unique_ptr<CMXNetworkRecord> MXCreateNetworkRecord(double dStartX, double dStartY, double dEndX, double dEndY,
                                                        const std::string& id);

class CMXNetworkInfo
{
public:
    // Ends of lines closer than this in x and in y touch.
    static constexpr double kTolerance = 0.01;

    CMXNetworkInfo() = default;
    virtual ~CMXNetworkInfo();
    CMXNetworkInfo(const CMXNetworkInfo&) = delete;
    CMXNetworkInfo& operator=(const CMXNetworkInfo&) = delete;

    // Builds the records of the user layer the chosen text names: the text up to its first
    // "(", without trailing blanks (the dialog lists "name ( description )"). Returns 0.
    short Build(const std::string& chosenText);
    // Every record goes.
    void Clear();
    CMXNetworkRecord* AddRecord(double dStartX, double dStartY, double dEndX, double dEndY, const std::string& id);
    // A record with the ends and the links of the candidate lines touching them. Returns 1.
    short BuildRecord(const CMXVertex& start, const CMXVertex& end, const std::string& id);
    // The first record of the id text; null when none.
    CMXNetworkRecord* FindRecordById(const std::string& id) const;
    // The first record whose start (which = 1), or else end (which = 2), lies within the
    // tolerance of the point; null when none.
    CMXNetworkRecord* FindRecordByEndPoint(double dX, double dY, int& which) const;

    int GetRecordCount() const { return static_cast<int>(m_arrRecords.size()); }
    // Null outside the records.
    CMXNetworkRecord* GetRecord(int nIndex) const;
    const std::string& GetLayerName() const { return m_strLayerName; }

    // The records, in build order.
    std::vector<std::unique_ptr<CMXNetworkRecord>> m_arrRecords;
    // The entities of the chosen user layer during a build (not owned).
    std::vector<CMXEntity*> m_arrCandidates;
    // The active data set's user layers, set before a build (not owned).
    CMXUserLayerList* m_pUserLayerList = nullptr;
    // The user layer of the last build.
    std::string m_strLayerName;

private:
    using CellKey = std::uint64_t;
    // The line candidates by the cells of their two ends.
    void IndexCandidates();
    // The candidate lines (by position) with an end within the tolerance of the point,
    // in candidate order, each once.
    void CandidatesAt(double dX, double dY, std::vector<int>& out) const;
    std::unordered_map<CellKey, std::vector<int>> m_endCells;
    bool m_bIndexed = false;
    std::unordered_map<std::string, std::size_t> m_byId;
};

class CMXNetworkDisplay
{
public:
    // COLORREF (0x00BBGGRR) of the lines at the clicked line's start (cyan) and end (yellow).
    static constexpr std::uint32_t kStartColor = 0xFFFF00;
    static constexpr std::uint32_t kEndColor = 0x33FFFF;

    // A line the display shows, by id, and its colour.
    struct Mark
    {
        int nId;
        std::uint32_t crColor;
    };

    virtual ~CMXNetworkDisplay() = default;

    void Attach(CMXVectorEngine* pDataSet, CMXNetworkInfo* pNetworkInfo, CMXSelect* pSelect);
    // The first selected entity's network: its start links and end links join the marks
    // (those of earlier clicks stay until Reset). Without a record, says "Network 정보를 가지고 있지 않습니다!" and
    // marks nothing; false.
    bool Highlight(const CMXCursorList& selected, int nSelectState);
    // No marks any more.
    void Reset();
    // The marks of the last highlight (an id whose entity has left the map since is
    // passed over by whoever draws them).
    const std::vector<Mark>& GetMarks() const { return m_arrMarks; }

    CMXVectorEngine* m_pDataSet = nullptr;
    CMXNetworkInfo* m_pNetworkInfo = nullptr;
    CMXSelect* m_pSelect = nullptr;

private:
    std::vector<Mark> m_arrMarks;
};
