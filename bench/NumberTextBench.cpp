// The number text per call, each beside the bare std::to_chars / std::from_chars call it is built
// on, in the same run; prints the ratios of the medians over the repetitions at the end, and
// fails when one cannot be computed.
#include "core/NumberText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace kalvo;

namespace {

constexpr auto De = NumberSeparators::German();

// Amounts as the program meets them: a few digits before and after the point.
constexpr std::array<long double, 8> Values{1234.5L,   0.125L,       19.0L, 84.0336134453781L,
                                            1469.055L, 1234567.891L, 7.7L,  100.836L};
constexpr std::array<const char16_t*, 8> Texts{u"1234,5",  u"0,13",       u"19",  u"84,03",
                                               u"1469,06", u"1234567,89", u"7,7", u"100,84"};
constexpr std::array<const char*, 8> AsciiTexts{"1234.5",  "0.13",       "19",  "84.03",
                                                "1469.06", "1234567.89", "7.7", "100.84"};

void BareToChars(benchmark::State& state)
{
    std::size_t i = 0;
    char buffer[64];
    for (auto _ : state) {
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, Values[i++ % Values.size()],
                                     std::chars_format::scientific, 17);
        benchmark::DoNotOptimize(r.ptr);
    }
}
BENCHMARK(BareToChars);

void FormatNumberAmount(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatNumber(u",0.00", Values[i++ % Values.size()], De));
}
BENCHMARK(FormatNumberAmount);

void GeneralNumberText15(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(GeneralNumberText(Values[i++ % Values.size()], 15, De));
}
BENCHMARK(GeneralNumberText15);

void BareFromChars(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        const char* text = AsciiTexts[i++ % AsciiTexts.size()];
        long double value = 0;
        std::from_chars(text, text + std::char_traits<char>::length(text), value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BareFromChars);

void ReadNumberAmount(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadNumber(Texts[i++ % Texts.size()], De));
}
BENCHMARK(ReadNumberAmount);

bool HasFilter(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).starts_with("--benchmark_filter"))
            return true;
    }
    return false;
}

// Collects each repetition's time per call, and the median that Google Benchmark computes over
// repetitions, so that the ratios can be printed after the table (also when only the aggregates
// are reported).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.error_occurred)
                Failed = true;
            else if (run.run_type == Run::RT_Iteration)
                Times[name].push_back(run.GetAdjustedRealTime());
            else if (run.aggregate_name == "median")
                Medians[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median over the repetitions of a benchmark, or nothing when it did not run.
    std::optional<double> Median(const std::string& name) const
    {
        if (const auto m = Medians.find(name); m != Medians.end())
            return m->second;
        const auto t = Times.find(name);
        if (t == Times.end() || t->second.empty())
            return std::nullopt;
        std::vector<double> v = t->second;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    bool Failed = false;

private:
    std::map<std::string, std::vector<double>> Times;
    std::map<std::string, double> Medians;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool complete = !reporter.Failed;
    const auto ratio = [&](const char* name, const char* bare) {
        const auto a = reporter.Median(name), b = reporter.Median(bare);
        if (!a || !b || *b <= 0) {
            std::printf("%-20s / %-14s: no figure\n", name, bare);
            complete = false;
            return;
        }
        std::printf("%-20s / %-14s = %.2fx (target: at most 3x)\n", name, bare, *a / *b);
    };
    std::printf("\nRatios of the medians over the repetitions:\n");
    ratio("FormatNumberAmount", "BareToChars");
    ratio("GeneralNumberText15", "BareToChars");
    ratio("ReadNumberAmount", "BareFromChars");
    benchmark::Shutdown();
    // A filtered run leaves figures out on purpose; otherwise a missing one is a fault.
    return complete || HasFilter(argc, argv) ? 0 : 1;
}
