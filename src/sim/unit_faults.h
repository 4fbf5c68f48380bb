#pragma once
// The ways the simulated unit can misbehave. Tests set the fields directly;
// nv820-sim sets them from its command line. Everything off by default: a
// default Faults is a healthy unit.
//
// Requests are the framed requests (connect, erase, write, read), counted
// from 1 since the unit started. The handshake byte and the reset text are
// not requests: only `silent` and the two delays touch their answers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace nv::sim {

struct Faults {
    // The byte that answers the handshake 0x0E (a unit may answer 0x03).
    std::uint8_t handshakeReply = 0x06;

    // A unit that serves requests but never answers the handshake byte.
    bool ignoreHandshake = false;

    // Silence: no answer at all.
    bool silent = false;                          // to anything, the handshake included
    unsigned silentFromRequest = 0;               // from the Nth request on; 0 = off
    std::optional<std::uint8_t> silentCommand;    // to every request with this command

    // Rejection (02 15 <Htag> 03) of a request that would have been served.
    unsigned rejectRequest = 0;                   // the Nth request only; 0 = off
    std::optional<std::uint8_t> rejectCommand;    // every request with this command

    // Read-back corruption: payload byte corruptOffset (modulo the payload
    // size) of every read answer is inverted before the answer's own sum is
    // taken, as memory returning a wrong byte would.
    bool corruptReads = false;
    std::size_t corruptOffset = 0;

    // Line faults on the answers to requests.
    std::optional<std::size_t> loseByteAt;        // the byte at this index of each answer is lost
    std::size_t extraBytes = 0;                   // noise bytes added to each answer
    std::uint8_t extraByteValue = 0x55;
    bool extraBytesAfter = false;                 // noise after the answer instead of before it

    // Slow answers, for every answer.
    unsigned answerDelayMs = 0;                   // before the first byte
    unsigned byteDelayMs = 0;                     // before each byte

    // What the unit holds at start-up, applied over a new or a loaded memory
    // when the unit is made. An erase and write by the tool replaces them
    // like any other contents.
    std::optional<std::string> modelName;         // a model record naming another model
    bool oldModel = false;                        // the model record names "NV800"
    bool badConfigSum = false;                    // the model record's sum is off by one
    bool diziModelZero = false;                   // config byte 100 is 0 (sum kept right)

    // The unit goes away (nv820-sim closes its pseudo-terminal) once it has
    // answered this many requests; 0 = never.
    unsigned vanishAfterRequests = 0;
};

} // namespace nv::sim
