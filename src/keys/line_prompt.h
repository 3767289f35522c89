#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "keys/keyboard.h"
#include "text/console.h"

// Line prompts: the prompt text, one line read, the answer checked; an
// invalid answer or an overflow is reported and asked again.

namespace pixtrace {

std::string PromptText(Console& console, Keyboard& keyboard, std::string_view prompt);
// The file prompt's answer: a text answer whose line completes paths.
std::string PromptPath(Console& console, Keyboard& keyboard);
int16_t PromptInt16(Console& console, Keyboard& keyboard, std::string_view prompt);
float PromptSingle(Console& console, Keyboard& keyboard, std::string_view prompt);

}  // namespace pixtrace
