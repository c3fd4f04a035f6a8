#pragma once
// The check both Q/A run dialogs make before a batch starts: every row of the source file
// set can be run.
class CQACommandList;
class CQAGraphicList;
class CQAIndexList;
class IMXOperationProgress;

// True when the set has rows, each row's sheet index number is in the index table (not
// looked up when each sheet's frame comes from the map itself), the target and each
// neighbour the row names are files (a neighbour given as "*" or left empty names none),
// and the class table has rows. Otherwise shows the first problem ("Table File이 없습니다.",
// "<n>번 Index가 존재하지 않습니다.", "<path>파일이 존재하지 않습니다.", "그래픽 검수 조건이
// 존재하지 않습니다.") and returns false. Steps the progress window (made and taken down
// by the caller) once per row.
bool QACheckSourceFileSet(const CQACommandList& commands, const CQAIndexList& index, bool bFrameFromMap,
                          const CQAGraphicList& classes, IMXOperationProgress& progress);
