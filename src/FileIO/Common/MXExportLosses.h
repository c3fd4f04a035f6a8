#pragma once
// What an export cannot write of a data set, one line per kind with its count, and the
// one question asked with those lines before anything is written: an operator who
// declines it keeps every file as it was.
#include <string>
#include <vector>

class CMXVectorEngine;

// The forms a data set is written in, as far as what they leave out differs.
enum class MXExportForm
{
    // Lines of user line styles, placements of symbols the map does not define, records
    // without geometry.
    Dxf,
    // The same, and polygons, which are written as a closed line per ring.
    Dgn,
    // Circles, ellipses, arcs and lines of user line styles (none is written), placements
    // of symbols the map does not define (written as points), records without geometry.
    Zrm,
    // The map's own form: placements of symbols the map does not define (dropped when the
    // file is read), records without geometry.
    Seed,
};

// Empty when the form holds the data set whole.
std::vector<std::string> MXExportLosses(const CMXVectorEngine& dataSet, MXExportForm form);

// Asks, when there are losses, whether to write the path all the same: "<path>", "<what>
// 파일에는 지도의 일부가 그대로 저장되지 않습니다.", the losses a line each, and "계속
// 진행하시겠습니까?". True when there are none, when the operator goes on, or when the
// write has been asked about already (CMXExportLossesAsked); a run without a window
// goes on when bBatchGoesOn.
bool MXConfirmExportLosses(const CMXVectorEngine& dataSet, const std::string& path, const std::string& what,
                           const std::vector<std::string>& losses, bool bBatchGoesOn = true);

// Made by a command that has put what the write of the data set to the path leaves out
// to the operator in a question of its own (a save that also offers another form): while
// it lives the writers do not ask about it again.
class CMXExportLossesAsked
{
public:
    CMXExportLossesAsked(const CMXVectorEngine& dataSet, const std::string& path);
    ~CMXExportLossesAsked();
    CMXExportLossesAsked(const CMXExportLossesAsked&) = delete;
    CMXExportLossesAsked& operator=(const CMXExportLossesAsked&) = delete;

    static bool Covers(const CMXVectorEngine& dataSet, const std::string& path);

private:
    const CMXVectorEngine* m_pDataSet;
    std::string m_strPath;
    const CMXExportLossesAsked* m_pOuter;
};
