#pragma once
// The value types and containers of the data model.
#include "Vector/MXMBR.h"
#include "Vector/MXVertex.h"
#include "Vector/MXVertexList.h"
#include "Vector/MXVertexVector.h"
