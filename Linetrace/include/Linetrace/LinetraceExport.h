#pragma once

// Symbols of the Linetrace shared library are hidden unless marked here.
#define LINETRACE_EXPORT __attribute__((visibility("default")))
