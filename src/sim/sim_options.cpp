/*
 * Turns nv820-sim's command-line arguments into SimOptions. Two tables map option names to
 * lambdas: one for flags, one for options that take a value, and each lambda sets a field of the
 * options or of their Faults. The loop looks up each argument, splitting "--name=value" or
 * otherwise taking the next argument as the value. Small helpers check ranges and forms and build
 * std::invalid_argument messages of the form "option: reason". simUsage returns the help text.
 */
#include "sim/sim_options.h"

#include "common/str_to_int.h"
#include "sim/unit_frames.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <stdexcept>

namespace nv::sim {

namespace {

// Returns the exception rather than throwing it, so callers write "throw bad(...)" and the
// compiler sees that the path ends.
std::invalid_argument bad(const std::string& option, const std::string& why) {
    return std::invalid_argument(option + ": " + why);
}

// Rejects text tryStrToInt cannot parse, negatives, and anything above max; with max 0xFF, "256"
// gives "'256' is not a number from 0 to 255".
unsigned number(const std::string& option, const std::string& text, unsigned max) {
    const std::optional<std::int32_t> value = tryStrToInt(text);
    if (!value || *value < 0 || static_cast<unsigned>(*value) > max)
        throw bad(option, "'" + text + "' is not a number from 0 to " + std::to_string(max));
    return static_cast<unsigned>(*value);
}

// The unit treats 0 in silentFromRequest, rejectRequest and vanishAfterRequests as off, so these
// options require at least 1 to mean something.
unsigned positive(const std::string& option, const std::string& text, unsigned max) {
    const unsigned value = number(option, text, max);
    if (value == 0) throw bad(option, "must be at least 1");
    return value;
}

// Names match case-insensitively ("Erase" gives kErase); anything else must pass number() with a
// limit of 0xFF.
std::uint8_t commandCode(const std::string& option, const std::string& text) {
    static const std::map<std::string, std::uint8_t> names{
        {"connect", kConnect}, {"erase", kErase}, {"write", kWrite}, {"read", kRead}};
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (const auto it = names.find(lower); it != names.end()) return it->second;
    return static_cast<std::uint8_t>(number(option, text, 0xFF));
}

// Accepts COM1 to COM16 in any letter case and returns it in upper case. "com07" fails on the
// leading zero, "COM17" on the range, and "COM123" on the length.
std::string portName(const std::string& option, const std::string& text) {
    std::string upper = text;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (upper.rfind("COM", 0) == 0 && upper.size() > 3 &&
        std::all_of(upper.begin() + 3, upper.end(), [](unsigned char c) { return std::isdigit(c); }) && upper[3] != '0') {
        // substr(3, 3) hands stoi at most three digits, so a long run of digits cannot overflow
        // it; the length check then rejects the name.
        const int n = std::stoi(upper.substr(3, 3));
        if (upper.size() <= 5 && n >= 1 && n <= 16) return "COM" + std::to_string(n);
    }
    throw bad(option, "'" + text + "' is not one of COM1 to COM16");
}

} // namespace

// The lambdas capture o and f by reference; this is sound only because both maps are local and
// used only inside this call.
SimOptions parseSimOptions(const std::vector<std::string>& args) {
    SimOptions o;
    Faults& f = o.faults;
    using Flag = std::function<void()>;
    using Valued = std::function<void(const std::string& option, const std::string& value)>;
    // paceLineRate starts true in SimOptions, so --no-pacing is the only way to switch it off.
    const std::map<std::string, Flag> flags{
        {"--help", [&] { o.help = true; }},
        {"-h", [&] { o.help = true; }},
        {"--version", [&] { o.version = true; }},
        {"--blank", [&] { o.blank = true; }},
        {"--no-pacing", [&] { o.paceLineRate = false; }},
        {"--pace-receive", [&] { o.paceReceive = true; }},
        {"--silent", [&] { f.silent = true; }},
        {"--corrupt-reads", [&] { f.corruptReads = true; }},
        {"--extra-after", [&] { f.extraBytesAfter = true; }},
        {"--old-model", [&] { f.oldModel = true; }},
        {"--no-handshake", [&] { f.ignoreHandshake = true; }},
        {"--bad-config-sum", [&] { f.badConfigSum = true; }},
        {"--dizi-model-zero", [&] { f.diziModelZero = true; }},
    };
    // --ports-dir, --state and --model-name take their text as it stands, even an empty one; the
    // others check it through the helpers above.
    const std::map<std::string, Valued> valued{
        {"--port", [&](auto& n, auto& v) { o.portName = portName(n, v); }},
        {"--ports-dir", [&](auto&, auto& v) { o.portsFolder = v; }},
        {"--state", [&](auto&, auto& v) { o.stateFile = v; }},
        {"--handshake-reply", [&](auto& n, auto& v) { f.handshakeReply = static_cast<std::uint8_t>(number(n, v, 0xFF)); }},
        {"--silent-from", [&](auto& n, auto& v) { f.silentFromRequest = positive(n, v, 1000000); }},
        {"--silent-command", [&](auto& n, auto& v) { f.silentCommand = commandCode(n, v); }},
        {"--reject-request", [&](auto& n, auto& v) { f.rejectRequest = positive(n, v, 1000000); }},
        {"--reject-command", [&](auto& n, auto& v) { f.rejectCommand = commandCode(n, v); }},
        {"--corrupt-offset",
         [&](auto& n, auto& v) {
             // The offset is reduced modulo the payload size by the unit, so any value up to 65535
             // is usable.
             f.corruptReads = true;
             f.corruptOffset = number(n, v, 65535);
         }},
        {"--lose-byte", [&](auto& n, auto& v) { f.loseByteAt = number(n, v, 1000000); }},
        {"--extra-bytes", [&](auto& n, auto& v) { f.extraBytes = number(n, v, 1000000); }},
        {"--extra-byte-value", [&](auto& n, auto& v) { f.extraByteValue = static_cast<std::uint8_t>(number(n, v, 0xFF)); }},
        {"--answer-delay", [&](auto& n, auto& v) { f.answerDelayMs = number(n, v, 600000); }},
        {"--byte-delay", [&](auto& n, auto& v) { f.byteDelayMs = number(n, v, 60000); }},
        {"--model-name", [&](auto&, auto& v) { f.modelName = v; }},
        {"--vanish-after", [&](auto& n, auto& v) { f.vanishAfterRequests = positive(n, v, 1000000); }},
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Only arguments that start with "--" are split, at the first '=': "--state=a=b" gives the
        // value "a=b", while "-h=x" stays whole and is unknown.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        if (const auto flag = flags.find(name); flag != flags.end()) {
            // "--silent=1" is an error rather than an ignored value.
            if (value) throw bad(name, "takes no value");
            flag->second();
        } else if (const auto option = valued.find(name); option != valued.end()) {
            if (!value) {
                if (i + 1 == args.size()) throw bad(name, "needs a value");
                // The next argument is taken whatever it looks like, so "--state --blank" stores
                // "--blank" as the state file.
                value = args[++i];
            }
            option->second(name, *value);
        } else {
            // The message quotes the whole argument, including any "=value" part.
            throw std::invalid_argument("unknown option '" + args[i] + "'");
        }
    }
    // Checked after the loop, so "--ports-dir" may come before or after "--port".
    if (!o.portsFolder.empty() && o.portName.empty()) throw bad("--ports-dir", "goes with --port");
    return o;
}

