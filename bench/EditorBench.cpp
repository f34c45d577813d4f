// How soon the edit control answers keys on a large document right after it
// was filled, before anything else has happened: the jumps that once waited
// for the whole document to be wrapped; typing in a line of megabytes; how long filling the
// control takes; and how long saving it takes, the lines going from the control to the file one
// at a time. Runs offscreen; the corpus size in MB is the benchmark's argument.
#include "BenchCorpus.h"
#include "app/ProductNames.h"
#include "codec/BryNewlineFilter.h"
#include "codec/DocumentPipeline.h"

#include "platform/TApplication.h"
#include "platform/TScintillaEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

void Press(TScintillaEdit& edit, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, key == Qt::Key_A ? QStringLiteral("a") : "");
    QApplication::sendEvent(&edit, &event);
    edit.viewport()->repaint();
}

// A freshly filled and painted control, as the user first sees it.
std::unique_ptr<TScintillaEdit> FilledEdit(const TStringList& lines) {
    auto edit = std::make_unique<TScintillaEdit>();
    edit->resize(800, 600);
    edit->SetLines(lines);
    edit->show();
    QApplication::processEvents();
    edit->viewport()->repaint();
    return edit;
}

// The lines of the file that ZUV_CORPUS names (bench/corpus/corpus-sjis.txt: real text,
// whatever the size asked for), or a generated corpus of that size.
const TStringList& Corpus(benchmark::State& state) {
    static std::size_t size = 0;
    static TStringList lines;
    const auto wanted = static_cast<std::size_t>(state.range(0)) << 20;
    if (size != wanted) {
        const char* const file = std::getenv("ZUV_CORPUS");
        lines = file != nullptr ? std::move(*BryNewlineFilter().ReadFile(file))
                                : MakeSjisCorpus(wanted);
        size = wanted;
    }
    return lines;
}

// One key on a fresh document; the fill is not timed.
void AnswerKey(benchmark::State& state, int key, Qt::KeyboardModifiers modifiers) {
    const TStringList& lines = Corpus(state);
    for (auto _ : state) {
        state.PauseTiming();
        auto edit = FilledEdit(lines);
        state.ResumeTiming();
        Press(*edit, key, modifiers);
        state.PauseTiming();
        edit.reset();
        state.ResumeTiming();
    }
}

void BM_CtrlEnd(benchmark::State& state) {
    AnswerKey(state, Qt::Key_End, Qt::ControlModifier);
}
void BM_PageDown(benchmark::State& state) {
    AnswerKey(state, Qt::Key_PageDown, Qt::NoModifier);
}
void BM_Type(benchmark::State& state) {
    AnswerKey(state, Qt::Key_A, Qt::NoModifier);
}

// Keys one after the other on one document, the jump to the end first.
void BM_EndThenPageUps(benchmark::State& state) {
    const auto edit = FilledEdit(Corpus(state));
    for (auto _ : state) {
        Press(*edit, Qt::Key_End, Qt::ControlModifier);
        for (int i = 0; i < 10; ++i) {
            Press(*edit, Qt::Key_PageUp);
        }
    }
}

// The corpus as one line, its line ends made spaces: a file of one long line.
TStringList OneLine(const TStringList& lines) {
    AnsiString line;
    for (const AnsiString& each : lines) {
        line += each;
        line += ' ';
    }
    TStringList one;
    one.Add(std::move(line));
    return one;
}

// Letters typed one after the other in a line of megabytes, at the place given in percent of
// its length as the second argument: the control lays the line out again from the change on.
void BM_TypeInALongLine(benchmark::State& state) {
    const auto edit = FilledEdit(OneLine(Corpus(state)));
    const long length = edit->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, 0UL);
    edit->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, length * state.range(1) / 100);
    for (auto _ : state) {
        Press(*edit, Qt::Key_A);
    }
}

// Fills a fresh control with the document, as opening a file does; making the control and
// ending it are not timed.
void BM_Fill(benchmark::State& state) {
    const TStringList& lines = Corpus(state);
    for (auto _ : state) {
        state.PauseTiming();
        auto edit = std::make_unique<TScintillaEdit>();
        state.ResumeTiming();
        edit->SetLines(lines);
        state.PauseTiming();
        edit.reset();
        state.ResumeTiming();
    }
}

// Saves the document as the editor does, in the code given as the second argument.
void BM_Save(benchmark::State& state) {
    const auto edit = FilledEdit(Corpus(state));
    const auto code = static_cast<KanjiCode>(state.range(1));
    const std::string path = "/tmp/zuv-bench-save.txt";
    BryNewlineFilter newlineFilter;
    BryKanjiFilter kanjiFilter;
    const LineSource lines = [&](const LineSink& sink) { edit->ForEachLine(sink); };
    for (auto _ : state) {
        WriteLines(newlineFilter, kanjiFilter, path, lines, code, NewlineType::CR_LF,
                   KanjiCode::UNKNOWN);
    }
    std::remove(path.c_str());
}

BENCHMARK(BM_CtrlEnd)->Arg(10)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageDown)->Arg(10)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Type)->Arg(10)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeInALongLine)
    ->Args({20, 0})
    ->Args({20, 50})
    ->Args({20, 100})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EndThenPageUps)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill)->Arg(100)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)
    ->Args({100, int(KanjiCode::SJIS)})
    ->Args({100, int(KanjiCode::EUC)})
    ->Args({100, int(KanjiCode::JIS)})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    SetProgramIdentity(ProductIdentity());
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
