// The nv820 program itself (its exit status as a shell sees it), and the
// progress board's two forms: plain lines, and bars on a terminal.

#include "cli/progress_board.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace nv::test {
namespace {

// The built program runs through the shell with all its output thrown away; a run ended by a
// signal gives -1, not an exit status.
int programStatus(const std::string& arguments) {
    const std::string command = std::string(NV820_PROGRAM) + " " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(NvProgram, ExitStatusAsTheShellSeesIt) {
    EXPECT_EQ(programStatus("--help"), 0);
    EXPECT_EQ(programStatus("write --help"), 0);
    // With no arguments the program exits 2, the same as for an unknown command.
    EXPECT_EQ(programStatus(""), 2);
    EXPECT_EQ(programStatus("frobnicate"), 2);
    EXPECT_EQ(programStatus("show /nonexistent/unit.tbl"), 2);
}

// Plain output prints a line only for a new step, a message and the finish: progress counts, the "
// Ready" step and the repeated Write step print nothing.
TEST(ProgressBoard, PlainLinesGiveEachStepOnceAndEachMessage) {
    std::ostringstream out;
    {
        // The board's scope ends before out is read, so whatever its destructor writes is in the
        // text.
        cli::ProgressBoard board(out, false);
        const int row = board.addRow("COM1");
        board.setStep(row, " Erase ......");
        board.setProgress(row, 10, 27);
        board.setStep(row, " Ready");
        board.setStep(row, " Write ......");
        board.setStep(row, " Write ......");
        board.message(row, "Transmit Success!");
        board.finish(row, "done");
    }
    EXPECT_EQ(out.str(), "COM1: Erase ......\nCOM1: Write ......\nCOM1: Transmit Success!\nCOM1: done\n");
}

// Names are padded to the widest, COM12, and a bar that is half full, 1024 of 2048 bytes, fills 12
// of its 24 cells.
TEST(ProgressBoard, OnATerminalBarsStayBelowTheMessages) {
    std::ostringstream out;
    cli::ProgressBoard board(out, true);
    const int a = board.addRow("COM1");
    const int b = board.addRow("COM12");
    board.setStep(a, " Write ......");
    board.setProgress(a, 1024, 2048);
    board.message(b, "Transmit Success!");
    board.finish(b, "done");
    board.close();
    const std::string text = out.str();
    // The message is printed where the bars were, and the bars again below it.
    const auto message = text.rfind("COM12: Transmit Success!\n");
    ASSERT_NE(message, std::string::npos) << text;
    EXPECT_NE(text.find("COM1   Write ......    [############            ] 1024/2048 bytes", message), std::string::npos)
        << text;
    EXPECT_NE(text.rfind("COM12  done\n"), std::string::npos) << text;
    // The ANSI codes move the cursor up two lines, one per bar, go to the line's start and clear
    // everything below it.
    EXPECT_NE(text.find("\x1b[2A\r\x1b[J"), std::string::npos) << text;
}

} // namespace
} // namespace nv::test
