#pragma once

// Symbols of the Linetrace shared library are hidden unless marked here.
#if defined(_WIN32)
#if defined(LINETRACE_BUILDING)
#define LINETRACE_EXPORT __declspec(dllexport)
#else
#define LINETRACE_EXPORT __declspec(dllimport)
#endif
#else
#define LINETRACE_EXPORT __attribute__((visibility("default")))
#endif
