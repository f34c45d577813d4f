// Find and replace on a large document in the edit control, as the find bar does them: find
// next over the whole text that finds nothing (on the find's own thread, the event loop
// running meanwhile), replace all of 100,000 matches and the undo of it, each on a freshly
// filled control (the fill is not timed). Runs offscreen.
#include "BenchCorpus.h"
#include "codec/Cp932Unicode.h"
#include "platform/TApplication.h"
#include "platform/TScintillaEdit.h"
#include "ui/TZuvFindBar.h"

#include <QApplication>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>

namespace {

constexpr std::size_t kMegabytes = 100;
constexpr int kMatches = 100000;
constexpr char kMarker[] = "置換対象";

// The corpus of 100 MB with the marker at the end of kMatches lines spread over it.
const TStringList& Corpus() {
    static const TStringList kLines = [] {
        TStringList corpus = MakeSjisCorpus(kMegabytes << 20);
        const AnsiString marker = cp932::Encode(kMarker);
        const int step = corpus.Count() / kMatches;
        for (int i = 0; i < kMatches; ++i) {
            corpus.Strings(i * step) += marker;
        }
        return corpus;
    }();
    return kLines;
}

struct Window {
    Window() : edit(new TScintillaEdit(&widget)), bar(new TZuvFindBar(edit, &widget)) {
        auto* layout = new QVBoxLayout(&widget);
        layout->addWidget(edit);
        layout->addWidget(bar);
        widget.resize(800, 600);
        edit->SetLines(Corpus());
        widget.show();
        QApplication::processEvents();
    }
    QWidget widget;
    TScintillaEdit* edit;
    TZuvFindBar* bar;
};

// Processor time of the calling thread, in milliseconds.
double ThreadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Patterns the corpus lacks: literal with widths folded, with kana too, an expression.
struct Nothing {
    const char* pattern;
    bool ignoreKana;
    bool regex;
};
constexpr Nothing kNothing[] = {
    {"データベース", false, false},
    {"データベース", true, false},
    {"ﾃﾞｰﾀ[5-9]", false, true},
};

// Wall time is the whole find; the processor time is the GUI thread's, which copies the text
// a slice at a time for the find's own thread. gui_longest_ms is the longest the GUI thread
// worked at a time (Find next itself, or the events of one turn of the loop).
void BM_FindNextNothing(benchmark::State& state) {
    const Nothing& nothing = kNothing[state.range(0)];
    Window window;
    window.bar->OpenFind();
    window.bar->FindField->setText(QString::fromUtf8(nothing.pattern));
    window.bar->IgnoreKanaBox->setChecked(nothing.ignoreKana);
    window.bar->RegexBox->setChecked(nothing.regex);
    double longest = 0;
    for (auto _ : state) {
        double start = ThreadMilliseconds();
        window.bar->FindNext();
        longest = std::max(longest, ThreadMilliseconds() - start);
        while (window.bar->Finding()) {
            start = ThreadMilliseconds();
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            longest = std::max(longest, ThreadMilliseconds() - start);
        }
    }
    state.counters["gui_longest_ms"] = longest;
    state.SetLabel(std::string(nothing.pattern) + (nothing.ignoreKana ? " kana" : "") +
                   (nothing.regex ? " regex" : ""));
    if (window.bar->Note() != QStringLiteral("見つからないよ")) {
        state.SkipWithError("the find did not end in nothing found");
    }
}

// A window whose bar is set to replace every marker.
std::unique_ptr<Window> ReadyToReplaceMarkers() {
    auto window = std::make_unique<Window>();
    window->bar->OpenReplace();
    window->bar->FindField->setText(QString::fromUtf8(kMarker));
    window->bar->ReplaceField->setText(QStringLiteral("置き換えた"));
    return window;
}

void BM_ReplaceAll(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto window = ReadyToReplaceMarkers();
        state.ResumeTiming();
        if (window->bar->ReplaceAll() != kMatches) {
            state.SkipWithError("not every marker replaced");
        }
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

void BM_UndoReplaceAll(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto window = ReadyToReplaceMarkers();
        window->bar->ReplaceAll();
        state.ResumeTiming();
        window->edit->Undo();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_FindNextNothing)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNextNothing)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAll)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoReplaceAll)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    Application->Initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
