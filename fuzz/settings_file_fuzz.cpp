// libFuzzer target: the register settings file, from its text in memory.
// Every value read is trimmed and fits the 260-character buffer; reading
// succeeds exactly when it says nothing; writing the
// fields into the text and reading them again gives each one back as
// written, and reads again without a word into the same fields.

#include "fuzz_check.h"
#include "synth/private_profile.h"
#include "synth/register_settings_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzz::require;

class CountingHooks : public nv::UiHooks {
public:
    int boxes = 0;
    void setStatusText(const std::string&) override {}
    void setProgressMax(int) override {}
    void setProgressPosition(int) override {}
    void advanceProgress(int) override {}
    nv::BoxResult showBox(const std::string&, const std::string&, nv::BoxIcon, nv::BoxButtons) override {
        ++boxes;
        return nv::BoxResult::Ok;
    }
    void processEvents() override {}
    void sleepMs(int) override {}
};

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string writtenText(const nv::PllField& f, std::int32_t value) {
    return f.name == "IF_N" ? std::to_string(static_cast<std::uint32_t>(value)) : std::to_string(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 1024) return 0;   // a whole settings file, written by the tool, is about 600 bytes
    // The first byte picks the field whose value is looked at on its own, and
    // whether the whole write-and-read-again round is run: its 42 writes, 42
    // lookups and two more readings cost more than the rest of an input.
    const nv::PllField& picked = nv::kPllFields[data[0] % nv::kPllFields.size()];
    const bool wholeRound = data[0] >= 0xC0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    if (const auto value = nv::findProfileValue(text, nv::registerSection(picked.word), picked.name)) {
        require(value->size() < nv::kProfileBufferSize, "a value fits the buffer with its terminator");
        require(value->empty() || (!blank(value->front()) && !blank(value->back())), "a value is trimmed");
    }

    nv::UnitImage image;
    image.buildStartupImage();
    nv::PllRegisterSet registers(image);
    CountingHooks hooks;
    const bool whole = nv::loadRegisterSettingsText(registers, text, hooks);
    require(whole == (hooks.boxes == 0), "a reading tells of every value it refuses, and only of those");

    const std::string section = nv::registerSection(picked.word);
    const std::string value = writtenText(picked, registers.field(picked.word, picked.name));
    const std::string one = nv::setProfileValue(text, section, picked.name, value);
    require(nv::findProfileValue(one, section, picked.name) == value, "a value written reads back as written");
    if (!wholeRound) return 0;

    const std::string written = nv::registerSettingsText(registers, text);
    const nv::ProfileText reread(written);   // read afresh from the written text
    for (const nv::PllField& f : nv::kPllFields) {
        const auto back = reread.find(nv::registerSection(f.word), f.name);
        require(back == writtenText(f, registers.field(f.word, f.name)), "every value written reads back as written");
    }
    nv::UnitImage againImage;
    againImage.buildStartupImage();
    nv::PllRegisterSet again(againImage);
    CountingHooks quiet;
    require(nv::loadRegisterSettingsText(again, written, quiet) && quiet.boxes == 0,
            "settings written read again without a word");
    for (const nv::PllField& f : nv::kPllFields)
        require(again.field(f.word, f.name) == registers.field(f.word, f.name), "settings read again are the same");
    return 0;
}
