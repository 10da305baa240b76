// exports.cpp: the C entry points of libexp.so. Nothing thrown inside crosses them, except the unwinding of
// a cancelled thread, which must pass through to run the caller's destructors: everything the evaluator
// throws is a std::exception and the unwinding is not, so the handlers below let it pass untouched.
#include <exception>
#include <memory>
#include <new>
#include <string_view>

#include "exp.h"
#include "messages.h"
#include "parser.h"
#include "program.h"
#include "runner.h"
#include "variables.h"

namespace expeval {

struct ProgramAccess {
  static std::unique_ptr<Program>& compiled(ExpProgram& program) { return program.compiled_; }
};

namespace {

constexpr uint64_t kIterationLimit = 1'000'000'000;
constexpr uint64_t kSmallIterationLimit = 1'000'000;
constexpr uint32_t kKnownFlags = EXP_COMPILE_SMALL_LOOP_BUDGET;
constexpr const char* kVersion = "1.00";

uint32_t compileInto(ExpProgram& program, const char* expression, int32_t& position, uint32_t flags) {
  std::unique_ptr<Program>& slot = ProgramAccess::compiled(program);
  slot.reset();  // a failed compile leaves nothing to run
  position = 0;
  if (flags & ~kKnownFlags) return EXP_C_BAD_FLAGS;
  auto compiled = std::make_unique<Program>();
  uint64_t limit = (flags & EXP_COMPILE_SMALL_LOOP_BUDGET) ? kSmallIterationLimit : kIterationLimit;
  CompileOutcome outcome = compile(std::string_view(expression), limit, *compiled);
  position = outcome.position;
  if (outcome.code == EXP_COMPILED) slot = std::move(compiled);
  return outcome.code;
}

uint32_t runProgram(ExpProgram& program, double& value) {
  Program* compiled = ProgramAccess::compiled(program).get();
  if (!compiled) return EXP_R_NOT_COMPILED;
  loadVariables(*compiled);
  double result;
  uint32_t code = run(*compiled, result);
  if (code == EXP_RAN) code = storeResult(*compiled, result);
  if (code == EXP_RAN) value = result;
  return code;
}

}  // namespace

}  // namespace expeval

ExpProgram::ExpProgram() = default;
ExpProgram::~ExpProgram() = default;

extern "C" {

uint32_t ExpCompile(ExpProgram* program, const char* expression, int32_t* errorPosition, uint32_t flags) {
  int32_t position = 0;
  uint32_t code;
  try {
    if (!program || !expression) {
      code = EXP_C_NULL_ARGUMENT;
      if (program) expeval::ProgramAccess::compiled(*program).reset();
    } else {
      code = expeval::compileInto(*program, expression, position, flags);
    }
  } catch (const std::bad_alloc&) {
    code = EXP_C_OUT_OF_MEMORY;
    position = 0;
  } catch (const std::exception&) {
    code = EXP_C_INTERNAL;
    position = 0;
  }
  if (errorPosition) *errorPosition = position;
  return code;
}

const char* ExpCompileErrorString(uint32_t code) {
  return expeval::compileText(code);
}

uint32_t ExpRun(ExpProgram* program, double* value) {
  try {
    if (!program || !value) return EXP_R_NULL_ARGUMENT;
    return expeval::runProgram(*program, *value);
  } catch (const std::bad_alloc&) {
    return EXP_R_OUT_OF_MEMORY;
  } catch (const std::exception&) {
    return EXP_R_INTERNAL;
  }
}

const char* ExpRunErrorString(uint32_t code) {
  return expeval::runText(code);
}

const char* ExpVer(void) {
  return expeval::kVersion;
}

}  // extern "C"
