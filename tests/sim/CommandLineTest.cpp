// The simulator's command line: every switch, repeats, and the arguments it refuses.

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "common/TestUtil.h"
#include "sim/CommandLine.h"

namespace {

TEST(CommandLine, NoArgumentsKeepTheDefaults)
{
    sim::Options o;
    std::string error;
    ASSERT_TRUE(sim::parseCommandLine({}, o, error));
    EXPECT_EQ(o.address, "127.0.0.2");
    EXPECT_EQ(o.port, 64947);
    EXPECT_TRUE(o.inputFiles.empty());
    EXPECT_EQ(o.pcrJitterNs, 0);
}

TEST(CommandLine, EverySwitchAndRepeats)
{
    testutil::TempDir dir;
    const std::string a = dir.file("a.ts"), b = dir.file("b.ts");
    testutil::writeFile(a, std::string(188, 'G'));
    testutil::writeFile(b, "");
    sim::Options o;
    std::string error;
    ASSERT_TRUE(sim::parseCommandLine({"--address", "10.1.2.3", "--port", "5000", "--input", "1=" + a, "--input",
                                       "64=" + b, "--drop", "3", "--drop", "7", "--short", "1", "--wrong-head",
                                       "2147483647", "--cc-damage", "64", "--cc-damage", "1", "--late", "4",
                                       "--late", "9:600000", "--pcr-jitter", "1000000", "--tei-damage", "2",
                                       "--scramble", "64", "--scramble", "1", "--arrival-jitter", "0",
                                       "--arrival-gap", "999"},
                                      o, error))
        << error;
    EXPECT_EQ(o.address, "10.1.2.3");
    EXPECT_EQ(o.port, 5000);
    EXPECT_EQ(o.inputFiles, (std::map<int, std::string>{{1, a}, {64, b}}));
    EXPECT_EQ(o.dropAnswers, (std::vector<int>{3, 7}));
    EXPECT_EQ(o.shortAnswers, (std::vector<int>{1}));
    EXPECT_EQ(o.wrongHeadAnswers, (std::vector<int>{2147483647}));
    EXPECT_EQ(o.ccDamageInputs, (std::vector<int>{64, 1}));
    EXPECT_EQ(o.teiDamageInputs, (std::vector<int>{2}));
    EXPECT_EQ(o.scrambleInputs, (std::vector<int>{64, 1}));
    EXPECT_EQ(o.lateAnswers, (std::vector<sim::LateAnswer>{{4, sim::kDefaultLateMs}, {9, 600000}}));
    EXPECT_EQ(o.pcrJitterNs, 1000000);
    EXPECT_EQ(o.arrivalJitterNs, 0);
    EXPECT_EQ(o.arrivalGapMs, 999);
}

struct BadCase {
    const char* name;
    std::vector<std::string> args;
    const char* says; // part of the message
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class CommandLineRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(CommandLineRefuses, WithAMessage)
{
    testutil::TempDir dir;
    testutil::writeFile(dir.file("x.ts"), "");
    ASSERT_EQ(::mkfifo(dir.file("fifo.ts").c_str(), 0600), 0);
    std::vector<std::string> args;
    for (std::string a : GetParam().args) {
        const auto at = a.find("@");
        if (at != std::string::npos)
            a.replace(at, 1, dir.path().string() + "/");
        args.push_back(a);
    }
    sim::Options o;
    std::string error;
    EXPECT_FALSE(sim::parseCommandLine(args, o, error));
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    BadArguments, CommandLineRefuses,
    ::testing::Values(
        BadCase{"Unknown", {"--verbose"}, "unknown argument '--verbose'"},
        BadCase{"Positional", {"127.0.0.2"}, "unknown argument"},
        BadCase{"MissingValue", {"--port"}, "--port wants a value"},
        BadCase{"MissingValueAtTheEnd", {"--drop", "1", "--short"}, "--short wants a value"},
        BadCase{"AddressNotIpv4", {"--address", "localhost"}, "--address"},
        BadCase{"AddressOctetTooBig", {"--address", "127.0.0.256"}, "--address"},
        BadCase{"PortZero", {"--port", "0"}, "--port wants a number of 1..65535"},
        BadCase{"PortTooBig", {"--port", "65536"}, "--port"},
        BadCase{"PortNotANumber", {"--port", "12ab"}, "--port"},
        BadCase{"PortNegative", {"--port", "-1"}, "--port"},
        BadCase{"InputWithoutFile", {"--input", "3"}, "--input wants N=FILE"},
        BadCase{"InputZero", {"--input", "0=@x.ts"}, "--input wants N=FILE"},
        BadCase{"Input65", {"--input", "65=@x.ts"}, "--input wants N=FILE"},
        BadCase{"InputEmptyFileName", {"--input", "2="}, "cannot read the file"},
        BadCase{"InputMissingFile", {"--input", "2=@missing.ts"}, "cannot read the file"},
        BadCase{"InputFifo", {"--input", "2=@fifo.ts"}, "fifo.ts' is not a regular file"},
        BadCase{"InputTwice", {"--input", "2=@x.ts", "--input", "2=@x.ts"}, "--input 2 is given twice"},
        BadCase{"DropZero", {"--drop", "0"}, "--drop wants a number of 1.."},
        BadCase{"ShortNegative", {"--short", "-3"}, "--short"},
        BadCase{"WrongHeadTooBig", {"--wrong-head", "2147483648"}, "--wrong-head"},
        BadCase{"CcDamage65", {"--cc-damage", "65"}, "--cc-damage wants a number of 1..64"},
        BadCase{"CcDamageEmpty", {"--cc-damage", ""}, "--cc-damage"},
        BadCase{"TeiDamageZero", {"--tei-damage", "0"}, "--tei-damage wants a number of 1..64"},
        BadCase{"TeiDamage65", {"--tei-damage", "65"}, "--tei-damage wants a number of 1..64"},
        BadCase{"ScrambleZero", {"--scramble", "0"}, "--scramble wants a number of 1..64"},
        BadCase{"Scramble65", {"--scramble", "65"}, "--scramble wants a number of 1..64, not '65'"},
        BadCase{"LateZero", {"--late", "0"}, "--late wants N or N:MS"},
        BadCase{"LateWithoutAnswer", {"--late", ":500"}, "--late wants N or N:MS"},
        BadCase{"LateEmptyTime", {"--late", "3:"}, "--late wants N or N:MS"},
        BadCase{"LateTimeZero", {"--late", "3:0"}, "--late"},
        BadCase{"LateTimeTooLong", {"--late", "3:600001"}, "MS of 1..600000"},
        BadCase{"LateTimeNotANumber", {"--late", "3:1s"}, "not '3:1s'"},
        BadCase{"LateMissingValue", {"--late"}, "--late wants a value"},
        BadCase{"PcrJitterNegative", {"--pcr-jitter", "-5"}, "--pcr-jitter wants a number of 0..1000000, not '-5'"},
        BadCase{"PcrJitterTooBig", {"--pcr-jitter", "1000001"}, "--pcr-jitter wants a number of 0..1000000"},
        BadCase{"PcrJitterWithUnit", {"--pcr-jitter", "500ns"}, "not '500ns'"},
        BadCase{"ArrivalJitterTooBig", {"--arrival-jitter", "1000001"}, "--arrival-jitter wants a number of 0..1000000"},
        BadCase{"ArrivalGapOfASecond", {"--arrival-gap", "1000"}, "--arrival-gap wants a number of 0..999, not '1000'"}),
    [](const auto& info) { return std::string(info.param.name); });

// The program itself: a bad argument exits with code 2, the message and the usage on standard
// error; --help exits with 0, the usage on standard output.
TEST(CommandLine, ProgramExitCodeAndOutput)
{
    // The simulator program is built beside the test programs.
    const auto binary = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "sim" / "rq6203-sim";
    if (!std::filesystem::exists(binary))
        GTEST_SKIP() << "no " << binary;
    testutil::TempDir dir;
    const std::string out = dir.file("out.txt");
    struct Case {
        const char* args; // and the stream to read
        int code;
        const char* says;
    };
    for (const Case& c : {Case{"--port 70000 2>", 2, "rq6203-sim: --port wants a number of 1..65535, not '70000'"},
                          Case{"--help --verbose >", 0, "  --help "}}) {
        SCOPED_TRACE(c.args);
        const int status = std::system((binary.string() + " " + c.args + out).c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.code);
        const std::string text = testutil::readFile(out);
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_NE(text.find("usage: rq6203-sim"), std::string::npos);
        for (const char* option : {"--cc-damage N", "--tei-damage N", "--scramble N"})
            EXPECT_NE(text.find(option), std::string::npos) << option;
    }
}

} // namespace