// A raw string literal, so the help text is printed exactly as laid out here, indentation
// included.
std::string simUsage() {
    return R"(Usage: nv820-sim [options]

A simulated NV820 Zeda unit on a pseudo-terminal. It answers the handshake,
the connect, erase, write and read requests and the reset text the way the
tool expects, from a memory of its own (0x90000-0x9FFFF and 0xE0000-0xEFFFF).
It prints one line saying where it listens and runs until interrupted.

Where it listens:
  --port COMn            attach to the tool's COM entry COMn (COM1..COM16): a
                         link COMn -> the pty in the ports folder, removed at exit
  --ports-dir DIR        the ports folder (default: the tool's,
                         ${XDG_CONFIG_HOME:-~/.config}/nv820-zeda/ports)

What it holds:
  --state FILE           keep the memory in FILE: loaded at start when it exists,
                         saved after every erase and write (131072 bytes: the
                         two sectors one after the other)
  --blank                a new unit holds no configuration, only its firmware
                         version 1.05 (a unit loaded from --state is as saved)

Line timing:
  --no-pacing            send answers at once instead of at 19200 baud 8N2
                         (572.9 us a byte)
  --pace-receive         also answer no sooner than the request would take to
                         arrive at that rate

Faults (requests are the framed requests, counted from 1; the handshake and
the reset text are not requests). CODE is 0x18, 0x10, 0x11, 0x12 or one of
connect, erase, write, read:
  --handshake-reply V    answer the handshake byte 0x0E with V (default 0x06)
  --silent               answer nothing at all, the handshake included
  --no-handshake         never answer the handshake byte (requests still served)
  --silent-from N        answer no request from the Nth on
  --silent-command CODE  answer no request with this command
  --reject-request N     reject the Nth request (02 15 <Htag> 03)
  --reject-command CODE  reject every request with this command
  --corrupt-reads        invert one payload byte of every read answer (its own
                         sum stays right, so only a read-back comparison sees it)
  --corrupt-offset N     the payload byte to invert (modulo the payload size;
                         default 0); implies --corrupt-reads
  --lose-byte N          drop byte N (from 0) of every answer to a request
  --extra-bytes N        add N noise bytes before every answer to a request
  --extra-byte-value V   the noise byte (default 0x55)
  --extra-after          put the noise after the answer instead
  --answer-delay MS      wait MS milliseconds before every answer
  --byte-delay MS        wait MS milliseconds before every byte of an answer
  --model-name NAME      the model record names NAME (at most 15 characters)
  --old-model            the model record names the old model NV800
  --bad-config-sum       the model record's configuration sum is off by one
  --dizi-model-zero      configuration byte 100 (diziModel) is 0, sum kept right
  --vanish-after N       close the pty for good after answering N requests

The four faults about the model record and diziModel change the memory when
the simulator starts, a memory loaded from --state too; a Write from the tool
replaces them like any other contents.

  --version              print the version and exit
  -h, --help             show this text
)";
}

} // namespace nv::sim
