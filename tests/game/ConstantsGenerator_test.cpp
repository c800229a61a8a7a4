/*
 * Writes small CSV tables into a fresh temporary directory, runs the Python table generator on
 * them through the shell, and checks its exit status, its error text and the C++ it generates.
 * SetUp makes the directory and TearDown removes it. Run serves the constants-and-commands form
 * and RunPackages the --packages form; each writes its tables with their header rows, runs the
 * generator with stderr redirected to a file, and loads that file into mErrors. The tests then
 * read the generated header and source from the out folder and look for exact snippets, or for
 * error phrases and line locations when a table is faulty.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

// Runs the table generator on two tables written here; the exit status and what it printed.
class GeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing six X's in place, so the template must be a writable array
        // ending in exactly six X's, not a string literal.
        char dir[] = "/tmp/constants-gen-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        mDir = dir;
    }
    // The path is single-quoted so the shell treats it as one word.
    void TearDown() override { std::system(("rm -rf '" + mDir + "'").c_str()); }

    int Run(const std::string& constants, const std::string& commands) {
        // The header row is always written here, so each case supplies only data rows; the
        // constants table has eight columns.
        Write("c.csv", "name,base,german,spanish,french,italian,fixed,source\n" + constants);
        Write("k.csv", "name,value,alias\n" + commands);
        // The interpreter and script paths come from the preprocessor. The arguments are the
        // constants table, the commands table and the output folder. stderr goes to a file so
        // failing cases can match its messages.
        const std::string command = std::string("'") + TARNWICK_PYTHON + "' '" +
                                    TARNWICK_CONSTANTS_GENERATOR + "' '" + mDir + "/c.csv' '" +
                                    mDir + "/k.csv' '" + mDir + "/out' 2>'" + mDir + "/err'";
        // std::system returns the shell's status; the tests only compare it with zero, so any
        // nonzero status counts as a rejected table.
        const int status = std::system(command.c_str());
        // The error text is read even after a success, so a failed ASSERT can print whatever the
        // generator wrote.
        mErrors = Read("err");
        return status;
    }
    // The package table form: one table, the header written here.
    int RunPackages(const std::string& table) {
        // The package form takes one table with package, entry and value columns, passed after
        // --packages.
        Write("p.csv", "package,entry,value\n" + table);
        const std::string command = std::string("'") + TARNWICK_PYTHON + "' '" +
                                    TARNWICK_CONSTANTS_GENERATOR + "' --packages '" + mDir +
                                    "/p.csv' '" + mDir + "/out' 2>'" + mDir + "/err'";
        const int status = std::system(command.c_str());
        mErrors = Read("err");
        return status;
    }
    // The temporary ofstream is destroyed at the end of the statement, which flushes and closes
    // the file before the generator runs. The returned path is unused here.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(mDir + "/" + name) << text;
        return mDir + "/" + name;
    }
    // A missing file leaves the stream empty, so the result is an empty string and a later find
    // reports the absence as a test failure.
    std::string Read(const std::string& name) const {
        std::ifstream in(mDir + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The temporary directory made in SetUp; every table, output and error file lives under it.
    std::string mDir;
    // The stderr text from the most recent Run or RunPackages.
    std::string mErrors;
};

TEST_F(GeneratorTest, ValidTablesGiveConstantsGettersAndLanguageOverrides) {
    // The comment and blank lines are skipped, leaving six rows: three constants and three
    // commands. alpha has a German value of 8, so it is the single language row. realFP is 98304
    // marked 16.16, and 98304 / 65536 = 1.5. cmdAlias shares -89 with cmdFirst through its alias
    // column.
    ASSERT_EQ(Run("# a comment\n\nzeta,5,,,,,,table\nalpha,7,8,,,,,screen\nrealFP,98304,,,,,16.16,"
                  "table\n",
                  "cmdBack,-68,\ncmdFirst,-89,\ncmdAlias,-89,cmdFirst\n"),
              0)
        << mErrors;
    const std::string header = Read("out/game/ConstantsGenerated.h");
    const std::string source = Read("out/game/ConstantsGenerated.cpp");
    for (const char* expected :
         {"static constexpr int32_t zeta = 5;", "static constexpr float realFPReal = 1.5f;",
          "static constexpr int32_t cmdAlias = -89;", "kRowCount = 6;", "kLanguageRowCount = 1;"}) {
        EXPECT_NE(header.find(expected), std::string::npos) << expected;
    }
    // A language row has no compile-time constant; German overrides it.
    EXPECT_EQ(header.find("int32_t alpha ="), std::string::npos);
    // The German override is emitted as a method body in the generated source, not as a constant
    // in the header.
    EXPECT_NE(source.find("int32_t ConstantsGerman::alphaFct() const { return 8; }"),
              std::string::npos);
    // ASCII order of the getters.
    EXPECT_LT(header.find("alphaFct"), header.find("cmdAliasFct"));
    EXPECT_LT(header.find("realFPFct"), header.find("zetaFct"));
}

// Every faulty table must make the generator exit nonzero with a message containing the case's
// phrase and a ".csv:" location.
TEST_F(GeneratorTest, FaultyTablesStopTheBuildWithTheirLine) {
    struct Case {
        const char* name;
        std::string constants;
        std::string commands;
        const char* message;
    };
    // "value beyond 32 bits" uses 2147483648, one past the int32 maximum. "command beyond 16 bits"
    // uses 40000, which is below 65535, so commands are limited to the signed 16-bit range.
    // "missing column" has seven fields instead of eight. "name clash" puts a cmd-prefixed name in
    // the constants table.
    const Case cases[] = {
        {"row given twice", "a,1,,,,,,table\na,2,,,,,,table\n", "", "given twice"},
        {"name clash across tables", "cmdX,1,,,,,,table\n", "", "belong in"},
        {"value beyond 32 bits", "a,2147483648,,,,,,table\n", "", "outside"},
        {"not a number", "a,1x,,,,,,table\n", "", "not an integer"},
        {"bad fixed mark", "a,1,,,,,8.8,table\n", "", "fixed must be"},
        {"bad source", "a,1,,,,,,guess\n", "", "source must be"},
        {"missing column", "a,1,,,,,table\n", "", "columns expected"},
        {"command beyond 16 bits", "", "cmdA,40000,\n", "outside"},
        {"shared value without alias", "", "cmdA,3,\ncmdB,3,\n", "already"},
        {"alias of another value", "", "cmdA,3,\ncmdB,4,cmdA\n", "must alias"},
        {"alias of nothing", "", "cmdB,4,cmdZ\n", "must alias"},
        {"command without its prefix", "", "back,3,\n", "begin with cmd"},
        {"bad name", "a-b,1,,,,,,table\n", "", "bad row name"},
    };
    // Each case reruns the generator in the same directory, overwriting the tables and the error
    // file. SCOPED_TRACE tags any failure with the case name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(Run(c.constants, c.commands), 0);
        EXPECT_NE(mErrors.find(c.message), std::string::npos) << mErrors;
        // Only the presence of a ".csv:" location is checked here, not which file or line it
        // names.
        EXPECT_NE(mErrors.find(".csv:"), std::string::npos) << mErrors;
    }
}

// menu-fonts has its high bit set, so its signed constant is cast from the unsigned literal, while
// soft-keys fits in int32 as written. Only menu-fonts has entry rows, so only it gets an Entries
// struct.
TEST_F(GeneratorTest, APackageTableGivesIdsBothWaysNamesAndEntries) {
    ASSERT_EQ(
        RunPackages("# a comment\n\nhourglass,,0\nmenu-fonts,,0x805e8088\nsoft-keys,,0x1a0034\n"
                    "menu-fonts,tip-accent,87\nmenu-fonts,item,0\n"),
        0)
        << mErrors;
    const std::string header = Read("out/songs/PackageIdsGenerated.h");
    // Each package appears both as a signed int32 constant and as an unsigned uint32 constant,
    // along with a three-element name-to-id table.
    for (const char* expected :
         {"static constexpr int32_t kHourglass = 0;",
          "static constexpr int32_t kMenuFonts = static_cast<int32_t>(0x805e8088u);",
          "static constexpr int32_t kSoftKeys = 0x1a0034;",
          "inline constexpr uint32_t kMenuFonts = 0x805e8088u;", "kNames[3] = {",
          "{\"soft-keys\", 0x1a0034u},", "struct MenuFontsEntries {",
          "static constexpr int32_t kTipAccent = 87;", "static constexpr int32_t kItem = 0;"}) {
        EXPECT_NE(header.find(expected), std::string::npos) << expected;
    }
    // Packages keep the table's order; a package without entries has no entry struct.
    EXPECT_LT(header.find("kHourglass ="), header.find("kMenuFonts ="));
    EXPECT_EQ(header.find("SoftKeysEntries"), std::string::npos);
}

// Unlike the constants cases, these check the exact "p.csv:<line>:" location.
TEST_F(GeneratorTest, FaultyPackageTablesStopTheBuildWithTheirLine) {
    // Line 1 is the header.
    struct Case {
        const char* name;
        std::string table;
        int line;
        const char* message;
    };
    // 4294967296 is 2^32, one past the 32-bit range. 32768 is one past the signed 16-bit maximum
    // for an entry. 0x000008001 has nine hex digits even though its value is small. venue-0-1 and
    // venue-01 are distinct package names that must clash as C++ names.
    const Case cases[] = {
        {"bad package name", "Menu_Fonts,,0x805e8088\n", 2, "bad package name"},
        {"bad entry name", "menu-fonts,,0x805e8088\nmenu-fonts,Tip,77\n", 3, "bad entry name"},
        {"package given twice", "a,,0x8001\na,,0x10002\n", 3, "given twice"},
        {"slot taken twice", "a,,0x8001\nb,,0x80400001\n", 3, "slot 1 is already 'a'"},
        {"one C++ name for two packages", "venue-0-1,,0x8001\nvenue-01,,0x10002\n", 3, "C++ name"},
        {"id beyond 32 bits", "a,,4294967296\n", 2, "outside 32 bits"},
        {"id not a number", "a,,0x80g1\n", 2, "not a package id"},
        {"id of more than eight digits", "a,,0x000008001\n", 2, "not a package id"},
        {"slot outside the library", "a,,0x8a\n", 2, "names no slot"},
        {"bit 30 set", "a,,0x40008001\n", 2, "names no slot"},
        {"entry differs from the slot", "a,,0x10001\n", 2, "entry equal to its slot"},
        {"entry of no package", "a,,0x8001\nb,item,0\n", 3, "no package 'b'"},
        {"entry beyond its range", "a,,0x8001\na,item,32768\n", 3, "outside"},
        {"entry not a number", "a,,0x8001\na,item,x\n", 3, "not an integer"},
        {"entry given twice", "a,,0x8001\na,item,0\na,item,1\n", 4, "given twice"},
        {"entry index taken twice", "a,,0x8001\na,item,0\na,other,0\n", 4, "is already 'item'"},
        {"missing column", "a,0x8001\n", 2, "columns expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(RunPackages(c.table), 0);
        EXPECT_NE(mErrors.find(c.message), std::string::npos) << mErrors;
        EXPECT_NE(mErrors.find("p.csv:" + std::to_string(c.line) + ":"), std::string::npos)
            << mErrors;
    }
}

} // namespace
