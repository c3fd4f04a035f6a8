#pragma once
// Writes a data set as a seed file (its data-set part) for the tests that read one back.
#include "Vector/Data/MXRecordWriter.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>

inline bool WriteSeedFileAt(CMXVectorEngine& dataSet, const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    int nResult = MX_RESULT_FAILURE;
    {
        CMXRecordWriter writer(fd);
        nResult = dataSet.WriteSeed(writer, MX_SEED_VERSION_CURRENT);
    }
    ::close(fd);
    return nResult == MX_RESULT_SUCCESS;
}
