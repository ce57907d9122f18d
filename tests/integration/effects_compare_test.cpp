// "qe_effects_bench compare" under Wine: Direct2D's built-in effects are missing
// here, so it must say so and why, still build every stage on the software
// renderer, and end with 0.
#include <gtest/gtest.h>

#include <string>

#include "tests/integration/qe_files.h"
#include "tests/integration/qe_process.h"
#include "tests/integration/qe_sandbox.h"

// Runs the bench in compare mode with the sandbox's launch settings and checks the text it writes.
TEST(EffectsCompare, SaysWhyDirect2DIsUnavailableAndBuildsEveryStageInSoftware) {
    QeSandbox sandbox;
    ASSERT_TRUE(sandbox.ok());
    // The viewer's options are reused for their folders and environment; only the program and the
    // output file are replaced.
    LaunchOptions options = sandbox.Viewer({L"compare", L"1"});
    options.program = TestProgramFolder() + L"qe_effects_bench.exe";
    options.outputFile = sandbox.tempDir() + L"\\compare.txt";
    ChildProcess child;
    std::wstring error;
    ASSERT_TRUE(child.Start(options, &error)) << Narrow(error);
    // A generous 300 s, since every stage is built on the software renderer.
    const ExitResult run = child.WaitForExit(300000);
    const std::string output = ReadFileBytes(options.outputFile).value_or("");
    ASSERT_TRUE(run.exited) << output;
    EXPECT_EQ(run.code, 0u) << output;
    const size_t line = output.find("Direct2D is unavailable: ");
    ASSERT_NE(line, std::string::npos) << output;
    const size_t reason = line + std::string("Direct2D is unavailable: ").size();
    // The first line break after the prefix must come later than the prefix's end, so at least one
    // character of reason follows; npos, a reason running to the end of the output, also passes.
    EXPECT_GT(output.find_first_of("\r\n", reason), reason) << "no reason given:\n" << output;
    EXPECT_NE(output.find("lens distortion +"), std::string::npos) << output;
    EXPECT_NE(output.find("crop + straighten"), std::string::npos) << output;
    // The leading space keeps "10 failure(s)" from matching, because there the 0 follows a 1.
    EXPECT_NE(output.find(" 0 failure(s)"), std::string::npos) << output;
    EXPECT_EQ(output.find("FAIL"), std::string::npos) << output;
}
