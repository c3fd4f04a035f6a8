/* A C caller of the library: writes a small map file and reads it back.
 * Usage: folium_c_round_trip <file>; exit status 0 when everything came back. */
#include "Folium/ZRD.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* Check only counts and goes on, so one run can report several failures; main turns the count into
   the exit status. */
static int g_failures = 0;

static void Check(int condition, const char* what)
{
    if (!condition) {
        fprintf(stderr, "failed: %s\n", what);
        ++g_failures;
    }
}

static int WriteFile(const char* path)
{
    /* The initializer fills the rest of the array with zeros. They are written too, and they end
       the string that ReadFile compares. */
    char identifier[ZRD_FILE_IDENTIFIER_SIZE] = "C caller";
    char layerName[] = "ROAD";
    char label[] = "Main street";
    char empty[] = "";
    ZRDPoint points[3];
    points[0] = ZRDCreatePoint(100.0, 200.0, 0.0);
    points[1] = ZRDCreatePoint(150.5, 210.25, 1.0);
    points[2] = ZRDCreatePoint(-3.0, 4.0, 5.0);

    int file = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0)
        return 0;
    /* Stops at the first failure. ReadFile must read in this same order, since the reader is told
       which kind of record comes next. */
    int written = ZRDWriteFileIdentifier(file, identifier) && ZRDWriteHeader(file, ZRDCreateHeader(2)) &&
                  ZRDWriteLayerList(file, ZRDCreateLayerList(1, 4, layerName, 10)) &&
                  ZRDWriteEntityHead(file, ZRDCreateEntityHead(3, 1001, 1, 0, 0, 0)) &&
                  ZRDWriteLine(file, ZRDCreateLine(3, points)) &&
                  ZRDWriteEntityHead(file, ZRDCreateEntityHead(7, 1002, 1, 1, 5, 6)) &&
                  ZRDWriteText(file, ZRDCreateText(90, 3, 11, label, 0, empty, points[1]));
    /* close comes first so that it also runs when a write failed. */
    return close(file) == 0 && written;
}

static void ReadFile(const char* path)
{
    ZRDReader reader;
    Check(ZRDOpen(&reader, path), "open");

    char* identifier = ZRDReadFileIdentifier(&reader);
    Check(identifier != NULL && strcmp(identifier, "C caller") == 0, "identifier");
    ZRDFreeFileIdentifier(identifier);
    Check(ZRDReadHead(&reader) == 2, "header");

    ZRDLayerListEntry layer = ZRDReadLayerList(&reader);
    /* The length is tested before strcmp: after a failed read it is 0 and the name is NULL. The 4
       that was written comes back as 5, with the NUL. */
    Check(layer.layerNumber == 1 && layer.nameLength == 5 && strcmp(layer.name, "ROAD") == 0 && layer.value == 10,
          "layer list");
    ZRDFreeLayerList(layer);

    ZRDEntityHead head = ZRDReadEntityHead(&reader);
    Check(head.typeCode == 3 && head.id == 1001 && head.flag == 0, "line head");
    ZRDLine line = ZRDReadLine(&reader);
    /* The count guards the two array accesses behind it. */
    Check(line.pointCount == 3 && line.points[1].x == 150.5 && line.points[2].z == 5.0, "line");
    ZRDFreeLine(line);

    head = ZRDReadEntityHead(&reader);
    Check(head.typeCode == 7 && head.flag == 1 && head.extra[0] == 5 && head.extra[1] == 6, "text head");
    ZRDText text = ZRDReadText(&reader);
    Check(text.angle == 90 && text.firstLength == 12 && strcmp(text.first, "Main street") == 0 &&
              text.secondLength == 1 && text.insertionPoint.y == 210.25,
          "text");
    ZRDFreeText(text);

    Check(ZRDGetStatus(&reader) == ZRD_STATUS_OK, "status after the last record");
    /* Meant to fail: the END_OF_FILE status shows that less than a whole point is left after the
       last record. */
    ZRDReadPoint(&reader);
    Check(ZRDGetStatus(&reader) == ZRD_STATUS_END_OF_FILE, "status past the end");
    ZRDClose(&reader);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <file>\n", argv[0]);
        return 2;
    }
    Check(WriteFile(argv[1]), "write");
    ReadFile(argv[1]);
    /* The named file is overwritten and then removed, so it must not be one worth keeping. */
    unlink(argv[1]);
    if (g_failures == 0)
        printf("round trip through the C interface: ok\n");
    return g_failures == 0 ? 0 : 1;
}
