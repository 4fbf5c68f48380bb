// Why a file is not a whole table: the words the command-line tool refuses it
// with and the window adds to its file error.

#include "config/table_file_check.h"

#include "config/table_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace nv {
namespace {

std::vector<Byte> savedTable() {
    UnitImage image;
    image.buildStartupImage();
    return assembleTableFile(image);
}

TEST(TableFileCheck, NamesTheSizeOrThePartOfTheModelRecordThatIsWrong) {
    const std::string notTable = " bytes; a table file is 4116 bytes. Is it a table file (.tbl) saved by nv820 or NV820 Zeda?";
    struct Case {
        const char* what;
        void (*change)(std::vector<Byte>&);
        std::string problem;
    };
    const Case cases[] = {
        {"as saved", [](std::vector<Byte>&) {}, ""},
        {"a configuration byte changed", [](std::vector<Byte>& b) { b[2048 + 700] ^= 1; },
         "damaged: its model record does not match its configuration (sum). Use a backup, or read the unit again"},
        {"another model's name", [](std::vector<Byte>& b) { b[4096 + 4] = '7'; },
         "damaged: its model record does not match its configuration (model name). Use a backup, or read the unit again"},
        {"one byte short", [](std::vector<Byte>& b) { b.pop_back(); }, "4115" + notTable},
        {"one byte more", [](std::vector<Byte>& b) { b.push_back(0); }, "4117" + notTable},
        {"empty", [](std::vector<Byte>& b) { b.clear(); }, "0" + notTable},
    };
    test::ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Byte> bytes = savedTable();
        c.change(bytes);
        EXPECT_EQ(tableBytesProblem(bytes), c.problem);
        const std::string path = folder.file("t.tbl");
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        EXPECT_EQ(tableFileProblem(path), c.problem);
    }
}

TEST(TableFileCheck, SaysWhenThereIsNoFileToRead) {
    test::ScratchFolder folder;
    EXPECT_EQ(tableFileProblem(folder.file("missing.tbl")), "no such file");
    EXPECT_EQ(tableFileProblem(folder.str()), "not a plain file");
}

} // namespace
} // namespace nv
