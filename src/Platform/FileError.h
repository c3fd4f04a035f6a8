#pragma once
// Why a file could not be written, in the system's own words, for the operator's
// message after a save failed.
#include <string>

// The system's reason why a file at the path cannot be written now ("Permission
// denied", "No such file or directory", "No space left on device"), found by trying
// the folder and the file; empty when nothing stands in the way.
std::string MXWriteFailureReason(const std::string& path);

// "<path> 파일을 저장하지 못했습니다." with the reason on a line of its own when one is known.
std::string MXSaveFailedMessage(const std::string& path);

// "<path> 파일을 저장하지 않았습니다.": a save the operator declined or cancelled, which
// wrote nothing and is no failure.
std::string MXSaveDeclinedMessage(const std::string& path);
