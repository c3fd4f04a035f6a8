#pragma once
// What a TIFF file's header promises against what the file holds: a header can claim
// any size, so buffers are sized only once the file is seen to hold the data.
#include <string>

// Why the first image of the TIFF at the path cannot be shown (its data runs past the
// end of the file, the file holds far too little for the size its header gives, or a
// row is too wide to decode); empty when it can be read or is no TIFF at all.
std::string MXTiffFileProblem(const std::string& path);
