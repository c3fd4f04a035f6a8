#pragma once
// The value types and containers of the data model.
#include "Vector/Data/MXMBR.h"
#include "Vector/Data/MXVertex.h"
#include "Vector/Data/MXVertexList.h"
#include "Vector/Data/MXVertexVector.h"
