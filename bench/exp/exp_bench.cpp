// exp_bench.cpp: one-shot compile and run against muParser (fresh and reused parser), and a long sum
// against the same sum written as a plain C++ loop and as one with the same compensated summation.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "exp.h"

namespace {

// Times the expression evaluator on a small corpus of formulas and on a ten-million-term sum, next
// to muParser and hand-written loops. Registration walks the corpus, checks that both evaluators
// give the same value for each entry, and hands the benchmarks a pointer to that entry. The timed
// bodies then compile and run the text in every iteration, so parsing is part of the figure. A
// disagreement or a failed evaluation aborts the process, so no timing is reported for a wrong
// result.
struct Entry {
  const char* label;
  std::string text;  // in the syntax both evaluators share
};

// For 3 terms this gives "1.25+2.25+3.25".
std::string literalSum(int terms) {
  std::string text;
  for (int k = 1; k <= terms; ++k) {
    if (k > 1) text.push_back('+');
    text.append(std::to_string(k)).append(".25");
  }
  return text;
}

// Whole pieces are added until the text reaches the length, so the result stays a valid expression
// and may run past it.
std::string longExpression(std::size_t length) {
  std::string text;
  const char* pieces[] = {"(sin(1.5)*2.25-sqrt(3.5)/1.75)", "(exp(-0.5)+cos(0.25)*(4.5-1.125))",
                          "((1+2)*(3+4)/(5+6))", "atan(0.3)*tanh(0.7)"};
  for (int i = 0; text.size() < length; ++i) {
    if (i > 0) text.push_back('+');
    text.append(pieces[i % 4]);
  }
  return text;
}

// Built once, on the first call, and never changed: the registered benchmarks keep pointers to the
// entries and use them after registerAll has returned.
const std::vector<Entry>& corpus() {
  static const std::vector<Entry> entries = {
      {"short", "1+2*3"},
      {"nested", "(((1+2)*3-(4/(5+6)))*((7-8)/(9+(10*11))))^2"},
      {"functions", "sin(0.5)*cos(0.25)+sqrt(2)*exp(-1)+atan(0.3)-tanh(0.7)+abs(-2.5)"},
      {"sum200", literalSum(200)},
      {"chars2000", longExpression(2000)},
  };
  return entries;
}

double ours(const std::string& text) {
  ExpProgram program;
  int32_t position;
  double value = 0;
  if (ExpCompile(&program, text.c_str(), &position, 0) != EXP_COMPILED ||
      ExpRun(&program, &value) != EXP_RAN) {
    std::fprintf(stderr, "exp failed on %s\n", text.c_str());
    std::abort();
  }
  return value;
}

void OneShot(benchmark::State& state, const Entry* entry) {
  for (auto _ : state) benchmark::DoNotOptimize(ours(entry->text));
  state.SetLabel(std::to_string(entry->text.size()) + " chars");
}

void MuParserFresh(benchmark::State& state, const Entry* entry) {
  for (auto _ : state) {
    // Built inside the loop, so that its construction and destruction are timed too.
    mu::Parser parser;
    parser.SetExpr(entry->text);
    benchmark::DoNotOptimize(parser.Eval());
  }
}

void MuParserReused(benchmark::State& state, const Entry* entry) {
  mu::Parser parser;
  for (auto _ : state) {
    // Setting the expression again makes muParser discard its compiled form, so each Eval parses
    // the text anew; only the construction of the parser is saved.
    parser.SetExpr(entry->text);
    benchmark::DoNotOptimize(parser.Eval());
  }
}

// The upper limit in the text of SumOfGaussians repeats this number; change both together, or the
// items per second no longer match the work.
constexpr int kTerms = 10'000'000;

void SumOfGaussians(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ours("sum(n; 1; 10000000; exp(-(n/1e6)^2))"));
  state.SetItemsProcessed(state.iterations() * kTerms);
}

void SumOfGaussiansPlainLoop(benchmark::State& state) {
  for (auto _ : state) {
    double sum = 0;
    for (int n = 1; n <= kTerms; ++n) {
      double x = n / 1e6;
      sum += std::exp(-(x * x));
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kTerms);
}

// The same loop with the compensated summation that the evaluator's sums keep (Neumaier's): the floor
// that the evaluator's own sum is measured against.
void SumOfGaussiansCompensatedLoop(benchmark::State& state) {
  for (auto _ : state) {
    double sum = 0, lost = 0;
    for (int n = 1; n <= kTerms; ++n) {
      double x = n / 1e6;
      double term = std::exp(-(x * x));
      double t = sum + term;
      // Keeps what rounding dropped from t, subtracting from the larger operand: with sum 1e16 and
      // term 1, t is 1e16 and (sum - t) + term gives back 1. It needs the old sum, and compiler
      // options that let floating-point sums be reordered would cancel it to zero.
      lost += std::fabs(sum) >= std::fabs(term) ? (sum - t) + term : (term - t) + sum;
      sum = t;
    }
    benchmark::DoNotOptimize(sum + lost);
  }
  state.SetItemsProcessed(state.iterations() * kTerms);
}

// Both evaluators must agree on every entry, or the comparison means nothing.
bool registerAll() {
  for (const Entry& entry : corpus()) {
    mu::Parser parser;
    parser.SetExpr(entry.text);
    double theirs = parser.Eval();
    double mine = ours(entry.text);
    // The tolerance is absolute up to a magnitude of 1 and relative above: sum200 is 20150, so
    // about 2e-5 is allowed.
    if (std::fabs(theirs - mine) > 1e-9 * std::fmax(1.0, std::fabs(mine))) {
      std::fprintf(stderr, "%s: exp %.17g, muParser %.17g\n", entry.label, mine, theirs);
      std::abort();
    }
    std::string name = entry.label;
    benchmark::RegisterBenchmark(("OneShot/" + name).c_str(), OneShot, &entry)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("MuParserFresh/" + name).c_str(), MuParserFresh, &entry)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("MuParserReused/" + name).c_str(), MuParserReused, &entry)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("SumOfGaussians/exp", SumOfGaussians)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SumOfGaussians/plainLoop", SumOfGaussiansPlainLoop)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SumOfGaussians/compensatedLoop", SumOfGaussiansCompensatedLoop)
      ->Unit(benchmark::kMillisecond);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the run, which sees only what is registered by then.
  registerAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
