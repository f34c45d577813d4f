// Find and replace on a large document in the edit control, as the find bar does them:
// find next over the whole text that finds nothing (in slices, the event loop running between),
// replace all of 100,000 matches and the undo of it, each on a freshly filled control (the
// fill is not timed). Runs offscreen.
#include "BenchCorpus.h"
#include "codec/Cp932Unicode.h"
#include "platform/TApplication.h"
#include "platform/TScintillaEdit.h"
#include "ui/TZuvFindBar.h"

#include <QApplication>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <memory>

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

void BM_FindNextNothing(benchmark::State& state) {
    Window window;
    window.bar->OpenFind();
    window.bar->FindField->setText(QStringLiteral("データベース"));
    window.bar->IgnoreKanaBox->setChecked(state.range(0) != 0);
    for (auto _ : state) {
        window.bar->FindNext();
        // The slices after the first run from the event loop, keys answered between them.
        while (window.bar->Finding()) {
            QApplication::processEvents();
        }
    }
    if (window.bar->Note() != QStringLiteral("見つからないよ")) {
        state.SkipWithError("the find did not end in nothing found");
    }
}

void BM_ReplaceAll(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>();
        window->bar->OpenReplace();
        window->bar->FindField->setText(QString::fromUtf8(kMarker));
        window->bar->ReplaceField->setText(QStringLiteral("置き換えた"));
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
        auto window = std::make_unique<Window>();
        window->bar->OpenReplace();
        window->bar->FindField->setText(QString::fromUtf8(kMarker));
        window->bar->ReplaceField->setText(QStringLiteral("置き換えた"));
        window->bar->ReplaceAll();
        state.ResumeTiming();
        window->edit->Undo();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_FindNextNothing)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);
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
