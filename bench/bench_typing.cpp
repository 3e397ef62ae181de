// Typing into an edit text, key by key, as the host and the tests do: the cost of a key must not
// grow with the text already in the field. Each run types N keys (plain and accented letters,
// so that the field holds text beyond ASCII) into an empty field; items are keys, so the time
// per key reads off directly and is the same for both sizes. The peer is the least any text
// buffer does per key: appending the character to a UTF-16 and a UTF-8 string.
#include <string>

#include <benchmark/benchmark.h>

#include "platform/hitoolbox/Carbon.h"
#include "platform/hitoolbox/HeadlessHost.h"

namespace {

// N keys: "e", then "é" (two bytes in UTF-8, one UTF-16 unit), over and over.
std::string Keys(int64_t count) {
    std::string keys;
    for (int64_t i = 0; i < count; ++i) {
        keys += i % 2 == 0 ? "e" : "\xC3\xA9";
    }
    return keys;
}

void TypeKeys(benchmark::State& state) {
    const std::string keys = Keys(state.range(0));
    Rect bounds{100, 100, 400, 600};
    WindowRef window = nullptr;
    CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window);
    Rect fieldBounds{10, 10, 30, 300};
    for (auto _ : state) {
        state.PauseTiming();
        ControlRef field = nullptr;
        CreateEditUnicodeTextControl(window, &fieldBounds, nullptr, false, nullptr, &field);
        SetKeyboardFocus(window, field, kControlFocusNextPart);
        state.ResumeTiming();
        if (_TypeText(window, keys.c_str()) != noErr) {
            state.SkipWithError("the field took no keys");
            break;
        }
        state.PauseTiming();
        DisposeControl(field);
        state.ResumeTiming();
    }
    DisposeWindow(window);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Peer_AppendToStrings(benchmark::State& state) {
    for (auto _ : state) {
        std::u16string units;
        std::string bytes;
        for (int64_t i = 0; i < state.range(0); ++i) {
            units += i % 2 == 0 ? u'e' : u'\u00E9';
            bytes += i % 2 == 0 ? "e" : "\xC3\xA9";
        }
        benchmark::DoNotOptimize(units.data());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A field holds at most 32767 units of selection, so the larger size stays below it.
BENCHMARK(TypeKeys)->Arg(2000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(Peer_AppendToStrings)->Arg(2000)->Arg(32000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
