#include "platform/ProgramIdentity.h"

#include <optional>
#include <stdexcept>
#include <utility>

namespace {

std::optional<ProgramIdentity> identity; // written before any thread starts, then only read

} // namespace

void SetProgramIdentity(ProgramIdentity given) {
    identity = std::move(given);
}

const ProgramIdentity& Program() {
    if (!identity) {
        throw std::logic_error("no program identity set");
    }
    return *identity;
}
