#pragma once
// Why a seed file was refused, for the operator's message.
#include <string>

// What the last CMXVectorEngine::ReadSeed or LoadSeedFile on this thread found wrong with
// its file and where: the record, the cause and the record's byte offset. Empty after a
// read that took the whole file.
std::string MXSeedReadFault();
