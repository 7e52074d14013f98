/*
 * Benchmarks the script programs: compiling the shipped ability script, compiling a generated
 * declaration of many variables to check that compile time grows linearly, and running the
 * compiled ability and speed programs with inputs that change on every iteration. Shipped reads a
 * whole script from the source data folder. Each benchmark builds its program once, outside the
 * timed loop, so only Compile, or the setters plus Run, are measured.
 */
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "script/AbilityProgram.h"

namespace {

std::string Shipped(const char* name) {
  // Binary mode keeps the script's bytes, including any \r\n line ends, exactly as they are on
  // disk.
  std::ifstream file(std::string(ZIDEZO_SOURCE_DATA_DIR) + "/algorithms/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void BM_CompileAbility(benchmark::State& state) {
  zidezo::TAbilityProgram program(Shipped("ability.txt"));
  for (auto _ : state) {
    program.Compile();
    benchmark::DoNotOptimize(program.Code().data());
  }
}
BENCHMARK(BM_CompileAbility);

// Declaring and using n variables; compile time must grow linearly with n.
void BM_CompileManyVariables(benchmark::State& state) {
  std::string text = "var";
  const auto count = state.range(0);
  // Example: count 3 builds "var V0, V1, V2", and the next line appends the type and a function
  // that uses V0.
  for (std::int64_t i = 0; i < count; ++i) text += (i == 0 ? " V" : ", V") + std::to_string(i);
  text += ": Integer;\r\nfunction Korvana: Integer; begin V0 := 1; Result := V0; end;";
  zidezo::TKorvanaProgram program(text);
  for (auto _ : state) {
    program.Compile();
    benchmark::DoNotOptimize(program.Code().data());
  }
  // This reports the variable count to the oN fit; with multiplier 10 the range runs 1000, 10000
  // and 100000.
  state.SetComplexityN(count);
}
BENCHMARK(BM_CompileManyVariables)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

template <class Program>
void RunOne(benchmark::State& state, const char* file) {
  Program program(Shipped(file));
  program.Compile();
  int answer = 0;
  for (auto _ : state) {
    // Fresh inputs, as every recorded answer brings.
    program.SetCurrentTime(45000.0 + answer);
    program.SetLastReciteTime(45000.0 + answer - 1.01);
    // State is 2 on answers 0, 3, 6 and so on, and 1 on all the others.
    program.SetState(answer % 3 == 0 ? 2 : 1);
    program.SetAbility1(2);
    program.SetSpeed(12);
    program.SetState1(1);
    // The requires-expression drops this call at compile time for a Program type that has no
    // SetAbility, so both program types instantiate RunOne.
    if constexpr (requires { program.SetAbility(3); }) program.SetAbility(3);
    program.Run();
    benchmark::DoNotOptimize(program.GetResult());
    ++answer;
  }
}
void BM_RunAbility(benchmark::State& state) { RunOne<zidezo::TAbilityProgram>(state, "ability.txt"); }
void BM_RunSpeed(benchmark::State& state) { RunOne<zidezo::TSpeedProgram>(state, "speed.txt"); }
BENCHMARK(BM_RunAbility);
BENCHMARK(BM_RunSpeed);

}  // namespace

BENCHMARK_MAIN();
