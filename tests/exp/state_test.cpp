// state_test.cpp: ans and variables, the program object's life, the texts and the exported interface.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <set>
#include <string>

#include "evaluate.h"

namespace {

// Exercises what outlives a single expression: ans and the variables, which successive evaluate
// calls in one process share, and the ExpProgram object, which can be compiled again and run
// repeatedly. Because of that sharing, the tests set the ans or variable they read, and the order
// of calls inside a test matters. Values are fetched through valueOf, which records a failure but
// lets the test go on. The remaining tests check the error texts and the symbols the library
// exports.
double valueOf(const char* text) {
  Evaluation e = evaluate(text);
  EXPECT_EQ(e.compileCode, EXP_COMPILED) << text << ": " << ExpCompileErrorString(e.compileCode);
  EXPECT_EQ(e.runCode, EXP_RAN) << text << ": " << ExpRunErrorString(e.runCode);
  return e.value;
}

TEST(Ans, IsTheValueOfTheLastSuccessfulRun) {
  valueOf("6*7");
  EXPECT_EQ(valueOf("ans"), 42);
  EXPECT_EQ(valueOf("ans + 1"), 43);
  // Reading ans is itself a run that sets it. The line before left 43, so this is 2 * 43 = 86 and
  // not 84.
  EXPECT_EQ(valueOf("2ans"), 86);
}

TEST(Ans, FailuresLeaveItAlone) {
  // Sets a known value that both kinds of failure, at run time and at compile time, must leave in
  // place.
  valueOf("5");
  EXPECT_EQ(evaluate("1/0").runCode, EXP_R_DIVISION_BY_ZERO);
  EXPECT_EQ(evaluate("1+").compileCode, EXP_C_MISSING_OPERAND);
  EXPECT_EQ(valueOf("ans"), 5);
}

TEST(Ans, IsReadWhenTheProgramRunsNotWhenItCompiles) {
  valueOf("1");
  ExpProgram program;
  int32_t position;
  ASSERT_EQ(ExpCompile(&program, "ans + 1", &position, 0), EXP_COMPILED);
  // Changes ans between the compile and the run. The program must then give 10 + 1 = 11; had it
  // captured ans while compiling, it would give 2.
  valueOf("10");
  double value = 0;
  ASSERT_EQ(ExpRun(&program, &value), EXP_RAN);
  EXPECT_EQ(value, 11);
}

TEST(Variables, AssignmentYieldsTheValueAndLaterExpressionsReadIt) {
  EXPECT_EQ(valueOf("radius = 2"), 2);
  EXPECT_EQ(valueOf("ans"), 2);
  // The power binds before the implied product, so this is pi * 4 and not (2 pi)^2.
  EXPECT_EQ(valueOf("pi radius^2"), std::numbers::pi * 4);
  // The right side reads the old value before the new one is stored: 2 + 1 = 3.
  EXPECT_EQ(valueOf("radius = radius + 1"), 3);
  EXPECT_EQ(valueOf("radius"), 3);
}

TEST(Variables, AFailedRunAssignsNothing) {
  EXPECT_EQ(evaluate("never = 1/0").runCode, EXP_R_DIVISION_BY_ZERO);
  // Names are looked up at compile time, so an unknown name here proves that the failed run
  // created no variable. It relies on no other test assigning this name.
  EXPECT_EQ(evaluate("never").compileCode, EXP_C_UNKNOWN_NAME);
  EXPECT_EQ(evaluate("never = ").compileCode, EXP_C_MISSING_OPERAND);
  EXPECT_EQ(evaluate("never").compileCode, EXP_C_UNKNOWN_NAME);
}

TEST(Variables, ALoopIndexHidesAVariableOfTheSameName) {
  valueOf("k = 100");
  EXPECT_EQ(valueOf("sum(k; 1; 3; k)"), 6);
  // The index is j here, so k inside the loop is the variable again: 100 + 3 * 100 = 400.
  EXPECT_EQ(valueOf("k + sum(j; 1; 3; k)"), 400);
  EXPECT_EQ(valueOf("k"), 100);
  // With other than four arguments a variable first is a value of a list.
  EXPECT_EQ(valueOf("sum(k; 1; 3)"), 104);
  EXPECT_EQ(valueOf("prod(k)"), 100);
}

// Fills the process's store up, so it runs in a child process: the tests after it keep a store with
// room in it.
int FillTheStore() {
  if (evaluate("first = 1").runCode != EXP_RAN) return 1;
  uint32_t code = EXP_RAN;
  int made = 0;
  // made goes up after the refused assignment too, so it counts one more than were stored. The cap
  // of 5000 ends the loop if no limit shows, and code is then still EXP_RAN.
  for (; made < 5000 && code == EXP_RAN; ++made) {
    std::string assignment = "v";
    assignment += std::to_string(made);
    assignment += " = 1";
    code = evaluate(assignment).runCode;
  }
  if (code != EXP_R_TOO_MANY_VARIABLES) return 2;
  if (made <= 100) return 3;
  Evaluation changed = evaluate("first = 2");  // an existing variable can still change
  if (changed.runCode != EXP_RAN || changed.value != 2) return 4;
  Evaluation read = evaluate("first");
  return read.runCode == EXP_RAN && read.value == 2 ? 0 : 5;
}

// GoogleTest runs suites whose names end in DeathTest before the others.
TEST(VariablesDeathTest, TheStoreIsBoundedButKeepsWhatItHas) {
  // In this style the child starts the test binary afresh and runs only this test, so its store
  // does not depend on what the parent process did.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The return value of FillTheStore becomes the exit code, which the message below explains. The
  // empty pattern accepts whatever the child prints to stderr.
  EXPECT_EXIT(exit(FillTheStore()), testing::ExitedWithCode(0), "")
      << "1: no first assignment, 2: unbounded, 3: bounded too tightly, 4: an existing variable cannot "
         "change, 5: it does not keep its value";
}

TEST(Program, CompilingAgainReplacesWhatItHeld) {
  ExpProgram program;
  int32_t position = 99;
  double value = 0;
  ASSERT_EQ(ExpCompile(&program, "1+1", &position, 0), EXP_COMPILED);
  // position started at 99, so -1 shows that a successful compile writes it.
  EXPECT_EQ(position, -1);
  ASSERT_EQ(ExpCompile(&program, "2*5", &position, 0), EXP_COMPILED);
  ASSERT_EQ(ExpRun(&program, &value), EXP_RAN);
  EXPECT_EQ(value, 10);
  value = 0;
  ASSERT_EQ(ExpRun(&program, &value), EXP_RAN);  // runs again, the same
  EXPECT_EQ(value, 10);

  ASSERT_EQ(ExpCompile(&program, "2*", &position, 0), EXP_C_MISSING_OPERAND);
  // The failed compile also dropped the working 2*5, so a run cannot return a stale 10.
  EXPECT_EQ(ExpRun(&program, &value), EXP_R_NOT_COMPILED);
}

TEST(Program, RunErrorsLeaveTheValueUntouched) {
  ExpProgram program;
  int32_t position;
  double value = 7;
  ASSERT_EQ(ExpCompile(&program, "1/0", &position, 0), EXP_COMPILED);
  EXPECT_EQ(ExpRun(&program, &value), EXP_R_DIVISION_BY_ZERO);
  EXPECT_EQ(value, 7);
}

TEST(Program, MissingArgumentsAndFlags) {
  ExpProgram program;
  ExpProgram never;
  int32_t position = 99;
  double value;
  EXPECT_EQ(ExpRun(&never, &value), EXP_R_NOT_COMPILED);
  EXPECT_EQ(ExpCompile(nullptr, "1", &position, 0), EXP_C_NULL_ARGUMENT);
  EXPECT_EQ(ExpCompile(&program, nullptr, &position, 0), EXP_C_NULL_ARGUMENT);
  EXPECT_EQ(ExpCompile(&program, "1", nullptr, 0), EXP_COMPILED);  // the position is optional
  EXPECT_EQ(ExpRun(&program, nullptr), EXP_R_NULL_ARGUMENT);
  EXPECT_EQ(ExpRun(nullptr, &value), EXP_R_NULL_ARGUMENT);
  // 2 and the top bit are not known flags, and unknown bits are refused rather than ignored.
  EXPECT_EQ(ExpCompile(&program, "1", &position, 2), EXP_C_BAD_FLAGS);
  EXPECT_EQ(ExpCompile(&program, "1", &position, 0x80000000u), EXP_C_BAD_FLAGS);
  // program held a good compile of "1" from the call without a position. The refused flags cleared
  // it, just as a syntax error does.
  EXPECT_EQ(ExpRun(&program, &value), EXP_R_NOT_COMPILED);
  EXPECT_EQ(ExpCompile(&program, "1", &position, EXP_COMPILE_SMALL_LOOP_BUDGET), EXP_COMPILED);
}

// Every code has a text that reads well in "Compilation: %s !" and fits the status line with room.
TEST(Texts, EveryCodeHasAShortStaticText) {
  constexpr std::size_t kRoom = 100;
  // The range also takes in codes without a meaning of their own, which must still get a text.
  for (uint32_t code = 0; code < 0x400; ++code) {
    for (const char* text : {ExpCompileErrorString(code), ExpRunErrorString(code)}) {
      ASSERT_NE(text, nullptr) << code;
      EXPECT_GT(std::strlen(text), 0u) << code;
      EXPECT_LT(std::strlen(text), kRoom) << code;
    }
    // This compares addresses, not characters: asking twice must return the same pointer.
    EXPECT_EQ(ExpCompileErrorString(code), ExpCompileErrorString(code));
  }
  EXPECT_STREQ(ExpCompileErrorString(0), "OK");
  EXPECT_STREQ(ExpRunErrorString(0), "OK");
  EXPECT_STREQ(ExpCompileErrorString(0xFFFFFFFFu), "unknown compile error");
  EXPECT_STREQ(ExpRunErrorString(0xFFFFFFFFu), "unknown run error");
  EXPECT_STREQ(ExpCompileErrorString(EXP_C_EMPTY), "empty expression");
  EXPECT_STREQ(ExpRunErrorString(EXP_R_DIVISION_BY_ZERO), "division by zero");
}

TEST(Texts, VersionText) {
  EXPECT_STREQ(ExpVer(), "1.00");
}

// The library exports by name exactly the five entry points and what ExpProgram needs.
TEST(Exports, OnlyTheInterfaceIsVisible) {
  std::string command = std::string("nm -D --defined-only ") + EXP_LIBRARY_FILE;
  // pclose is the deleter, so the pipe is closed on every way out, and it is not called when popen
  // returned null.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get())) {
    char name[400];
    // A line of nm holds address, type and name. The first two are skipped and not counted, so 1
    // means a name was read; the width 399 leaves room for the terminating zero.
    if (std::sscanf(line, "%*s %*s %399s", name) == 1) names.insert(name);
  }
  // The mangled names are the constructor (C1, C2) and destructor (D1, D2) of ExpProgram, each in
  // its complete-object and base-object form under the Itanium C++ ABI. Comparing sets fails on a
  // missing name as well as on an extra one.
  std::set<std::string> expected = {
      "ExpCompile",
      "ExpCompileErrorString",
      "ExpRun",
      "ExpRunErrorString",
      "ExpVer",
      "_ZN10ExpProgramC1Ev",
      "_ZN10ExpProgramC2Ev",
      "_ZN10ExpProgramD1Ev",
      "_ZN10ExpProgramD2Ev",
  };
  EXPECT_EQ(names, expected);
}

}  // namespace
