// How long the settings take to load from a large hive: the first read of the hive file
// (parsing it), a read of a value once it is parsed, and the extension settings' whole load.
#include "app/ProductNames.h"
#include "platform/TRegistry.h"
#include "registry/BryRegistry.h"
#include "settings/ZuvExtensionManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const kAppKey = "Software\\BRyApp\\ZuvEditorChan";

// A hive of about megabytes MB holding extension settings only, in a fresh XDG_CONFIG_HOME.
class LargeHive {
public:
    explicit LargeHive(std::size_t megabytes)
        : home(fs::temp_directory_path() / ("zuv-bench-registry-" + std::to_string(getpid()))) {
        fs::create_directories(home / "zuvedit");
        std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\BRyApp\\ZuvEditorChan]\n";
        std::string items;
        for (count = 0; items.size() < megabytes << 20; ++count) {
            const std::string number = std::to_string(count);
            items += "\n[HKEY_CURRENT_USER\\Software\\BRyApp\\ZuvEditorChan\\Extension_" + number +
                     "]\n\"Extension\"=\"e" + number +
                     "\"\n\"KanjiCode\"=\"SJIS\"\n\"NewlineType\"=\"CR LF\"\n";
        }
        char countData[16];
        std::snprintf(countData, sizeof countData, "%08x", static_cast<unsigned>(count));
        text += "\"Count\"=dword:" + std::string(countData) + "\n" + items;
        std::ofstream(home / "zuvedit" / "user.reg", std::ios::binary) << text;
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    }
    ~LargeHive() { fs::remove_all(home); }
    LargeHive(const LargeHive&) = delete;
    LargeHive& operator=(const LargeHive&) = delete;

    // Makes the next read parse the file again, as after another editor's change.
    void Touch() const {
        const fs::path hive = home / "zuvedit" / "user.reg";
        fs::last_write_time(hive, fs::last_write_time(hive) + std::chrono::nanoseconds(1));
    }

    int count = 0;

private:
    fs::path home;
};

void BM_FirstReadOfLargeHive(benchmark::State& state) {
    const LargeHive hive(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        hive.Touch();
        TRegistry registry;
        benchmark::DoNotOptimize(registry.OpenKey(kAppKey, false));
        benchmark::DoNotOptimize(registry.ReadInteger("Count"));
    }
    state.counters["settings"] = hive.count;
}
BENCHMARK(BM_FirstReadOfLargeHive)->Arg(1)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_ReadOfParsedHive(benchmark::State& state) {
    const LargeHive hive(static_cast<std::size_t>(state.range(0)));
    TRegistry registry;
    registry.OpenKey(std::string(kAppKey) + "\\Extension_12345", false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.ReadString("Extension"));
    }
}
BENCHMARK(BM_ReadOfParsedHive)->Arg(50)->Unit(benchmark::kMicrosecond);

// What opening the settings dialog waits for: every extension setting loaded.
void BM_ExtensionSettingsLoad(benchmark::State& state) {
    const LargeHive hive(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        hive.Touch();
        const ZuvExtensionManager manager;
        benchmark::DoNotOptimize(manager.FindByExtension(".e1"));
    }
    state.counters["settings"] = hive.count;
}
BENCHMARK(BM_ExtensionSettingsLoad)->Arg(1)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    SetProgramIdentity(ProductIdentity());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
