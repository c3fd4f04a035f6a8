// Workbooks of the attribute import: any bytes as an .xlsx file, its sheets looked up by
// the names the seed workbooks use and rows found by number and by text keys.
#include "Database/MXWorkbookStore.h"
#include "FuzzFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzFile file("book.xlsx");
    if (!file.Write(data, size))
        return 0;
    CMXWorkbookStore book;
    if (book.Open(file.Path()) != 1)
        return 0;
    // The first name stands for the key and is not looked up.
    const MXStringArray names = {"", "ID", "NAME", "missing"};
    for (const char* sheet : {"A001", "A001$", "Sheet1", ""}) {
        book.GetFieldCount(sheet);
        book.HasColumn(sheet, "ID");
        for (const char* key : {"1", "17", "x", "", "99999999999999999999"})
            if (const auto values = book.GetValuesByFieldNames(sheet, key, names))
                if (values->size() != names.size())
                    __builtin_trap();
    }
    book.Close();
    return 0;
}
