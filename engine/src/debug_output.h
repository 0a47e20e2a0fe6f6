// Diagnostics of the engine: fixed texts for a developer, never shown to the user.
#pragma once

#include <functional>
#include <string_view>

namespace zwil {

// Writes one diagnostic message. By default it goes to standard error as one line when the
// environment variable ZWILSCAN_DEBUG is set and not empty, and nowhere otherwise.
void DebugOutput(std::string_view message);

// Replaces where diagnostics go (tests capture them); an empty function restores the default.
void SetDebugSink(std::function<void(std::string_view)> sink);

}  // namespace zwil
