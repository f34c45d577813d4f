// What keeping the recovery journal costs, side by side with the editor without it (second
// argument 0 without, 1 with): the time an edit takes on the GUI thread in a document of the
// size given in MB as the first argument, and the time and size of a journal write after
// typing in a few places. Runs offscreen, the journal in a scratch state folder.
#include "BenchCorpus.h"
#include "app/ProductNames.h"
#include "app/ZuvRecovery.h"

#include "platform/TApplication.h"
#include "platform/TScintillaEdit.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr char kDocument[] = "/bench/doc.txt";

std::unique_ptr<TScintillaEdit> FilledEdit(std::size_t megabytes) {
    auto edit = std::make_unique<TScintillaEdit>();
    edit->SetLines(MakeSjisCorpus(megabytes << 20));
    return edit;
}

std::unique_ptr<ZuvRecovery> Journal(TScintillaEdit& edit, bool kept) {
    std::unique_ptr<ZuvRecovery> recovery;
    if (kept) {
        recovery = std::make_unique<ZuvRecovery>(edit, [](const AnsiString& reason) {
            std::fprintf(stderr, "journal: %s\n", reason.c_str());
        });
        recovery->Reset(kDocument, FileIdentity{}, KanjiCode::SJIS, NewlineType::CR_LF);
    }
    return recovery;
}

void AddText(TScintillaEdit& edit, const char* text) {
    edit.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, std::strlen(text), text);
}

// One character typed in the middle of the document, and every tenth a line break.
void BM_Edit(benchmark::State& state) {
    const auto edit = FilledEdit(static_cast<std::size_t>(state.range(0)));
    const std::unique_ptr<ZuvRecovery> recovery = Journal(*edit, state.range(1) != 0);
    edit->SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                        edit->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) / 2);
    int typed = 0;
    for (auto _ : state) {
        AddText(*edit, ++typed % 10 == 0 ? "\n" : "a");
    }
}

// The journal written after 20 characters typed at each of 10 places spread over the document.
void BM_JournalWrite(benchmark::State& state) {
    const auto edit = FilledEdit(static_cast<std::size_t>(state.range(0)));
    const std::unique_ptr<ZuvRecovery> recovery = Journal(*edit, true);
    const long length = edit->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    for (auto _ : state) {
        state.PauseTiming();
        for (long place = 0; place < 10; ++place) {
            edit->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, length * place / 10);
            for (int i = 0; i < 20; ++i) {
                AddText(*edit, "b");
            }
        }
        state.ResumeTiming();
        recovery->Flush();
    }
    std::uintmax_t size = 0;
    for (const auto& entry : std::filesystem::directory_iterator(recovery->Folder())) {
        if (entry.path().extension() == ".journal") {
            size += entry.file_size();
        }
    }
    state.counters["journal_bytes"] = static_cast<double>(size);
    recovery->Discard();
}

BENCHMARK(BM_Edit)->Args({100, 0})->Args({100, 1})->Iterations(20000)->Unit(
    benchmark::kMicrosecond);
BENCHMARK(BM_JournalWrite)->Arg(100)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    SetProgramIdentity(ProductIdentity());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const std::filesystem::path state = std::filesystem::temp_directory_path() / "zuv-bench-state";
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    QApplication app(argc, argv);
    Application->Initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(state);
    return 0;
}
