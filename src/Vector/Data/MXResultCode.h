#pragma once
// Result codes of the engine, record and file functions. Callers compare against
// these names; the values are the ones the files and callers have always used.
enum MXResultCode : int
{
    MX_RESULT_SUCCESS = 1,
    MX_RESULT_NOT_SEED_FILE = 2,
    MX_RESULT_FAILURE = 5,
    // The operator declined a question of the operation: nothing was written, and that
    // is no failure to report.
    MX_RESULT_CANCELLED = 6,
};
