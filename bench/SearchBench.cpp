// Find next over a large UTF-8 text as the edit control holds it: a search that finds nothing
// (the whole text read), one that finds a match a little way on, and the same with width,
// case and kana folded. The corpus size in MB is ZUV_SEARCH_MB (100 when unset).
#include "bench/BenchCorpus.h"
#include "codec/Cp932Unicode.h"
#include "search/LiteralSearch.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

const std::string& Text() {
    static const std::string kText = [] {
        const char* const megabytes = std::getenv("ZUV_SEARCH_MB");
        const std::size_t size = static_cast<std::size_t>(megabytes ? std::atoi(megabytes) : 100)
                                 << 20;
        std::string utf8;
        utf8.reserve(size * 3 / 2);
        for (const AnsiString& line : MakeSjisCorpus(size)) {
            utf8 += cp932::Decode(line);
            utf8 += '\n';
        }
        return utf8;
    }();
    return kText;
}

// Patterns the corpus lacks, each starting with what it holds often: kanji and katakana, a
// kanji word, a katakana word, the same in half-width katakana with sound marks, ASCII.
constexpr const char* kAbsent[] = {"漢字コード", "文字列", "データベース", "ﾃﾞｰﾀﾍﾞｰｽ", "--helq"};

constexpr search::FoldOptions kOptions[] = {
    {.matchCase = true, .ignoreWidth = false, .ignoreKana = false}, // nothing folded
    {.matchCase = true, .ignoreWidth = true, .ignoreKana = false},  // width
    {.matchCase = false, .ignoreWidth = true, .ignoreKana = true},  // width, case and kana
};

void Label(benchmark::State& state) {
    constexpr const char* kNames[] = {"exact", "width", "width+case+kana"};
    state.SetLabel(std::string(kAbsent[state.range(0)]) + " " + kNames[state.range(1)]);
}

void BM_FindNothing(benchmark::State& state) {
    const std::string& text = Text();
    const search::LiteralSearch search(kAbsent[state.range(0)], kOptions[state.range(1)]);
    for (auto _ : state) {
        benchmark::DoNotOptimize(search.Find(text, text.size() / 2, true));
    }
    Label(state);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FindNothing)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.2);

void BM_FindNothingBackward(benchmark::State& state) {
    const std::string& text = Text();
    const search::LiteralSearch search(kAbsent[state.range(0)], kOptions[state.range(1)]);
    for (auto _ : state) {
        benchmark::DoNotOptimize(search.Find(text, text.size() / 2, false));
    }
    Label(state);
}
BENCHMARK(BM_FindNothingBackward)->ArgsProduct({{2}, {0, 2}})->Unit(benchmark::kMillisecond);

// Each match of a frequent word in turn, the next search from the end of the one before.
void BM_FindEachMatch(benchmark::State& state) {
    const std::string& text = Text();
    const search::LiteralSearch search("ディレクトリ", kOptions[state.range(0)]);
    std::size_t place = 0;
    for (auto _ : state) {
        const auto found = search.Find(text, place, true);
        place = found->match.end;
    }
}
BENCHMARK(BM_FindEachMatch)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
