#pragma once
// A timing run of the program for the benchmarks: with KARTOVIA_TIMING_RUN set in the
// environment, the program opens its command-line map as it always does and reports,
// on its standard output, when the map view has painted its first frame; then it ends
// at once (the open map is left in memory, as a closing program drops it). Without the
// variable nothing changes. Modes:
//   first-frame  end after the first painted frame of the map;
//   reopen       then open the same file again as File > Open does, wait for that
//                frame, and render the whole map once more (a later full frame);
//   edit-undo    then delete an entity near the middle of the view with the delete tool
//                as the operator clicks it, Undo and Redo it through the frame's commands
//                (each waiting for its frame), and render the whole map once more: the
//                time from each step to the end of its frame, whether the view drew the
//                step again in part, and how many pixels the last step's picture differs
//                from the whole render's (0: the same picture).
// Each report is one line "kartovia_timing <name>=<value> ...": times are CLOCK_MONOTONIC
// in nanoseconds (the clock the parent's steady_clock reads) or durations in ms, memory
// in kB.
class CKartoviaApp;

// Call after InitInstance, before the event loop runs.
void MXStartTimingRun(CKartoviaApp& app);
