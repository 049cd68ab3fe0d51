// The terminal front end's key decoding over arbitrary input: each input
// byte picks a report of the terminal library (an ASCII character, a named
// key, including values past the last one, any 32-bit character, or a pause
// in the input). Whatever comes, the decoder gives at most two keys a
// report, a break only for Ctrl-C, printable ASCII as itself, other
// characters only as code page 437 codes that stand for them, and holds
// nothing once the input pauses.
#include <cstring>

#include "fuzz_support.h"
#include "frontends/cp437.h"
#include "frontends/terminal/terminal_keys.h"

namespace {

uint32_t Take(const uint8_t*& data, const uint8_t* end, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes && data < end; ++i) value = (value << 8) | *data++;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* end = data + size;
    KeyDecoder decoder;
    PcKeyEvent events[2];
    while (data < end) {
        uint8_t b = *data++;
        if (b >= 0xF0 && b < 0xFF) {
            int count = FinishTerminalInput(decoder, events);
            FUZZ_CHECK(count == 0 || count == 1);
            if (count == 1) FUZZ_CHECK(events[0].Type == PcKeyEvent::Key && events[0].Character == 27);
            FUZZ_CHECK(FinishTerminalInput(decoder, events) == 0);
            continue;
        }
        TerminalInput input{};
        if (b >= 0x80 && b < 0xA0) {
            input.Named = true;
            input.Key = static_cast<NamedKey>(b - 0x80);
        } else if (b < 0x80) {
            input.Character = b;
        } else {
            input.Character = static_cast<char32_t>(Take(data, end, b == 0xFF ? 4 : 3));
        }
        if (b == 0xEF) (void)NamedKeyFromCurses(static_cast<int>(input.Character));

        bool wasPending = decoder.EscapePending;
        int count = DecodeTerminalInput(decoder, input, events);
        FUZZ_CHECK(count >= 0 && count <= 2);
        int first = 0;
        if (wasPending && count > 0 && events[0].Type == PcKeyEvent::Key && events[0].Character == 27 &&
            !(!input.Named && input.Character == 27 && count == 1)) {
            first = 1;  // the Esc that was held, given now
        }
        FUZZ_CHECK(count - first <= 1);
        if (!input.Named && input.Character == 27) FUZZ_CHECK(decoder.EscapePending);
        for (int i = first; i < count; ++i) {
            const PcKeyEvent& e = events[i];
            if (e.Type == PcKeyEvent::Break) {
                FUZZ_CHECK(!input.Named && input.Character == 3);
                continue;
            }
            if (input.Named) {
                FUZZ_CHECK(input.Key != NamedKey::None &&
                           static_cast<int>(input.Key) <= static_cast<int>(NamedKey::F12));
                continue;
            }
            char32_t c = input.Character;
            if (c >= 0x20 && c < 0x7F && !wasPending) FUZZ_CHECK(e.Character == c && e.ScanCode != 0);
            if (c >= 0x80) FUZZ_CHECK(e.ScanCode == 0 && Cp437Code(c) == e.Character);
        }
        if (input.Named &&
            (input.Key == NamedKey::None || static_cast<int>(input.Key) > static_cast<int>(NamedKey::F12)))
            FUZZ_CHECK(count == (wasPending ? 1 : 0));
    }
    return 0;
}
