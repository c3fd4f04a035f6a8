#pragma once
// Why a seed file was refused, for the operator's message.
#include <string>

// What the last CMXVectorEngine::ReadSeed or LoadSeedFile on this thread found wrong with
// its file and where: the record, the cause and the record's byte offset. Empty after a
// read that took the whole file.
std::string MXSeedReadFault();

// Why a seed file did not open at all.
inline constexpr char MX_SEED_NOT_OPENED[] = "파일이 없거나 비어 있거나 읽을 수 없습니다.";

// The refusal of a seed file, as every path that reads one words it: the file, then why
// (MX_SEED_NOT_OPENED, or the fault the seed reader found and where).
std::string MXSeedRefusal(const std::string& path, const std::string& why);
// Why the seed file at the path, just refused by a read on this thread, could not be
// read: MX_SEED_NOT_OPENED when it does not open at all, else MXSeedReadFault().
std::string MXWhySeedNotRead(const std::string& path);
