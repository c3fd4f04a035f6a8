/* A library that leaves a mark when a process loads it: it writes the file named by
   KARTOVIA_LOAD_PROBE_MARKER. Tests use it to show that a path never makes a driver load
   a library. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void kartovia_load_probe(void)
{
    const char* marker = getenv("KARTOVIA_LOAD_PROBE_MARKER");
    if (!marker)
        return;
    FILE* file = fopen(marker, "w");
    if (file)
        fclose(file);
}

/* The entry point SQLite looks for when it loads an extension. */
int sqlite3_extension_init(void* db, char** error, const void* api)
{
    (void)db;
    (void)error;
    (void)api;
    return 0;
}
