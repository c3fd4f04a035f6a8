#pragma once
// Replaces the files of a group that belong together (a shapefile's .shp, .shx, .dbf, .cpg
// and .prj) by new ones all or none, also when the program is killed half-way.
//
// While the files change places, a marker file names every target, whether it had a file
// before and the new file meant for it, with the process that writes them. The files
// there step aside under "<target>.kvold" until every new one has taken its place; then
// the marker goes, and with it the files set aside. A marker left by a program that no
// longer runs means the replacement stopped half-way: Settle puts every file set aside
// back and removes what was placed, so the group is the one before the save. Files set
// aside without a marker belong to a replacement that was complete: they are removed.
#include <string>
#include <vector>

class CMXFileGroupCommit
{
public:
    explicit CMXFileGroupCommit(std::string markerPath);

    // A target and the new file that replaces it (empty: the target goes).
    void Add(std::string target, std::string made);
    // Every target replaced, or none: false (every target as it was; the new files not
    // placed stay where they are, for the caller to remove) when the marker could not be
    // written or a file could not be moved.
    bool Run();

    // A replacement left by a program that was killed while it ran, finished as said
    // above; targets: the files the group may hold (their files set aside are looked for
    // when there is no marker). What was done, for the operator (empty: nothing was
    // left). A replacement a running program is making is left alone.
    static std::string Settle(const std::string& markerPath, const std::vector<std::string>& targets);

    // Called with the number of files moved or removed so far at each such step of Run:
    // where a test stops the program as a kill would.
    using StepHook = void (*)(int nSteps);
    static void SetStepHook(StepHook hook);

private:
    struct Target
    {
        std::string path;
        std::string made;
        bool bHadFile = false;
    };
    bool WriteMarker() const;

    std::string m_strMarker;
    std::vector<Target> m_targets;
};

// The marker of a shapefile's save (beside its .shp).
std::string MXShapefileSaveMarker(const std::string& shpPath);
// A save of the shapefile that a killed program left half-way, settled (its files again
// those before it); what was done, for the operator (empty: nothing was left).
std::string MXSettleInterruptedShapefileSave(const std::string& shpPath);
// The name, without extension, of the new files a shapefile's save writes beside it.
std::string MXShapefileSaveTempBase(const std::string& shpPath);
// Removes the new files of a save of the shapefile that was killed before they took their
// places (only when no program can be saving it: the caller holds the map); the names of
// those removed.
std::vector<std::string> MXRemoveUnfinishedShapefileSave(const std::string& shpPath);
