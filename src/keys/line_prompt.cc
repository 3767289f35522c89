/*
 * Prints a prompt, reads a line and repeats both until the parser accepts the answer. Text and
 * path prompts share one loop and the two number prompts another, which takes the parse function
 * as a parameter.
 */
#include "keys/line_prompt.h"

#include "text/answer_parse.h"

namespace pixtrace {

namespace {

// The answer was not taken: the reason, then the prompt comes again.
void Reject(Console& console, bool overflow) {
  // The echoed answer has already ended its row, so this leaves a blank row above the message.
  console.LineEnd();
  if (overflow) {
    // The literal is split because a hex escape takes in all hex digits that follow, and b and e
    // are such digits.
    console.Put(
        "\x9A"
        "berlauf");
    console.LineEnd();
  }
  console.Put("Korrigieren Sie die Eingabe");
  console.LineEnd();
}

double PromptNumber(Console& console, Keyboard& keyboard, std::string_view prompt,
                    NumberAnswer (*parse)(std::string_view)) {
  for (;;) {
    console.Put(prompt);
    NumberAnswer answer = parse(keyboard.ReadLine({std::string(prompt)}));
    if (answer.status == AnswerStatus::ok) return answer.value;
    Reject(console, answer.status == AnswerStatus::overflow);
  }
}

std::string AskText(Console& console, Keyboard& keyboard, std::string_view prompt,
                    const LineQuestion& question) {
  for (;;) {
    console.Put(prompt);
    if (auto text = ParseTextAnswer(keyboard.ReadLine(question))) return *text;
    Reject(console, false);
  }
}

}  // namespace

std::string PromptText(Console& console, Keyboard& keyboard, std::string_view prompt) {
  return AskText(console, keyboard, prompt, {std::string(prompt)});
}

std::string PromptPath(Console& console, Keyboard& keyboard) {
  return AskText(console, keyboard, "", {"path", true});
}

int16_t PromptInt16(Console& console, Keyboard& keyboard, std::string_view prompt) {
  // The cast checks nothing; it relies on the parser reporting ok just for values that fit, so
  // 40000 is asked again as an overflow.
  return static_cast<int16_t>(PromptNumber(console, keyboard, prompt, ParseInt16Answer));
}

float PromptSingle(Console& console, Keyboard& keyboard, std::string_view prompt) {
  return static_cast<float>(PromptNumber(console, keyboard, prompt, ParseSingleAnswer));
}

}  // namespace pixtrace
